// The enumerations that every layer speaks. Ordinals are stored (sets, settings,
// profiles) and compared (server versions by ordinal), so each value carries its
// number explicitly and the counts are checked at compile time.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "rtl/enum_set.h"

namespace qln {

enum class TDatabaseType : std::uint8_t {
  dbAbstract = 0,
  dbInterBase = 1,
  dbSybaseASA = 2,
  dbMySQL = 3,
  dbOracle = 4,
  dbMSSQL = 5,
  dbPostgreSQL = 6,
  dbDB2 = 7,
  dbSybaseASE = 8,
  dbPervasiveSQL = 9,
  dbMSAccess = 10,
  dbParadox = 11,
  dbDBASE = 12,
  dbCustomOLEDB = 13,
};
inline constexpr unsigned kDatabaseTypeCount = 14;
extern const std::array<std::string_view, kDatabaseTypeCount> kDatabaseTypeNames;
inline std::string_view ToString(TDatabaseType v) {
  auto i = static_cast<unsigned>(v);
  return i < kDatabaseTypeCount ? kDatabaseTypeNames[i] : std::string_view{};
}

enum class TconnectionType : std::uint8_t {
  cnAbstract = 0,
  cnIBX = 1,
  cnFIB = 2,
  cnIBO = 3,
  cnADO = 4,
  cnZEOS = 5,
  cnBDE = 6,
  cnDBX = 7,
  cnAnyDAC = 8,
  cnUIB = 9,
  cnODAC = 10,
  cnSAVCL = 11,
  cnMyDAC = 12,
  cnPostgresDAC = 13,
  cnIBDAC = 14,
};
inline constexpr unsigned kConnectionTypeCount = 15;
extern const std::array<std::string_view, kConnectionTypeCount> kConnectionTypeNames;
inline std::string_view ToString(TconnectionType v) {
  auto i = static_cast<unsigned>(v);
  return i < kConnectionTypeCount ? kConnectionTypeNames[i] : std::string_view{};
}

enum class TQLNProtocol : std::uint8_t {
  ptTCP = 0,
  ptSPX = 1,
  ptNamedPipe = 2,
  ptLocal = 3,
};
inline constexpr unsigned kQLNProtocolCount = 4;
extern const std::array<std::string_view, kQLNProtocolCount> kQLNProtocolNames;
inline std::string_view ToString(TQLNProtocol v) {
  auto i = static_cast<unsigned>(v);
  return i < kQLNProtocolCount ? kQLNProtocolNames[i] : std::string_view{};
}

enum class TCmpObjType : std::uint8_t {
  coDomain = 0,
  coFunction = 1,
  coGenerator = 2,
  coException = 3,
  coTable = 4,
  coView = 5,
  coProcedure = 6,
  coTrigger = 7,
  coIndex = 8,
  coRole = 9,
  coGrant = 10,
  coRoleGrant = 11,
  coUserGrant = 12,
  coObjGrant = 13,
  coPrimaryKey = 14,
  coForeignKey = 15,
  coUnique = 16,
  coCheck = 17,
  coRule = 18,
  coDefault = 19,
  coCtrDefault = 20,
  coPackage = 21,
  coDescription = 22,
};
inline constexpr unsigned kCmpObjTypeCount = 23;
extern const std::array<std::string_view, kCmpObjTypeCount> kCmpObjTypeNames;
inline std::string_view ToString(TCmpObjType v) {
  auto i = static_cast<unsigned>(v);
  return i < kCmpObjTypeCount ? kCmpObjTypeNames[i] : std::string_view{};
}

enum class TCompareRoleType : std::uint8_t {
  crUnknownRole = 0,
  crMasterRole = 1,
  crTargetRole = 2,
};
inline constexpr unsigned kCompareRoleTypeCount = 3;
extern const std::array<std::string_view, kCompareRoleTypeCount> kCompareRoleTypeNames;
inline std::string_view ToString(TCompareRoleType v) {
  auto i = static_cast<unsigned>(v);
  return i < kCompareRoleTypeCount ? kCompareRoleTypeNames[i] : std::string_view{};
}

enum class TExtractFromType : std::uint8_t {
  efUnknown = 0,
  efDatabase = 1,
  efScript = 2,
};
inline constexpr unsigned kExtractFromTypeCount = 3;
extern const std::array<std::string_view, kExtractFromTypeCount> kExtractFromTypeNames;
inline std::string_view ToString(TExtractFromType v) {
  auto i = static_cast<unsigned>(v);
  return i < kExtractFromTypeCount ? kExtractFromTypeNames[i] : std::string_view{};
}

enum class TStatType : std::uint8_t {
  stConnect = 0,
  stReconnect = 1,
  stCreateDb = 2,
  stSet = 3,
  stSetBlobFile = 4,
  st_Commit = 5,
  stStatement = 6,
  stComment = 7,
  stProcedure = 8,
  stTrigger = 9,
  stSetNames = 10,
  stCharSet = 11,
  stSqlDialect = 12,
  stDescription = 13,
  stSelect = 14,
  stInsert = 15,
  stUpdate = 16,
  stDelete = 17,
  stExecuteBlock = 18,
  stPackage = 19,
};
inline constexpr unsigned kStatTypeCount = 20;
extern const std::array<std::string_view, kStatTypeCount> kStatTypeNames;
inline std::string_view ToString(TStatType v) {
  auto i = static_cast<unsigned>(v);
  return i < kStatTypeCount ? kStatTypeNames[i] : std::string_view{};
}

enum class TDbOperation : std::uint8_t {
  odbUnknown = 0,
  odbCreate = 1,
  odbAlter = 2,
  odbDrop = 3,
  odbEmpty = 4,
  odbRestore = 5,
  odbEmptyCreate = 6,
  odbEmptyDrop = 7,
  odbSet = 8,
  odbCommit = 9,
  odbComment = 10,
  odbDescription = 11,
  odbInsert = 12,
  odbUpdate = 13,
  odbDelete = 14,
};
inline constexpr unsigned kDbOperationCount = 15;
extern const std::array<std::string_view, kDbOperationCount> kDbOperationNames;
inline std::string_view ToString(TDbOperation v) {
  auto i = static_cast<unsigned>(v);
  return i < kDbOperationCount ? kDbOperationNames[i] : std::string_view{};
}

enum class TParamInOutType : std::uint8_t {
  ioUnknown = 0,
  ioIn = 1,
  ioOut = 2,
  ioInout = 3,
  ioVariadic = 4,
};
inline constexpr unsigned kParamInOutTypeCount = 5;
extern const std::array<std::string_view, kParamInOutTypeCount> kParamInOutTypeNames;
inline std::string_view ToString(TParamInOutType v) {
  auto i = static_cast<unsigned>(v);
  return i < kParamInOutTypeCount ? kParamInOutTypeNames[i] : std::string_view{};
}

enum class TTblOnCommit : std::uint8_t {
  tocUnknown = 0,
  tocDelete = 1,
  tocPreserve = 2,
};
inline constexpr unsigned kTblOnCommitCount = 3;
extern const std::array<std::string_view, kTblOnCommitCount> kTblOnCommitNames;
inline std::string_view ToString(TTblOnCommit v) {
  auto i = static_cast<unsigned>(v);
  return i < kTblOnCommitCount ? kTblOnCommitNames[i] : std::string_view{};
}

enum class TUpdateDescriptionType : std::uint8_t {
  udSysTables = 0,
  udDescribe = 1,
  udComment = 2,
};
inline constexpr unsigned kUpdateDescriptionTypeCount = 3;
extern const std::array<std::string_view, kUpdateDescriptionTypeCount> kUpdateDescriptionTypeNames;
inline std::string_view ToString(TUpdateDescriptionType v) {
  auto i = static_cast<unsigned>(v);
  return i < kUpdateDescriptionTypeCount ? kUpdateDescriptionTypeNames[i] : std::string_view{};
}

enum class TOracleDataType : std::uint8_t {
  odUnknown = 0,
  odSimple = 1,
  odObject = 2,
  odVArray = 3,
  odAsTable = 4,
  odIsTable = 5,
};
inline constexpr unsigned kOracleDataTypeCount = 6;
extern const std::array<std::string_view, kOracleDataTypeCount> kOracleDataTypeNames;
inline std::string_view ToString(TOracleDataType v) {
  auto i = static_cast<unsigned>(v);
  return i < kOracleDataTypeCount ? kOracleDataTypeNames[i] : std::string_view{};
}

enum class TMySQLProcOptions : std::uint8_t {
  mpLanguageSql = 0,
  mpDeterministic = 1,
  mpNotDeterministic = 2,
  mpContainsSql = 3,
  mpNoSql = 4,
  mpReadsSqlData = 5,
  mpModifiesSqlData = 6,
  mpSqlSecurityDefiner = 7,
  mpSqlSecurityInvoker = 8,
};
inline constexpr unsigned kMySQLProcOptionsCount = 9;
extern const std::array<std::string_view, kMySQLProcOptionsCount> kMySQLProcOptionsNames;
inline std::string_view ToString(TMySQLProcOptions v) {
  auto i = static_cast<unsigned>(v);
  return i < kMySQLProcOptionsCount ? kMySQLProcOptionsNames[i] : std::string_view{};
}

enum class TASASQLDialect : std::uint8_t {
  asaSybaseSQL = 0,
  asaTransactSQL = 1,
};
inline constexpr unsigned kASASQLDialectCount = 2;
extern const std::array<std::string_view, kASASQLDialectCount> kASASQLDialectNames;
inline std::string_view ToString(TASASQLDialect v) {
  auto i = static_cast<unsigned>(v);
  return i < kASASQLDialectCount ? kASASQLDialectNames[i] : std::string_view{};
}

// The statement that fires a trigger or a rule. Triggers hold a set of the
// first three; a PostgreSQL rule fires on one of the first four. iudInsUpd
// stands for an event read as INSERT and UPDATE together, which a rule has no
// single word for.
enum class TInsUpdDelType : std::uint8_t {
  iudInsert = 0,
  iudUpdate = 1,
  iudDelete = 2,
  iudSelect = 3,
  iudInsUpd = 4,
};
inline constexpr unsigned kInsUpdDelTypeCount = 5;
extern const std::array<std::string_view, kInsUpdDelTypeCount> kInsUpdDelTypeNames;
inline std::string_view ToString(TInsUpdDelType v) {
  auto i = static_cast<unsigned>(v);
  return i < kInsUpdDelTypeCount ? kInsUpdDelTypeNames[i] : std::string_view{};
}

enum class TIdentQuoteType : std::uint8_t {
  iqAutoQuote = 0,
  iqNoneQuote = 1,
  iqSingleQuote = 2,
  iqDoubleQuote = 3,
  iqBrackQuote = 4,
};
inline constexpr unsigned kIdentQuoteTypeCount = 5;
extern const std::array<std::string_view, kIdentQuoteTypeCount> kIdentQuoteTypeNames;
inline std::string_view ToString(TIdentQuoteType v) {
  auto i = static_cast<unsigned>(v);
  return i < kIdentQuoteTypeCount ? kIdentQuoteTypeNames[i] : std::string_view{};
}

enum class TqlnEncode : std::uint8_t {
  encDefault = 0,
  encANSI = 1,
  encUnicode = 2,
  encUTF8 = 3,
  encUTF7 = 4,
};
inline constexpr unsigned kQlnEncodeCount = 5;
extern const std::array<std::string_view, kQlnEncodeCount> kQlnEncodeNames;
inline std::string_view ToString(TqlnEncode v) {
  auto i = static_cast<unsigned>(v);
  return i < kQlnEncodeCount ? kQlnEncodeNames[i] : std::string_view{};
}

enum class TMsgType : std::uint8_t {
  mt_Inf = 0,
  mt_Wrn = 1,
  mt_Err = 2,
};
inline constexpr unsigned kMsgTypeCount = 3;
extern const std::array<std::string_view, kMsgTypeCount> kMsgTypeNames;
inline std::string_view ToString(TMsgType v) {
  auto i = static_cast<unsigned>(v);
  return i < kMsgTypeCount ? kMsgTypeNames[i] : std::string_view{};
}

enum class TDbObject : std::uint8_t {
  dboUnknown = 0,
  dboTable = 1,
  dboProcedure = 2,
  dboTrigger = 3,
  dboFunction = 4,
  dboException = 5,
  dboIndex = 6,
  dboDomain = 7,
  dboView = 8,
  dboGenerator = 9,
  dboEvent = 10,
  dboField = 11,
  dboParam = 12,
  dboDatabase = 13,
  dboConstraint = 14,
  dboPKey = 15,
  dboFKey = 16,
  dboUnique = 17,
  dboCheck = 18,
  dboReferences = 19,
  dboCtrDefault = 20,
  dboRole = 21,
  dboGrant = 22,
  dboRule = 23,
  dboDefault = 24,
  dboPackage = 25,
  dboPublication = 26,
  dboSchema = 27,
  dboOperator = 28,
  dboOperatorClass = 29,
  dboConversion = 30,
  dboUser = 31,
  dboUserGroup = 32,
  dboValidation = 33,
  dboExprIndex = 34,
  dboCount = 35,
  dboComputed = 36,
  dboDepend = 37,
  dboPrkList = 38,
  dboFrkList = 39,
  dboUnqList = 40,
  dboChkList = 41,
  dboDefList = 42,
  dboRefList = 43,
  dboIdxList = 44,
  dboExcList = 45,
  dboRolList = 46,
  dboGntList = 47,
  dboCdfList = 48,
  dboPrcList = 49,
  dboTrgList = 50,
  dboFncList = 51,
  dboRulList = 52,
  dboGnrList = 53,
  dboPkgList = 54,
  dboDmnList = 55,
  dboViwList = 56,
  dboFldList = 57,
  dboTblLIst = 58,
  dboPblList = 59,
  dboOprList = 60,
  dboOpcList = 61,
  dboCnvList = 62,
  dboEvtList = 63,
  dboUseInList = 64,
  dboUseOfList = 65,
};
inline constexpr unsigned kDbObjectCount = 66;
extern const std::array<std::string_view, kDbObjectCount> kDbObjectNames;
inline std::string_view ToString(TDbObject v) {
  auto i = static_cast<unsigned>(v);
  return i < kDbObjectCount ? kDbObjectNames[i] : std::string_view{};
}

enum class TGrantPrivilege : std::uint8_t {
  gntAll = 0,
  gntInsert = 1,
  gntUpdate = 2,
  gntDelete = 3,
  gntSelect = 4,
  gntExecute = 5,
  gntReferences = 6,
  gntConnect = 7,
  gntAlter = 8,
  gntCreateDatabaseLink = 9,
  gntCreateSequence = 10,
  gntCreateSession = 11,
  gntCreateTrigger = 12,
  gntCreateProcedure = 13,
  gntCreateType = 14,
  gntCreateSynonym = 15,
  gntCreatePublicSynonym = 16,
  gntDropSynonym = 17,
  gntDropPublicSynonym = 18,
  gntCreateTable = 19,
  gntCreateView = 20,
  gntCreateIndexType = 21,
  gntCreateRule = 22,
  gntCreateDefault = 23,
  gntCreateFunction = 24,
  gntCreateDatabase = 25,
  gntBackupDatabase = 26,
  gntBackupLog = 27,
  gntDumpDatabase = 28,
  gntDumpTransaction = 29,
  gntViewAnyDatabase = 30,
  gntTruncateTable = 31,
  gntUpdateStatistics = 32,
  gntDeleteStatistics = 33,
  gntUnlimitedTableSpace = 34,
  gntDropTable = 35,
  gntDropView = 36,
  gntDropTrigger = 37,
  gntDropProcedure = 38,
  gntDropSequence = 39,
  gntDropType = 40,
  gntDropIndexType = 41,
  gntForceAnyTransaction = 42,
};
inline constexpr unsigned kGrantPrivilegeCount = 43;
extern const std::array<std::string_view, kGrantPrivilegeCount> kGrantPrivilegeNames;
inline std::string_view ToString(TGrantPrivilege v) {
  auto i = static_cast<unsigned>(v);
  return i < kGrantPrivilegeCount ? kGrantPrivilegeNames[i] : std::string_view{};
}

// A role, a login or a database user: the three sorts of security object the
// role list holds.
enum class TUserType : std::uint8_t {
  usrRol = 0,
  usrLgn = 1,
  usrUsr = 2,
};
inline constexpr unsigned kUserTypeCount = 3;
extern const std::array<std::string_view, kUserTypeCount> kUserTypeNames;
inline std::string_view ToString(TUserType v) {
  auto i = static_cast<unsigned>(v);
  return i < kUserTypeCount ? kUserTypeNames[i] : std::string_view{};
}

static_assert(kDbObjectCount == 66);
static_assert(kGrantPrivilegeCount == 43);
static_assert(kCmpObjTypeCount == 23);
// The counts size the sets and name tables: each must follow the last value.
static_assert(static_cast<unsigned>(TDbObject::dboUseOfList) + 1 == kDbObjectCount);
static_assert(static_cast<unsigned>(TGrantPrivilege::gntForceAnyTransaction) + 1 == kGrantPrivilegeCount);
static_assert(static_cast<unsigned>(TCmpObjType::coDescription) + 1 == kCmpObjTypeCount);
static_assert(static_cast<int>(TDbObject::dboDepend) == 37 && static_cast<int>(TDbObject::dboPrkList) == 38);

using TDatabaseSetType = EnumSet<TDatabaseType, kDatabaseTypeCount>;
using TConnectionSetType = EnumSet<TconnectionType, kConnectionTypeCount>;
// Three bytes wide where it is stored: all 23 kinds are $7FFFFF.
using TCmpObjSetType = EnumSet<TCmpObjType, kCmpObjTypeCount>;
static_assert(TCmpObjSetType::kAllBits == 0x7FFFFF);
using TGrantPrivilegeSet = EnumSet<TGrantPrivilege, kGrantPrivilegeCount>;
using TMySqlProcOptionsSet = EnumSet<TMySQLProcOptions, kMySQLProcOptionsCount>;

}  // namespace qln

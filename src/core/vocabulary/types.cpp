/*
 * Holds the shared vocabulary's name tables, one array of texts for each type, and no logic.
 * Nothing but its position links a name to a value, so inserting or moving a name changes what
 * every later index yields. Each length comes from a count constant: too many names do not
 * compile, while too few leave empty texts at the end. The arrays are built from literals at
 * compile time, so static initializers elsewhere can read them.
 */
#include "core/vocabulary/types.h"

namespace qln {

// dbAbstract and the entries from dbPervasiveSQL on have no version list: NewestServerVersionItem
// answers -1 for those types.
const std::array<std::string_view, kDatabaseTypeCount> kDatabaseTypeNames = {
    "dbAbstract", "dbInterBase", "dbSybaseASA",    "dbMySQL",    "dbOracle",  "dbMSSQL", "dbPostgreSQL",
    "dbDB2",      "dbSybaseASE", "dbPervasiveSQL", "dbMSAccess", "dbParadox", "dbDBASE", "dbCustomOLEDB",
};

const std::array<std::string_view, kConnectionTypeCount> kConnectionTypeNames = {
    "cnAbstract", "cnIBX", "cnFIB",  "cnIBO",   "cnADO",   "cnZEOS",        "cnBDE",   "cnDBX",
    "cnAnyDAC",   "cnUIB", "cnODAC", "cnSAVCL", "cnMyDAC", "cnPostgresDAC", "cnIBDAC",
};

const std::array<std::string_view, kQLNProtocolCount> kQLNProtocolNames = {
    "ptTCP",
    "ptSPX",
    "ptNamedPipe",
    "ptLocal",
};

// Numbered apart from kDbObjectNames: coTable stands at 4 here and dboTable at 1 there, so an
// index into one table must not be used in the other.
const std::array<std::string_view, kCmpObjTypeCount> kCmpObjTypeNames = {
    "coDomain",    "coFunction", "coGenerator",  "coException",  "coTable",       "coView",
    "coProcedure", "coTrigger",  "coIndex",      "coRole",       "coGrant",       "coRoleGrant",
    "coUserGrant", "coObjGrant", "coPrimaryKey", "coForeignKey", "coUnique",      "coCheck",
    "coRule",      "coDefault",  "coCtrDefault", "coPackage",    "coDescription",
};

const std::array<std::string_view, kCompareRoleTypeCount> kCompareRoleTypeNames = {
    "crUnknownRole",
    "crMasterRole",
    "crTargetRole",
};

const std::array<std::string_view, kExtractFromTypeCount> kExtractFromTypeNames = {
    "efUnknown",
    "efDatabase",
    "efScript",
};

// st_Commit is the one name here with an underscore; a comparison by text has to spell it that
// way.
const std::array<std::string_view, kStatTypeCount> kStatTypeNames = {
    "stConnect", "stReconnect", "stCreateDb", "stSet",      "stSetBlobFile",  "st_Commit",    "stStatement",
    "stComment", "stProcedure", "stTrigger",  "stSetNames", "stCharSet",      "stSqlDialect", "stDescription",
    "stSelect",  "stInsert",    "stUpdate",   "stDelete",   "stExecuteBlock", "stPackage",
};

// odbEmpty, odbEmptyCreate and odbEmptyDrop are three separate entries, at 4, 6 and 7.
const std::array<std::string_view, kDbOperationCount> kDbOperationNames = {
    "odbUnknown", "odbCreate",      "odbAlter",     "odbDrop",   "odbEmpty",
    "odbRestore", "odbEmptyCreate", "odbEmptyDrop", "odbSet",    "odbCommit",
    "odbComment", "odbDescription", "odbInsert",    "odbUpdate", "odbDelete",
};

const std::array<std::string_view, kParamInOutTypeCount> kParamInOutTypeNames = {
    "ioUnknown", "ioIn", "ioOut", "ioInout", "ioVariadic",
};

const std::array<std::string_view, kTblOnCommitCount> kTblOnCommitNames = {
    "tocUnknown",
    "tocDelete",
    "tocPreserve",
};

// Unlike the tables that start with an unknown entry, index 0 is a real choice here.
const std::array<std::string_view, kUpdateDescriptionTypeCount> kUpdateDescriptionTypeNames = {
    "udSysTables",
    "udDescribe",
    "udComment",
};

const std::array<std::string_view, kOracleDataTypeCount> kOracleDataTypeNames = {
    "odUnknown", "odSimple", "odObject", "odVArray", "odAsTable", "odIsTable",
};

// Holds alternatives side by side: MySQL accepts one of 1 and 2 (deterministic or not), one of 3
// to 6 (data access) and one of 7 and 8 (security) for a routine.
const std::array<std::string_view, kMySQLProcOptionsCount> kMySQLProcOptionsNames = {
    "mpLanguageSql",  "mpDeterministic",   "mpNotDeterministic",   "mpContainsSql",        "mpNoSql",
    "mpReadsSqlData", "mpModifiesSqlData", "mpSqlSecurityDefiner", "mpSqlSecurityInvoker",
};

const std::array<std::string_view, kASASQLDialectCount> kASASQLDialectNames = {
    "asaSybaseSQL",
    "asaTransactSQL",
};

// Insert, update and delete stand at 0 to 2 here, but at 12 to 14 in kDbOperationNames, 15 to 17
// in kStatTypeNames and 1 to 3 in kGrantPrivilegeNames, so positions cannot be carried over.
const std::array<std::string_view, kInsUpdDelTypeCount> kInsUpdDelTypeNames = {
    "iudInsert", "iudUpdate", "iudDelete", "iudSelect", "iudInsUpd",
};

// Index 0 is automatic quoting; no quoting is index 1.
const std::array<std::string_view, kIdentQuoteTypeCount> kIdentQuoteTypeNames = {
    "iqAutoQuote", "iqNoneQuote", "iqSingleQuote", "iqDoubleQuote", "iqBrackQuote",
};

// Identifiers, not display texts: the captions of the encoding list come from
// TqlnEncoding::qlnCaption.
const std::array<std::string_view, kQlnEncodeCount> kQlnEncodeNames = {
    "encDefault", "encANSI", "encUnicode", "encUTF8", "encUTF7",
};

// kMsgTypeCount also sizes the counters of TMsgManager. A further type gets a counter once the
// count is raised, but MsgCount leaves it out until kAllMask includes its bit.
const std::array<std::string_view, kMsgTypeCount> kMsgTypeNames = {
    "mt_Inf",
    "mt_Wrn",
    "mt_Err",
};

// dboCount is an ordinary entry at index 35, not the length of the table, which is kDbObjectCount.
// The names ending in List stand apart from the single objects: dboTable is 1, its list 58.
const std::array<std::string_view, kDbObjectCount> kDbObjectNames = {
    "dboUnknown",    "dboTable",      "dboProcedure",   "dboTrigger",    "dboFunction",  "dboException",
    "dboIndex",      "dboDomain",     "dboView",        "dboGenerator",  "dboEvent",     "dboField",
    "dboParam",      "dboDatabase",   "dboConstraint",  "dboPKey",       "dboFKey",      "dboUnique",
    "dboCheck",      "dboReferences", "dboCtrDefault",  "dboRole",       "dboGrant",     "dboRule",
    "dboDefault",    "dboPackage",    "dboPublication", "dboSchema",     "dboOperator",  "dboOperatorClass",
    "dboConversion", "dboUser",       "dboUserGroup",   "dboValidation", "dboExprIndex", "dboCount",
    "dboComputed",   "dboDepend",     "dboPrkList",     "dboFrkList",    "dboUnqList",   "dboChkList",
    "dboDefList",    "dboRefList",    "dboIdxList",     "dboExcList",    "dboRolList",   "dboGntList",
    "dboCdfList",    "dboPrcList",    "dboTrgList",     "dboFncList",    "dboRulList",   "dboGnrList",
    "dboPkgList",    "dboDmnList",    "dboViwList",     "dboFldList",    "dboTblLIst",   "dboPblList",
    "dboOprList",    "dboOpcList",    "dboCnvList",     "dboEvtList",    "dboUseInList", "dboUseOfList",
};

// Index 0 is gntAll, so a zero value reads as the widest privilege rather than as none.
const std::array<std::string_view, kGrantPrivilegeCount> kGrantPrivilegeNames = {
    "gntAll",
    "gntInsert",
    "gntUpdate",
    "gntDelete",
    "gntSelect",
    "gntExecute",
    "gntReferences",
    "gntConnect",
    "gntAlter",
    "gntCreateDatabaseLink",
    "gntCreateSequence",
    "gntCreateSession",
    "gntCreateTrigger",
    "gntCreateProcedure",
    "gntCreateType",
    "gntCreateSynonym",
    "gntCreatePublicSynonym",
    "gntDropSynonym",
    "gntDropPublicSynonym",
    "gntCreateTable",
    "gntCreateView",
    "gntCreateIndexType",
    "gntCreateRule",
    "gntCreateDefault",
    "gntCreateFunction",
    "gntCreateDatabase",
    "gntBackupDatabase",
    "gntBackupLog",
    "gntDumpDatabase",
    "gntDumpTransaction",
    "gntViewAnyDatabase",
    "gntTruncateTable",
    "gntUpdateStatistics",
    "gntDeleteStatistics",
    "gntUnlimitedTableSpace",
    "gntDropTable",
    "gntDropView",
    "gntDropTrigger",
    "gntDropProcedure",
    "gntDropSequence",
    "gntDropType",
    "gntDropIndexType",
    "gntForceAnyTransaction",
};

// No unknown entry here either: index 0 is usrRol.
const std::array<std::string_view, kUserTypeCount> kUserTypeNames = {
    "usrRol",
    "usrLgn",
    "usrUsr",
};

}  // namespace qln

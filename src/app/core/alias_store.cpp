/*
 * Keeps the alias tree in a binary file of untagged fields, so the order of reads and writes is
 * the format itself. Loading decodes each record by the file's version, adds it at the root, and
 * only then links the nodes under their folders and sorts them. Saving flattens the tree in
 * pre-order and writes the newest layout. ReadRecord at kVersion and WriteRecord must therefore
 * name the same fields in the same order.
 */
#include "app/core/alias_store.h"

#include <string>
#include <vector>

#include "app/core/alias_tree.h"
#include "app/core/app_paths.h"
#include "app/core/binary_stream.h"
#include "app/core/store_file.h"
#include "app/core/stored_codes.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

namespace {

// The version from which each field is in the file; older files get a default.
constexpr std::int32_t kRoleNameFrom = 4;
constexpr std::int32_t kBkpFileFrom = 2;
constexpr std::int32_t kRstFileFrom = 3;
constexpr std::int32_t kDialectFrom = 5;  // DbType, protocol and login, Port, HostName
constexpr std::int32_t kClientLibraryFrom = 6;
constexpr std::int32_t kServerVersionFrom = 7;
constexpr std::int32_t kAllowSystemTablesFrom = 8;
constexpr std::int32_t kWideAliasFrom = 9;  // DbAlias as UTF-16, ConnectionString
constexpr std::int32_t kTreeFrom = 10;      // ID, ParentID, RecType
constexpr std::int32_t kNameMasksFrom = 11;
constexpr std::int32_t kDbCharSetFrom = 12;
constexpr std::int32_t kPrefixFrom = 13;
// A further field needs a number above this one and kVersion raised to match, because SaveAliases
// stamps kVersion on what it writes.
constexpr std::int32_t kUtf16StrFrom = 14;  // every str field as UTF-16

// The server version a file older than version 7 gives each dialect.
std::int32_t DefaultServerVersion(TDatabaseType type) {
  using enum TDatabaseType;
  switch (type) {
    case dbInterBase: return static_cast<std::int32_t>(TIBSQLServerVersionType::st_FireBird_15);
    case dbSybaseASA: return static_cast<std::int32_t>(TASAServerVersionType::st_ASA9);
    case dbMySQL: return static_cast<std::int32_t>(TMySQLServerVersionType::st_MySQL_5x);
    case dbOracle: return static_cast<std::int32_t>(TOracleServerVersionType::st_Oracle_10x);
    case dbPostgreSQL: return static_cast<std::int32_t>(TPGSQLServerVersionType::st_PostgreSQL_8x);
    default: return 0;  // MS SQL 2000, DB2 8.x, ASE 12, and dialects without versions
  }
}

// The path part of an InterBase/Firebird database string ("srv:C:\db\x.fdb",
// "\\srv\db\x.fdb", "srv@db\x.fdb" or a local path).
std::string IBDatabasePath(std::string_view typed) {
  const std::string database = Trim(typed);
  const std::size_t first = database.find(':');
  if (first != std::string::npos && database.find(':', first + 1) != std::string::npos)
    return database.substr(first + 1);  // "host:path"; a drive letter alone has one colon
  if (database.find("\\\\") != std::string::npos) {
    // For "\\srv\db\x.fdb" this leaves "srv\db\x.fdb", and cutting after the next backslash gives
    // "db\x.fdb".
    const std::string rest = database.substr(2);
    const std::size_t slash = rest.find('\\');
    return slash == std::string::npos ? rest : rest.substr(slash + 1);
  }
  if (const std::size_t at = database.find('@'); at != std::string::npos) return database.substr(at + 1);
  return database;
}

// The file name with its extension replaced (or added): C:\db\x.fdb -> C:\db\x.gbk.
std::string ChangeFileExt(const std::string& file, std::string_view ext) {
  // Searching for separators along with the dot keeps a dot in a folder name from counting: in
  // "C:\db.old\x" the last hit is the backslash, so the result is "C:\db.old\x.gbk".
  const std::size_t dot = file.find_last_of(".\\/:");
  if (dot != std::string::npos && file[dot] == '.') return file.substr(0, dot) + std::string(ext);
  return file + std::string(ext);
}

// One record in the layout of `version`.
TDBInfoData ReadRecord(TBinaryReader& in, std::int32_t version, std::int32_t position) {
  const auto str = [&](std::string_view what) {
    return version >= kUtf16StrFrom ? in.Utf16Str(what) : in.AnsiStr(what);
  };
  TDBInfoData r;
  if (version >= kTreeFrom) {
    r.ID = in.Int32("ID");
    r.ParentID = in.Int32("ParentID");
    r.RecType = in.Int32In("RecType", TDBInfoData::kAlias, TDBInfoData::kFolder);
  } else {
    // Files before version 10 hold no IDs, so the record's position stands in for one.
    r.ID = position;
  }
  r.DbPath = str("DbPath");
  // From version 9 to 13 this field is already UTF-16 while str still reads ANSI, so it cannot go
  // through str there.
  r.DbAlias = version >= kWideAliasFrom ? in.Utf16StrToNul("DbAlias") : str("DbAlias");
  if (version >= kWideAliasFrom) r.ConnectionString = in.Utf16StrToNul("ConnectionString");
  if (version >= kRoleNameFrom) r.RoleName = str("RoleName");
  r.UserName = str("UserName");
  r.Password = str("Password");
  // Needs DbPath read above: in a version 1 file "srv:C:\db\x.fdb" gives "C:\db\x.gbk". RstFile
  // falls back on this result in turn, so the three keep this order.
  r.BkpFile = version >= kBkpFileFrom ? str("BkpFile") : ChangeFileExt(IBDatabasePath(r.DbPath), ".gbk");
  r.RstFile = version >= kRstFileFrom ? str("RstFile") : r.BkpFile;
  if (version >= kDialectFrom) {
    r.DbType = in.Int32In("DbType", kStoredDatabaseTypeMin, kStoredDatabaseTypeMax);
    // Two values share this number, the protocol in the low byte and the login in the next: 258 is
    // 0x102, which unpacks to protocol 2 and login 1.
    const std::int32_t login = in.Int32("protocol and login");
    r.PtType = static_cast<std::uint8_t>(login & 0xFF);
    r.WinLogin = (login >> 8) & 0xFF;
    // Checked only while the reads have succeeded, so an earlier failure is not followed by a
    // complaint about this value.
    if (!in.Failed() && (r.PtType > kStoredProtocolMax || r.WinLogin > 1))
      in.Fail("protocol and login holds " + std::to_string(login) + ", which is no protocol and login");
    r.Port = in.Int32("Port");
    r.HostName = str("HostName");
  }
  // Depends on DbType, so it has to come after the dialect block; files older than version 5 leave
  // the record's default type in force.
  const bool ib = r.DatabaseType() == TDatabaseType::dbInterBase;
  r.ClientLibrary = version >= kClientLibraryFrom ? str("ClientLibrary") : (ib ? "gds32.dll" : "");
  r.ServerVersion =
      version >= kServerVersionFrom ? in.Int32("ServerVersion") : DefaultServerVersion(r.DatabaseType());
  if (version >= kAllowSystemTablesFrom) r.AllowSystemTables = in.Int32("AllowSystemTables") != 0;
  if (version >= kNameMasksFrom) {
    r.InclObjsNames = str("InclObjsNames");
    r.ExclObjsNames = str("ExclObjsNames");
  }
  if (version >= kDbCharSetFrom) r.DbCharSet = str("DbCharSet");
  if (version >= kPrefixFrom) r.db_prefix = str("db_prefix");
  // The caption is not stored; each load takes it from the alias.
  r.Caption = r.DbAlias;
  return r;
}

void WriteRecord(TBinaryWriter& out, const TDBInfoData& r) {
  out.Int32(r.ID);
  out.Int32(r.ParentID);
  out.Int32(r.RecType);
  out.Utf16Str(r.DbPath);
  out.Utf16Str(r.DbAlias);
  out.Utf16Str(r.ConnectionString);
  out.Utf16Str(r.RoleName);
  out.Utf16Str(r.UserName);
  out.Utf16Str(r.Password);
  out.Utf16Str(r.BkpFile);
  out.Utf16Str(r.RstFile);
  out.Int32(r.DbType);
  // Mirrors the unpacking in ReadRecord: protocol 2 with login 1 gives 2 + 256 = 258. A WinLogin
  // other than 1 is written as 0, which keeps the login byte within what the reader accepts.
  out.Int32(static_cast<std::int32_t>(r.PtType) | (r.WinLogin == 1 ? 1 << 8 : 0));
  out.Int32(r.Port);
  out.Utf16Str(r.HostName);
  out.Utf16Str(r.ClientLibrary);
  out.Int32(r.ServerVersion);
  out.Int32(r.AllowSystemTables ? 1 : 0);
  out.Utf16Str(r.InclObjsNames);
  out.Utf16Str(r.ExclObjsNames);
  out.Utf16Str(r.DbCharSet);
  out.Utf16Str(r.db_prefix);
}

}  // namespace

TDbManager::TDbManager() = default;

QString TDbManager::CfgFileName() const {
  return ProgramFile("Qlnsetup.cfg");
}

void TDbManager::DoErrorMessage(const std::string& text) {
  if (OnErrorMessage)
    OnErrorMessage(this, text);
  else
    DefaultShowMessage(text);
}

bool TDbManager::LoadAliases(TAliasTree& Tree) {
  Tree.Clear();
  TStoreHeader header;
  const bool whole = LoadStoreFile(
      CfgFileName(), kVersion, "record", [this](const std::string& text) { DoErrorMessage(text); }, header,
      [&Tree](TBinaryReader& in, std::int32_t version, std::int32_t position) {
        const TDBInfoData record = ReadRecord(in, version, position);
        if (!in.Failed()) Tree.Add(nullptr, record);  // never half a record
      });
  Version = header.Version;
  Count = header.Count;
  // Runs after a partial load too, so the records that were read still find their folders; one
  // whose folder was not read stays at the root with ParentID 0. Sorting comes second because a
  // linked node is appended behind its new siblings.
  LinkAliasTree(Tree);
  Tree.Sort();
  return whole;
}

bool TDbManager::SaveAliases(const TAliasTree& Tree) {
  // The file keeps the tree's shape only through each record's ID and ParentID. TAliasTree::Move
  // does not touch ParentID, so whoever moves a node must set it before saving, or the next load
  // puts the node back under its old folder.
  const std::vector<TAliasNode*> nodes = Tree.PreOrder();
  TBinaryWriter out;
  out.Int32(kVersion);
  // Taken from the same list the loop walks, so the announced count matches the records that
  // follow.
  out.Int32(static_cast<std::int32_t>(nodes.size()));
  for (const TAliasNode* node : nodes) WriteRecord(out, node->Data);
  return SaveStoreFile(CfgFileName(), out.Bytes(), [this](const std::string& text) { DoErrorMessage(text); });
}

}  // namespace qln

// Alias files of any version, written field by field from the file's layout
// table (which fields each version holds, in which form).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/core/fixture_bytes.h"

namespace qln::test {

// One record as a file holds it. Text fields of ANSI versions are raw
// Windows-1252 bytes; of UTF-16 versions, UTF-8 here.
struct AliasRecord {
  std::int32_t ID = 0, ParentID = 0, RecType = 0;
  std::string DbPath, DbAlias, ConnectionString, RoleName, UserName, Password, BkpFile, RstFile;
  std::int32_t DbType = 0;
  std::uint8_t PtType = 0, WinLogin = 0;
  std::int32_t Port = 0;
  std::string HostName, ClientLibrary;
  std::int32_t ServerVersion = 0;
  std::int32_t AllowSystemTables = 0;
  std::string InclObjsNames, ExclObjsNames, DbCharSet, db_prefix;
};

inline void WriteAliasRecord(FixtureBytes& b, std::int32_t v, const AliasRecord& r) {
  const auto str = [&](const std::string& s) { b.Str(s, v, 14); };
  if (v >= 10) b.I32(r.ID).I32(r.ParentID).I32(r.RecType);
  str(r.DbPath);
  if (v >= 9) b.Utf16(r.DbAlias).Utf16(r.ConnectionString);
  else str(r.DbAlias);
  if (v >= 4) str(r.RoleName);
  str(r.UserName);
  str(r.Password);
  if (v >= 2) str(r.BkpFile);
  if (v >= 3) str(r.RstFile);
  if (v >= 5) {
    b.I32(r.DbType).Byte(r.PtType).Byte(r.WinLogin).Byte(0).Byte(0).I32(r.Port);
    str(r.HostName);
  }
  if (v >= 6) str(r.ClientLibrary);
  if (v >= 7) b.I32(r.ServerVersion);
  if (v >= 8) b.I32(r.AllowSystemTables);
  if (v >= 11) {
    str(r.InclObjsNames);
    str(r.ExclObjsNames);
  }
  if (v >= 12) str(r.DbCharSet);
  if (v >= 13) str(r.db_prefix);
}

inline FixtureBytes AliasFile(std::int32_t version, const std::vector<AliasRecord>& records) {
  FixtureBytes b;
  b.I32(version).I32(static_cast<std::int32_t>(records.size()));
  for (const AliasRecord& r : records) WriteAliasRecord(b, version, r);
  return b;
}

}  // namespace qln::test

// Profile files of any version, written field by field from the file's layout
// tables (which fields each version holds, in which form).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/core/fixture_bytes.h"

namespace qln::test {

// One side as a file holds it. Text of ANSI versions is raw Windows-1252 bytes.
struct SideRecord {
  std::string DatabaseName, ConnectionString;
  std::int32_t DatabaseType = 0, ServerVersion = 0, Protocol = 0;
  std::string HostName;
  std::int32_t Port = 0;
  std::string ClientLibrary, UserName, Password, RoleName;
  // Differs from a new TDatabaseData, where the type is 0, so a default-built record loads with
  // Windows authentication off.
  std::int32_t AuthType = 1;
  std::int32_t IdentQuote = 0;
  bool AllowSystemTables = false;
  std::string InclObjsNames, ExclObjsNames, DbCharSet, db_prefix;
};

// The type is a plain integer, not the enum, so a test can also write values the program does not
// know.
struct PumpRecord {
  std::int32_t ItemType = 0;
  std::string Tbl1, Tbl2, Fld1, Fld2, SelectSql, InsertSql;
};

struct CompareRecord {
  std::int32_t ItemType = 0, ObjType = 0;
  std::string Obj1, Obj2, Fld1, Fld2;
};

struct VariableRecord {
  std::string Name;
  std::int32_t Type = 0;
  std::string Value;
};

// Several defaults differ on purpose of distinction from those of a new profile, such as
// EmptyTables false against true and CommitAfterEach 500 against 1000. A value taken from the file
// can thus be told from one filled in by the loader.
struct ProfileRecord {
  std::string Name;
  bool CompareMode = false;
  SideRecord Master, Target;
  bool EmptyTables = false, DisableTriggers = false, DisableFk = false, DisableIndexes = false;
  bool RecomputeIndexes = false, UpdateGeneratorValues = false, CaseInsensitiveRef = false;
  std::string ScriptBefore1, ScriptAfter1, ScriptBefore2, ScriptAfter2;
  std::int32_t CommitAfterEach = 500;
  bool InsertIntoSelect = false;
  std::uint32_t CompareObjects = 0x7FFFFF;
  bool ExtractOnlyCompared = false;
  // Fields 20-33: the dialect options, in file order.
  bool DbCharsetCompare = true, FldCharsetCompare = true;
  std::int32_t UpdateDescriptionMode = 2;
  bool AllowDataTypeConversion = true, UpdateFieldPosition = false, IgnoreIBEObjects = false;
  bool GenerateCOMMIT = true, UseRECONNECT = false, ASACaseSensitive = true, MSCaseSensitive = true;
  bool IgnoreFileGroup = true, IgnoreSysName = false, UpdateColumnPosition = true, MySQLCaseSensitive = false;
  std::vector<PumpRecord> Pump;
  std::vector<CompareRecord> Compare;
  std::vector<VariableRecord> Variables;
};

// The order of the writes is the file format. Fields a version lacks leave no gap, so one wrong
// limit shifts everything after it.
inline void WriteSide(FixtureBytes& b, std::int32_t v, const SideRecord& s) {
  const auto str = [&](const std::string& t) { b.Str(t, v, 25); };
  str(s.DatabaseName);
  // UTF-16 from its first version on, so it does not go through the version-dependent text helper.
  if (v >= 14) b.Utf16(s.ConnectionString);
  b.I32(s.DatabaseType).I32(s.ServerVersion).I32(s.Protocol);
  str(s.HostName);
  b.I32(s.Port);
  str(s.ClientLibrary);
  str(s.UserName);
  str(s.Password);
  str(s.RoleName);
  b.I32(s.AuthType);
  if (v >= 10) b.I32(s.IdentQuote);
  if (v >= 11) b.Bool(s.AllowSystemTables);
  if (v >= 21) {
    str(s.InclObjsNames);
    str(s.ExclObjsNames);
  }
  if (v >= 22) str(s.DbCharSet);
  if (v >= 23) str(s.db_prefix);
}

// Newer fields sit among older ones instead of at the end: CompareMode, from version 24, comes
// right after the name, and RecomputeIndexes, from 15, precedes a field from 6. A reader therefore
// has to test the version field by field.
inline void WriteProfile(FixtureBytes& b, std::int32_t v, const ProfileRecord& p) {
  const auto str = [&](const std::string& t) { b.Str(t, v, 25); };
  // The name turned to UTF-16 in version 13, well ahead of the limit of 25 passed for the other
  // text.
  if (v >= 13) b.Utf16(p.Name);
  else str(p.Name);
  if (v >= 24) b.Bool(p.CompareMode);
  WriteSide(b, v, p.Master);
  WriteSide(b, v, p.Target);
  if (v >= 4) b.Bool(p.EmptyTables).Bool(p.DisableTriggers).Bool(p.DisableFk).Bool(p.DisableIndexes);
  if (v >= 15) b.Bool(p.RecomputeIndexes);
  if (v >= 6) b.Bool(p.UpdateGeneratorValues);
  if (v >= 7) b.Bool(p.CaseInsensitiveRef);
  if (v >= 5) {
    str(p.ScriptBefore1);
    str(p.ScriptAfter1);
    str(p.ScriptBefore2);
    str(p.ScriptAfter2);
  }
  if (v >= 9) b.I32(p.CommitAfterEach);
  if (v >= 12) b.Bool(p.InsertIntoSelect);
  // The object mask, ExtractOnlyCompared and the dialect options arrived together, so a version 16
  // file has none of them.
  if (v >= 17) {
    b.I32(static_cast<std::int32_t>(p.CompareObjects)).Bool(p.ExtractOnlyCompared);
    b.Bool(p.DbCharsetCompare).Bool(p.FldCharsetCompare).I32(p.UpdateDescriptionMode);
    b.Bool(p.AllowDataTypeConversion).Bool(p.UpdateFieldPosition).Bool(p.IgnoreIBEObjects);
    b.Bool(p.GenerateCOMMIT).Bool(p.UseRECONNECT).Bool(p.ASACaseSensitive).Bool(p.MSCaseSensitive);
    b.Bool(p.IgnoreFileGroup).Bool(p.IgnoreSysName).Bool(p.UpdateColumnPosition).Bool(p.MySQLCaseSensitive);
  }
  // A version 2 file holds the item count but no bytes for the items, since their text starts with
  // version 3 and their type with 18.
  if (v >= 2) {
    b.I32(static_cast<std::int32_t>(p.Pump.size()));
    for (const PumpRecord& i : p.Pump) {
      if (v >= 18) b.I32(i.ItemType);
      if (v >= 3) {
        str(i.Tbl1);
        str(i.Tbl2);
        str(i.Fld1);
        str(i.Fld2);
        str(i.SelectSql);
      }
      if (v >= 16) str(i.InsertSql);
    }
  }
  if (v >= 19) {
    b.I32(static_cast<std::int32_t>(p.Compare.size()));
    for (const CompareRecord& i : p.Compare) {
      b.I32(i.ItemType);
      // In version 19 the object kind is missing and has to be derived from the item type.
      if (v >= 20) b.I32(i.ObjType);
      str(i.Obj1);
      str(i.Obj2);
      str(i.Fld1);
      str(i.Fld2);
    }
  }
  if (v >= 8) {
    b.I32(static_cast<std::int32_t>(p.Variables.size()));
    for (const VariableRecord& var : p.Variables) {
      str(var.Name);
      b.I32(var.Type);
      str(var.Value);
    }
  }
}

// The header is the version and the profile count, 32 bits each. The count is always taken from
// the vector, so a file with a false count must be put together by hand. The version is not
// checked: above 25 the layout stays that of 25.
inline FixtureBytes ProfileFile(std::int32_t version, const std::vector<ProfileRecord>& profiles) {
  FixtureBytes b;
  b.I32(version).I32(static_cast<std::int32_t>(profiles.size()));
  for (const ProfileRecord& p : profiles) WriteProfile(b, version, p);
  return b;
}

}  // namespace qln::test

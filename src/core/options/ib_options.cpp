/*
 * Copies, resets and renders InterBase/Firebird settings as script text. The server options own a
 * comparison object and a database-properties object and pass copying and clearing on to them.
 * Each fragment method returns an empty string when its value is missing or needs no statement;
 * ConnectHeaderDef relies on that to skip fragments and adds the terminators itself.
 * ExtractDatabaseParams works the other way, turning name=value lines into connection options and
 * this object's character set.
 */
#include "core/options/ib_options.h"

#include <cstdint>

#include "rtl/text.h"

namespace qln {

// ---- TIBCompareOptions ------------------------------------------------------

void TIBCompareOptions::Assign(const TIBCompareOptions& source) {
  if (&source == this) return;
  TIBCompareOptions::operator=(source);
}

void TIBCompareOptions::Clear() {
  DbCharsetCompare = false;
  FldCharsetCompare = false;
  UpdateDescriptionMode = TUpdateDescriptionType::udSysTables;
  UseRECONNECT = true;
  UpdateFieldPosition = true;
  ExtractOnlyComparedObjects = true;
  IgnoreIBEObjects = true;
}

// ---- TIBDatabaseOptions -----------------------------------------------------

void TIBDatabaseOptions::Assign(const TIBDatabaseOptions& source) {
  if (&source == this) return;
  TIBDatabaseOptions::operator=(source);
}

void TIBDatabaseOptions::Clear() {
  TIBDatabaseOptions::operator=(TIBDatabaseOptions{});
}

std::string TIBDatabaseOptions::Def() const {
  std::string s;
  if (!ServerVersion.empty()) {
    s += "   Server version: ";
    s += ServerVersion;
    s += ' ';
    s += kLineBreak;
  }
  // Zero means the ODS version has not been filled in, so the dialect, page and cache figures are
  // left out together. With 2048 buffers of 4096 bytes the cache prints as 8192 Kb; a fraction of
  // a Kb is dropped.
  if (ODSMajorVersion > 0) {
    // 64 bits: a large cache of large pages overflows a 32-bit product.
    const std::int64_t cache_kb = static_cast<std::int64_t>(NumBuffers) * PageSize / 1024;
    s += "   SQLDialect: " + std::to_string(DBSQLDialect) + ". ODS: " + std::to_string(ODSMajorVersion) +
         "." + std::to_string(ODSMinorVersion) + ". Forced writes: " + (ForcedWrites != 0 ? "On" : "Off") +
         ". Sweep inteval: " + std::to_string(SweepInterval) + ".";
    s += kLineBreak;
    s += "   Page size: " + std::to_string(PageSize) + ". Cache pages: " + std::to_string(NumBuffers) + " (" +
         std::to_string(cache_kb) + " Kb). Read-only: " + (ReadOnly != 0 ? "True" : "False") + ". ";
  }
  if (s.empty()) return s;
  return "/*" + s.substr(2) + "*/";
}

// ---- TIBServerOptions -------------------------------------------------------

void TIBServerOptions::Assign(const TIBServerOptions& source) {
  if (&source == this) return;
  SQLServerVersion = source.SQLServerVersion;
  SQLDialect = source.SQLDialect;
  db_char_set_ = source.db_char_set_;
  ib_compare_options_.Assign(source.ib_compare_options_);
  ib_database_options_.Assign(source.ib_database_options_);
}

void TIBServerOptions::Clear() {
  SQLDialect = 3;
  db_char_set_.clear();
  ib_compare_options_.Clear();
  ib_database_options_.Clear();
}

void TIBServerOptions::SetDBCharSet(std::string_view value) {
  db_char_set_ = AsciiUpper(value);
}

// The ODS number is 0 until the database properties are filled in, and then the configured server
// version decides alone. That test depends on the order in which the version enumerators are
// declared.
bool TIBServerOptions::ODS_GE10() const {
  return ib_database_options_.ODSMajorVersion >= 10 ||
         SQLServerVersion >= TIBSQLServerVersionType::st_InterBase_6x;
}

std::string TIBServerOptions::DBCharSetDef() const {
  // Comparing with upper-case NONE is enough because SetDBCharSet stores the name upper-cased, so
  // "none" is caught too.
  if (db_char_set_.empty() || db_char_set_ == "NONE") return {};
  return "SET NAMES " + db_char_set_;
}

std::string TIBServerOptions::SQLDialectDef() const {
  return SQLDialect == 3 ? std::string("SET SQL DIALECT 3") : std::string();
}

std::string TIBServerOptions::ConnectDatabaseDef(const TConnectionOptions& aConnectionOptions) const {
  const TConnectionOptions& o = aConnectionOptions;
  if (o.DatabaseName.empty()) return {};
  // No password: a script is saved and passed around, and the executor
  // connects with the password it was configured with.
  std::string s = "CONNECT " + IBQuotedString(o.DatabaseName);
  if (!o.UserName.empty()) s += " USER " + IBQuotedString(o.UserName);
  if (!o.RoleName.empty()) s += " ROLE " + IBQuotedString(o.RoleName);
  return s;
}

std::string TIBServerOptions::CreateDatabaseDef(const TConnectionOptions& aConnectionOptions) const {
  const TConnectionOptions& o = aConnectionOptions;
  if (o.DatabaseName.empty()) return {};
  // No password, as in CONNECT.
  std::string s = "CREATE DATABASE " + IBQuotedString(o.DatabaseName);
  if (!o.UserName.empty()) {
    s += kLineBreak;
    s += " USER " + IBQuotedString(o.UserName);
  }
  // A page size of 0 means unknown or not requested, so the clause is omitted and the server picks
  // its own.
  if (ib_database_options_.PageSize != 0) {
    s += kLineBreak;
    s += "PAGE_SIZE " + std::to_string(ib_database_options_.PageSize);
  }
  // NONE is written too: a new database must get exactly the character set asked for.
  if (!db_char_set_.empty()) s += "  DEFAULT CHARACTER SET " + db_char_set_;
  return s;
}

std::string TIBServerOptions::DBInfoDef() const {
  return ib_database_options_.Def();
}

std::string TIBServerOptions::ConnectHeaderDef(const TConnectionOptions& aConnectionOptions) const {
  std::string s = DBInfoDef();
  // With character set UTF8, dialect 1 and no database name, the loop adds just "SET NAMES UTF8;".
  // The line break goes before each fragment, so the header starts with one when there is no
  // information comment.
  for (const std::string& part : {DBCharSetDef(), SQLDialectDef(), ConnectDatabaseDef(aConnectionOptions)}) {
    if (part.empty()) continue;
    s += kLineBreak;
    s += part;
    s += ';';
  }
  return s;
}

void TIBServerOptions::ExtractDatabaseParams(const std::vector<std::string>& aParams,
                                             TConnectionOptions& aConnectionOptions) {
  // Clearing also sets the protocol to local, and no parameter below changes it. This object's
  // character set is not reset here, so it keeps its former value when the list has no LC_CTYPE.
  aConnectionOptions.Clear();
  for (const std::string& line : aParams) {
    // The first equals sign splits the line, so a value may contain more of them:
    // "sql_role_name=a=b" gives the role "a=b". Nothing is trimmed, so a space before the sign
    // keeps the name from matching.
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = AsciiUpper(std::string_view(line).substr(0, eq));
    const std::string_view value = std::string_view(line).substr(eq + 1);
    if (name == "USER_NAME")
      aConnectionOptions.UserName = value;
    else if (name == "PASSWORD")
      aConnectionOptions.Password = value;
    else if (name == "SQL_ROLE_NAME")
      aConnectionOptions.RoleName = value;
    else if (name == "LC_CTYPE")
      SetDBCharSet(value);
  }
}

}  // namespace qln

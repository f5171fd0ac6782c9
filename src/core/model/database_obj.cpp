/*
 * Builds the InterBase/Firebird script that creates a database from the stored connection and
 * server options, and takes a database string apart into protocol, host and file. The two halves
 * share no state: the script uses DatabaseName whole and does not call the splitter.
 */
#include "core/model/database_obj.h"

#include <cctype>

#include "core/model/objs.h"
#include "rtl/text.h"

namespace qln {

TDataBaseObj::TDataBaseObj(TCustomObjs* aObjs) : TDbObj(aObjs) {
  ObjType = TDbObject::dboDatabase;
}

std::string TDataBaseObj::Caption() const {
  return connection_options_.DatabaseName.empty() ? std::string("Database") : connection_options_.DatabaseName;
}

std::string TDataBaseObj::Def() const {
  if (DatabaseType() != TDatabaseType::dbInterBase) return {};
  const TConnectionOptions& conn = connection_options_;
  const TIBServerOptions& ib = ib_server_options_;
  const TIBDatabaseOptions& db = ib.IBDatabaseOptions();
  std::string s;
  // The SET statements stand ahead of CREATE DATABASE because they govern the session that creates
  // it. A dialect other than 2 or 3 writes no line.
  if (!ib.DBCharSet().empty()) s += "SET NAMES " + ib.DBCharSet() + ";" + std::string(kLineBreak);
  if (ib.SQLDialect == 2 || ib.SQLDialect == 3)
    s += "SET SQL DIALECT " + std::to_string(ib.SQLDialect) + ";" + std::string(kLineBreak);
  if (!conn.DatabaseName.empty()) {
    // String literals: a quote in a name or a password must not end them early.
    s += "CREATE DATABASE " + IBQuotedString(conn.DatabaseName) + std::string(kLineBreak);
    s += "USER " + IBQuotedString(conn.UserName) + " PASSWORD " + IBQuotedString(conn.Password);
    // Page size 0 leaves the clause out, so the server picks its default.
    if (db.PageSize != 0) s += std::string(kLineBreak) + "PAGE_SIZE " + std::to_string(db.PageSize);
    if (!ib.DBCharSet().empty()) s += "  DEFAULT CHARACTER SET " + ib.DBCharSet();
    s += ";" + std::string(kLineBreak);
  }
  if (!db.ServerVersion.empty()) {
    s += "/* Server: " + db.ServerVersion + ".  ODS: " + std::to_string(db.ODSMajorVersion) + "." +
         std::to_string(db.ODSMinorVersion) + ".";
    // A value other than 0 or 1 adds no text on forced writes.
    if (db.ForcedWrites == 0)
      s += " Forced Writes: Disabled.";
    else if (db.ForcedWrites == 1)
      s += " Forced Writes: Enabled. ";
    s += " */";
  }
  return s;
}

TIBDatabaseName SplitIBDatabaseName(std::string_view aDatabaseName) {
  TIBDatabaseName out;
  // The untrimmed text stays the file name unless a form below matches; those forms cut theirs
  // from the trimmed copy.
  out.FileName = std::string(aDatabaseName);
  const std::string text = Trim(aDatabaseName);
  const auto colon = text.find(':');
  if (colon != std::string::npos) {
    const std::string host = text.substr(0, colon);
    const bool two_colons = text.find(':', colon + 1) != std::string::npos;
    // One colon after a single letter is a drive ("C:\db\x.fdb"); after a
    // path it belongs to a local file name. Any other text before it names a
    // host, as "srv:/var/db/x.fdb" does.
    const bool drive = host.size() == 1 && std::isalpha(static_cast<unsigned char>(host[0]));
    const bool path = host.empty() || host.front() == '/' || host.front() == '\\' || host.front() == '.';
    // With two colons the first one ends the host: "srv:C:\db\x.fdb" gives host srv and file
    // C:\db\x.fdb, while "C:\db\x.fdb" alone goes on to the tests below.
    if (two_colons || (!drive && !path)) {
      out.Protocol = TQLNProtocol::ptTCP;
      out.HostName = host;
      out.FileName = text.substr(colon + 1);
      return out;
    }
  }
  if (text.starts_with("\\\\")) {
    out.Protocol = TQLNProtocol::ptNamedPipe;
    const std::string rest = text.substr(2);
    const auto slash = rest.find('\\');
    // "\\srv\db\x.fdb" gives host srv and file db\x.fdb; with no further backslash the host stays
    // empty.
    if (slash == std::string::npos) {
      out.FileName = rest;
    } else {
      out.HostName = rest.substr(0, slash);
      out.FileName = rest.substr(slash + 1);
    }
    return out;
  }
  if (const auto at = text.find('@'); at != std::string::npos) {
    out.Protocol = TQLNProtocol::ptSPX;
    out.HostName = text.substr(0, at);
    out.FileName = text.substr(at + 1);
  }
  return out;
}

}  // namespace qln

/*
 * Writes provider strings from connection settings and translates them into ODBC strings. Both
 * directions share one grammar: Value quotes what BuildADOConnectionString writes, and
 * ParseAttributes undoes that quoting when ADOToODBCConnectionString or AccessFileName reads the
 * string back. ODBCAttribute does the quoting on the ODBC side, where braces take the place of
 * double quotes. A change to the quoting in Value therefore has to be matched in ParseAttributes.
 */
#include "access/ado/ado_connection_string.h"

#include <vector>

#include "rtl/text.h"

namespace qln {

namespace {

// Since keys are stored in upper case, lookups must pass upper-case keys, such as "DATA SOURCE".
struct Attr {
  std::string Key;    // upper-cased
  std::string Value;  // unquoted
};

// Splits "k=v;k2="v;2";k3={v}" into attributes; values in double quotes or braces
// may hold ";" ("" and }} inside them stand for one mark).
std::vector<Attr> ParseAttributes(std::string_view s) {
  std::vector<Attr> out;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t eq = s.find('=', i);
    std::size_t semi = s.find(';', i);
    // A piece with no "=" before its ";" is skipped, so "abc;k=v" gives just k. If neither mark
    // remains, the rest is dropped.
    if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
      if (semi == std::string_view::npos) break;
      i = semi + 1;
      continue;
    }
    Attr a;
    a.Key = AsciiUpper(Trim(s.substr(i, eq - i)));
    std::size_t v = eq + 1;
    while (v < s.size() && s[v] == ' ') ++v;
    // Single quotes open a quoted value as well, and each opening mark is closed by its own
    // counterpart.
    if (v < s.size() && (s[v] == '"' || s[v] == '{' || s[v] == '\'')) {
      char close = s[v] == '{' ? '}' : s[v];
      std::size_t e = v + 1;
      while (e < s.size()) {
        // A doubled closing mark stands for one and does not end the value: {a}}b} is read as a}b.
        // A value whose closing mark is missing runs to the end of the string.
        if (s[e] == close) {
          if (e + 1 < s.size() && s[e + 1] == close) {
            a.Value += close;
            e += 2;
            continue;
          }
          ++e;
          break;
        }
        a.Value += s[e++];
      }
      // Text between the closing mark and the next ";" is ignored.
      std::size_t next = s.find(';', e);
      i = next == std::string_view::npos ? s.size() : next + 1;
    } else {
      std::size_t e = s.find(';', v);
      if (e == std::string_view::npos) e = s.size();
      a.Value = Trim(s.substr(v, e - v));
      // May step one past the end after the last attribute, which the loop condition takes as
      // finished.
      i = e + 1;
    }
    out.push_back(std::move(a));
  }
  return out;
}

// The first of several equal keys counts. A missing key and an empty value both give "", so
// callers cannot tell them apart.
std::string Find(const std::vector<Attr>& attrs, std::string_view key) {
  for (const auto& a : attrs)
    if (a.Key == key) return a.Value;
  return {};
}

// Tells a database name from a file path for ASA: "demo" is written as DBN, "C:\data\demo.db" as
// DBF.
bool HasNoFolderAndNoExtension(const std::string& name) {
  return name.find_first_of("\\/:") == std::string::npos && name.find('.') == std::string::npos;
}

// "host,port" or "host:port" split into its parts.
void SplitHostPort(const std::string& text, std::string& host, int& port) {
  // Cuts at the first comma or colon, so "db1,1433" gives "db1" and 1433. Without a separator,
  // port keeps the value the caller put there as its default. Text that is no number gives port 0,
  // which the callers treat as not set.
  std::size_t sep = text.find_first_of(",:");
  host = Trim(text.substr(0, sep));
  if (sep != std::string::npos) port = std::atoi(text.c_str() + sep + 1);
}

// A value as it may stand in a provider string: as given when nothing in it can
// end or reshape the attribute, else in double quotes with inner ones doubled
// (a password holding ";" must neither be cut short nor add attributes).
std::string Value(const std::string& v) {
  // A leading brace or single quote forces quoting because ParseAttributes would take it for an
  // opening mark. The empty test must come first, as front and back need at least one character.
  // As an example, a;b"c is written as "a;b""c".
  bool plain = v.find_first_of(";\"") == std::string::npos &&
               (v.empty() || (v.front() != ' ' && v.back() != ' ' && v.front() != '{' && v.front() != '\''));
  return plain ? v : "\"" + ReplaceAll(v, "\"", "\"\"") + "\"";
}

}  // namespace

// Each case writes the provider and its location attributes; the login is added after the switch
// for all that do not return early. A type without a case therefore yields just the login
// attributes.
std::string BuildADOConnectionString(TDatabaseType aDatabaseType, const std::string& aHostName,
                                     const std::string& aDatabaseName, const std::string& aUserName,
                                     const std::string& aPassword, bool aUseWindowsAuthentication,
                                     bool aMaskPassword, int aPort, TQLNProtocol aProtocol) {
  using enum TDatabaseType;
  std::string r;
  switch (aDatabaseType) {
    case dbSybaseASA:
      r = "Provider=ASAProv;";
      if (!aHostName.empty()) r += "Extended Properties=\"ServerName=" + aHostName + "\";";
      if (!aDatabaseName.empty())
        r += (HasNoFolderAndNoExtension(aDatabaseName) ? "DBN=" : "DBF=") + Value(aDatabaseName) + ";";
      break;
    case dbOracle:
      r = "Provider=OraOLEDB.Oracle;";
      // Host and database share the one Data Source attribute here, and the host wins when both
      // are given.
      if (!aHostName.empty())
        r += "Data Source=" + Value(aHostName) + ";";
      else if (!aDatabaseName.empty())
        r += "Data Source=" + Value(aDatabaseName) + ";";
      break;
    case dbMSSQL:
      r = "Provider=SQLOLEDB;Initial Catalog=" + Value(aDatabaseName) + ";" +
          "Data Source=" + Value(aHostName) + ";";
      if (aProtocol == TQLNProtocol::ptTCP) r += "Network Library=DBMSSOCN;";
      break;
    case dbPostgreSQL:
      r = "Provider=PostgreSQL;";
      if (!aHostName.empty()) r += "Data Source=" + Value(aHostName) + ";";
      if (!aDatabaseName.empty()) r += "Location=" + Value(aDatabaseName) + ";";
      break;
    case dbDB2:
      r = "Provider=IBMDADB2;";
      // The port is always written for DB2, 50000 when none is set.
      if (!aHostName.empty())
        r += "Location=" + Value(aHostName + ":" + (aPort != 0 ? std::to_string(aPort) : "50000")) + ";";
      r += "Persist Security Info=True;";
      if (!aDatabaseName.empty()) r += "Data Source=" + Value(aDatabaseName) + ";";
      break;
    case dbSybaseASE:
      r = "Provider=Sybase.ASEOLEDBProvider;";
      // ASE takes the port after a comma, the form that SplitHostPort later takes apart; with port
      // 0 the host stands alone.
      if (!aHostName.empty())
        r += "Server Name=" + Value(aHostName + (aPort != 0 ? "," + std::to_string(aPort) : "")) + ";";
      if (!aDatabaseName.empty()) r += "Initial Catalog=" + Value(aDatabaseName) + ";";
      r += "Optimize Prepare=Partial;";
      r += "Select Method=Direct;Raise Error Behavior=MS Compatible;";
      r += "Print Statement Behavior=MS Compatible;";
      r += "Extended ErrorInfo=FALSE;Stored Proc Row Count=Last Statement Only;";
      break;
    case dbPervasiveSQL:
      r = "Provider=PervasiveOLEDB;";
      if (!aHostName.empty()) r += "Location=" + Value(aHostName) + ";";
      if (!aDatabaseName.empty()) r += "Data Source=" + Value(aDatabaseName) + ";";
      r += "Persist Security Info=False;";
      break;
    case dbMSAccess:
    // The database name field already holds the complete string for these types, so nothing is
    // added, login included.
    case dbCustomOLEDB: return aDatabaseName;
    default: break;
  }
  if (aDatabaseType == dbMSSQL) {
    // Returns before the login is added, so a stored user name or password does not reach the
    // string under Windows authentication.
    if (aUseWindowsAuthentication) return r + "Integrated Security=SSPI;" + "Persist Security Info=False;";
    r += "Persist Security Info=True;";
  }
  if (!aUserName.empty()) r += "User ID=" + Value(aUserName) + ";";
  // The mask has a fixed length and so does not tell how long the password is. An empty password
  // leaves the attribute out, except for ASE, which gets an explicit empty one.
  if (!aPassword.empty())
    r += "Password=" + (aMaskPassword ? std::string("*******") : Value(aPassword)) + ";";
  else if (aDatabaseType == dbSybaseASE)
    r += "Password=\"\";";
  return r;
}

std::string ODBCAttribute(std::string_view aKey, std::string_view aValue) {
  // Plain when nothing in the value could end it: not every driver takes braces
  // around every attribute (psqlODBC reads them only in the password).
  bool plain = aValue.find_first_of(";{}") == std::string_view::npos &&
               (aValue.empty() || (aValue.front() != ' ' && aValue.back() != ' '));
  if (plain) return std::string(aKey) + "=" + std::string(aValue) + ";";
  // Inside braces only "}" needs doubling: a}b becomes {a}}b}.
  return std::string(aKey) + "={" + ReplaceAll(aValue, "}", "}}") + "};";
}

// Parses the string rather than searching its text, so "driver=" inside a quoted value does not
// count.
bool IsODBCConnectionString(std::string_view aConnectionString) {
  for (const auto& a : ParseAttributes(aConnectionString))
    if (a.Key == "DRIVER" || a.Key == "DSN" || a.Key == "FILEDSN") return true;
  return false;
}

std::string FreeTDSConnectionString(bool aSybase, const std::string& aHost, int aPort,
                                    const std::string& aDatabase, const std::string& aUser,
                                    const std::string& aPassword) {
  // An empty host means the local machine.
  std::string r = "Driver={FreeTDS};" + ODBCAttribute("Server", aHost.empty() ? "127.0.0.1" : aHost);
  // Port 0 stands for not set and becomes 5000 for Sybase or 1433 for MS SQL.
  r += "Port=" + std::to_string(aPort != 0 ? aPort : (aSybase ? 5000 : 1433)) + ";";
  if (!aDatabase.empty()) r += ODBCAttribute("Database", aDatabase);
  if (!aUser.empty()) r += ODBCAttribute("UID", aUser);
  if (!aPassword.empty()) r += ODBCAttribute("PWD", aPassword);
  r += aSybase ? "TDS_Version=5.0;" : "TDS_Version=7.4;";
  r += "ClientCharset=UTF-8;";
  return r;
}

namespace {

// Compares the beginning alone, since the provider's version follows it, as in
// "Microsoft.Jet.OLEDB.4.0".
bool IsAccessProvider(std::string_view provider) {
  return StartsWithText(provider, "Microsoft.Jet.OLEDB") || StartsWithText(provider, "Microsoft.ACE.OLEDB");
}

}  // namespace

std::string AccessFileName(std::string_view aConnectionString) {
  const std::vector<Attr> attrs = ParseAttributes(aConnectionString);
  if (IsAccessProvider(Find(attrs, "PROVIDER"))) return Find(attrs, "DATA SOURCE");
  // The parser has already removed the braces, so "Driver={MDBTools}" matches the bare name.
  if (SameTextAscii(Find(attrs, "DRIVER"), "MDBTools")) return Find(attrs, "DBQ");
  return {};
}

// Tests the provider families in turn and hands TDS servers to FreeTDSConnectionString. An ODBC
// string returns first, before any provider is looked for. An empty result comes with aError
// filled; on success aError is empty.
std::string ADOToODBCConnectionString(std::string_view aConnectionString, int aPort, std::string& aError) {
  aError.clear();
  if (IsODBCConnectionString(aConnectionString)) return std::string(aConnectionString);
  auto attrs = ParseAttributes(aConnectionString);
  std::string provider = Find(attrs, "PROVIDER");
  std::string user = Find(attrs, "USER ID");
  std::string password = Find(attrs, "PASSWORD");
  if (SameTextAscii(provider, "SQLOLEDB") || StartsWithText(provider, "SQLNCLI") ||
      StartsWithText(provider, "MSOLEDBSQL")) {
    std::string host;
    // aPort is the starting value, and a port found in the string's host part replaces it.
    int port = aPort;
    SplitHostPort(Find(attrs, "DATA SOURCE"), host, port);
    return FreeTDSConnectionString(false, host, port, Find(attrs, "INITIAL CATALOG"), user, password);
  }
  if (SameTextAscii(provider, "Sybase.ASEOLEDBProvider")) {
    std::string host;
    int port = aPort;
    SplitHostPort(Find(attrs, "SERVER NAME"), host, port);
    return FreeTDSConnectionString(true, host, port, Find(attrs, "INITIAL CATALOG"), user, password);
  }
  if (SameTextAscii(provider, "PostgreSQL") || StartsWithText(provider, "PostgreSQL.")) {
    std::string r = "Driver={PostgreSQL Unicode};";
    std::string host;
    int port = aPort;
    SplitHostPort(Find(attrs, "DATA SOURCE"), host, port);
    if (!host.empty()) r += ODBCAttribute("Server", host);
    // No port is written when none is known, which leaves the choice to the driver.
    if (port != 0) r += "Port=" + std::to_string(port) + ";";
    if (std::string db = Find(attrs, "LOCATION"); !db.empty()) r += ODBCAttribute("Database", db);
    if (!user.empty()) r += ODBCAttribute("Uid", user);
    if (!password.empty()) r += ODBCAttribute("Pwd", password);
    return r;
  }
  if (IsAccessProvider(provider)) {
    return "Driver={MDBTools};" + ODBCAttribute("DBQ", Find(attrs, "DATA SOURCE"));
  }
  // Reached by providers that BuildADOConnectionString can write but no branch above translates,
  // such as OraOLEDB.Oracle, and by strings without a provider.
  aError = provider.empty()
               ? std::string("The connection string names neither a provider nor an ODBC driver.")
               : "No ODBC driver for the provider \"" + provider + "\" is available on this platform.";
  return {};
}

}  // namespace qln

// Text helpers of the access layer: recognising SELECT statements, scanning
// colon-prefixed parameters, and the checks that keep user-given names (schema,
// character set, database) from being pasted into SQL unchecked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "access/connection/connection.h"

namespace qln {

// True when the text, trimmed of blanks and control characters and upper-cased,
// begins with "SELECT".
bool IsSelectSQL(std::string_view aText);

// aSQL with every ":name" parameter replaced by "?"; with aCreate the list is
// first emptied and given one parameter per occurrence, in text order. A "::"
// outside a literal becomes ":" and starts no parameter.
std::string ParseSQLParams(TParams& aParams, std::string_view aSQL, bool aCreate);

// The scan the bridges send statements with. Unlike ParseSQLParams it keeps "::"
// as it stands (PostgreSQL's cast), and marks the parameters as the client
// library wants them. Fills aNames with the parameter names in text order.
std::string ScanSQLParams(std::string_view aSQL, TPlaceholderStyle aStyle, std::vector<std::string>* aNames);

// A name made only of ASCII letters, digits, '_' and '$', beginning with a letter
// or '_': safe to write unquoted in any dialect.
bool IsPlainIdentifier(std::string_view aName);

// "ALTER SESSION SET CURRENT_SCHEMA = " with the name as is when plain, else in
// double quotes with inner double quotes doubled.
std::string OracleCurrentSchemaSQL(std::string_view aSchema);
// "SET CHARACTER SET " + name; empty when the name is not a character-set name
// (letters, digits and '_' only), which the caller reports instead of running.
std::string MySQLCharSetSQL(std::string_view aCharSet);
// "Use " + the database name, bracket-quoted ("]" doubled) when it is not a plain
// name or the dialect's quoting says it needs quotes (MS SQL; Sybase ASE when
// aDatabaseType is dbSybaseASE).
std::string UseDatabaseSQL(TDatabaseType aDatabaseType, std::string_view aDatabase);
// A text as a single-quoted SQL literal, inner single quotes doubled.
std::string SQLQuotedLiteral(std::string_view aText);

// True when the text holds nothing but blanks and comments of the dialect
// ("/* */", "--" lines; "#" lines for MySQL; "%" and "//" lines for SQL
// Anywhere): sending it would run nothing. A comment that is never closed is
// not taken for one: the server says what is wrong with it.
bool HoldsOnlyComments(std::string_view aSQL, TDatabaseType aDatabaseType);

// The statements that set, undo and release a savepoint of the open
// transaction in a dialect's own words. Empty texts: the dialect has no
// savepoints (Release alone is empty where a savepoint needs no release).
struct TSavepointSQL {
  std::string Set, RollbackTo, Release;
};
TSavepointSQL SavepointSQL(TDatabaseType aDatabaseType, std::string_view aName);

// A connection string with the value of every password attribute ("Password=",
// "PWD=", "password=") replaced by "*******", for logs.
std::string MaskConnectionStringPassword(std::string_view aConnectionString);

}  // namespace qln

// Keyword lookups and identifier quoting of every dialect: whether a name can be
// written as it stands in generated DDL, and how it is written when it cannot.
//
// Every routine that adds quotes doubles a quote character inside the name
// ("a""b", [a]]b], `a``b`), so whatever a catalogue holds comes back as one
// identifier and never breaks the statement around it.
#pragma once

#include <string>
#include <string_view>

#include "core/keywords/res_word.h"
#include "core/vocabulary/server_versions.h"
#include "core/vocabulary/types.h"

namespace qln {

// Lookups: the word's symbol in the dialect's table, kSyIdent (1) when it is no
// keyword. Letter case of the word does not matter (ASCII folding).
TSymbol IBFindResWord(std::string_view word,
                      TIBSQLServerVersionType version);  // only words `version` reserves
TSymbol ASAFindResWord(std::string_view word);
TSymbol MSSQLFindResWord(std::string_view word);
TSymbol ASEFindResWord(std::string_view word);
TSymbol LocalSQLFindResWord(std::string_view word);
TSymbol MySQLFindResWord(std::string_view word);
TSymbol PGFindResWord(std::string_view word);
TSymbol OracleFindResWord(std::string_view word);
TSymbol DB2FindResWord(std::string_view word);

// The quote characters, with inner ones doubled.
std::string DoubleQuoted(std::string_view name);   // "name"
std::string BracketQuoted(std::string_view name);  // [name]
std::string BackQuoted(std::string_view name);     // `name`

// InterBase/Firebird, SQL dialect 3. IBNeedQuote only decides; IBQuoteIdent also
// writes the quotes, and is what callers should use to build text.
bool IBNeedQuote(std::string_view name, TIBSQLServerVersionType version);
std::string IBQuoteIdent(std::string_view name, TIBSQLServerVersionType version);

std::string ASAQuoteIdent(std::string_view name);
bool MSSQLNeedQuote(std::string_view name);
std::string MSSQLQuoteIdent(std::string_view name);
bool ASENeedQuote(std::string_view name);
std::string ASEQuoteIdent(std::string_view name);
std::string LocalSQLQuoteIdent(std::string_view name);
std::string MySQLQuoteIdent(std::string_view name);
bool PGNeedQuote(std::string_view name);
std::string PGQuoteIdent(std::string_view name);
std::string OracleQuoteIdent(std::string_view name);
std::string DB2QuoteIdent(std::string_view name);

// The one quoting dispatcher of the DDL writers. InterBase/Firebird quotes only in
// SQL dialect 3 (dialects 1 and 2 have no quoted names) and by `ib_version`, the
// other dialects ignore both. Sybase ASE, MS Access, Pervasive, custom OLE DB and
// the abstract dialect write the name unchanged.
std::string DialectQuoteIdent(std::string_view ident, TDatabaseType db, TIBSQLServerVersionType ib_version,
                              TIBSQLDialectType sql_dialect);

}  // namespace qln

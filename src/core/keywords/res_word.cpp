/*
 * Maps a database type to a view of its dialect's static keyword table, so callers can choose one
 * at run time.
 */
#include "core/keywords/res_word.h"

#include "core/keywords/asa_keywords.h"
#include "core/keywords/ase_keywords.h"
#include "core/keywords/db2_keywords.h"
#include "core/keywords/ib_keywords.h"
#include "core/keywords/local_sql_keywords.h"
#include "core/keywords/mssql_keywords.h"
#include "core/keywords/mysql_keywords.h"
#include "core/keywords/oracle_keywords.h"
#include "core/keywords/pg_keywords.h"

namespace qln {

std::span<const TResWordSymb> DialectResWords(TDatabaseType db) {
  using enum TDatabaseType;
  switch (db) {
    // The rows are not narrowed by server version: a caller must test ReservedIn itself.
    case dbInterBase: return IBResWords;
    case dbSybaseASA: return ASAResWords;
    case dbMSSQL: return MSSQLResWords;
    case dbSybaseASE: return ASEResWords;
    case dbParadox:
    case dbDBASE: return LocalSQLResWords;
    case dbMySQL: return MySQLResWords;
    case dbPostgreSQL: return PGResWords;
    case dbOracle: return OracleResWords;
    case dbDB2: return DB2ResWords;
    // FindSymbol on this empty span answers kSyIdent for every word, with no null check needed.
    default: return {};
  }
}

}  // namespace qln

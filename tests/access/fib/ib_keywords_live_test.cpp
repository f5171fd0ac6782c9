// The words the InterBase/Firebird quoting treats as reserved in Firebird 3,
// checked against the server itself: every word of every keyword table and word
// list this program knows is made a column name, bare and quoted, on a real
// Firebird 3 database (embedded).
#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "access/bridges.h"
#include "access/fib/live_database.h"
#include "access/live_env.h"
#include "core/keywords/asa_keywords.h"
#include "core/keywords/db2_keywords.h"
#include "core/keywords/ib_keywords.h"
#include "core/keywords/local_sql_keywords.h"
#include "core/keywords/mssql_keywords.h"
#include "core/keywords/mysql_keywords.h"
#include "core/keywords/oracle_keywords.h"
#include "core/keywords/pg_keywords.h"
#include "core/keywords/quoting.h"

namespace qln::test {
namespace {

using enum TIBSQLServerVersionType;

// A word the server could read as a plain name at all: a letter, then letters,
// digits, "_" and "$" (the tables also name scanner symbols such as "<Label:>").
bool PlainWord(std::string_view w) {
  if (w.empty() || w.front() < 'A' || w.front() > 'Z') return false;
  for (char c : w)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$')) return false;
  return true;
}

// Every word of every dialect's keyword table and word list: the words any
// server of ours reserves, so the candidates for Firebird 3's reserved words.
std::set<std::string> CandidateWords() {
  std::set<std::string> words;
  auto add = [&words](std::string_view w) {
    if (PlainWord(w)) words.emplace(w);
  };
  for (std::span<const TResWordSymb> table :
       {std::span<const TResWordSymb>(IBResWords), std::span<const TResWordSymb>(ASAResWords),
        std::span<const TResWordSymb>(MSSQLResWords), std::span<const TResWordSymb>(MySQLResWords),
        std::span<const TResWordSymb>(PGResWords), std::span<const TResWordSymb>(OracleResWords),
        std::span<const TResWordSymb>(DB2ResWords), std::span<const TResWordSymb>(LocalSQLResWords)})
    for (const TResWordSymb& row : table) add(row.Ident);
  for (const TIBQuoteWord& row : IBQuoteWords) add(row.Ident);
  for (std::string_view w : ASAReservedWords) add(w);
  for (std::string_view w : MySQLReservedWords) add(w);
  return words;
}

TEST(IBKeywordsLiveTest, Firebird3QuotesEveryWordTheServerReserves) {
  RegisterStandardBridges();
  TLiveDatabase db(testing_live::FirebirdDir() + "/" + testing_live::UniqueName("ib_keywords") + ".fdb");
  ASSERT_TRUE(db.Create()) << db.LastError();

  std::set<std::string> refused;
  int n = 0;
  for (const std::string& word : CandidateWords()) {
    SCOPED_TRACE(word);
    ++n;
    const std::string bare = "CREATE TABLE KW_B" + std::to_string(n) + " (" + word + " INTEGER)";
    if (!db.TryExec(bare).empty()) {
      refused.insert(word);
      // What the server refuses bare goes out quoted.
      EXPECT_TRUE(IBNeedQuote(word, st_Firebird_30));
    }
    // And quoted, as the script writes it, every word is a name.
    const std::string quoted =
        "CREATE TABLE KW_Q" + std::to_string(n) + " (" + IBQuoteIdent(word, st_Firebird_30) + " INTEGER)";
    EXPECT_EQ(db.TryExec(quoted), "");
  }

  // The Firebird 3 quote list holds only words the server reserves.
  for (const TIBQuoteWord& row : IBQuoteWords) {
    if (row.QuotedIn.Contains(st_Firebird_30)) {
      EXPECT_TRUE(refused.contains(std::string(row.Ident))) << row.Ident;
    }
  }
  // The words that went out bare before.
  for (const char* word : {"DAY", "MONTH", "START", "ROW", "RETURN", "TRUE", "OFFSET", "LONG", "TRIM"})
    EXPECT_TRUE(refused.contains(word)) << word;
  // The server's reserved words that the keyword table holds are in it, the
  // others are in the quote list: 198 in all.
  EXPECT_EQ(refused.size(), 198u);
}

}  // namespace
}  // namespace qln::test

// The tables of cases the members of the T-SQL family (SQL Server, Sybase
// ASE) read alike: symbols and batches.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace qln::test {

// Symbols lists what the scanner should return for Text: a kind letter, a colon and the symbol's
// text, or a bare number for some operators, with one blank between. A name may hold a blank
// itself (I:My Table), so the list has to be compared whole, not split at blanks.
struct TSqlScanCase {
  const char* Name;
  std::string Text;
  std::string Symbols;
  bool QuotedIdent = false;
  bool SameInASE = true;  // ASE's names have no letters beyond ASCII
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of TSqlScanCase;
// without it a failure shows the struct's raw bytes.
inline void PrintTo(const TSqlScanCase& c, std::ostream* os) {
  *os << c.Name << ": \"" << c.Text << "\"";
}

// The two flags are positional: the last row must spell out QuotedIdent as false to reach
// SameInASE.
inline std::vector<TSqlScanCase> TSqlScanCases() {
  // Names written without brackets fold to upper case, but #t and ##g keep theirs. A binary
  // literal loses its 0x and keeps the case of its digits: 0XaB gives S:aB, while a lone 0 stays a
  // number.
  return {TSqlScanCase{"BracketedNameKeepsItsCaseAndBlanks", "[My Table] my_table", "I:My Table I:MY_TABLE"},
          TSqlScanCase{"DoubledBracketInBrackets", "[a]]b] [x.y]", "I:a]b I:x.y"},
          TSqlScanCase{"TemporaryNames", "#t ##g @v @@ROWCOUNT", "I:#t I:##g I:@V I:@@ROWCOUNT"},
          TSqlScanCase{"UnicodeStringAndPlainString", "N'abc' n'x' 'y'", "S:abc S:x S:y"},
          TSqlScanCase{"BinaryLiteralIsAString", "0x1F 0XaB 0", "S:1F S:aB N:0"},
          TSqlScanCase{"MoneyIsANumber", "$10 $1.5 $a", "N:10 F:1.5 I:$A"},
          TSqlScanCase{"Label", "lbl: x", "K208:LBL I:X"},
          TSqlScanCase{"DoubleColonIsNoLabel", "a::b", "I:A K209: I:B"},
          TSqlScanCase{"EndConversationIsOneSymbol", "END CONVERSATION @h", "K212:END I:@H"},
          TSqlScanCase{"EndAlone", "END CONVERSATIONS", "K126:END I:CONVERSATIONS"},
          TSqlScanCase{"NestedComment", "/* a /* b */ c */ SELECT 1", "K175:SELECT N:1"},
          TSqlScanCase{"LineComment", "a -- b\r\nc", "I:A I:C"},
          TSqlScanCase{"OperatorsWithBlanks", "a ! = b !< c ! > d *= e = * f",
                       "I:A 22 I:B K153: I:C K154: I:D K156: I:E K155: I:F"},
          TSqlScanCase{"OneCharacterOperators", "| ^ ~ { } ||", "K150: K151: K152: K210: K211: 17"},
          TSqlScanCase{"DoubleQuotesAreAStringWhenOff", "\"my col\"", "S:my col"},
          TSqlScanCase{"DoubleQuotesAreANameWhenOn", "\"my col\"", "I:my col", true},
          TSqlScanCase{"CyrillicAndLatinLetters", "\xD0\x98\xD0\xBC\xD1\x8F \xC3\xA9t\xC3\xA9",
                       "I:\xD0\x98\xD0\xBC\xD1\x8F I:\xC3\xA9T\xC3\xA9", false, false}};
}

// Batches holds the expected texts in order, without the GO lines and without the line breaks
// around each batch.
struct TBatchCase {
  const char* Name;
  std::string Script;
  std::vector<std::string> Batches;
};

// Only the name is printed, as a script runs over several lines.
inline void PrintTo(const TBatchCase& c, std::ostream* os) {
  *os << c.Name;
}

inline std::vector<TBatchCase> TSqlBatchCases() {
  // A batch with nothing but a comment yields no entry, so EmptyBatches expects one batch from
  // three GO lines. In QuotedGoIsAName the first batch turns QUOTED_IDENTIFIER on, which makes
  // "GO" a name in the second.
  return {
      TBatchCase{"GoAlone", "SET NOCOUNT ON\nGO\nSET NOCOUNT OFF", {"SET NOCOUNT ON", "SET NOCOUNT OFF"}},
      TBatchCase{"GoWithTrailingBlanks",
                 "SET NOCOUNT ON\ngo  \nSET NOCOUNT OFF",
                 {"SET NOCOUNT ON", "SET NOCOUNT OFF"}},
      TBatchCase{"GoAtTheEnd", "SET NOCOUNT ON\nGO", {"SET NOCOUNT ON"}},
      TBatchCase{"EmptyBatches", "GO\nGO\n/* only a comment */\nGO\nSET NOCOUNT ON\n", {"SET NOCOUNT ON"}},
      TBatchCase{"GoAfterEnd",
                 "BEGIN\n SELECT 1\nEND GO\nSET NOCOUNT ON",
                 {"BEGIN\n SELECT 1\nEND", "SET NOCOUNT ON"}},
      TBatchCase{"GotoIsNoBatchEnd", "GOTO lbl\nlbl:\nSET NOCOUNT ON", {"GOTO lbl\nlbl:\nSET NOCOUNT ON"}},
      TBatchCase{"BracketedGoIsAName",
                 "CREATE TABLE t ([GO] int,\n[go] int)\nGO",
                 {"CREATE TABLE t ([GO] int,\n[go] int)"}},
      TBatchCase{"QuotedGoIsAName",
                 "SET QUOTED_IDENTIFIER ON\nGO\nCREATE TABLE t (\n\"GO\" int)",
                 {"SET QUOTED_IDENTIFIER ON", "CREATE TABLE t (\n\"GO\" int)"}},
      TBatchCase{"SemicolonsSeparateStatementsOfOneBatch",
                 ";CREATE TABLE t (a int);;\nCREATE TABLE u (b int);",
                 {";CREATE TABLE t (a int);;\nCREATE TABLE u (b int);"}}};
}

}  // namespace qln::test

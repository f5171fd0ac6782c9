// Debian's employee.sql read whole: every object it defines, counted in the
// file itself, and the script cut short or damaged, which must end in an error
// or at least without a crash, a sanitizer finding or a hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "core/model/constraint.h"
#include "core/model/generator.h"
#include "core/model/index.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "parsers/framework/script_text.h"
#include "parsers/ib/employee_script.h"
#include "parsers/ib/ib_parser_rig.h"
#include "rtl/text.h"

namespace qln {
namespace {

using enum TConstraintType;
using test::Lines;
using test::TIbParserRig;

// The script without its comments, upper-cased, cut at its terminators (";"
// and the "!!" of its SET TERM blocks): enough to count statements by their
// first words.
Lines StatementsOf(const std::string& script) {
  // Works in two passes: the first copies the script into text without comments and literal
  // contents, the second cuts text at the terminators. With the literals emptied first, a ";" or
  // "!!" inside a quoted string cannot cut a statement in two.
  std::string text;
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (script.compare(i, 2, "/*") == 0) {
      i = script.find("*/", i + 2);
      // Without this break the increments would wrap npos round to the start of the script, and
      // the loop would never end.
      if (i == std::string::npos) break;
      // Steps onto the closing slash; the loop's own increment then passes it.
      ++i;
    } else if (script.compare(i, 2, "--") == 0) {
      i = script.find('\n', i);
      if (i == std::string::npos) break;
    } else if (script[i] == '\'') {
      // A doubled quote needs no case of its own: 'it''s' reads as two literals side by side, 'it'
      // and 's', and none of its words get out.
      const std::size_t end = script.find('\'', i + 1);
      text += "''";  // a literal's words are no statement's
      if (end == std::string::npos) break;
      i = end;
    } else {
      text += AsciiUpper(script[i]);
    }
  }
  Lines out;
  std::size_t start = 0;
  // Running up to and including size() closes a last statement that has no terminator.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    // The ";" inside a procedure or trigger body cuts too, so the rest of a body comes out as
    // fragments of its own. The counts stay right because their patterns are anchored to a
    // statement's first words.
    const bool end = i == text.size() || text[i] == ';' || text.compare(i, 2, "!!") == 0;
    if (!end) continue;
    std::string st = Trim(ReplaceAll(ReplaceAll(text.substr(start, i - start), "\n", " "), "\t", " "));
    while (st.find("  ") != std::string::npos) st = ReplaceAll(st, "  ", " ");
    // "SET TERM !! ;" gives "SET TERM" and then an empty piece between the two terminators, which
    // is dropped here.
    if (!st.empty()) out.push_back(st);
    start = i + (i < text.size() && text[i] == '!' ? 2 : 1);
  }
  return out;
}

// Counts statements, not matches. Line breaks have become spaces by now, so "^" can match just at
// a statement's start.
int CountMatching(const Lines& statements, const std::string& pattern) {
  const std::regex re(pattern);
  return static_cast<int>(std::count_if(statements.begin(), statements.end(),
                                        [&](const std::string& s) { return std::regex_search(s, re); }));
}

// Counts words within the statements chosen, since one CREATE TABLE can hold several constraints:
// two REFERENCES in it add 2.
int CountOccurrences(const Lines& statements, const std::string& statement_pattern, const std::string& word) {
  const std::regex re(statement_pattern), w(word);
  int n = 0;
  for (const std::string& s : statements)
    if (std::regex_search(s, re)) n += static_cast<int>(std::distance(std::sregex_iterator(s.begin(), s.end(), w),
                                                                      std::sregex_iterator()));
  return n;
}

TEST(EmployeeScriptTest, ReadsEveryObjectTheScriptDefines) {
  const std::string script = test::EmployeeScript();
  QLN_NEED_EMPLOYEE_SCRIPT(script);
  const Lines statements = StatementsOf(script);
  struct Expected {
    const char* What;
    int InFile;
    int Count;
  };
  TIbParserRig rig;
  rig.Script(script);
  // GoogleTest evaluates the streamed part just when the check fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(rig.Errors().empty()) << rig.Errors().front();
  EXPECT_TRUE(rig.Warnings().empty()) << rig.Warnings().front();
  rig.Parser.Link_Depend();

  // The model keeps constraints of all kinds in one list, so they are told apart by type; each
  // comparison below adds 0 or 1.
  int pkeys = 0, fkeys = 0, checks = 0, uniques = 0;
  for (TDbObj* obj : rig.Model.Ctr) {
    const TConstraintType type = dynamic_cast<const TCtrData&>(*obj).ctType();
    pkeys += type == ctPKey;
    fkeys += type == ctFKey;
    checks += type == ctCheck;
    uniques += type == ctUnique;
  }
  // Foreign keys are counted by REFERENCES because a key declared on a column has no FOREIGN KEY
  // words. Limiting the constraint counts to TABLE statements keeps out a domain's CHECK and the
  // UNIQUE of an index. The index pattern takes ASC, ASCENDING, DESC and DESCENDING, after UNIQUE
  // or without it.
  const Expected expected[] = {
      {"domains", CountMatching(statements, "^CREATE DOMAIN "), rig.Model.Dmn.Count()},
      {"tables", CountMatching(statements, "^CREATE TABLE "), rig.Model.Tbl.Count()},
      {"views", CountMatching(statements, "^CREATE VIEW "), rig.Model.Viw.Count()},
      {"procedures", CountMatching(statements, "^CREATE PROCEDURE "), rig.Model.Prc.Count()},
      {"triggers", CountMatching(statements, "^CREATE TRIGGER "), rig.Model.Trg.Count()},
      {"exceptions", CountMatching(statements, "^CREATE EXCEPTION "), rig.Model.Exc.Count()},
      {"generators", CountMatching(statements, "^CREATE GENERATOR "), rig.Model.Gnr.Count()},
      {"indexes", CountMatching(statements, "^CREATE (UNIQUE )?((ASC|DESC)(ENDING)? )?INDEX "),
       rig.Model.Idx.Count()},
      {"primary keys", CountOccurrences(statements, "^(CREATE|ALTER) TABLE ", "\\bPRIMARY KEY\\b"), pkeys},
      {"foreign keys", CountOccurrences(statements, "^(CREATE|ALTER) TABLE ", "\\bREFERENCES\\b"), fkeys},
      {"checks", CountOccurrences(statements, "^(CREATE|ALTER) TABLE ", "\\bCHECK\\b"), checks},
      {"unique keys", CountOccurrences(statements, "^(CREATE|ALTER) TABLE ", "\\bUNIQUE\\b"), uniques},
  };
  for (const Expected& e : expected) EXPECT_EQ(e.Count, e.InFile) << e.What;
  // The stock script's figures, so that a change of the file cannot pass unseen.
  EXPECT_EQ((Lines{std::to_string(rig.Model.Dmn.Count()), std::to_string(rig.Model.Tbl.Count()),
                   std::to_string(rig.Model.Viw.Count()), std::to_string(rig.Model.Prc.Count()),
                   std::to_string(rig.Model.Trg.Count()), std::to_string(rig.Model.Exc.Count()),
                   std::to_string(rig.Model.Gnr.Count()), std::to_string(rig.Model.Idx.Count()),
                   std::to_string(pkeys), std::to_string(fkeys), std::to_string(checks), std::to_string(uniques)}),
            (Lines{"15", "10", "1", "10", "4", "5", "2", "12", "10", "14", "14", "2"}));
  EXPECT_EQ(CountMatching(statements, "^GRANT "), 21);
  // Each GRANT names one object, one grantee and one option: one grant each in the model.
  EXPECT_EQ(rig.Model.Gnt.Count(), 21);
  EXPECT_EQ(dynamic_cast<TGnrData&>(*rig.Model.Gnr.Find("EMP_NO_GEN")).Value, "145");
  EXPECT_EQ(dynamic_cast<TGnrData&>(*rig.Model.Gnr.Find("CUST_NO_GEN")).Value, "1015");

  for (TDbObj* obj : rig.Model.Trg) {
    const auto& trigger = dynamic_cast<const TTrgData&>(*obj);
    EXPECT_TRUE(trigger.Active) << trigger.ObjName();
    // Just the tables are searched, so a trigger that belongs to a view would fail here.
    EXPECT_NE(rig.Model.Tbl.Find(trigger.OwnName()), nullptr) << trigger.ObjName();
  }
  // Each key and index uses its table's columns.
  auto uses_columns = [&](const TDbObj& obj, const std::string& table_name, const Lines& columns) {
    // A dynamic_cast of a null pointer gives null, so a missing table ends in false as well.
    const auto* table = dynamic_cast<const TTblData*>(rig.Model.Tbl.Find(table_name));
    if (table == nullptr) return false;
    // An empty column list passes as long as the table exists.
    for (const std::string& name : columns) {
      const TDbObj* column = table->FindFld(name);
      // Links are compared by the column object and not by its name, so a column of the same name
      // in another table does not count. A column the table lacks matches no link.
      const bool linked = std::any_of(obj.UseOf().begin(), obj.UseOf().end(),
                                      [&](const auto& link) { return column != nullptr && link->Obj == column; });
      if (!linked) return false;
    }
    return true;
  };
  for (TDbObj* obj : rig.Model.Idx) {
    const auto& index = dynamic_cast<const TIdxData&>(*obj);
    EXPECT_TRUE(index.Active) << index.ObjName();
    EXPECT_TRUE(uses_columns(index, index.TblName, index.Flds.Names())) << index.ObjName();
  }
  for (TDbObj* obj : rig.Model.Ctr) {
    const auto& key = dynamic_cast<const TCtrData&>(*obj);
    EXPECT_TRUE(uses_columns(key, key.TblName(), key.Flds.Names())) << key.Def();
    if (key.ctType() == ctFKey) {
      // A foreign key has to be linked at both ends: to its own columns above, and to the
      // referenced ones here.
      EXPECT_TRUE(uses_columns(key, key.RefTblName(), key.RefFlds.Names())) << key.Def();
    }
  }
}

// Where each reported statement stands in the text: [begin, end) of its text.
struct TSpan {
  std::size_t Begin, End;
};

std::vector<TSpan> StatementSpans(const std::string& text, const Lines& texts) {
  std::vector<TSpan> spans;
  // Moving the start past each find gives two identical statements two different spans, provided
  // texts come in script order.
  std::size_t from = 0;
  for (const std::string& t : texts) {
    const std::size_t at = text.find(t, from);
    // A text that is not found adds no span, which leaves the result shorter than texts; SetUp
    // compares the sizes to notice it.
    if (at == std::string::npos) continue;
    spans.push_back({at, at + t.size()});
    from = at + t.size();
  }
  return spans;
}

// Lines as the parser counts them: a lone CR or LF breaks a line too.
int LineCount(std::string_view text) {
  const std::u16string normal = NormalizeLineBreaks(Utf8ToUtf16(text));
  // Text without a break is one line, and "A;" followed by a break is two, so a message at the
  // very end of the input still falls inside.
  return 1 + static_cast<int>(std::count(normal.begin(), normal.end(), u'\n'));
}

// Every message points into the text it is about.
void ExpectMessagesInside(const TIbParserRig& rig, std::string_view text) {
  const int lines = LineCount(text);
  for (const TMsgData& m : rig.Parser.MsgManager().Messages()) {
    EXPECT_GE(m.PosY, 1) << m.Msg;
    EXPECT_LE(m.PosY, lines) << m.Msg;
  }
}

// Reads the undamaged script before each test and keeps its normalized text with the span of each
// statement. A fatal failure in SetUp stops GoogleTest from running the test body, so the spans
// are not used when they do not match the statements.
class EmployeeDamagedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string script = test::EmployeeScript();
    // Leaves text empty, which the check at the start of each test looks at.
    if (script.empty()) return;
    // The parser reads CR LF: positions below are in the text it reads.
    text = Utf16ToUtf8(NormalizeLineBreaks(Utf8ToUtf16(script)));
    TIbParserRig whole;
    whole.Read(text);
    ASSERT_TRUE(whole.Errors().empty()) << whole.Errors().front();
    spans = StatementSpans(text, whole.Texts);
    ASSERT_EQ(spans.size(), whole.Texts.size());
  }
  std::string text;
  std::vector<TSpan> spans;
};

TEST_F(EmployeeDamagedTest, AScriptCutInsideAStatementEndsInAnError) {
  QLN_NEED_EMPLOYEE_SCRIPT(text);
  // The fixed seed gives the same cuts in each run and on each platform, because the standard
  // defines this generator's output.
  std::mt19937 random(16);
  for (int i = 0; i < 300; ++i) {
    const TSpan& span = spans[random() % spans.size()];
    // Anywhere after the statement's first character, up to its terminator.
    const std::size_t cut = span.Begin + 1 + random() % (span.End - span.Begin);
    const std::string part = text.substr(0, cut);
    // The min keeps the subtraction from wrapping when the part is shorter than 40 bytes.
    SCOPED_TRACE("cut at " + std::to_string(cut) + ": ..." + part.substr(part.size() - std::min<std::size_t>(40, part.size())));
    TIbParserRig rig;
    rig.Read(part);
    EXPECT_FALSE(rig.Errors().empty());
    ExpectMessagesInside(rig, part);
  }
}

TEST_F(EmployeeDamagedTest, DamagedBytesEndWithoutCrashOrHang) {
  QLN_NEED_EMPLOYEE_SCRIPT(text);
  std::mt19937 random(1603);
  // The last entry is built by count, since a plain "\0" literal would make an empty string.
  const std::string replacements[] = {"'", "\"", "(", ")", "/*", "--", "*/", ";", "^", "!!", std::string(1, '\0')};
  for (int i = 0; i < 300; ++i) {
    std::string damaged = text;
    // A few changes per copy, so one damage can meet another.
    for (int k = 0; k < 3; ++k) {
      // Drawn against the current size, because the change before may have made the copy shorter
      // or longer.
      const std::size_t at = random() % damaged.size();
      switch (random() % 3) {
        case 0: damaged.erase(at, 1); break;
        case 1: damaged.insert(at, 1, damaged[at]); break;
        // Puts a whole token in place of one byte, so a comment or a literal may open in the
        // middle of a word.
        default: damaged.replace(at, 1, replacements[random() % std::size(replacements)]); break;
      }
    }
    SCOPED_TRACE("copy " + std::to_string(i));
    for (auto version : {TIBSQLServerVersionType::st_Firebird_30, TIBSQLServerVersionType::st_InterBase_5x}) {
      // Even copies pass 3 and odd ones 1, and each copy is read under both server versions: 600
      // reads in all.
      TIbParserRig rig(version, i % 2 == 0 ? 3 : 1);
      rig.Read(damaged);
      // No error is demanded, since damage inside a comment, for one, can leave the script valid.
      ExpectMessagesInside(rig, damaged);
    }
  }
}

}  // namespace
}  // namespace qln

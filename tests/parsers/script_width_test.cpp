// A script whose characters are all ASCII is held a byte per character, any
// other as UTF-16. Every dialect's parser reads the two alike: the same
// statements, the same messages at the same lines and columns, the same model.
// Each script below runs twice, as it stands (bytes) and with a last line
// that holds a non-ASCII comment (UTF-16); the scripts reach the places where
// a dialect's scanner looks at the text itself (dollar quotes, executable
// comments, terminator lines, bracketed names, words after the symbol).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/model/objs.h"
#include "parsers/asa/asa_parser.h"
#include "parsers/ase/ase_parser.h"
#include "parsers/db2/db2_parser.h"
#include "parsers/framework/script_text.h"
#include "parsers/ib/ib_ex_parser.h"
#include "parsers/mssql/mssql_parser.h"
#include "parsers/mysql/mysql_parser.h"
#include "parsers/oracle/oracle_parser.h"
#include "parsers/pg/pg_sql_parser.h"
#include "rtl/text.h"

namespace qln {
namespace {

// What a run gave: statement texts, messages with their positions, and the
// definition of every object of the model.
struct TWidthRun {
  std::vector<std::string> Statements;
  std::vector<std::string> Messages;
  std::vector<std::string> Objects;
};

constexpr std::string_view kWideLine = "\n-- caf\xC3\xA9\n";

template <typename TParser>
TWidthRun ParseWith(TDatabaseType db, const std::string& script) {
  TObjs model;
  model.SetDatabaseType(db);
  TParser parser(nullptr);
  TWidthRun run;
  parser.OnErrorMessage = [](TObject*, const std::string&) {};
  parser.OnAddStatement = [&](TObject*, const std::string& text, TStatType, const std::string&, TDbObject,
                              TDbOperation, const std::string&, TObject*& st) {
    // The wide run's last line is no part of the script under test.
    std::string kept = text;
    if (const std::size_t at = kept.find("-- caf"); at != std::string::npos) kept.erase(at);
    kept = TrimRight(kept);
    if (!kept.empty()) run.Statements.push_back(kept);
    st = nullptr;
  };
  parser.ParseScript(SplitLines(script), &model);
  parser.Link_Depend();
  for (const TMsgData& m : parser.MsgManager().Messages())
    run.Messages.push_back(std::to_string(static_cast<int>(m.MsgType)) + " " + std::to_string(m.PosY) + ":" +
                           std::to_string(m.PosX) + " " + m.Msg);
  model.ForEachList([&](TObjList& list) {
    for (TDbObj* obj : list) run.Objects.push_back(obj->ObjName() + ": " + obj->Def());
  });
  return run;
}

struct TWidthCase {
  std::string Name;
  TWidthRun (*Parse)(TDatabaseType, const std::string&);
  TDatabaseType Db;
  std::string Script;
};

std::vector<TWidthCase> Cases() {
  return {
      {"InterBase/Firebird", &ParseWith<TIbExParser>, TDatabaseType::dbInterBase,
       "SET TERM ^ ;\n"
       "CREATE PROCEDURE P (X INTEGER) RETURNS (N INTEGER) AS\n"
       "DECLARE VARIABLE K INTEGER; /* a note */\n"
       "BEGIN\n  SELECT COUNT(*) FROM T WHERE A > :X INTO :N; -- count\n  SUSPEND;\nEND^\n"
       "SET TERM ; ^\n"
       "CREATE TABLE T (A INTEGER NOT NULL, B VARCHAR(10) DEFAULT 'x y', \"Quoted\" NUMERIC(15, 2),\n"
       "  CONSTRAINT PK_T PRIMARY KEY (A));\n"
       "CREATE DESCENDING INDEX IX_T ON T (B);\n"
       "CREATE GENERATOR G;\n"
       "CREATE TABLE BAD (A INTEGER,, B);\n"},
      {"PostgreSQL", &ParseWith<TPGSQLParser>, TDatabaseType::dbPostgreSQL,
       "CREATE TABLE t (id integer NOT NULL, \"Name\" varchar(20) DEFAULT 'a''b', CONSTRAINT pk_t PRIMARY "
       "KEY (id));\n"
       "CREATE FUNCTION f(x integer) RETURNS bigint LANGUAGE plpgsql AS $body$\n"
       "BEGIN\n  RETURN (SELECT count(*) FROM t WHERE id > $1); -- $$ inside\nEND;\n$body$;\n"
       "CREATE VIEW v AS SELECT id, \"Name\" FROM t WHERE id = 1;\n"
       "COMMENT ON TABLE t IS $$a table$$;\n"
       "CREATE TABLE broken (a integer,,);\n"},
      {"MySQL", &ParseWith<TMySQLParser>, TDatabaseType::dbMySQL,
       "/*!40101 SET NAMES utf8 */;\n"
       "CREATE TABLE `t` (`id` int NOT NULL AUTO_INCREMENT, `name` varchar(20) DEFAULT 'a\\'b', PRIMARY KEY "
       "(`id`))"
       " /*!50100 ENGINE=InnoDB */;\n"
       "DELIMITER $$\n"
       "CREATE PROCEDURE p()\nBEGIN\n  SELECT COUNT(*) FROM t; # hash comment\nEND$$\n"
       "DELIMITER ;\n"
       "CREATE VIEW v AS SELECT id FROM t;\n"
       "CREATE TABLE broken (a int,,);\n"},
      {"Oracle", &ParseWith<TOracleParser>, TDatabaseType::dbOracle,
       "REM a remark\n"
       "CREATE TABLE t (id NUMBER(10) NOT NULL, name VARCHAR2(20) DEFAULT 'x', CONSTRAINT pk_t PRIMARY KEY "
       "(id));\n"
       "CREATE OR REPLACE PROCEDURE p AS\n  n NUMBER;\nBEGIN\n  SELECT COUNT(*) INTO n FROM t; -- "
       "count\nEND;\n/\n"
       "CREATE VIEW v AS SELECT id FROM t;\n"
       "PROMPT done\n"
       "CREATE TABLE broken (a NUMBER,,);\n"},
      {"MS SQL", &ParseWith<TMSSQLParser>, TDatabaseType::dbMSSQL,
       "CREATE TABLE [dbo].[t] ([id] int NOT NULL, [the name] varchar(20) DEFAULT 'x', CONSTRAINT [pk_t] "
       "PRIMARY KEY ([id]))\n"
       "GO\n"
       "CREATE PROCEDURE dbo.p @x int AS\nBEGIN\n  SELECT COUNT(*) FROM [dbo].[t] WHERE id > @x /* note "
       "*/\nEND\n"
       "GO\n"
       "CREATE VIEW dbo.v AS SELECT id FROM dbo.t\nGO\n"
       "CREATE TABLE broken (a int,,)\nGO\n"},
      {"ASE", &ParseWith<TASEParser>, TDatabaseType::dbSybaseASE,
       "CREATE TABLE dbo.t (id int NOT NULL, name varchar(20) DEFAULT 'x' NULL, CONSTRAINT pk_t PRIMARY KEY "
       "(id))\n"
       "go\n"
       "CREATE PROCEDURE dbo.p @x int AS\n  SELECT COUNT(*) FROM dbo.t WHERE id > @x\ngo\n"},
      {"DB2", &ParseWith<TDB2Parser>, TDatabaseType::dbDB2,
       "CREATE TABLE t (id INTEGER NOT NULL, name VARCHAR(20) DEFAULT 'x', CONSTRAINT pk_t PRIMARY KEY "
       "(id));\n"
       "CREATE VIEW v AS SELECT id FROM t; -- a view\n"
       "CREATE TABLE broken (a INTEGER,,);\n"},
      {"SQL Anywhere", &ParseWith<TASAParser>, TDatabaseType::dbSybaseASA,
       "CREATE TABLE t (id INT NOT NULL, name VARCHAR(20) DEFAULT 'x', PRIMARY KEY (id))\n"
       "go\n"
       "CREATE PROCEDURE p(IN x INT)\nBEGIN\n  SELECT COUNT(*) FROM t WHERE id > x // note\nEND\ngo\n"},
  };
}

TEST(ScriptWidthTest, EveryDialectReadsAsciiBytesAsItReadsUtf16) {
  for (const TWidthCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    const TWidthRun narrow = c.Parse(c.Db, c.Script);
    const TWidthRun wide = c.Parse(c.Db, c.Script + std::string(kWideLine));
    EXPECT_FALSE(narrow.Statements.empty());
    EXPECT_FALSE(narrow.Objects.empty());
    EXPECT_EQ(narrow.Statements, wide.Statements);
    EXPECT_EQ(narrow.Messages, wide.Messages);
    EXPECT_EQ(narrow.Objects, wide.Objects);
  }
}

// The ways a text is loaded give the characters UTF-16 decoding gives, held as
// bytes exactly when every one is ASCII.
TEST(ScriptWidthTest, LoadedTextsHoldTheDecodedCharacters) {
  const std::vector<std::string> cases = {
      "",
      "select 1;\r\nfrom t\r\n",  // already CR LF: the bytes are kept as they are
      "select 1;\r\nfrom t\n",
      "select 1;\n\nfrom t\n",  // lone LFs only, as Linux writes them
      "\nfirst\nlast, no break",
      "a\rb\nc\r\n\r\n\n\r",
      std::string("nul\0and ctrl-z\x1A", 16),
      "caf\xC3\xA9\n",                    // UTF-8
      "\x80 and \xFF\n",                  // Windows-1252
      "\xEF\xBB\xBFmarked\n",             // UTF-8 mark
      std::string("\xFF\xFEx\0\n\0", 6),  // UTF-16LE of ASCII: held as bytes
  };
  // A view with no pointer at all, as an empty body hands over.
  EXPECT_EQ(Utf8ToScriptText(std::string_view()).size(), 0u);
  EXPECT_EQ(ScriptBytesToScriptText(std::string()).size(), 0u);
  EXPECT_TRUE(NormalizeLineBreaks(std::string_view()).empty());
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes);
    const std::u16string decoded = NormalizeLineBreaks(DecodeScriptBytes(bytes));
    bool ascii = true;
    for (char16_t c : decoded) ascii = ascii && c < 0x80;
    const TScriptText from_file = ScriptBytesToScriptText(bytes);
    EXPECT_EQ(from_file.View().ToUtf16(), decoded);
    EXPECT_EQ(from_file.IsAscii(), ascii);
    if (bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || !IsAsciiText(bytes) != !ascii)
      continue;  // the rest are UTF-8 texts
    const TScriptText from_utf8 = Utf8ToScriptText(bytes);
    EXPECT_EQ(from_utf8.View().ToUtf16(), NormalizeLineBreaks(Utf8ToUtf16(bytes)));
    EXPECT_EQ(from_utf8.IsAscii(), ascii);
    const std::vector<std::string> lines = {bytes, "x", bytes};
    EXPECT_EQ(LinesToScriptText(lines).View().ToUtf16(), LinesToUtf16(lines));
    EXPECT_EQ(LinesToScriptText(lines).IsAscii(), ascii);
  }
}

// A view reads alike over bytes and over UTF-16, and compares and searches
// across the two.
TEST(ScriptWidthTest, ViewsOverBytesAndUtf16ReadAlike) {
  const std::string bytes = "ab */ c$tag$ d";
  const std::u16string units = u"ab */ c$tag$ d";
  const TScriptTextView a = TScriptTextView::Ascii(bytes);
  const TScriptTextView w = units;
  ASSERT_EQ(a.size(), w.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], w[i]);
  EXPECT_TRUE(a == w);
  EXPECT_TRUE(a.substr(3, 2) == u"*/");
  EXPECT_TRUE(a.substr(20) == u"");
  EXPECT_EQ(a.substr(12).size(), 2u);
  for (const TScriptTextView& t : {a, w}) {
    EXPECT_EQ(t.find(u'$'), 7u);
    EXPECT_EQ(t.find(u'$', 8), 11u);
    EXPECT_EQ(t.find(u'\u00E9'), TScriptTextView::npos);
    EXPECT_EQ(t.find(u"*/", 0), 3u);
    EXPECT_EQ(t.find(TScriptTextView::Ascii("$tag$"), 0), 7u);
    EXPECT_EQ(t.find(u"$tag$", 8), TScriptTextView::npos);
    EXPECT_EQ(t.find(u"", 4), 4u);
    EXPECT_EQ(t.substr(7, 5).ToUtf8(), "$tag$");
  }
  const std::u16string accented = u"caf\u00E9";
  EXPECT_FALSE(TScriptTextView::Ascii("cafe") == TScriptTextView(accented));
  EXPECT_EQ(TScriptTextView(accented).ToUtf8(), "caf\xC3\xA9");
}

}  // namespace
}  // namespace qln

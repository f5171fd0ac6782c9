// The Oracle script parser: the SQL*Plus scanner (terminator lines, REM
// lines, names), the statement loop and its reports, the statements of every
// kind the model holds, the forms an update script writes read back into the
// model, and what the model holds nothing of.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parsers/oracle/oracle_parse.h"
#include "rtl/hooks.h"

namespace qln {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using enum TDBFieldType;
using enum TConstraintType;
using enum TStatType;
using test::TOracleParse;

// Copies the texts of the reported statements in report order, so a test can compare the whole
// list in one check. A statement that is missing, extra, split in two or out of order fails that
// check.
std::vector<std::string> Texts(const TOracleParse& p) {
  std::vector<std::string> out;
  for (const auto& r : p.reported) out.push_back(r.Text);
  return out;
}

// Names in the table's own column order. A null table gives an empty list, so a test whose table
// was never made fails on the comparison of names instead of crashing on a null pointer.
std::vector<std::string> ColumnNames(const TTblData* t) {
  std::vector<std::string> out;
  if (t != nullptr)
    for (const auto& f : t->Flds) out.push_back(f->ObjName());
  return out;
}

// ---- Scanner and statement loop

TEST(OracleParserScanner, StatementsEndAtTheirTerminatorLines) {
  // One script and the texts its statements must be reported with, in order.
  struct TCase {
    std::string Script;
    std::vector<std::string> Statements;
  };
  // The expected texts leave out what ended the statement, be it ";", "/" or ".". Line breaks
  // inside a statement come back as CRLF although the scripts here use a bare LF. A block keeps
  // its last ";" because there the "/" line is the terminator and the ";" belongs to the PL/SQL
  // text.
  const std::vector<TCase> cases = {
      // "/" and "." alone at the start of a line end the statement before them.
      {"CREATE TABLE a (x INT)\n/\nCREATE TABLE b (y INT)\n.\n",
       {"CREATE TABLE a (x INT)", "CREATE TABLE b (y INT)"}},
      // "/*" at column 1 opens a comment; "/" inside a line is a division.
      {"/* first\n*/\nINSERT INTO a VALUES (4 / 2);\n", {"INSERT INTO a VALUES (4 / 2)"}},
      // Blanks after ";" or "/" end the statement all the same.
      {"CREATE VIEW v AS SELECT 1 x FROM dual;  \nCREATE VIEW w AS SELECT 2 y FROM dual;\n",
       {"CREATE VIEW v AS SELECT 1 x FROM dual", "CREATE VIEW w AS SELECT 2 y FROM dual"}},
      {"BEGIN\n  NULL;\nEND;\n/  \nCREATE TABLE c (z INT);\n",
       {"BEGIN\r\n  NULL;\r\nEND;", "CREATE TABLE c (z INT)"}},
      // REM and REMARK lines are comments, at column 1 or after blanks.
      {"REM note\nREMARK another\n  rem indented\nCREATE TABLE d (z INT);\n", {"CREATE TABLE d (z INT)"}},
  };
  // Each case gets a parser and model of its own, so nothing read for one script can satisfy the
  // next. The script is streamed into the messages because every case fails at the same source
  // line.
  for (const TCase& c : cases) {
    TOracleParse p;
    p.Parse(c.Script);
    EXPECT_EQ(p.Errors(), 0) << c.Script << p.FirstError();
    EXPECT_EQ(Texts(p), c.Statements) << c.Script;
  }
}

// REMARKS stands at column 1, just where a REMARK line would open a comment. If the scanner
// matched the prefix and not the whole word, it would skip that line and the table would be left
// with ID alone.
TEST(OracleParserScanner, AWordThatOnlyBeginsWithRemIsNoComment) {
  TOracleParse p;
  p.Parse("CREATE TABLE t (\nREMARKS VARCHAR2(200),\nid NUMBER);\n");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  EXPECT_THAT(ColumnNames(p.Table("T")), ElementsAre("REMARKS", "ID"));
}

// The owner is dropped when both parts are quoted, as in the fifth case. A bare owner stays in the
// name, upper-cased, even before a quoted part: hr."Emp" is held as HR.Emp. Blanks around the dot
// don't count.
TEST(OracleParserScanner, NamesAreUpperCasedQuotedOnesKeptAndOwnersOfQuotedChainsDropped) {
  struct TCase {
    std::string Written;
    std::string Name;
  };
  for (const TCase& c : std::vector<TCase>{{"emp_v", "EMP_V"},
                                           {"hr.emp_v", "HR.EMP_V"},
                                           {"hr . emp_v", "HR.EMP_V"},
                                           {"hr.\"Emp\"", "HR.Emp"},
                                           {"\"HR\".\"EMP_V\"", "EMP_V"},
                                           {"\"Mixed Case\"", "Mixed Case"}}) {
    // A fresh model per case matters here: the first and the fifth case both expect EMP_V, so with
    // a shared model the view made by the first would hide a failure of the fifth.
    TOracleParse p;
    p.Parse("CREATE VIEW " + c.Written + " AS SELECT 1 x FROM dual;");
    EXPECT_NE(p.View(c.Name), nullptr) << c.Written;
  }
}

// The two ";" inside the body must not end the statement; the "/" line does. The body starts right
// after the name, so the parameter list is part of it, and it keeps the ";" after END.
TEST(OracleParserStatements, ProcedureBodyRunsToItsSlashLine) {
  TOracleParse p;
  p.Parse("CREATE OR REPLACE PROCEDURE p(a NUMBER) IS BEGIN NULL; END;\n/\n");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  // An ASSERT and not an EXPECT, since the lines below dereference the result. The same holds for
  // the size check before reported[0] is read.
  ASSERT_NE(p.Routine("P"), nullptr);
  EXPECT_EQ(p.Routine("P")->Body, "(a NUMBER) IS BEGIN NULL; END;");
  EXPECT_FALSE(p.Routine("P")->Func);
  ASSERT_EQ(p.reported.size(), 1u);
  // A block: the executor runs it as written and a saved script ends it with "/".
  EXPECT_EQ(p.reported[0].Typ, stProcedure);
  EXPECT_EQ(p.reported[0].Operation, TDbOperation::odbCreate);
  EXPECT_EQ(p.reported[0].Kind, TDbObject::dboProcedure);
  // The name is held upper-cased while the text, checked next, keeps the script's own spelling of
  // it.
  EXPECT_EQ(p.reported[0].Name, "P");
  EXPECT_EQ(p.reported[0].Text, "CREATE OR REPLACE PROCEDURE p(a NUMBER) IS BEGIN NULL; END;");
}

// Four ";" stand between DECLARE and "/", and none of them may split the block. COMMIT after the
// "/" line shows that the loop is back to ending statements at ";" once the block is done.
TEST(OracleParserStatements, AnonymousBlockIsOneStatementToItsSlashLine) {
  TOracleParse p;
  p.Parse("DECLARE\n  n NUMBER;\nBEGIN\n  n := 1;\n  n := 2;\nEND;\n/\nCOMMIT;\n");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  EXPECT_THAT(Texts(p),
              ElementsAre("DECLARE\r\n  n NUMBER;\r\nBEGIN\r\n  n := 1;\r\n  n := 2;\r\nEND;", "COMMIT"));
}

// These commands end with their line and need no terminator; a ";" written anyway, as after
// WHENEVER, is left out of the text. The apostrophe in the PROMPT line must not open a string
// literal, or the commands after it would be swallowed up to the next apostrophe.
TEST(OracleParserStatements, SqlPlusCommandsAreReportedWithTheirLineAndChangeNothing) {
  TOracleParse p;
  p.Parse(
      "SET ECHO OFF\nPROMPT don't stop here ...\nSPOOL out.log\nCOL name FORMAT a20\nSHOW ERRORS\n"
      "@other_script.sql\nWHENEVER SQLERROR EXIT FAILURE;\nEXIT\n");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  EXPECT_THAT(Texts(p), ElementsAre("SET ECHO OFF", "PROMPT don't stop here ...", "SPOOL out.log",
                                    "COL name FORMAT a20", "SHOW ERRORS", "@other_script.sql",
                                    "WHENEVER SQLERROR EXIT FAILURE", "EXIT"));
  EXPECT_EQ(p.model.Tbl.Count(), 0);
}

// The report carries the user in Name, upper-cased like any bare name, and the password in Owner,
// with its case kept. The split is at the slash: everything after it, the "@" part included, goes
// into the password, but not the closing ";".
TEST(OracleParserStatements, ConnectNamesUserAndPasswordAsWritten) {
  TOracleParse p;
  p.Parse("CONNECT scott/tiger\nCONNECT chinook/chin@FREEPDB1;\n");
  ASSERT_EQ(p.reported.size(), 2u);
  EXPECT_EQ(p.reported[0].Typ, stConnect);
  EXPECT_EQ(p.reported[0].Name, "SCOTT");
  EXPECT_EQ(p.reported[0].Owner, "tiger");
  EXPECT_EQ(p.reported[1].Name, "CHINOOK");
  EXPECT_EQ(p.reported[1].Owner, "chin@FREEPDB1");
  // The model keeps one set of connection options, so after two CONNECT lines it holds those of
  // the second.
  EXPECT_EQ(p.model.ConnectionOptions().UserName, "CHINOOK");
  EXPECT_EQ(p.model.ConnectionOptions().Password, "chin@FREEPDB1");
}

// The message gives the kind of the token, not the word itself. The table made by the next line
// shows that one unreadable statement costs the script nothing beyond its own text.
TEST(OracleParserStatements, AnUnknownStatementIsAnErrorAndReadingGoesOn) {
  TOracleParse p;
  p.Parse("FROBNICATE the world;\nCREATE TABLE t (x INT);\n");
  EXPECT_EQ(p.FirstError(), "Unknown statement: <Ident>");
  EXPECT_NE(p.Table("T"), nullptr);
}

// The flag is raised while the first statement is being reported. That statement still takes
// effect, so A is in the model, but the loop stops before it reads the second: the handler runs
// once and B is never made.
TEST(OracleParserStatements, TheTerminateFlagEndsTheLoopBeforeTheNextStatement) {
  TOracleParse p;
  int seen = 0;
  // The last parameter is a reference through which the handler hands back a statement object.
  // This one makes none and sets it to null. The counter goes up at every call, so a second report
  // would show as 2 in the check below.
  p.parser.OnAddStatement = [&](TObject*, const std::string&, TStatType, const std::string&, TDbObject,
                                TDbOperation, const std::string&, TObject*& st) {
    st = nullptr;
    if (++seen == 1) TerminateRequested = true;
  };
  p.Parse("CREATE TABLE a (x INT);\nCREATE TABLE b (x INT);\n");
  // The flag is no member of the parser and outlives it. Left true, it would stop the statement
  // loop of the tests that run after this one in the same process.
  TerminateRequested = false;
  EXPECT_EQ(seen, 1);
  EXPECT_NE(p.Table("A"), nullptr);
  EXPECT_EQ(p.Table("B"), nullptr);
}

// Broken and hostile scripts end with messages, never a crash or a hang.
TEST(OracleParserStatements, BrokenScriptsEndWithMessages) {
  // The blank after each sign is needed: "--" would open a line comment and hide the rest of the
  // script. With it, the default is an expression of 50,000 unary minuses, which would take a
  // parser that recurses for each sign just as many levels deep.
  std::string signs;
  for (int i = 0; i < 50000; ++i) signs += "- ";
  // Statements cut off where another word is due, text that is no statement, unclosed names,
  // strings and parentheses, and two scripts that go for depth: the long run of signs and an index
  // list of 20,000 opening parentheses.
  const std::vector<std::string> scripts = {
      "CREATE",
      "CREATE TABLE",
      "CREATE TABLE t (a NUMBER(",
      "CREATE TABLE t (a VARCHAR2(10) DEFAULT 'never closed",
      "CREATE TABLE t (a NUMBER DEFAULT " + signs + "1);",
      "CREATE INDEX i ON t (" + std::string(20000, '(') + ");",
      "CREATE OR REPLACE PROCEDURE p IS BEGIN NULL; END;",  // no "/" line: the block runs to the end
      "ALTER TABLE",
      "ALTER TABLE t ADD",
      "COMMENT ON COLUMN IS 'x';",
      "COMMENT ON INDEX select IS 'x';",
      "CONNECT",
      "GRANT",
      "DROP",
      "CREATE TYPE t AS OBJECT (",
      "CREATE TRIGGER t BEFORE",
      "\"unclosed name",
      "REM",
      ")))(((,,,;;;///",
      "INSERT ALL INTO a VALUES (1) INTO b VALUES (2) SELECT * FROM dual;",
      "ALTER TABLE t COMPRESS;",
  };
  for (const std::string& script : scripts) {
    // No result is compared here: a script passes once Parse has returned and the parser has been
    // destroyed. A crash or an endless loop would keep the test from getting this far.
    TOracleParse p;
    p.Parse(script);
    // The cut to 40 characters keeps the two very long scripts out of the output. A shorter
    // script, such as "REM", is given whole, as substr stops at the end of the string.
    SUCCEED() << script.substr(0, 40);
  }
}

// ---- Tables, columns and keys

TEST(OracleParserTables, DataTypes) {
  // A zero in one of the three numbers means the script gave none. For the interval types the
  // fields are shared out differently: DAY(2) TO SECOND(6) puts 2 into Precision and 6 into Scale.
  struct TCase {
    std::string Written;
    TDBFieldType Type;
    int Precision, Scale, Length;
    std::string TypeText;  // as the model writes it back
  };
  // The text written back is a normal form, not the input: NUMBER(6,0) returns as NUMBER(6), and
  // VARCHAR2(30 CHAR) loses its CHAR. A VARCHAR2 without a length gets 1. A type name the parser
  // doesn't know, like address_typ, is taken as a user type without an error, even though the
  // script never creates it.
  const std::vector<TCase> cases = {
      {"NUMBER(10)", iftNumber, 10, 0, 0, "NUMBER(10)"},
      {"NUMBER(6,0)", iftNumber, 6, 0, 0, "NUMBER(6)"},
      {"NUMBER(*,2)", iftNumber, 0, 2, 0, "NUMBER(*,2)"},
      // How the server writes an INTEGER column.
      {"NUMBER(*,0)", iftInteger, 0, 0, 0, "INTEGER"},
      {"NUMBER", iftNumber, 0, 0, 0, "NUMBER"},
      {"INT", iftInteger, 0, 0, 0, "INTEGER"},
      {"VARCHAR2", iftVarChar2, 0, 0, 1, "VARCHAR2(1)"},
      {"VARCHAR2(30 CHAR)", iftVarChar2, 0, 0, 30, "VARCHAR2(30)"},
      {"NVARCHAR2(64)", iftNVarChar2, 0, 0, 64, "NVARCHAR2(64)"},
      {"TIMESTAMP(6) WITH LOCAL TIME ZONE", iftTimeStamp, 6, 0, 0, "TIMESTAMP(6) WITH LOCAL TIME ZONE"},
      {"TIMESTAMP WITH TIME ZONE", iftTimeStamp, 0, 0, 0, "TIMESTAMP WITH TIME ZONE"},
      {"INTERVAL DAY(2) TO SECOND(6)", iftIntervalDayToSecond, 2, 6, 0, "INTERVAL DAY(2) TO SECOND(6)"},
      {"INTERVAL YEAR (2) TO MONTH", iftIntervalYearToMonth, 2, 0, 0, "INTERVAL YEAR(2) TO MONTH"},
      {"LONG RAW", iftLongRaw, 0, 0, 0, "LONG RAW"},
      {"DOUBLE PRECISION", iftDoublePrecision, 0, 0, 0, "DOUBLE PRECISION"},
      {"address_typ", iftDomain, 0, 0, 0, "ADDRESS_TYP"},
  };
  for (const TCase& c : cases) {
    TOracleParse p;
    p.Parse("CREATE TABLE t (c " + c.Written + ");");
    EXPECT_EQ(p.Errors(), 0) << c.Written << ": " << p.FirstError();
    const TFldData* f = p.Column("T", "C");
    // This ASSERT leaves the whole test and not just the current case, so after a missing column
    // the cases below it are not run.
    ASSERT_NE(f, nullptr) << c.Written;
    EXPECT_EQ(f->FieldType, c.Type) << c.Written;
    EXPECT_EQ(f->Precision, c.Precision) << c.Written;
    EXPECT_EQ(f->Scale, c.Scale) << c.Written;
    EXPECT_EQ(f->CharLength, c.Length) << c.Written;
    EXPECT_EQ(f->OracleTypeText(), c.TypeText) << c.Written;
  }
}

// Between the columns the constraints come in different orders: UNIQUE before NOT NULL, NOT NULL
// before CHECK, and a named NOT NULL after a default. Each must be read for what it is, wherever
// it stands.
TEST(OracleParserTables, ColumnsWithDefaultsNullabilityAndInlineConstraintsInAnyOrder) {
  TOracleParse p;
  p.Parse(
      "CREATE TABLE t (\n"
      "  id NUMBER PRIMARY KEY,\n"
      "  code VARCHAR2(255 CHAR) CONSTRAINT t_code_u UNIQUE NOT NULL,\n"
      "  flag NUMBER(1,0) DEFAULT 1 NOT NULL CHECK (flag IN (1,0)),\n"
      "  note VARCHAR2(20) DEFAULT 'it''s' CONSTRAINT t_note_nn NOT NULL,\n"
      "  made DATE DEFAULT sysdate,\n"
      "  minus NUMBER DEFAULT -1,\n"
      "  guid RAW(16) DEFAULT sys_guid()\n"
      ");");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  ASSERT_NE(p.Table("T"), nullptr);
  EXPECT_THAT(ColumnNames(p.Table("T")), ElementsAre("ID", "CODE", "FLAG", "NOTE", "MADE", "MINUS", "GUID"));
  // CONSTRAINT t_code_u names the UNIQUE that follows it and nothing more. The NOT NULL after that
  // is unnamed, so it clears Nullable on the column instead of making a constraint.
  EXPECT_FALSE(p.Column("T", "CODE")->Nullable);
  EXPECT_EQ(p.Column("T", "FLAG")->DefValue(), "1");
  EXPECT_FALSE(p.Column("T", "FLAG")->Nullable);
  // A string default is kept as SQL text, with its quotes and the doubled apostrophe, so that it
  // can be written back as it stands.
  EXPECT_EQ(p.Column("T", "NOTE")->DefValue(), "'it''s'");
  // A named NOT NULL is a constraint of its own; the column stays nullable.
  EXPECT_TRUE(p.Column("T", "NOTE")->Nullable);
  EXPECT_EQ(p.Column("T", "MADE")->DefValue(), "sysdate");
  EXPECT_EQ(p.Column("T", "MINUS")->DefValue(), "-1");
  // Unlike sysdate above, which keeps its lower case, the call sys_guid() comes back upper-cased.
  // A test that compares defaults can't assume the script's own spelling in every case.
  EXPECT_EQ(p.Column("T", "GUID")->DefValue(), "SYS_GUID()");

  // The primary key was written without a name, so it is looked up by table and kind; the same
  // goes for the check below.
  const auto pk = p.Constraints("T", ctPKey);
  ASSERT_EQ(pk.size(), 1u);
  EXPECT_THAT(pk[0]->Flds.Names(), ElementsAre("ID"));
  ASSERT_NE(p.Constraint("T_CODE_U"), nullptr);
  EXPECT_EQ(p.Constraint("T_CODE_U")->ctType(), ctUnique);
  const auto checks = p.Constraints("T", ctCheck);
  ASSERT_EQ(checks.size(), 1u);
  // The body holds the condition with its outer parentheses, spelled as in the script.
  EXPECT_EQ(checks[0]->Body, "(flag IN (1,0))");
  ASSERT_NE(p.Constraint("T_NOTE_NN"), nullptr);
  EXPECT_EQ(p.Constraint("T_NOTE_NN")->ctType(), ctNotNull);
  // A NOT NULL constraint is written as a MODIFY of its column, since Oracle has no ADD CONSTRAINT
  // form for it.
  EXPECT_EQ(p.Constraint("T_NOTE_NN")->Def(), "ALTER TABLE T MODIFY (NOTE CONSTRAINT T_NOTE_NN NOT NULL)");
}

// dept_id is declared without a type and takes NUMBER(6) from dept.id, so dept has to be read
// first. boss_dept names no column of dept and gets ID, the column of its primary key.
TEST(OracleParserTables, AnInlineReferenceIsTheColumnsForeignKeyAndTakesTheReferencedType) {
  TOracleParse p;
  p.Parse(
      "CREATE TABLE dept (id NUMBER(6) PRIMARY KEY);\n"
      "CREATE TABLE emp (\n"
      "  id NUMBER,\n"
      "  dept_id CONSTRAINT emp_dept_fk REFERENCES dept(id),\n"
      "  boss_dept NUMBER(6) REFERENCES dept ON DELETE SET NULL\n"
      ");");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  const TFldData* dept_id = p.Column("EMP", "DEPT_ID");
  ASSERT_NE(dept_id, nullptr);
  EXPECT_EQ(dept_id->FieldType, iftNumber);
  EXPECT_EQ(dept_id->Precision, 6);
  const auto fks = p.Constraints("EMP", ctFKey);
  ASSERT_EQ(fks.size(), 2u);
  EXPECT_EQ(p.Constraint("EMP_DEPT_FK")->Def(),
            "ALTER TABLE EMP ADD CONSTRAINT EMP_DEPT_FK FOREIGN KEY (DEPT_ID) REFERENCES DEPT (ID)");
  // Which of the two keys comes first in the list is left open, so the unnamed one is found by its
  // empty name. The size check above makes both indexes valid. If neither were unnamed, the second
  // would be taken and the comparison of its text would fail.
  const TCtrData* unnamed = fks[0]->ObjName().empty() ? fks[0] : fks[1];
  EXPECT_EQ(unnamed->Def(),
            "ALTER TABLE EMP ADD FOREIGN KEY (BOSS_DEPT) REFERENCES DEPT (ID) ON DELETE SET NULL");
}

// Table p has both kinds of key, and the primary key on A wins over the unique key on B. Table q
// has just the unique key, so its column B is taken.
TEST(OracleParserTables, AForeignKeyWithoutColumnsReferencesThePrimaryElseAUniqueKey) {
  TOracleParse p;
  p.Parse(
      "CREATE TABLE p (a INT, b INT, CONSTRAINT p_pk PRIMARY KEY (a), CONSTRAINT p_u UNIQUE (b));\n"
      "CREATE TABLE q (b INT, CONSTRAINT q_u UNIQUE (b));\n"
      "CREATE TABLE c (x INT, y INT,\n"
      "  CONSTRAINT c_p FOREIGN KEY (x) REFERENCES p,\n"
      "  CONSTRAINT c_q FOREIGN KEY (y) REFERENCES q);");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  EXPECT_THAT(p.Constraint("C_P")->RefFlds.Names(), ElementsAre("A"));
  EXPECT_THAT(p.Constraint("C_Q")->RefFlds.Names(), ElementsAre("B"));
}

// The key a reference takes is the one the table has at that point of the
// script: one added later serves the references after it, a dropped one none.
TEST(OracleParserTables, AForeignKeyWithoutColumnsTakesTheKeyTheTableHasThen) {
  // The columns are settled when the reference is read and not looked up again. C1_P is read while
  // p has no key and stays empty after p_pk arrives. C2_P takes A and keeps it after p_pk is
  // dropped. C3_P finds only p_u and takes B.
  TOracleParse p;
  p.Parse(
      "CREATE TABLE p (a INT, b INT);\n"
      "CREATE TABLE c1 (x INT, CONSTRAINT c1_p FOREIGN KEY (x) REFERENCES p);\n"
      "ALTER TABLE p ADD CONSTRAINT p_pk PRIMARY KEY (a);\n"
      "CREATE TABLE c2 (x INT, CONSTRAINT c2_p FOREIGN KEY (x) REFERENCES p);\n"
      "ALTER TABLE p DROP CONSTRAINT p_pk;\n"
      "ALTER TABLE p ADD CONSTRAINT p_u UNIQUE (b);\n"
      "CREATE TABLE c3 (x INT, CONSTRAINT c3_p FOREIGN KEY (x) REFERENCES p);\n");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  EXPECT_THAT(p.Constraint("C1_P")->RefFlds.Names(), IsEmpty());
  EXPECT_THAT(p.Constraint("C2_P")->RefFlds.Names(), ElementsAre("A"));
  EXPECT_THAT(p.Constraint("C3_P")->RefFlds.Names(), ElementsAre("B"));
}

TEST(OracleParserTables, ReferentialRules) {
  // The rules are put at the end of the reference, so the empty string stands for a reference with
  // no rule at all. It must give the same result as a written ON DELETE NO ACTION.
  struct TCase {
    std::string Rules;
    TUDAction OnDelete, OnUpdate;
  };
  // ON DELETE and ON UPDATE are read apart: a case that gives one leaves the other at no action.
  // Oracle's own syntax has no ON UPDATE clause, yet the parser reads it and the model keeps it.
  for (const TCase& c :
       std::vector<TCase>{{"", TUDAction::udaNoAction, TUDAction::udaNoAction},
                          {"ON DELETE CASCADE", TUDAction::udaCascade, TUDAction::udaNoAction},
                          {"ON DELETE SET NULL", TUDAction::udaNull, TUDAction::udaNoAction},
                          {"ON UPDATE SET DEFAULT", TUDAction::udaNoAction, TUDAction::udaDefault},
                          {"ON DELETE NO ACTION", TUDAction::udaNoAction, TUDAction::udaNoAction}}) {
    TOracleParse p;
    p.Parse(
        "CREATE TABLE p (a INT PRIMARY KEY);\nCREATE TABLE c (x INT, CONSTRAINT fk FOREIGN KEY (x) "
        "REFERENCES p (a) " +
        c.Rules + ");");
    EXPECT_EQ(p.Errors(), 0) << c.Rules << ": " << p.FirstError();
    ASSERT_NE(p.Constraint("FK"), nullptr) << c.Rules;
    EXPECT_EQ(p.Constraint("FK")->OnDelete, c.OnDelete) << c.Rules;
    EXPECT_EQ(p.Constraint("FK")->OnUpdate, c.OnUpdate) << c.Rules;
  }
}

// Adding the key takes the index PK_T out of the model, because from then on the constraint stands
// for it. T_C_IX is on another column and stays. Its DESC is read as IndexSortType 2.
TEST(OracleParserTables, AKeyStandsForTheUniqueIndexOfItsNameAndColumns) {
  TOracleParse p;
  p.Parse(
      "CREATE TABLE t (id NUMBER, c NUMBER);\n"
      "CREATE UNIQUE INDEX pk_t ON t (id);\n"
      "CREATE INDEX t_c_ix ON t (c DESC);\n"
      "ALTER TABLE t ADD CONSTRAINT pk_t PRIMARY KEY (id);\n");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  EXPECT_NE(p.Constraint("PK_T"), nullptr);
  EXPECT_EQ(p.Index("PK_T"), nullptr);
  ASSERT_NE(p.Index("T_C_IX"), nullptr);
  EXPECT_EQ(p.Index("T_C_IX")->Flds[0].Fld->IndexSortType, 2);
}

// Without an index of its name, a key takes the first index of its table on
// its columns in the list's order (by name), whichever the script made first.
TEST(OracleParserTables, AKeyWithoutAnIndexOfItsNameTakesTheFirstOnItsColumns) {
  // The key on v is added while the model has no index, and the key on t must still find the ones
  // made since. On t (a) there are Z_A, made first, and M_A, first by name: M_A is taken and Z_A
  // stays. U_A covers a column of the same name, but in another table.
  TOracleParse p;
  p.Parse(
      "CREATE TABLE v (a NUMBER);\n"
      "ALTER TABLE v ADD CONSTRAINT v_pk PRIMARY KEY (a);\n"
      "CREATE TABLE t (a NUMBER, b NUMBER);\n"
      "CREATE TABLE u (a NUMBER);\n"
      "CREATE UNIQUE INDEX z_a ON t (a);\n"
      "CREATE UNIQUE INDEX u_a ON u (a);\n"
      "CREATE UNIQUE INDEX m_a ON t (a);\n"
      "ALTER TABLE t ADD CONSTRAINT t_pk PRIMARY KEY (a);\n");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  EXPECT_EQ(p.Index("M_A"), nullptr);  // the first by name
  EXPECT_NE(p.Index("Z_A"), nullptr);
  EXPECT_NE(p.Index("U_A"), nullptr);  // another table's
}

// A renamed column is renamed where the table's keys, indexes and triggers
// and the foreign keys that reference it name it.
TEST(OracleParserTables, ARenamedColumnIsRenamedWhereItIsNamed) {
  // The first rename turns P's columns into PID and CODE. The second would give P a second PID and
  // the third names a column that isn't there: both leave the table as it is and count as no
  // error.
  TOracleParse p;
  p.Parse(
      "CREATE TABLE p (id NUMBER CONSTRAINT p_pk PRIMARY KEY, code NUMBER);\n"
      "CREATE TABLE c (id NUMBER, pid NUMBER CONSTRAINT c_p_fk REFERENCES p (id));\n"
      "CREATE INDEX p_code ON p (code, id);\n"
      "ALTER TABLE p RENAME COLUMN id TO pid;\n"
      "ALTER TABLE p RENAME COLUMN code TO pid;\n"  // a name the table holds: refused
      "ALTER TABLE p RENAME COLUMN none TO x;\n");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  // The extra parentheses are for the preprocessor: the comma between the braces would otherwise
  // split the macro's argument in two. The lines with a single name do without them.
  EXPECT_EQ(ColumnNames(p.Table("P")), (std::vector<std::string>{"PID", "CODE"}));
  EXPECT_EQ(p.Constraint("P_PK")->Flds.Names(), std::vector<std::string>{"PID"});
  EXPECT_EQ(p.Constraint("C_P_FK")->RefFlds.Names(), std::vector<std::string>{"PID"});
  // The renamed column keeps its place in the index: (code, id) becomes CODE, PID.
  EXPECT_EQ(p.Index("P_CODE")->Flds.Names(), (std::vector<std::string>{"CODE", "PID"}));
}

// The server keeps a check's condition by its columns: a renamed column is
// renamed there too, written as the condition writes its names.
TEST(OracleParserTables, ARenamedColumnIsRenamedInTheChecksOfItsTable) {
  TOracleParse p;
  p.Parse(
      "CREATE TABLE t (qty NUMBER CONSTRAINT t_qty CHECK (qty > 0), price NUMBER,\n"
      "  CONSTRAINT t_both CHECK (QTY * price < 1000 AND 'qty' <> note), note VARCHAR2(9));\n"
      "CREATE TABLE u (qty NUMBER CONSTRAINT u_qty CHECK (qty > 0));\n"
      "ALTER TABLE t RENAME COLUMN qty TO amount;\n"
      "ALTER TABLE t RENAME COLUMN price TO \"Price\";\n");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  // The new name follows the spelling of the place it goes into: qty becomes amount and QTY
  // becomes AMOUNT. "Price" needs its quotes because Oracle would read the bare word as PRICE. The
  // string literal 'qty' is data, not a column, and stays.
  EXPECT_EQ(p.Constraint("T_QTY")->Body, "(amount > 0)");
  EXPECT_EQ(p.Constraint("T_BOTH")->Body, "(AMOUNT * \"Price\" < 1000 AND 'qty' <> note)");
  EXPECT_EQ(p.Constraint("U_QTY")->Body, "(qty > 0)");  // another table's
}

// A table renamed takes its keys, indexes, triggers and grants along, and
// the foreign keys that reference it follow (the server moves them by the
// table's identity); views keep their texts. Constraints, indexes and
// triggers are renamed by their own statements; a name taken is refused.
TEST(OracleParserTables, RenamedTablesTakeWhatHangsOnThemAlong) {
  TOracleParse p;
  p.Parse(
      "CREATE TABLE p (id NUMBER CONSTRAINT p_pk PRIMARY KEY, code NUMBER CHECK (code > 0));\n"
      "CREATE TABLE c (id NUMBER, pid NUMBER CONSTRAINT c_p_fk REFERENCES p (id));\n"
      "CREATE INDEX p_code ON p (code);\n"
      "CREATE TRIGGER p_trg BEFORE INSERT ON p FOR EACH ROW BEGIN NULL; END;\n"
      "/\n"
      "CREATE VIEW pv AS SELECT id FROM p;\n"
      "CREATE SEQUENCE p_seq;\n"
      "GRANT SELECT, UPDATE (code) ON p TO scott WITH GRANT OPTION;\n"
      "GRANT CREATE SESSION TO scott;\n"
      "ALTER TABLE p RENAME TO parent;\n"
      "RENAME pv TO parent_v;\n"
      "RENAME p_seq TO parent_seq;\n"
      "ALTER TABLE parent RENAME CONSTRAINT p_pk TO parent_pk;\n"
      "ALTER INDEX p_code RENAME TO parent_code;\n"
      "ALTER TRIGGER p_trg RENAME TO parent_trg;\n"
      "ALTER TABLE c RENAME TO parent;\n"                       // a table has the name
      "ALTER TABLE c RENAME CONSTRAINT c_p_fk TO parent_pk;\n"  // a constraint has it
      "RENAME some_synonym TO other;\n");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  EXPECT_EQ(p.Table("P"), nullptr);
  ASSERT_NE(p.Table("PARENT"), nullptr);
  // Each column also carries the name of its table, which has to follow the rename like the owner
  // names of keys, indexes and triggers checked below.
  EXPECT_EQ(p.Table("PARENT")->Flds[0]->OwnName, "PARENT");
  ASSERT_NE(p.Constraint("PARENT_PK"), nullptr);
  EXPECT_EQ(p.Constraint("PARENT_PK")->TblName(), "PARENT");
  // This check has no name to look it up by. Finding it under PARENT shows that it moved with its
  // table.
  ASSERT_EQ(p.Constraints("PARENT", TConstraintType::ctCheck).size(), 1u);
  EXPECT_EQ(p.Constraint("C_P_FK")->RefTblName(), "PARENT");
  ASSERT_NE(p.Index("PARENT_CODE"), nullptr);
  EXPECT_EQ(p.Index("PARENT_CODE")->TblName, "PARENT");
  ASSERT_NE(p.Trigger("PARENT_TRG"), nullptr);
  EXPECT_EQ(p.Trigger("PARENT_TRG")->OwnName(), "PARENT");
  EXPECT_EQ(p.View("PV"), nullptr);
  ASSERT_NE(p.View("PARENT_V"), nullptr);
  EXPECT_NE(p.Sequence("PARENT_SEQ"), nullptr);
  EXPECT_EQ(p.Table("C")->ObjName(), "C");
  std::vector<std::string> grants;
  // In the object grant the table name is replaced by PARENT while the privileges, the grantee and
  // the option stay as written. CREATE SESSION is on no object, so the rename leaves that grant
  // alone.
  for (TDbObj* g : p.model.Gnt) grants.push_back(static_cast<TGntData*>(g)->Body);
  EXPECT_THAT(grants, UnorderedElementsAre("SELECT, UPDATE (code) ON PARENT TO scott WITH GRANT OPTION",
                                           "CREATE SESSION TO scott"));
  EXPECT_THAT(
      p.Messages(TMsgType::mt_Wrn),
      ElementsAre("ALTER TABLE C RENAME TO PARENT: another object has that name; the old name is kept "
                  "(line 16)",
                  "ALTER TABLE C RENAME CONSTRAINT C_P_FK TO PARENT_PK: another object has that name; the "
                  "old name is kept (line 17)",
                  HasSubstr("RENAME SOME_SYNONYM (line 18)")));
}

TEST(OracleParserTables, GlobalTemporaryTableAndStorageClauses) {
  // Names in the clauses follow the usual rule, so users is held as USERS, while the STORAGE
  // clause is kept as text with its parentheses.
  TOracleParse p;
  p.Parse(
      "CREATE GLOBAL TEMPORARY TABLE g (x INTEGER) ON COMMIT PRESERVE ROWS;\n"
      "CREATE TABLE s (x INTEGER) PCTFREE 10 INITRANS 2 TABLESPACE users NOLOGGING\n"
      "  STORAGE (INITIAL 64K);\n");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  ASSERT_NE(p.Table("G"), nullptr);
  EXPECT_TRUE(p.Table("G")->GlobalTemporary);
  EXPECT_EQ(p.Table("G")->TblOnCommit, TTblOnCommit::tocPreserve);
  const TTblData* s = p.Table("S");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->TblSpace.PctFree, 10);
  EXPECT_EQ(s->TblSpace.IniTrans, 2);
  EXPECT_EQ(s->TblSpace.Storage, "(INITIAL 64K)");
  EXPECT_EQ(s->TableSpace, "USERS");
  EXPECT_TRUE(s->NoLogging);
}

TEST(OracleParserTables, IdentityColumnsAsScriptsAndTheServerWriteThem) {
  TOracleParse p;
  // The same kind of column in three spellings: without options, with options in parentheses, and
  // with the full bare list the server gives back.
  p.Parse(
      "CREATE TABLE a (id INTEGER GENERATED BY DEFAULT ON NULL AS IDENTITY);\n"
      "CREATE TABLE b (id NUMBER GENERATED ALWAYS AS IDENTITY (START WITH 100 INCREMENT BY 5));\n"
      // GET_DDL: every option written, bare.
      "CREATE TABLE c (id NUMBER(*,0) GENERATED BY DEFAULT ON NULL AS IDENTITY MINVALUE 1 "
      "MAXVALUE 9999999999999999999999999999 INCREMENT BY 1 START WITH 1 CACHE 20 NOORDER  NOCYCLE  "
      "NOKEEP  NOSCALE  NOT NULL ENABLE);\n");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  const TFldData* a = p.Column("A", "ID");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->Identity);
  // No NOT NULL was written for this column: being an identity column is enough to make it not
  // nullable, and its definition says so.
  EXPECT_FALSE(a->Nullable);
  EXPECT_EQ(a->Def(), "ID INTEGER GENERATED BY DEFAULT ON NULL AS IDENTITY NOT NULL");
  EXPECT_EQ(p.Column("B", "ID")->Def(),
            "ID NUMBER GENERATED ALWAYS AS IDENTITY (START WITH 100 INCREMENT BY 5) NOT NULL");
  // The server's defaults compare equal to the script that names none.
  EXPECT_EQ(p.Column("C", "ID")->Def(), a->Def());
}

// ---- Other objects

TEST(OracleParserObjects, PackageHeaderAndBodyAreOnePackage) {
  // Two statements fill one object: the first sets HeaderBody, the second Body. Both texts start
  // after the package name, at AS, and run through the closing "END pkg;".
  TOracleParse p;
  p.Parse(
      "CREATE OR REPLACE PACKAGE pkg AS\n  PROCEDURE run;\nEND pkg;\n/\n"
      "CREATE OR REPLACE PACKAGE BODY pkg AS\n  PROCEDURE run IS BEGIN NULL; END;\nEND pkg;\n/\n");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  EXPECT_EQ(p.model.Pkg.Count(), 1);
  ASSERT_NE(p.Package("PKG"), nullptr);
  EXPECT_EQ(p.Package("PKG")->HeaderBody, "AS\r\n  PROCEDURE run;\r\nEND pkg;");
  EXPECT_EQ(p.Package("PKG")->Body, "AS\r\n  PROCEDURE run IS BEGIN NULL; END;\r\nEND pkg;");
}

TEST(OracleParserObjects, SequenceOptions) {
  TOracleParse p;
  // The ALTER changes the sequence already in the model: its CACHE 50 takes the place of the
  // earlier NOCACHE, and CYCLE is switched on.
  p.Parse(
      "CREATE SEQUENCE s START WITH -1 INCREMENT BY 2 MAXVALUE 100 ORDER NOCYCLE;\n"
      "CREATE SEQUENCE n NOCACHE;\nALTER SEQUENCE n CACHE 50 CYCLE;\n");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  const TGnrData* s = p.Sequence("S");
  ASSERT_NE(s, nullptr);
  // The values are held as text, sign included. Oracle allows sequence limits of up to 28 digits,
  // more than a 64-bit integer can hold.
  EXPECT_EQ(s->StartWith, "-1");
  EXPECT_EQ(s->IncrementBy, "2");
  EXPECT_EQ(s->MaxValue(), "100");
  EXPECT_TRUE(s->Order);
  EXPECT_FALSE(s->Cycle);
  EXPECT_EQ(p.Sequence("N")->Cache(), "50");
  EXPECT_TRUE(p.Sequence("N")->Cycle);
}

// The last part of the name is the column and what stands before it is the table: hr.emp.sal is
// SAL of HR.EMP, dept.id is ID of DEPT. A comment on a table the model lacks is passed over
// without an error.
TEST(OracleParserObjects, CommentsReachTheirTableOrColumn) {
  TOracleParse p;
  p.Parse(
      "CREATE TABLE hr.emp (sal NUMBER);\nCREATE TABLE dept (id NUMBER);\n"
      "COMMENT ON COLUMN hr.emp.sal IS 'salary';\nCOMMENT ON COLUMN dept.id IS 'key';\n"
      "COMMENT ON TABLE dept IS 'departments';\nCOMMENT ON COLUMN nowhere.x IS 'lost';\n");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  EXPECT_EQ(p.Column("HR.EMP", "SAL")->Description, "salary");
  EXPECT_EQ(p.Column("DEPT", "ID")->Description, "key");
  EXPECT_EQ(p.Table("DEPT")->Description, "departments");
  // Statements are counted from zero: after the two CREATE TABLE statements, index 2 is the first
  // COMMENT.
  EXPECT_EQ(p.reported[2].Typ, stDescription);
}

// The trigger's parts are pulled out of its head: Flds holds the columns after UPDATE OF, WhenExpr
// the condition with its parentheses, and the body starts at BEGIN. The ALTER after the "/" line
// then changes Active on that same object.
TEST(OracleParserObjects, AlterTriggerDisablesTheTriggerMadeEarlier) {
  TOracleParse p;
  p.Parse(
      "CREATE TABLE t (x INT);\n"
      "CREATE OR REPLACE TRIGGER trg\n  BEFORE INSERT OR UPDATE OF x ON t\n  FOR EACH ROW\n"
      "  WHEN (new.x > 0)\nBEGIN\n  :new.x := 1;\nEND trg;\n/\n"
      "ALTER TRIGGER trg DISABLE;\n");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  const TTrgData* t = p.Trigger("TRG");
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->Active);
  EXPECT_EQ(t->BefAft, TBefAftType::baBefore);
  EXPECT_EQ(t->OwnName(), "T");
  EXPECT_THAT(t->Flds, ElementsAre("X"));
  EXPECT_TRUE(t->ForEachRow);
  EXPECT_EQ(t->WhenExpr, "(new.x > 0)");
  EXPECT_EQ(t->Body, "BEGIN\r\n  :new.x := 1;\r\nEND trg;");
}

// The script makes five types, and the type body at its end must not add a sixth. Semicolons
// inside that body don't end it; the "/" line does.
TEST(OracleParserObjects, ObjectTypesWithSupertypesAttributesAndMembers) {
  TOracleParse p;
  p.Parse(
      "CREATE TYPE addr_t AS OBJECT (street VARCHAR2(40), city VARCHAR2(30));\n/\n"
      "CREATE TYPE shape_t AS OBJECT (name VARCHAR2(20),\n"
      "  NOT INSTANTIABLE MEMBER FUNCTION area RETURN NUMBER) NOT INSTANTIABLE NOT FINAL;\n/\n"
      "CREATE TYPE circle_t UNDER shape_t (r NUMBER,\n"
      "  OVERRIDING MEMBER FUNCTION area RETURN NUMBER);\n/\n"
      "CREATE TYPE addr_list AS TABLE OF addr_t;\n/\n"
      "CREATE TYPE nums AS VARRAY(10) OF NUMBER(6);\n/\n"
      "CREATE TYPE BODY circle_t AS\n  OVERRIDING MEMBER FUNCTION area RETURN NUMBER IS\n"
      "  BEGIN RETURN 3.14 * r * r; END;\nEND;\n/\n");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  EXPECT_EQ(p.model.Dmn.Count(), 5);
  EXPECT_EQ(p.Type("ADDR_T")->OracleObjFlds.size(), 2u);
  EXPECT_TRUE(p.Type("SHAPE_T")->TypeDirective.NotFinal);
  ASSERT_EQ(p.Type("SHAPE_T")->MemberPrcs.size(), 1u);
  EXPECT_EQ(p.Type("CIRCLE_T")->UnderType, "SHAPE_T");
  EXPECT_EQ(p.Type("ADDR_LIST")->OracleType, TOracleDataType::odAsTable);
  // A collection type holds its element in fData, and for an element of a user type DomainName
  // gives that type's name.
  EXPECT_EQ(p.Type("ADDR_LIST")->fData->DomainName, "ADDR_T");
  EXPECT_EQ(p.Type("NUMS")->OracleVArray, 10);
  // The type body is no object of the model: one warning names it.
  EXPECT_THAT(p.Messages(TMsgType::mt_Wrn), ElementsAre(HasSubstr("TYPE BODY CIRCLE_T (line 13)")));
  // A type uses its supertype and the types of its elements.
  p.parser.Link_Depend();
  // The uses are looked at after Link_Depend has run, when every type of the script is in the
  // model. The check is that each type has some use, not which one.
  EXPECT_FALSE(p.Type("CIRCLE_T")->UseOf().empty());
  EXPECT_FALSE(p.Type("ADDR_LIST")->UseOf().empty());
}

TEST(OracleParserObjects, WhatTheModelDoesNotHoldIsReadToItsEndWithOneWarning) {
  TOracleParse p;
  p.Parse(
      "CREATE TABLE t (a INT, b VARCHAR2(10));\n"
      "CREATE MATERIALIZED VIEW mv\n  ENABLE QUERY REWRITE\n  AS SELECT a FROM t;\n"
      "CREATE PUBLIC SYNONYM s FOR t;\n"
      "CREATE INDEX t_upper ON t (UPPER(b));\n"
      "CREATE DATABASE LINK far CONNECT TO u IDENTIFIED BY p USING 'far';\n"
      "CREATE TABLE u (x INT);\n");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  EXPECT_THAT(p.Messages(TMsgType::mt_Wrn),
              ElementsAre(HasSubstr("MATERIALIZED VIEW MV (line 2)"), HasSubstr("PUBLIC SYNONYM (line 5)"),
                          HasSubstr("index on expressions T_UPPER (line 6)"),
                          HasSubstr("DATABASE LINK FAR (line 7)")));
  EXPECT_EQ(p.model.Idx.Count(), 0);
  EXPECT_NE(p.Table("U"), nullptr);
}

// ---- The update script read back

TEST(OracleParserUpdates, CreateOrReplaceReplacesAndDropRemoves) {
  // The second view v replaces the first, so one is left with the later text. Dropping the package
  // body empties Body and leaves the header in place. Dropping t takes its index, trigger and
  // primary key, and CASCADE CONSTRAINTS also takes c_t_fk, which belongs to c.
  TOracleParse p;
  p.Parse(
      "CREATE TABLE t (id INT CONSTRAINT t_pk PRIMARY KEY, x INT);\n"
      "CREATE INDEX t_x ON t (x);\n"
      "CREATE TABLE c (t_id INT CONSTRAINT c_t_fk REFERENCES t (id));\n"
      "CREATE OR REPLACE TRIGGER t_trg BEFORE INSERT ON t BEGIN NULL; END;\n/\n"
      "CREATE OR REPLACE VIEW v AS SELECT 1 a FROM dual;\n"
      "CREATE OR REPLACE VIEW v AS SELECT 2 a FROM dual;\n"
      "CREATE OR REPLACE PACKAGE pkg AS END pkg;\n/\n"
      "CREATE OR REPLACE PACKAGE BODY pkg AS END pkg;\n/\n"
      "DROP PACKAGE BODY pkg;\n"
      "DROP TABLE t CASCADE CONSTRAINTS;\n"
      "CREATE SEQUENCE s;\nDROP SEQUENCE s;\n");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  EXPECT_EQ(p.model.Viw.Count(), 1);
  EXPECT_EQ(p.View("V")->Body, "SELECT 2 a FROM dual");
  EXPECT_EQ(p.Package("PKG")->Body, "");
  EXPECT_EQ(p.Package("PKG")->HeaderBody, "AS END pkg;");
  EXPECT_EQ(p.Table("T"), nullptr);
  EXPECT_EQ(p.model.Idx.Count(), 0);
  EXPECT_EQ(p.model.Trg.Count(), 0);
  EXPECT_EQ(p.model.Ctr.Count(), 0);  // the key with its table, the reference to it by CASCADE
  EXPECT_EQ(p.model.Gnr.Count(), 0);
}

// Tables and views dropped by turns with the statements that make them and
// their parts again: each drop takes the keys, indexes and triggers of its
// own table or view (not those of a table whose quoted name differs in case,
// nor the parts made again after it), and with CASCADE CONSTRAINTS the
// foreign keys of other tables that reference it.
TEST(OracleParserUpdates, DropsByTurnsLeaveWhatTheScriptSays) {
  // The first drop of a takes PK_A, CK_A, IA and TA, and FK_BA and FK_CA from the other tables.
  // FK_CB references b and stays. The script then makes a again with PK_A2, IA and FK_BA2, and the
  // second drop takes those three. Dropping v takes its trigger TV. The quoted "a" with its key
  // and index is a different table and is never touched.
  TOracleParse p;
  p.Parse(
      "CREATE TABLE a (id NUMBER CONSTRAINT pk_a PRIMARY KEY, x NUMBER CONSTRAINT ck_a CHECK (x > 0));\n"
      "CREATE INDEX ia ON a (x);\n"
      "CREATE TRIGGER ta BEFORE INSERT ON a FOR EACH ROW BEGIN NULL; END;\n/\n"
      "CREATE TABLE \"a\" (id NUMBER CONSTRAINT \"pk_a\" PRIMARY KEY);\nCREATE INDEX \"ia\" ON \"a\" (id);\n"
      "CREATE TABLE b (id NUMBER CONSTRAINT pk_b PRIMARY KEY, a_id NUMBER CONSTRAINT fk_ba REFERENCES a);\n"
      "CREATE TABLE c (id NUMBER, a_id NUMBER, CONSTRAINT fk_ca FOREIGN KEY (a_id) REFERENCES a (id),\n"
      "  CONSTRAINT fk_cb FOREIGN KEY (id) REFERENCES b (id));\n"
      "CREATE INDEX ib ON b (a_id);\n"
      "CREATE VIEW v AS SELECT 1 one FROM dual;\n"
      "CREATE TRIGGER tv INSTEAD OF INSERT ON v BEGIN NULL; END;\n/\n"
      "DROP TABLE a CASCADE CONSTRAINTS;\n"
      "CREATE TABLE a (id NUMBER CONSTRAINT pk_a2 PRIMARY KEY, y NUMBER);\n"
      "CREATE INDEX ia ON a (y);\n"
      "ALTER TABLE b ADD CONSTRAINT fk_ba2 FOREIGN KEY (a_id) REFERENCES a (id);\n"
      "DROP VIEW v;\nDROP INDEX ib;\nCREATE INDEX ib ON b (id);\n"
      "DROP TABLE a CASCADE CONSTRAINTS;\n"
      "CREATE TABLE a (z NUMBER);\n");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  // Renders an object as a line that tells namesakes apart: an index with its table and first
  // column, a constraint with its table, anything else by its name alone. So the IB made again on
  // b (id) can't be mistaken for the dropped one on a_id. An index must have at least one column
  // here, as front() needs one.
  const auto held = [](const TObjList& list) {
    std::vector<std::string> out;
    for (const TDbObj* obj : list) {
      std::string line = obj->ObjName();
      if (const auto* index = dynamic_cast<const TIdxData*>(obj))
        line += " ON " + index->TblName + " (" + index->Flds.Names().front() + ")";
      if (const auto* key = dynamic_cast<const TCtrData*>(obj)) line += " ON " + key->TblName();
      out.push_back(line);
    }
    return out;
  };
  // ElementsAre checks the order too: the model's lists run by name with capitals before small
  // letters, so "a" comes after C.
  EXPECT_THAT(held(p.model.Tbl), ElementsAre("A", "B", "C", "a"));
  EXPECT_THAT(held(p.model.Ctr), ElementsAre("FK_CB ON C", "PK_B ON B", "pk_a ON a"));
  EXPECT_THAT(held(p.model.Idx), ElementsAre("IB ON B (ID)", "ia ON a (ID)"));
  EXPECT_THAT(held(p.model.Trg), IsEmpty());
  EXPECT_THAT(held(p.model.Viw), IsEmpty());
  EXPECT_THAT(ColumnNames(p.Table("A")), ElementsAre("Z"));
}

// The drops use every form in turn: a list of columns, a single column, a constraint by name, the
// primary key by kind, and the unique key by its columns, since it has no name.
TEST(OracleParserUpdates, AlterTableChangesTheTable) {
  TOracleParse p;
  p.Parse(
      "CREATE TABLE t (a NUMBER(10,2) DEFAULT 5, b INT, c INT, d INT, e INT, f INT,\n"
      "  CONSTRAINT t_ck CHECK (a > 0), PRIMARY KEY (b), UNIQUE (c));\n"
      "ALTER TABLE t ADD g VARCHAR2(10) DEFAULT 'x' NOT NULL;\n"
      "ALTER TABLE t DROP (d, e);\n"
      "ALTER TABLE t DROP COLUMN f;\n"
      "ALTER TABLE t DROP CONSTRAINT t_ck;\n"
      "ALTER TABLE t DROP PRIMARY KEY;\n"
      "ALTER TABLE t DROP UNIQUE (c);\n"
      // As the column alterer writes them: a MODIFY naming no type keeps it.
      "ALTER TABLE t MODIFY (a CONSTRAINT t_a_nn NOT NULL);\n"
      "ALTER TABLE t MODIFY(a DEFAULT NULL);\n"
      "ALTER TABLE t MODIFY(g VARCHAR2(20));\n");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  EXPECT_THAT(ColumnNames(p.Table("T")), ElementsAre("A", "B", "C", "G"));
  const TFldData* a = p.Column("T", "A");
  EXPECT_EQ(a->FieldType, iftNumber);
  EXPECT_EQ(a->Precision, 10);
  EXPECT_EQ(a->Scale, 2);
  // DEFAULT NULL clears the 5 given at the start and leaves an empty text, while the type
  // NUMBER(10,2) stays because the MODIFY names none.
  EXPECT_EQ(a->DefValue(), "");
  // The last MODIFY widens g from 10 to 20 and says nothing else, so the default 'x' and the NOT
  // NULL from the ADD must survive it.
  EXPECT_EQ(p.Column("T", "G")->CharLength, 20);
  EXPECT_EQ(p.Column("T", "G")->DefValue(), "'x'");
  EXPECT_FALSE(p.Column("T", "G")->Nullable);
  EXPECT_EQ(p.Constraint("T_CK"), nullptr);
  EXPECT_THAT(p.Constraints("T", ctPKey), IsEmpty());
  EXPECT_THAT(p.Constraints("T", ctUnique), IsEmpty());
  ASSERT_NE(p.Constraint("T_A_NN"), nullptr);
  EXPECT_EQ(p.Constraint("T_A_NN")->ctType(), ctNotNull);
}

// The REVOKE differs from its GRANT in case and doesn't repeat the grant option, yet takes it
// away. The grant left in the model shows how the reverse statement is made: GRANT becomes REVOKE,
// and TO becomes FROM.
TEST(OracleParserUpdates, GrantsAndTheirRevocation) {
  TOracleParse p;
  p.Parse(
      "GRANT CREATE TABLE TO chinook;\nGRANT SELECT ON t TO scott WITH GRANT OPTION;\n"
      "REVOKE select on T from SCOTT;\n");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  ASSERT_EQ(p.model.Gnt.Count(), 1);
  const auto* grant = dynamic_cast<const TGntData*>(p.model.Gnt.Objects(0));
  ASSERT_NE(grant, nullptr);
  EXPECT_EQ(grant->Def(), "GRANT CREATE TABLE TO chinook");
  EXPECT_EQ(grant->DropDef(), "REVOKE CREATE TABLE FROM chinook");
}

// REVOKEs among many grants, by turns with GRANTs: each takes every grant of
// the same privileges to the same grantees, whatever the case, line breaks
// and options of its text, as the model stands at the REVOKE; a grant filed
// again after its REVOKE stays or goes with the next one.
TEST(OracleParserUpdates, RevokesAmongManyGrantsTakeWhatEveryGrantAskedWouldGive) {
  // Grants on f<i> for i from the first number up to but not including the second, each to user i
  // % 3. So f7 went to u1 (7 % 3 = 1) and f8 to u2 (8 % 3 = 2).
  auto filler = [](int from, int to) {
    std::string out;
    for (int i = from; i < to; ++i)
      out += "GRANT SELECT ON f" + std::to_string(i) + " TO u" + std::to_string(i % 3) + ";\n";
    return out;
  };
  TOracleParse p;
  // Revoking SELECT on orders takes both of app's grants but not clerk's. Revoking INSERT alone
  // doesn't touch a grant of INSERT, UPDATE; the later REVOKE naming both does, despite the line
  // break in the grant. CREATE TABLE is granted again and stays, while CREATE VIEW is revoked a
  // second time and goes. The grant to a1, a2 is not split when a1 alone is named.
  p.Parse(
      filler(0, 20) +
      "GRANT select ON orders TO app;\ngrant SELECT on ORDERS to APP with grant option;\n"
      "GRANT SELECT ON orders TO clerk;\nREVOKE SELECT ON orders FROM app;\n" +
      filler(20, 40) +
      "GRANT INSERT,\n  UPDATE ON items TO clerk;\nREVOKE INSERT ON items FROM clerk;\n"
      "GRANT DELETE ON items TO clerk;\nrevoke insert, update on ITEMS from CLERK;\n"
      "GRANT CREATE TABLE TO chinook;\nREVOKE CREATE TABLE FROM chinook;\nGRANT CREATE TABLE TO chinook;\n"
      "GRANT CREATE VIEW TO chinook;\nREVOKE CREATE VIEW FROM chinook;\nGRANT CREATE VIEW TO chinook;\n"
      "REVOKE CREATE VIEW FROM chinook;\n"
      "GRANT dba_role TO app WITH ADMIN OPTION;\nREVOKE dba_role FROM app;\n"
      "GRANT SELECT ON stock TO a1, a2;\nREVOKE SELECT ON stock FROM a1;\n"
      "REVOKE SELECT ON f7 FROM u1;\nREVOKE SELECT ON f8 FROM u1;\n");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  // The filler grants are told apart by their prefix, which no other grant in the script shares,
  // so the few that matter can be listed in full and the rest counted.
  std::vector<std::string> left, filler_left;
  for (const TDbObj* obj : p.model.Gnt)
    (obj->Def().starts_with("GRANT SELECT ON f") ? filler_left : left).push_back(obj->Def());
  EXPECT_THAT(left, ElementsAre("GRANT CREATE TABLE TO chinook", "GRANT DELETE ON items TO clerk",
                                "GRANT SELECT ON orders TO clerk", "GRANT SELECT ON stock TO a1, a2"));
  // The filler's grants all stay but the one revoked (f8 went to u2).
  EXPECT_EQ(filler_left.size(), 39u);
  EXPECT_THAT(filler_left, ::testing::Not(::testing::Contains("GRANT SELECT ON f7 TO u1")));
}

// ---- Catalogue texts

TEST(OracleParserCatalogue, TableTextAsTheServerWritesIt) {
  // A catalogue object takes another way than a script: it is put into the model first, with its
  // name and the server's text, and ParseObjText then fills that same object in from its text.
  TOracleParse p;
  auto table = std::make_unique<TTblData>(&p.model);
  table->SetObjName("REGIONS");
  table->Text =
      "CREATE TABLE \"HR\".\"REGIONS\" \r\n   (\t\"REGION_ID\" NUMBER CONSTRAINT \"REGION_ID_NN\" NOT NULL "
      "ENABLE, \r\n\t\"REGION_NAME\" VARCHAR2(25), \r\n\t\"CODE\" NUMBER(*,0) DEFAULT 0 NOT NULL ENABLE, \r\n"
      "\t CONSTRAINT \"REG_ID_PK\" PRIMARY KEY (\"REGION_ID\")\r\n  USING INDEX PCTFREE 10 INITRANS 2 "
      "MAXTRANS 255 COMPUTE STATISTICS \r\n  STORAGE(INITIAL 65536 NEXT 1048576)\r\n  TABLESPACE \"USERS\"  "
      "ENABLE, \r\n\t CHECK (code >= 0) ENABLE\r\n   ) SEGMENT CREATION IMMEDIATE \r\n  PCTFREE 10 PCTUSED "
      "40 "
      "INITRANS 1 MAXTRANS 255 \r\n NOCOMPRESS LOGGING\r\n  STORAGE(INITIAL 65536 NEXT 1048576)\r\n  "
      "TABLESPACE \"USERS\"";
  // The model takes over the unique_ptr, which is null after the move. From here on the returned
  // pointer is the one to use, cast back to the type that was put in.
  TTblData* regions = static_cast<TTblData*>(p.model.AddObj(std::move(table)));
  p.parser.ParseObjText(regions);
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  // The storage, logging and ENABLE clauses the server adds must be read without a word, or every
  // table read from a server would bring warnings.
  EXPECT_THAT(p.Messages(TMsgType::mt_Wrn), IsEmpty());
  EXPECT_THAT(ColumnNames(regions), ElementsAre("REGION_ID", "REGION_NAME", "CODE"));
  EXPECT_EQ(p.Column("REGIONS", "CODE")->FieldType, iftInteger);
  EXPECT_EQ(regions->TableSpace, "USERS");
  EXPECT_NE(p.Constraint("REGION_ID_NN"), nullptr);
  EXPECT_NE(p.Constraint("REG_ID_PK"), nullptr);
  // The unnamed CHECK is counted alone: neither the named NOT NULL of REGION_ID nor the unnamed
  // one of CODE is held as a check.
  EXPECT_EQ(p.Constraints("REGIONS", ctCheck).size(), 1u);
  // Reading an object's text reports no statement, unlike Parse.
  EXPECT_THAT(p.reported, IsEmpty());
}

TEST(OracleParserCatalogue, EditionableTextsAndPackagesWithOrWithoutBody) {
  // The server's texts have no "/" lines to end a block. The trigger's body must stop at its own
  // END, before the ALTER TRIGGER that follows in the same text, and the package's header must
  // stop where the second CREATE starts its body.
  TOracleParse p;
  auto trigger = std::make_unique<TTrgData>(&p.model);
  trigger->SetObjName("SECURE_EMPLOYEES");
  trigger->Text =
      "CREATE OR REPLACE EDITIONABLE TRIGGER \"HR\".\"SECURE_EMPLOYEES\" \r\n"
      "  BEFORE INSERT OR UPDATE OR DELETE ON employees\r\nBEGIN\r\n  secure_dml;\r\n"
      "END secure_employees;\r\nALTER TRIGGER \"HR\".\"SECURE_EMPLOYEES\" DISABLE";
  auto* trg = static_cast<TTrgData*>(p.model.AddObj(std::move(trigger)));
  auto package = std::make_unique<TPkgData>(&p.model);
  package->SetObjName("PKG");
  package->Text =
      "\r\n  CREATE OR REPLACE EDITIONABLE PACKAGE \"HR\".\"PKG\" AS\r\n  PROCEDURE run;\r\n"
      "END pkg;\r\n\r\n  CREATE OR REPLACE EDITIONABLE PACKAGE BODY \"HR\".\"PKG\" AS\r\n"
      "  PROCEDURE run IS BEGIN NULL; END;\r\nEND pkg;\r\n";
  auto* pkg = static_cast<TPkgData*>(p.model.AddObj(std::move(package)));
  // A package that has a header and no body: Body has to stay empty, and the missing half is no
  // error.
  auto spec_only = std::make_unique<TPkgData>(&p.model);
  spec_only->SetObjName("CONSTS");
  spec_only->Text =
      "CREATE OR REPLACE NONEDITIONABLE PACKAGE \"HR\".\"CONSTS\" AS\r\n  k CONSTANT NUMBER := 1;\r\n"
      "END consts;";
  auto* consts = static_cast<TPkgData*>(p.model.AddObj(std::move(spec_only)));
  // The casts give the braced list one element type. Three pointers to different classes would
  // leave the loop nothing to deduce it from.
  for (TDbObj* obj : {static_cast<TDbObj*>(trg), static_cast<TDbObj*>(pkg), static_cast<TDbObj*>(consts)})
    p.parser.ParseObjText(obj);
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  EXPECT_EQ(trg->Body, "BEGIN\r\n  secure_dml;\r\nEND secure_employees;");
  EXPECT_EQ(trg->OwnName(), "EMPLOYEES");
  EXPECT_EQ(pkg->HeaderBody, "AS\r\n  PROCEDURE run;\r\nEND pkg;");
  EXPECT_EQ(pkg->Body, "AS\r\n  PROCEDURE run IS BEGIN NULL; END;\r\nEND pkg;");
  EXPECT_EQ(consts->HeaderBody, "AS\r\n  k CONSTANT NUMBER := 1;\r\nEND consts;");
  EXPECT_EQ(consts->Body, "");
}

// Without a text there is nothing to parse and no line to point at, so the message names the kind
// and name of the object instead.
TEST(OracleParserCatalogue, AnEmptyTextIsAnErrorNamingTheObject) {
  TOracleParse p;
  auto table = std::make_unique<TTblData>(&p.model);
  table->SetObjName("GONE");
  auto* gone = static_cast<TTblData*>(p.model.AddObj(std::move(table)));
  p.parser.ParseObjText(gone);
  EXPECT_EQ(p.FirstError(), "Table GONE: The server gave no definition text for it.");
}

}  // namespace
}  // namespace qln

// What the statements of a migration change in the model: DROP, ALTER TABLE
// ... DROP and REVOKE take out the object with what the server takes with it
// and nothing else; ALTER COLUMN and ALTER DOMAIN change it as the server does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/exception.h"
#include "core/model/field.h"
#include "core/model/grant.h"
#include "core/model/index.h"
#include "core/model/table.h"
#include "parsers/ib/ib_parser_rig.h"

namespace qln {
namespace {

using test::Lines;
using test::TIbParserRig;

// The order comes from the table below and not from the GRANT, so equal sets give equal text. An
// empty set, as a role's grant has, gives an empty string.
std::string PrivilegesText(TGrantPrivilegeSet aPrivileges) {
  const std::pair<TGrantPrivilege, const char*> names[] = {
      {TGrantPrivilege::gntSelect, "SELECT"},         {TGrantPrivilege::gntInsert, "INSERT"},
      {TGrantPrivilege::gntUpdate, "UPDATE"},         {TGrantPrivilege::gntDelete, "DELETE"},
      {TGrantPrivilege::gntReferences, "REFERENCES"}, {TGrantPrivilege::gntExecute, "EXECUTE"}};
  std::string out;
  for (const auto& [privilege, name] : names)
    if (aPrivileges.Contains(privilege)) out += (out.empty() ? "" : ", ") + std::string(name);
  return out;
}

// Every object of the model as "list name" ("Tbl T"), grants as
// "Gnt object>grantee privileges[ (columns)][ option]", sorted.
Lines ModelObjects(TObjs& model) {
  // Lists objects by name alone: a table's columns and an object's contents do not show, so the
  // tests look at those separately.
  Lines out;
  const std::pair<const char*, const TObjList*> lists[] = {
      {"Dmn", &model.Dmn}, {"Exc", &model.Exc}, {"Gnr", &model.Gnr}, {"Tbl", &model.Tbl},
      {"Ctr", &model.Ctr}, {"Idx", &model.Idx}, {"Viw", &model.Viw}, {"Trg", &model.Trg},
      {"Prc", &model.Prc}, {"Udf", &model.Udf}, {"Rol", &model.Rol}};
  for (const auto& [tag, list] : lists)
    for (const TDbObj* obj : *list) out.push_back(std::string(tag) + " " + obj->ObjName());
  for (const TDbObj* obj : model.Gnt) {
    const auto* grant = static_cast<const TGntData*>(obj);
    // The space before the privileges is written even when there are none. A role grant therefore
    // ends in a space, "Gnt R>U1 ", and has two before its option, "Gnt R>U3  option"; expected
    // lists must be spelled the same way.
    std::string line =
        "Gnt " + grant->GntObjName + ">" + grant->User + " " + PrivilegesText(grant->Privilege);
    if (!grant->Flds.empty()) {
      line += " (";
      for (std::size_t i = 0; i < grant->Flds.size(); ++i) line += (i > 0 ? "," : "") + grant->Flds[i];
      line += ")";
    }
    // The grant option of a privilege and the admin option of a role are both written as "option".
    if (grant->Option != 0) line += " option";
    out.push_back(line);
  }
  // Sorting lets the tests compare whole lists whatever order the model keeps its objects in.
  std::sort(out.begin(), out.end());
  return out;
}

// The schema gives each kind of drop something to take along and something to leave. P, TR_T and R
// hold grants on K, so dropping a grantee can be told from dropping the object granted. U_NM spans
// two columns while IX_M has just one of them. The script ends with ";" as its terminator again,
// because the tests append their statement straight after it.
constexpr const char* kSchema =
    "CREATE DOMAIN D INTEGER;\n"
    "CREATE EXCEPTION E 'x';\n"
    "CREATE SEQUENCE S;\n"
    "DECLARE EXTERNAL FUNCTION F INTEGER RETURNS INTEGER BY VALUE ENTRY_POINT 'f' MODULE_NAME 'm';\n"
    "CREATE ROLE R;\n"
    "CREATE TABLE K (ID INTEGER NOT NULL PRIMARY KEY);\n"
    "CREATE TABLE T (ID INTEGER NOT NULL, KID INTEGER, N INTEGER, M D,\n"
    "  CONSTRAINT PK_T PRIMARY KEY (ID), CONSTRAINT FK_T FOREIGN KEY (KID) REFERENCES K (ID),\n"
    "  CONSTRAINT U_NM UNIQUE (N, M), CONSTRAINT CK_N CHECK (N > 0));\n"
    "CREATE INDEX IX_M ON T (M);\n"
    "CREATE VIEW V AS SELECT ID FROM T;\n"
    "SET TERM ^ ;\n"
    "CREATE TRIGGER TR_T FOR T BEFORE INSERT AS BEGIN END^\n"
    "CREATE TRIGGER TR_V FOR V BEFORE INSERT AS BEGIN END^\n"
    "CREATE PROCEDURE P AS BEGIN END^\n"
    "SET TERM ; ^\n"
    "GRANT SELECT ON T TO PUBLIC;\n"
    "GRANT SELECT ON V TO PUBLIC;\n"
    "GRANT EXECUTE ON PROCEDURE P TO PUBLIC;\n"
    "GRANT SELECT ON K TO PROCEDURE P;\n"
    "GRANT SELECT ON K TO TRIGGER TR_T;\n"
    "GRANT R TO U1;\n"
    "GRANT SELECT ON K TO R;\n";

// Reads the bare schema once, then the schema with one statement added, and expects the same
// objects less those in Gone. Comparing the full list catches an object that went too far as well
// as one that stayed behind.
TEST(IbParserMigrationTest, EachDropTakesItsObjectWithWhatGoesWithIt) {
  struct TCase {
    const char* Statement;
    Lines Gone;
  };
  // Dropping column N takes the whole of U_NM (N, M) but leaves IX_M, which has just M. Dropping T
  // leaves the view V, with its trigger and grant, although V selects from T.
  const TCase cases[] = {
      {"DROP DOMAIN D;", {"Dmn D"}},
      {"DROP EXCEPTION E;", {"Exc E"}},
      {"DROP SEQUENCE S;", {"Gnr S"}},
      {"DROP GENERATOR S;", {"Gnr S"}},
      {"DROP EXTERNAL FUNCTION F;", {"Udf F"}},
      {"DROP FUNCTION F;", {"Udf F"}},
      {"DROP INDEX IX_M;", {"Idx IX_M"}},
      {"DROP TRIGGER TR_T;", {"Trg TR_T", "Gnt K>TR_T SELECT"}},
      {"DROP PROCEDURE P;", {"Prc P", "Gnt P>PUBLIC EXECUTE", "Gnt K>P SELECT"}},
      {"DROP VIEW V;", {"Viw V", "Trg TR_V", "Gnt V>PUBLIC SELECT"}},
      {"DROP ROLE R;", {"Rol R", "Gnt R>U1 ", "Gnt K>R SELECT"}},
      {"DROP TABLE T;",
       {"Tbl T", "Ctr PK_T", "Ctr FK_T", "Ctr U_NM", "Ctr CK_N", "Idx IX_M", "Trg TR_T",
        "Gnt T>PUBLIC SELECT", "Gnt K>TR_T SELECT"}},
      // Names the model lacks, a kind it has no list for: nothing goes.
      {"DROP TABLE NONE;", {}},
      {"DROP VIEW T;", {}},
      {"DROP PACKAGE PK;", {}},
      {"ALTER TABLE T DROP N;", {"Ctr U_NM", "Ctr CK_N"}},
      {"ALTER TABLE T DROP KID;", {"Ctr FK_T"}},
      {"ALTER TABLE T DROP CONSTRAINT FK_T;", {"Ctr FK_T"}},
      {"ALTER TABLE T DROP CONSTRAINT CK_N, DROP CONSTRAINT PK_T;", {"Ctr CK_N", "Ctr PK_T"}},
      {"ALTER TABLE K DROP CONSTRAINT FK_T;", {}},  // another table's key
      // A statement cut short by an error drops nothing.
      {"DROP TABLE T T;", {}},
      {"ALTER TABLE T DROP CONSTRAINT FK_T DROP;", {}},
  };
  TIbParserRig base;
  base.Read(kSchema);
  ASSERT_TRUE(base.Errors().empty()) << base.Errors().front();
  // K's primary key has no name in the schema, so its entry is taken from the model here and not
  // written out by hand.
  const Lines all = ModelObjects(base.Model);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Statement);
    TIbParserRig rig;
    rig.Read(std::string(kSchema) + c.Statement + "\n");
    Lines expected;
    // An entry of Gone that is not spelled exactly as ModelObjects writes it leaves its object in
    // expected, and the comparison fails. Filtering a sorted list keeps it sorted, so no second
    // sort is needed.
    for (const std::string& obj : all)
      if (std::find(c.Gone.begin(), c.Gone.end(), obj) == c.Gone.end()) expected.push_back(obj);
    // The errors are not checked here, as some of the cases are malformed on purpose.
    EXPECT_EQ(ModelObjects(rig.Model), expected);
    // Null after DROP TABLE T, which is why the column check below asks first.
    const auto* table = dynamic_cast<const TTblData*>(rig.Model.Tbl.Find("T"));
    if (std::string(c.Statement).starts_with("ALTER TABLE T DROP N")) {
      EXPECT_EQ(table->FindFld("N"), nullptr);
    } else if (table != nullptr) {
      // N has to survive the other statements, the ones cut short by an error among them.
      EXPECT_NE(table->FindFld("N"), nullptr);
    }
  }
}

// RECREATE is DROP and CREATE in one: what went with the old object (its
// parts, the grants on it and those it held) is gone, the new one is made.
TEST(IbParserMigrationTest, RecreateMakesTheObjectAgainWithoutWhatWentWithTheOld) {
  struct TCase {
    const char* Statement;
    Lines Gone;
    Lines Made;
  };
  // An object made again under its old name is in neither list: RECREATE TABLE T loses the table's
  // parts and grants, while "Tbl T" itself stays. A quoted "t" keeps its case, so it is a second
  // table and T loses nothing. The new function F appears in none of the lists that ModelObjects
  // writes, so there just the external function is seen to go.
  const TCase cases[] = {
      {"RECREATE EXCEPTION E 'y';", {}, {}},
      {"RECREATE SEQUENCE S;", {}, {}},
      {"RECREATE GENERATOR S2;", {}, {"Gnr S2"}},
      {"RECREATE PROCEDURE P AS BEGIN END;", {"Gnt P>PUBLIC EXECUTE", "Gnt K>P SELECT"}, {}},
      {"RECREATE VIEW V AS SELECT ID, N FROM T;", {"Trg TR_V", "Gnt V>PUBLIC SELECT"}, {}},
      {"RECREATE TRIGGER TR_T FOR T AFTER INSERT AS BEGIN END;", {"Gnt K>TR_T SELECT"}, {}},
      {"RECREATE TABLE T (ID INTEGER);",
       {"Ctr PK_T", "Ctr FK_T", "Ctr U_NM", "Ctr CK_N", "Idx IX_M", "Trg TR_T", "Gnt T>PUBLIC SELECT",
        "Gnt K>TR_T SELECT"},
       {}},
      {"RECREATE GLOBAL TEMPORARY TABLE G (X INTEGER);", {}, {"Tbl G"}},
      {"RECREATE TABLE \"t\" (X INTEGER);", {}, {"Tbl t"}},
      // A function shares its name space with external functions.
      {"SET TERM ^ ;\nRECREATE FUNCTION F RETURNS INTEGER AS BEGIN RETURN 1; END^\nSET TERM ; ^",
       {"Udf F"},
       {}},
  };
  TIbParserRig base;
  base.Read(kSchema);
  const Lines all = ModelObjects(base.Model);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Statement);
    TIbParserRig rig;
    rig.Read(std::string(kSchema) + c.Statement + "\n");
    EXPECT_TRUE(rig.Errors().empty()) << rig.Errors().front();
    // Starting with the new objects puts the list out of order, hence the sort before the
    // comparison.
    Lines expected = c.Made;
    for (const std::string& obj : all)
      if (std::find(c.Gone.begin(), c.Gone.end(), obj) == c.Gone.end()) expected.push_back(obj);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ModelObjects(rig.Model), expected);
  }
  // The object lists show names alone, so they cannot tell a new T or E from the old. This read
  // checks the contents: one column where there were four, and the message 'y' in place of 'x'.
  TIbParserRig rig;
  rig.Read(std::string(kSchema) + "RECREATE TABLE T (ID INTEGER);\nRECREATE EXCEPTION E 'y';\n");
  const auto* table = dynamic_cast<const TTblData*>(rig.Model.Tbl.Find("T"));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->FldCount(), 1);
  EXPECT_EQ(dynamic_cast<const TExcData*>(rig.Model.Exc.Find("E"))->Msg, "y");
  // A kind RECREATE has no model for is an error of its own.
  TIbParserRig user;
  user.Read("RECREATE USER X PASSWORD 'p';\n");
  EXPECT_EQ(user.Errors(), Lines{"Unknown RECREATE statement."});
}

// A migration cut off anywhere is read to its end: a statement cut short
// changes the model no further than the server would let it.
TEST(IbParserMigrationTest, AMigrationCutOffAnywhereIsReadToItsEnd) {
  // The statements build on each other: N becomes M before M is moved and retyped, and P is
  // dropped before RECREATE makes it, so RECREATE also meets a name the model no longer has.
  constexpr std::string_view kMigration =
      "RECREATE TABLE T (ID INTEGER NOT NULL, N INTEGER);\n"
      "RECREATE GLOBAL TEMPORARY TABLE G (X INTEGER);\n"
      "ALTER TABLE T ALTER COLUMN N TO M, ALTER M POSITION 1, ALTER M TYPE BIGINT;\n"
      "ALTER DOMAIN D TO D2;\n"
      "REVOKE GRANT OPTION FOR SELECT ON K FROM R;\n"
      "DROP PROCEDURE P;\n"
      "SET TERM ^ ;\n"
      "RECREATE PROCEDURE P AS BEGIN EXIT; END^\n"
      "SET TERM ; ^\n"
      "RECREATE VIEW V AS SELECT ID FROM T;\n";
  // Runs from no migration at all to the whole of it, one byte more each time, so cuts fall inside
  // words, bodies and SET TERM as well as between statements.
  for (std::size_t n = 0; n <= kMigration.size(); ++n) {
    SCOPED_TRACE("cut after " + std::to_string(n) + " bytes");
    TIbParserRig rig;
    rig.Read(std::string(kSchema) + std::string(kMigration.substr(0, n)));
    EXPECT_NE(rig.Model.Tbl.Find("K"), nullptr);  // what the migration does not touch stays
    // Just the whole text must be free of errors. A shorter one may go either way, since a cut
    // right after a terminator leaves complete statements.
    if (n == kMigration.size()) {
      EXPECT_EQ(rig.Errors(), Lines{});
    }
  }
}

TEST(IbParserMigrationTest, WhatOneAlterTableAddsAndDropsIsNeitherReadNorKept) {
  // A computed column and a check added in a statement are read at its end:
  // those it drops again are not read then.
  TIbParserRig rig;
  // CK reads C, and both are dropped by the statement that adds them. D comes after the drops,
  // which shows that what is left of the statement still takes effect.
  rig.Read(
      "CREATE TABLE T (A INTEGER);\n"
      "ALTER TABLE T ADD C COMPUTED BY (A + 1), ADD CONSTRAINT CK CHECK (C > 0), DROP CONSTRAINT CK, DROP C,"
      " ADD D COMPUTED BY (A * 2);\n");
  EXPECT_TRUE(rig.Errors().empty()) << rig.Errors().front();
  const auto* table = dynamic_cast<const TTblData*>(rig.Model.Tbl.Find("T"));
  // A and D are left. The check is fatal because the lines below index the second column.
  ASSERT_EQ(table->FldCount(), 2);
  EXPECT_EQ(table->Flds[1]->ObjName(), "D");
  // The body is kept with its parentheses, as the script has them.
  EXPECT_EQ(table->Flds[1]->Body, "(A * 2)");
  EXPECT_EQ(rig.Model.Ctr.Count(), 0);
}

TEST(IbParserMigrationTest, RevokeTakesWhatItNamesAndLeavesTheRest) {
  struct TCase {
    const char* Statement;
    Lines Grants;  // the grants of T and R left
  };
  // The first GRANT becomes two grants in the model, since the column list belongs to UPDATE
  // alone: one for SELECT and INSERT, one for UPDATE (A,B).
  const std::string grants =
      "CREATE TABLE T (A INTEGER, B INTEGER);\n"
      "CREATE ROLE R;\n"
      "GRANT SELECT, INSERT, UPDATE (A, B) ON T TO U1 WITH GRANT OPTION;\n"
      "GRANT UPDATE ON T TO U2;\n"
      "GRANT R TO U3 WITH ADMIN OPTION;\n";
  const Lines before = {"Gnt R>U3  option", "Gnt T>U1 SELECT, INSERT option", "Gnt T>U1 UPDATE (A,B) option",
                        "Gnt T>U2 UPDATE"};
  // A REVOKE that names part of a grant splits it. Taking the grant option for INSERT from
  // "SELECT, INSERT option" leaves "INSERT" without the option and "SELECT option" beside it;
  // UPDATE (A) splits the column list in the same way. The lists stand in sorted order, because
  // they are compared as ModelObjects returns them.
  const TCase cases[] = {
      {"REVOKE SELECT ON T FROM U1;",
       {"Gnt R>U3  option", "Gnt T>U1 INSERT option", "Gnt T>U1 UPDATE (A,B) option", "Gnt T>U2 UPDATE"}},
      {"REVOKE ALL ON T FROM U1, U2;", {"Gnt R>U3  option"}},
      {"REVOKE UPDATE (A) ON T FROM U1;",
       {"Gnt R>U3  option", "Gnt T>U1 SELECT, INSERT option", "Gnt T>U1 UPDATE (B) option",
        "Gnt T>U2 UPDATE"}},
      // Columns named leave a grant on the whole table alone.
      {"REVOKE UPDATE (A) ON T FROM U2;", before},
      {"REVOKE UPDATE ON T FROM U1;",
       {"Gnt R>U3  option", "Gnt T>U1 SELECT, INSERT option", "Gnt T>U2 UPDATE"}},
      {"REVOKE GRANT OPTION FOR INSERT ON T FROM U1;",
       {"Gnt R>U3  option", "Gnt T>U1 INSERT", "Gnt T>U1 SELECT option", "Gnt T>U1 UPDATE (A,B) option",
        "Gnt T>U2 UPDATE"}},
      {"REVOKE GRANT OPTION FOR UPDATE (A) ON T FROM U1;",
       {"Gnt R>U3  option", "Gnt T>U1 SELECT, INSERT option", "Gnt T>U1 UPDATE (A)",
        "Gnt T>U1 UPDATE (B) option", "Gnt T>U2 UPDATE"}},
      {"REVOKE ADMIN OPTION FOR R FROM U3;",
       {"Gnt R>U3 ", "Gnt T>U1 SELECT, INSERT option", "Gnt T>U1 UPDATE (A,B) option", "Gnt T>U2 UPDATE"}},
      {"REVOKE R FROM U3;",
       {"Gnt T>U1 SELECT, INSERT option", "Gnt T>U1 UPDATE (A,B) option", "Gnt T>U2 UPDATE"}},
      {"REVOKE ALL ON ALL FROM U1;", {"Gnt R>U3  option", "Gnt T>U2 UPDATE"}},
      // Another grantee, another object, a statement cut short: nothing goes.
      {"REVOKE SELECT ON T FROM U2;", before},
      {"REVOKE SELECT ON R FROM U1;", before},
      {"REVOKE SELECT ON T FROM U1 U2;", before},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Statement);
    TIbParserRig rig;
    rig.Read(grants + c.Statement + "\n");
    Lines left;
    // The tables and the role are in the list too, and the prefix leaves just the grants.
    for (const std::string& obj : ModelObjects(rig.Model))
      if (obj.starts_with("Gnt ")) left.push_back(obj);
    EXPECT_EQ(left, c.Grants);
  }
}

// Writes the table out as text after each statement, one line per column and one for the index, so
// that a change to the wrong column or a lost property shows as a difference.
TEST(IbParserMigrationTest, AlterColumnChangesTheColumnAsTheServerDoes) {
  struct TCase {
    const char* Statement;
    Lines Columns;  // each column's definition and place, in order; then the index
    bool Error = false;
  };
  const std::string table =
      "CREATE DOMAIN D_NAME VARCHAR(40);\n"
      "CREATE TABLE T (A INTEGER NOT NULL, B VARCHAR(10) CHARACTER SET UTF8 COLLATE UNICODE_CI, C INTEGER "
      "DEFAULT 5,"
      " D COMPUTED BY (C * 2));\n"
      "CREATE INDEX IX_C ON T (C, A);\n";
  // A line is the column's definition, then its character set and collation if it has them, then
  // "@" and its place counted from 0. The last line is the index with its columns.
  const Lines as_made = {"A INTEGER NOT NULL @0", "B VARCHAR(10) UTF8 UNICODE_CI @1",
                         "C INTEGER DEFAULT 5 @2", "D COMPUTED BY (C * 2) @3", "IX_C C, A"};
  // POSITION counts from 1 and the stored place from 0, so POSITION 1 gives @0; 99 is past the end
  // and puts the column last, at @3. Renaming C changes the index to C2, A, while the expression
  // of D keeps the text (C * 2). Names the model lacks change nothing and give no error; a
  // malformed clause changes nothing and does give one.
  const TCase cases[] = {
      {"ALTER TABLE T ALTER COLUMN C TO C2;",
       {"A INTEGER NOT NULL @0", "B VARCHAR(10) UTF8 UNICODE_CI @1", "C2 INTEGER DEFAULT 5 @2",
        "D COMPUTED BY (C * 2) @3", "IX_C C2, A"}},
      {"ALTER TABLE T ALTER C TO A;", as_made},  // a name the table holds: the server refuses it
      // A new type keeps the character set and collation unless it names its own.
      {"ALTER TABLE T ALTER COLUMN B TYPE VARCHAR(30);",
       {"A INTEGER NOT NULL @0", "B VARCHAR(30) UTF8 UNICODE_CI @1", "C INTEGER DEFAULT 5 @2",
        "D COMPUTED BY (C * 2) @3", "IX_C C, A"}},
      {"ALTER TABLE T ALTER COLUMN B TYPE VARCHAR(30) CHARACTER SET WIN1252;",
       {"A INTEGER NOT NULL @0", "B VARCHAR(30) WIN1252 @1", "C INTEGER DEFAULT 5 @2",
        "D COMPUTED BY (C * 2) @3", "IX_C C, A"}},
      {"ALTER TABLE T ALTER COLUMN B TYPE D_NAME;",
       {"A INTEGER NOT NULL @0", "B D_NAME @1", "C INTEGER DEFAULT 5 @2", "D COMPUTED BY (C * 2) @3",
        "IX_C C, A"}},
      {"ALTER TABLE T ALTER COLUMN C POSITION 1;",
       {"C INTEGER DEFAULT 5 @0", "A INTEGER NOT NULL @1", "B VARCHAR(10) UTF8 UNICODE_CI @2",
        "D COMPUTED BY (C * 2) @3", "IX_C C, A"}},
      {"ALTER TABLE T ALTER COLUMN A POSITION 99;",
       {"B VARCHAR(10) UTF8 UNICODE_CI @0", "C INTEGER DEFAULT 5 @1", "D COMPUTED BY (C * 2) @2",
        "A INTEGER NOT NULL @3", "IX_C C, A"}},
      {"ALTER TABLE T ALTER COLUMN C DROP DEFAULT, ALTER COLUMN C SET NOT NULL;",
       {"A INTEGER NOT NULL @0", "B VARCHAR(10) UTF8 UNICODE_CI @1", "C INTEGER NOT NULL @2",
        "D COMPUTED BY (C * 2) @3", "IX_C C, A"}},
      {"ALTER TABLE T ALTER COLUMN A DROP NOT NULL, ALTER COLUMN B SET DEFAULT 'x';",
       {"A INTEGER @0", "B VARCHAR(10) DEFAULT 'x' UTF8 UNICODE_CI @1", "C INTEGER DEFAULT 5 @2",
        "D COMPUTED BY (C * 2) @3", "IX_C C, A"}},
      {"ALTER TABLE T ALTER COLUMN D COMPUTED BY (C * 3);",
       {"A INTEGER NOT NULL @0", "B VARCHAR(10) UTF8 UNICODE_CI @1", "C INTEGER DEFAULT 5 @2",
        "D COMPUTED BY (C * 3) @3", "IX_C C, A"}},
      // As isql's extract writes a computed column's expression.
      {"ALTER TABLE T ALTER D TYPE BIGINT COMPUTED BY (C * 4);",
       {"A INTEGER NOT NULL @0", "B VARCHAR(10) UTF8 UNICODE_CI @1", "C INTEGER DEFAULT 5 @2",
        "D COMPUTED BY (C * 4) @3", "IX_C C, A"}},
      // A table or column the model lacks, a clause cut short: nothing changes.
      {"ALTER TABLE NONE ALTER COLUMN C TYPE BIGINT, ALTER X POSITION 1;", as_made},
      {"ALTER TABLE T ALTER COLUMN X TYPE BIGINT, ALTER X TO Y, ALTER X POSITION 1, ALTER X SET DEFAULT 1;",
       as_made},
      {"ALTER TABLE T ALTER COLUMN C TYPE BIGINT BIGINT;", as_made, true},
      {"ALTER TABLE T ALTER COLUMN C POSITION;", as_made, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Statement);
    TIbParserRig rig;
    rig.Read(table + c.Statement + "\n");
    EXPECT_EQ(rig.Errors().empty(), !c.Error);
    const auto* t = dynamic_cast<const TTblData*>(rig.Model.Tbl.Find("T"));
    Lines columns;
    for (const auto& f : t->Flds) {
      std::string line = f->Def();
      for (const std::string& part : {std::string(f->CharSet), std::string(f->Collation)})
        if (!part.empty()) line += " " + part;
      // The stored place is written beside the order of the list, so a move that updates just one
      // of the two fails.
      columns.push_back(line + " @" + std::to_string(f->Position));
    }
    std::string index = "IX_C";
    // The text equals the bare name just before the first column is added, so that one follows a
    // space and the later ones a comma: "IX_C C, A".
    for (const TKeyColumn& k : static_cast<const TIdxData*>(rig.Model.Idx.Find("IX_C"))->Flds)
      index += (index == "IX_C" ? " " : ", ") + k.Name;
    columns.push_back(index);
    EXPECT_EQ(columns, c.Columns);
  }
}

TEST(IbParserMigrationTest, AlterDomainChangesTheDomainAndRenamesItsColumns) {
  TIbParserRig rig;
  // The statements run in order: D_OLD becomes D_NEW, and the next rename then finds D_CODE taken.
  // The last one names a domain the model lacks and must not create D_OTHER.
  rig.Read(
      "CREATE DOMAIN D_CODE VARCHAR(10) CHARACTER SET UTF8 DEFAULT 'a';\n"
      "CREATE DOMAIN D_OLD SMALLINT;\n"
      "CREATE TABLE T (CODE D_CODE, OLD D_OLD);\n"
      "ALTER DOMAIN D_CODE TYPE VARCHAR(20) DROP DEFAULT SET NOT NULL;\n"
      "ALTER DOMAIN D_OLD TO D_NEW;\n"
      "ALTER DOMAIN D_NEW TO D_CODE;\n"  // a name another domain holds: refused
      "ALTER DOMAIN NONE TO D_OTHER SET DEFAULT 1;\n");
  EXPECT_TRUE(rig.Errors().empty()) << rig.Errors().front();
  const auto* code = dynamic_cast<const TDmnData*>(rig.Model.Dmn.Find("D_CODE"));
  ASSERT_NE(code, nullptr);
  // The new type names no character set: the domain takes the default.
  EXPECT_EQ(code->fData->Def(), "VARCHAR(20) NOT NULL");
  // Unlike a column, which keeps its character set under a new type, the domain loses the UTF8 it
  // was made with.
  EXPECT_EQ(std::string(code->fData->CharSet), "");
  EXPECT_EQ(rig.Model.Dmn.Find("D_OLD"), nullptr);
  ASSERT_NE(rig.Model.Dmn.Find("D_NEW"), nullptr);
  // Two domains were made and two remain: neither the refused rename nor the statement on NONE
  // adds or removes one.
  EXPECT_EQ(rig.Model.Dmn.Count(), 2);
  const auto* table = dynamic_cast<const TTblData*>(rig.Model.Tbl.Find("T"));
  // The column follows its domain's rename to D_NEW and is not carried on to D_CODE by the refused
  // one.
  EXPECT_EQ(std::string(table->FindFld("OLD")->DomainName), "D_NEW");
}

}  // namespace
}  // namespace qln

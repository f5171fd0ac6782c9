// The InterBase/Firebird script parser: what each statement reports to an
// executor and what it files in the model, SET TERM and the other isql
// commands, keys, indexes and the dependency pass.
#include "parsers/ib/ib_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/exception.h"
#include "core/model/external_function.h"
#include "core/model/generator.h"
#include "core/model/index.h"
#include "core/model/procedure.h"
#include "core/model/role.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "parsers/framework/test_parsers.h"
#include "parsers/ib/ib_parser_rig.h"

namespace qln {
namespace {

using enum TIBSQLServerVersionType;
using enum TConstraintType;
using enum TModelList;
using test::Lines;
using test::TIbParserRig;

// A dynamic_cast of a null pointer yields null, so a name the list lacks and an object of another
// class both come back as nullptr.
template <typename T>
T* Find(const TObjList& list, std::string_view name) {
  return dynamic_cast<T*>(list.Find(name));
}

// Goes through Script, where reading starts in dialect 1, so the script's own first line has to
// switch to 3. Reports, Texts and Statements grow together in the rig's callback, so one index
// means the same statement in all three.
TEST(IbParserTest, ReportsEachStatementWithItsKindAndFillsTheModel) {
  TIbParserRig rig;
  rig.Script(
      "SET SQL DIALECT 3;\n"
      "CREATE DOMAIN DM_ID AS INTEGER NOT NULL;\n"
      "CREATE TABLE T (A INTEGER NOT NULL, B DM_ID, CONSTRAINT PK_T PRIMARY KEY (A));\n"
      "SET TERM ^ ;\n"
      "CREATE PROCEDURE P (X INTEGER) RETURNS (Y INTEGER) AS\n"
      "BEGIN\n"
      "  Y = X;\n"
      "  SUSPEND;\n"
      "END^\n"
      "SET TERM ; ^\n");
  // The streamed front() is evaluated only when the expectation fails, that is when there is an
  // error, so an empty list is never asked for its first element.
  EXPECT_TRUE(rig.Errors().empty()) << rig.Errors().front();
  // Six statements give four reports: both SET TERM lines are consumed by the parser itself. That
  // puts the table at index 2 and the procedure at index 3.
  EXPECT_EQ(rig.Reports, (Lines{"stSqlDialect odbSet dboUnknown 3", "stStatement odbCreate dboDomain DM_ID",
                                "stStatement odbCreate dboTable T", "stProcedure odbCreate dboProcedure P"}));
  EXPECT_EQ(rig.Texts[2], "CREATE TABLE T (A INTEGER NOT NULL, B DM_ID, CONSTRAINT PK_T PRIMARY KEY (A))");
  // The script was given with plain line feeds, but a statement's text comes back with CR LF
  // between its lines. It ends before the terminator, so no "^" follows END.
  EXPECT_EQ(rig.Texts[3], "CREATE PROCEDURE P (X INTEGER) RETURNS (Y INTEGER) AS\r\nBEGIN\r\n  Y = X;\r\n"
                          "  SUSPEND;\r\nEND");
  EXPECT_EQ(rig.Model.IBServerOptions().SQLDialect, 3);

  auto* table = Find<TTblData>(rig.Model.Tbl, "T");
  ASSERT_NE(table, nullptr);
  // The count is asserted, not just expected, because the lines below index Flds and a shorter
  // list would be read past its end.
  ASSERT_EQ(table->FldCount(), 2);
  EXPECT_FALSE(table->Flds[0]->Nullable);
  EXPECT_EQ(table->Flds[1]->FieldType, TDBFieldType::iftDomain);
  EXPECT_EQ(table->Flds[1]->DomainName, "DM_ID");
  // Position counts from 0, so the second column holds 1.
  EXPECT_EQ(table->Flds[1]->Position, 1);
  auto* key = Find<TCtrData>(rig.Model.Ctr, "PK_T");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->ctType(), ctPKey);
  EXPECT_EQ(key->TblName(), "T");
  EXPECT_EQ(key->Flds.Names(), Lines{"A"});
  auto* domain = Find<TDmnData>(rig.Model.Dmn, "DM_ID");
  ASSERT_NE(domain, nullptr);
  // NOT NULL of a domain is kept on its fData, the same kind of flag a column has.
  EXPECT_FALSE(domain->fData->Nullable);
  auto* proc = Find<TPrcData>(rig.Model.Prc, "P");
  ASSERT_NE(proc, nullptr);
  ASSERT_EQ(proc->Params.size(), 1u);
  ASSERT_EQ(proc->Returns.size(), 1u);
  EXPECT_EQ(proc->Params[0]->ObjType, TDbObject::dboParam);
  EXPECT_EQ(proc->Returns[0]->ObjName(), "Y");
  // A procedure's Body starts after AS and leaves the header and the terminator out. A trigger's
  // Body differs: it keeps its AS.
  EXPECT_EQ(proc->Body, "BEGIN\r\n  Y = X;\r\n  SUSPEND;\r\nEND");
}

// One rig reads several scripts here. The rig never clears its lists and the model stays the same,
// so the expected reports add up over the runs.
TEST(IbParserTest, SetTermSplitsBlocksAndEveryRunStartsWithTheSemicolon) {
  TIbParserRig rig;
  // A script that ends inside SET TERM: the next run must not inherit "^".
  rig.Script("SET TERM ^ ;\nCREATE EXCEPTION E1 'one'^\n");
  // The run ended with "^" still in force, which is the state the next Script call has to undo.
  EXPECT_EQ(rig.Parser.TermStr(), "^");
  // Were "^" still the terminator, the two semicolons here would not end a statement, and E2 and
  // the SET could not be reported as two entries.
  rig.Script("CREATE EXCEPTION E2 'two';\nSET AUTODDL OFF;\n");
  EXPECT_TRUE(rig.Errors().empty()) << rig.Errors().front();
  EXPECT_EQ(rig.Reports, (Lines{"stStatement odbCreate dboException E1", "stStatement odbCreate dboException E2",
                                "stSet odbSet dboUnknown "}));
  EXPECT_FALSE(rig.Parser.AutoDDL);
  rig.Script("SET AUTODDL OFF;\n");
  rig.Script("SET AUTODDL ON;\n");
  EXPECT_TRUE(rig.Parser.AutoDDL);

  // The new terminator runs up to a blank or the old terminator's first character.
  TIbParserRig tight;
  // No blank parts the terminators. In "^;" reading stops at the old ";" and leaves "^"; in ";^"
  // it stops at the old "^" and leaves ";". The keywords are in lower case here, which must make
  // no difference.
  tight.Read("set term ^;\ncreate exception E 'x'^\nset term ;^\ncreate exception F 'y';");
  EXPECT_TRUE(tight.Errors().empty()) << tight.Errors().front();
  // Two exceptions, two reports: a wrongly split terminator would merge the statements or raise an
  // error.
  EXPECT_EQ(tight.Reports.size(), 2u);
  EXPECT_EQ(tight.Parser.TermStr(), ";");
}

// Eleven statements go in and nine reports come out, the two SET TERM lines being the difference.
// Statements with no effect on the objects, such as COMMIT and EXECUTE PROCEDURE, are still
// reported because an executor has to run them.
TEST(IbParserTest, OnlyWhatAnExecutorMustRunIsReported) {
  TIbParserRig rig;
  rig.Read(
      "CREATE TABLE T (A INTEGER);\n"
      "CREATE INDEX IX ON T (A);\n"
      "COMMIT WORK;\n"
      "GRANT SELECT ON T TO PUBLIC;\n"
      "COMMENT ON TABLE T IS 'the table';\n"
      "ALTER INDEX IX INACTIVE;\n"
      "EXECUTE PROCEDURE P(1);\n"
      "SET TERM ^ ;\n"
      "REVOKE SELECT ON T FROM PUBLIC^\n"
      "DROP VIEW V^\n"
      "SET TERM ; ^\n");
  EXPECT_TRUE(rig.Errors().empty()) << rig.Errors().front();
  // The rig puts a blank before the name even when the name is empty, hence the trailing blanks. A
  // GRANT is reported as the creation of a dboGrant named after its table, a REVOKE as the drop of
  // one without a name.
  EXPECT_EQ(rig.Reports, (Lines{"stStatement odbCreate dboTable T", "stStatement odbCreate dboIndex IX",
                                "st_Commit odbCommit dboUnknown ", "stStatement odbCreate dboGrant T",
                                "stDescription odbDescription dboTable T", "stStatement odbAlter dboIndex IX",
                                "stStatement odbUnknown dboProcedure P", "stStatement odbDrop dboGrant ",
                                "stStatement odbDrop dboView V"}));
  // The callback hands back an empty TStatement, so the description found in it was written by the
  // parser after the callback returned. The same text must also reach the table in the model.
  EXPECT_EQ(rig.Statements[4]->Description, "the table");
  EXPECT_EQ(rig.Model.Tbl.Find("T")->Description, "the table");
  // CREATE INDEX gave no state; the later ALTER INDEX changed the object already filed under that
  // name.
  EXPECT_FALSE(Find<TIdxData>(rig.Model.Idx, "IX")->Active);
  // The REVOKE took the grant; a DROP of a view the model lacks changes nothing.
  EXPECT_EQ(rig.Model.Gnt.Count(), 0);
  EXPECT_NE(rig.Model.Tbl.Find("T"), nullptr);
}

// Mixes keys written behind a column with keys written as table clauses, since both must end as
// the same kind of entry in the model's Ctr list.
TEST(IbParserTest, TableLevelKeysChecksAndRulesAreRead) {
  TIbParserRig rig;
  rig.Read(
      "CREATE TABLE M (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(5) NOT NULL UNIQUE);\n"
      "CREATE TABLE D (\n"
      "  ID INTEGER NOT NULL,\n"
      "  M_ID INTEGER CHECK (M_ID > 0) REFERENCES M (ID) ON DELETE CASCADE,\n"
      "  M_CODE VARCHAR(5),\n"
      "  PRIMARY KEY (ID),\n"
      "  FOREIGN KEY (M_CODE) REFERENCES M (CODE) ON UPDATE SET NULL ON DELETE SET DEFAULT,\n"
      "  CHECK (ID <> M_ID),\n"
      "  CONSTRAINT CK_NAMED CHECK (M_CODE > '')\n"
      ");\n");
  EXPECT_TRUE(rig.Errors().empty()) << rig.Errors().front();
  // The keys belong to the tables' statements: nothing is reported twice.
  EXPECT_EQ(rig.Reports, (Lines{"stStatement odbCreate dboTable M", "stStatement odbCreate dboTable D"}));
  // Of all these constraints only CK_NAMED has a name to look up, so the others are counted by
  // type.
  int pkeys = 0, uniques = 0, fkeys = 0, checks = 0;
  for (TDbObj* obj : rig.Model.Ctr) {
    // A cast to a reference throws std::bad_cast when the object is of another class, so a foreign
    // object in the list fails the test instead of being skipped.
    const auto& key = dynamic_cast<const TCtrData&>(*obj);
    switch (key.ctType()) {
      case ctPKey: ++pkeys; break;
      case ctUnique: ++uniques; break;
      case ctFKey:
        ++fkeys;
        EXPECT_EQ(key.RefTblName(), "M");
        // The two foreign keys are told apart by their own column, so the test does not depend on
        // the order in which the list holds them. M_ID comes from the column form, M_CODE from the
        // table clause with both rules.
        if (key.Flds.Names() == Lines{"M_ID"}) {
          EXPECT_EQ(key.OnDelete, TUDAction::udaCascade);
          EXPECT_EQ(key.RefFlds.Names(), Lines{"ID"});
        } else {
          EXPECT_EQ(key.Flds.Names(), Lines{"M_CODE"});
          EXPECT_EQ(key.OnUpdate, TUDAction::udaNull);
          EXPECT_EQ(key.OnDelete, TUDAction::udaDefault);
        }
        break;
      case ctCheck: ++checks; break;
      // A constraint of a type not counted above fails the test and shows its definition, so a NOT
      // NULL filed as a constraint, for example, would be noticed.
      default: ADD_FAILURE() << key.Def();
    }
  }
  // The primary keys are M.ID and D.ID, the unique key is M.CODE, and the foreign keys start at
  // M_ID and M_CODE. The three checks are the one behind M_ID, the unnamed table clause and
  // CK_NAMED.
  EXPECT_EQ(pkeys, 2);
  EXPECT_EQ(uniques, 1);
  EXPECT_EQ(fkeys, 2);
  EXPECT_EQ(checks, 3);
  auto* named = Find<TCtrData>(rig.Model.Ctr, "CK_NAMED");
  ASSERT_NE(named, nullptr);
  // A check's Body keeps its parentheses but not the word CHECK.
  EXPECT_EQ(named->Body, "(M_CODE > '')");
}

// What the server stores for a statement is what the model holds: a foreign
// key without referenced columns references the primary key (declared before
// or after it), and isql's extract adds each domain's check by ALTER DOMAIN.
TEST(IbParserTest, TheModelHoldsWhatTheServerStores) {
  TIbParserRig rig;
  // The statements are ordered on purpose: C refers to R before R exists, and R gets its primary
  // key later still, by ALTER TABLE. D_MISSING is never created.
  rig.Read(
      "CREATE DOMAIN D_QTY AS INTEGER DEFAULT 1;\n"
      "CREATE DOMAIN D_OLD AS INTEGER CHECK (VALUE > 0);\n"
      "ALTER DOMAIN D_QTY ADD CONSTRAINT\n         CHECK (VALUE >= 0);\n"
      "ALTER DOMAIN D_OLD DROP CONSTRAINT;\n"
      "ALTER DOMAIN D_OLD SET DEFAULT 5;\n"
      "ALTER DOMAIN D_MISSING ADD CHECK (VALUE < 9);\n"
      "CREATE TABLE P (ID INTEGER NOT NULL, CONSTRAINT PK_P PRIMARY KEY (ID));\n"
      "CREATE TABLE C (P_ID INTEGER REFERENCES P, Q_ID INTEGER, R_ID INTEGER,\n"
      "  CONSTRAINT FK_Q FOREIGN KEY (Q_ID) REFERENCES P ON DELETE CASCADE,\n"
      "  CONSTRAINT FK_R FOREIGN KEY (R_ID) REFERENCES R);\n"
      "CREATE TABLE R (A INTEGER NOT NULL, B INTEGER NOT NULL);\n"
      "ALTER TABLE R ADD PRIMARY KEY (A, B);\n");
  // When FK_R is read there is no R to take columns from, so the referenced columns are checked
  // only after this pass over the finished model.
  rig.Parser.Link_Depend();
  EXPECT_TRUE(rig.Errors().empty()) << rig.Errors().front();
  // D_QTY had no check until ALTER DOMAIN added one, with CHECK on the line after ADD CONSTRAINT.
  // D_OLD had one and lost it, which leaves an empty text, and the SET DEFAULT that follows must
  // not bring it back.
  EXPECT_EQ(Find<TDmnData>(rig.Model.Dmn, "D_QTY")->fData->CheckDef(), "(VALUE >= 0)");
  EXPECT_EQ(Find<TDmnData>(rig.Model.Dmn, "D_OLD")->fData->CheckDef(), "");
  // The change of D_MISSING finds no domain in the model, yet it is reported like the others and
  // raises no error: the database an executor works on may well have that domain.
  for (const char* name : {"D_QTY", "D_OLD", "D_MISSING"})
    EXPECT_NE(std::find(rig.Reports.begin(), rig.Reports.end(), std::string("stStatement odbAlter dboDomain ") + name),
              rig.Reports.end())
        << name;
  EXPECT_EQ(Find<TCtrData>(rig.Model.Ctr, "FK_Q")->RefFlds.Names(), Lines{"ID"});
  // The order matters as well as the names: the columns follow the primary key's (A, B), because a
  // foreign key pairs its columns with them by position.
  EXPECT_EQ(Find<TCtrData>(rig.Model.Ctr, "FK_R")->RefFlds.Names(), (Lines{"A", "B"}));
  int unnamed = 0;
  for (TDbObj* obj : rig.Model.Ctr) {
    const auto& key = dynamic_cast<const TCtrData&>(*obj);
    // The named foreign keys were checked above. What is left is the one written behind the column
    // P_ID.
    if (key.ctType() != ctFKey || !key.ObjName().empty()) continue;
    ++unnamed;
    EXPECT_EQ(key.RefFlds.Names(), Lines{"ID"});
    // Filed under its completed text, so a lookup by that text finds it.
    EXPECT_EQ(rig.Model.Ctr.Find(key.ObjKeyDef()), obj);
  }
  // Without this count the loop would pass when no unnamed foreign key was filed at all.
  EXPECT_EQ(unnamed, 1);
}

// One ALTER TABLE with five clauses must come out as five statements an executor can run one at a
// time, each with its own kind, operation and text.
TEST(IbParserTest, AlterTableClausesAreStatementsOfTheirOwn) {
  TIbParserRig rig;
  rig.Read(
      "CREATE TABLE T (A INTEGER NOT NULL);\n"
      "CREATE TABLE U (A INTEGER);\n"
      "ALTER TABLE T ADD B VARCHAR(10), ADD CONSTRAINT PK_T PRIMARY KEY (A), DROP C, ALTER COLUMN A TYPE BIGINT,"
      " ALTER B POSITION 1;\n"
      "ALTER TABLE U ADD CONSTRAINT FK_U FOREIGN KEY (A) REFERENCES T (A);\n"
      "ALTER TABLE U DROP CONSTRAINT FK_U;\n");
  EXPECT_TRUE(rig.Errors().empty()) << rig.Errors().front();
  // Columns are reported with their table as owner, created keys without one. DROP CONSTRAINT does
  // not say what kind of constraint it removes, so its kind is the general dboConstraint, while
  // the creation of the same FK_U is a dboFKey.
  EXPECT_EQ(rig.Reports,
            (Lines{"stStatement odbCreate dboTable T", "stStatement odbCreate dboTable U",
                   "stStatement odbCreate dboField B / T", "stStatement odbCreate dboPKey PK_T",
                   "stStatement odbDrop dboField C / T", "stStatement odbAlter dboField A / T",
                   "stStatement odbAlter dboField B / T", "stStatement odbCreate dboFKey FK_U",
                   "stStatement odbDrop dboConstraint FK_U / U"}));
  // The head "ALTER TABLE T" is put before every clause, and the comma that parted the clauses is
  // gone, so each text stands as a statement of its own.
  EXPECT_EQ(rig.Texts[2], "ALTER TABLE T ADD B VARCHAR(10)");
  EXPECT_EQ(rig.Texts[3], "ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY (A)");
  EXPECT_EQ(rig.Texts[5], "ALTER TABLE T ALTER COLUMN A TYPE BIGINT");
  // A statement with a single clause comes out with the text it was written with.
  EXPECT_EQ(rig.Texts[7], "ALTER TABLE U ADD CONSTRAINT FK_U FOREIGN KEY (A) REFERENCES T (A)");
  auto* table = Find<TTblData>(rig.Model.Tbl, "T");
  // B went to the first place, A took its new type.
  ASSERT_EQ(table->FldCount(), 2);
  EXPECT_EQ(table->Flds[0]->ObjName(), "B");
  EXPECT_EQ(table->Flds[0]->CharLength, 10);
  EXPECT_EQ(table->Flds[1]->ObjName(), "A");
  EXPECT_EQ(table->Flds[1]->FieldType, TDBFieldType::iftBigInt);
  EXPECT_NE(rig.Model.Ctr.Find("PK_T"), nullptr);
}

// The model and the executor are treated differently: the second key is reported as a statement to
// run, yet the model does not file it.
TEST(IbParserTest, ASecondPrimaryKeyIsTurnedAwayWithItsWarnings) {
  TIbParserRig rig;
  rig.Read(
      "CREATE TABLE T (A INTEGER NOT NULL, B INTEGER NOT NULL, CONSTRAINT PK_T PRIMARY KEY (A));\n"
      "ALTER TABLE T ADD CONSTRAINT PK_T2 PRIMARY KEY (B);\n");
  EXPECT_TRUE(rig.Errors().empty());
  EXPECT_EQ(rig.Reports.back(), "stStatement odbCreate dboPKey PK_T2");
  const Lines warnings = rig.Warnings();
  // The count is asserted because the lines below index up to 4. The five messages form one block:
  // a heading, the key already there, the new key, the same key rewritten as UNIQUE, and an empty
  // line.
  ASSERT_EQ(warnings.size(), 5u);
  EXPECT_EQ(warnings[0], "Duplicate Primary Key, Table: T (convert to Unique)");
  EXPECT_NE(warnings[1].find("PK_T PRIMARY KEY (A)"), std::string::npos) << warnings[1];
  EXPECT_NE(warnings[2].find("PK_T2 PRIMARY KEY (B)"), std::string::npos) << warnings[2];
  EXPECT_NE(warnings[3].find("PK_T2 UNIQUE (B)"), std::string::npos) << warnings[3];
  EXPECT_EQ(warnings[4], "");
  EXPECT_NE(rig.Model.Ctr.Find("PK_T"), nullptr);
  // The UNIQUE form appears in the warning text alone; the model does not file the key in that
  // form either.
  EXPECT_EQ(rig.Model.Ctr.Find("PK_T2"), nullptr);
}

// The parser finds a table's primary key through its own index of the keys
// filed, so that scripts of many tables read in linear time; the index must
// hold only what the model filed, and what scripts read earlier filed too.
TEST(IbParserTest, ASecondPrimaryKeyIsFoundWhateverCameBefore) {
  // In the third case U's own key is refused because T already uses the name PK. U therefore has
  // no primary key in the model, and PK_U2 must be taken as its first one, without a warning.
  const struct {
    const char* Name;
    std::vector<const char*> Runs;  // scripts read one after the other into one model
    const char* Key;                // the last key read
    bool Duplicate;                 // it is turned away
  } cases[] = {
      {"another table's key", {"CREATE TABLE T (A INTEGER NOT NULL, CONSTRAINT PK_T PRIMARY KEY (A));\n"
                               "CREATE TABLE U (A INTEGER NOT NULL, CONSTRAINT PK_U PRIMARY KEY (A));\n"},
       "PK_U", false},
      {"the key of the same table, among others",
       {"CREATE TABLE T (A INTEGER NOT NULL, B INTEGER NOT NULL, CONSTRAINT PK_T PRIMARY KEY (A));\n"
        "CREATE TABLE U (A INTEGER NOT NULL, CONSTRAINT PK_U PRIMARY KEY (A));\n"
        "ALTER TABLE T ADD CONSTRAINT PK_T2 PRIMARY KEY (B);\n"},
       "PK_T2", true},
      {"a key the model refused for its name",
       {"CREATE TABLE T (A INTEGER NOT NULL, CONSTRAINT PK PRIMARY KEY (A));\n"
        "CREATE TABLE U (A INTEGER NOT NULL, B INTEGER NOT NULL, CONSTRAINT PK PRIMARY KEY (A));\n"
        "ALTER TABLE U ADD CONSTRAINT PK_U2 PRIMARY KEY (B);\n"},
       "PK_U2", false},
      {"a key an earlier script filed",
       {"CREATE TABLE T (A INTEGER NOT NULL, B INTEGER NOT NULL, CONSTRAINT PK_T PRIMARY KEY (A));\n",
        "ALTER TABLE T ADD CONSTRAINT PK_T2 PRIMARY KEY (B);\n"},
       "PK_T2", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TIbParserRig rig;
    // Each call of Script starts in dialect 1 again, so the dialect line goes before every run and
    // not just the first. The rig lives for the whole case, which lets a later run meet the keys
    // of an earlier one.
    for (const char* script : c.Runs) rig.Script(std::string("SET SQL DIALECT 3;\n") + script);
    EXPECT_TRUE(rig.Errors().empty()) << rig.Errors().front();
    const Lines warnings = rig.Warnings();
    if (c.Duplicate) {
      ASSERT_FALSE(warnings.empty());
      // The table name can be fixed because both cases with a duplicate add their second key to T.
      EXPECT_EQ(warnings[0], "Duplicate Primary Key, Table: T (convert to Unique)");
      EXPECT_EQ(rig.Model.Ctr.Find(c.Key), nullptr);
    } else {
      // Also covers the key refused for its name: that refusal gives neither an error nor a
      // warning.
      EXPECT_TRUE(warnings.empty()) << warnings.front();
      const auto* last = dynamic_cast<const TCtrData*>(rig.Model.Ctr.Find(c.Key));
      ASSERT_NE(last, nullptr);
      // Finding the name is not enough: a key filed under it but turned into a unique key would be
      // wrong here.
      EXPECT_EQ(last->ctType(), TConstraintType::ctPKey);
    }
  }
}

// The index PK_T has the name and the column of the primary key PK_T. It is read without complaint
// and stays in the model until Link_Depend runs.
TEST(IbParserTest, IndexesAreReadAndAnIndexRepeatingAKeyGoesInTheDependencyPass) {
  TIbParserRig rig;
  rig.Read(
      "CREATE TABLE T (A INTEGER NOT NULL, B INTEGER, CONSTRAINT PK_T PRIMARY KEY (A));\n"
      "CREATE UNIQUE DESCENDING INDEX IX_B ON T (B, A);\n"
      "CREATE ASC INDEX IX_C ON T COMPUTED BY (B * 2);\n"
      "CREATE INDEX PK_T ON T (A);\n");
  EXPECT_TRUE(rig.Errors().empty()) << rig.Errors().front();
  auto* ix_b = Find<TIdxData>(rig.Model.Idx, "IX_B");
  ASSERT_NE(ix_b, nullptr);
  EXPECT_TRUE(ix_b->Unique);
  EXPECT_TRUE(ix_b->Desc);
  EXPECT_EQ(ix_b->TblName, "T");
  // The columns keep the order of the statement, B before A, which is not their order in the
  // table.
  EXPECT_EQ(ix_b->Flds.Names(), (Lines{"B", "A"}));
  // An index on an expression keeps it in Body, with its parentheses, in place of a list of
  // columns.
  EXPECT_EQ(Find<TIdxData>(rig.Model.Idx, "IX_C")->Body, "(B * 2)");
  // Checked before the pass, so that the lookup after it proves a removal and not an index that
  // was never filed.
  ASSERT_NE(rig.Model.Idx.Find("PK_T"), nullptr);

  rig.Parser.Link_Depend();
  EXPECT_EQ(rig.Model.Idx.Find("PK_T"), nullptr);
  // IX_B and IX_C remain. The pointer ix_b taken above is used again below, which holds because
  // this pass leaves IX_B in the list.
  EXPECT_EQ(rig.Model.Idx.Count(), 2);
  bool logged = false;
  // Looks for a single line holding both parts, so two unrelated log lines cannot satisfy the test
  // together. The names between the parts are left open.
  for (const std::string& line : rig.Log)
    if (line.starts_with("Remove index: ") && line.find("for constraint: ") != std::string::npos) logged = true;
  EXPECT_TRUE(logged);
  // The keys and indexes that stay are linked to their columns.
  ASSERT_FALSE(ix_b->UseOf().empty());
}

// The numbers fit one rule. With insert 1, update 2 and delete 3, the first event counts times 2,
// the second times 8, the third times 32, and BEFORE takes 1 off. BEFORE INSERT OR UPDATE is 2 +
// 16 - 1 = 17; with DELETE added it is 2 + 16 + 96 - 1 = 113; AFTER DELETE is 6.
TEST(IbParserTest, TriggerTypesFollowTheirTimeAndEvents) {
  struct Case {
    std::string_view Events;
    int Typ;
  };
  const Case cases[] = {
      {"BEFORE INSERT", 1},           {"AFTER INSERT", 2},           {"BEFORE UPDATE", 3},
      {"AFTER UPDATE", 4},            {"BEFORE DELETE", 5},          {"AFTER DELETE", 6},
      {"BEFORE INSERT OR UPDATE", 17}, {"BEFORE INSERT OR UPDATE OR DELETE", 113},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Events);
    TIbParserRig rig;
    // The terminator must be changed before the trigger, and it stays "^" to the end of the text.
    // Every case has a rig of its own, so TR is new each time.
    rig.Read("CREATE TABLE T (A INTEGER);\nSET TERM ^ ;\nCREATE TRIGGER TR FOR T ACTIVE " + std::string(c.Events) +
             " POSITION 3 AS BEGIN END^\n");
    EXPECT_TRUE(rig.Errors().empty()) << rig.Errors().front();
    auto* trigger = Find<TTrgData>(rig.Model.Trg, "TR");
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->Typ, c.Typ);
    EXPECT_EQ(trigger->OwnName(), "T");
    EXPECT_EQ(trigger->Position, 3);
    // A trigger's Body begins at AS, unlike a procedure's, which begins after it. The POSITION
    // clause before it is not part of it.
    EXPECT_EQ(trigger->Body, "AS BEGIN END");
    EXPECT_EQ(rig.Reports.back(), "stTrigger odbCreate dboTrigger TR");
  }
}

// The two ALTER TRIGGER statements leave the table out, so the owner has to come from the trigger
// already in the model. The first changes the state alone, the second gives new events and a new
// body.
TEST(IbParserTest, DatabaseTriggersAndAlterTriggerKeepingItsTable) {
  TIbParserRig rig;
  rig.Read(
      "CREATE TABLE T (A INTEGER);\n"
      "SET TERM ^ ;\n"
      "CREATE TRIGGER ON_TX INACTIVE ON TRANSACTION COMMIT POSITION 2 AS BEGIN END^\n"
      "CREATE TRIGGER ON_C ON CONNECT AS BEGIN END^\n"
      "CREATE TRIGGER TR FOR T BEFORE INSERT AS BEGIN END^\n"
      "ALTER TRIGGER TR INACTIVE^\n"
      "ALTER TRIGGER TR AFTER UPDATE AS BEGIN NEW.A = 1; END^\n"
      "CREATE TRIGGER BAD ON SOMETHING AS BEGIN END^\n");
  // The last statement is the single one with an error; the triggers before it are unaffected.
  EXPECT_EQ(rig.Errors(), Lines{"Unknown event for database trigger"});
  auto* tx = Find<TTrgData>(rig.Model.Trg, "ON_TX");
  // A database trigger has no table, so "DATABASE" stands as its owner, and its event is kept as
  // text in EventType.
  EXPECT_EQ(tx->OwnName(), "DATABASE");
  EXPECT_EQ(tx->EventType, "TRANSACTION COMMIT");
  EXPECT_FALSE(tx->Active);
  EXPECT_EQ(Find<TTrgData>(rig.Model.Trg, "ON_C")->EventType, "CONNECT");
  auto* tr = Find<TTrgData>(rig.Model.Trg, "TR");
  EXPECT_EQ(tr->OwnName(), "T");
  // The second ALTER does not mention a state, so the INACTIVE of the first must survive it, while
  // type and body are replaced: AFTER UPDATE is 4.
  EXPECT_FALSE(tr->Active);
  EXPECT_EQ(tr->Typ, 4);
  EXPECT_EQ(tr->Body, "AS BEGIN NEW.A = 1; END");
  // Entries 0 to 3 are the table and the three good CREATE TRIGGER statements. An ALTER TRIGGER
  // without a body is reported as a plain stStatement, one with a body as stTrigger.
  EXPECT_EQ(rig.Reports[4], "stStatement odbAlter dboTrigger TR");
  EXPECT_EQ(rig.Reports[5], "stTrigger odbAlter dboTrigger TR");
}

// An update script is read without its target's model: its ALTER TRIGGER that
// changes only the body names a trigger the parser has not seen. A new trigger
// still needs its time and events.
TEST(IbParserTest, AlterTriggerOfAnUnseenTriggerNeedsNoEvents) {
  TIbParserRig rig;
  // The first ALTER has a body but neither time nor events, the second has neither events nor a
  // body. Both must pass although the model holds no TRIG.
  rig.Read("SET TERM ^ ;\nALTER TRIGGER TRIG\n AS DECLARE VARIABLE I INTEGER;\nBEGIN I = 0; END\n^\n"
           "ALTER TRIGGER TRIG INACTIVE^\n");
  EXPECT_TRUE(rig.Errors().empty()) << rig.Errors().front();

  TIbParserRig fresh;
  // CREATE OR ALTER is used on a trigger the model does not know, so it is held to the same rule
  // as CREATE. One error for each statement shows that reading went on after the first.
  fresh.Read("SET TERM ^ ;\nCREATE OR ALTER TRIGGER NEW_TRG AS BEGIN END^\nCREATE TRIGGER NEW_TRG2 AS BEGIN END^\n");
  EXPECT_EQ(fresh.Errors(), (Lines{"Must be: BEFORE / AFTER", "Must be: BEFORE / AFTER"}));
}

// ALTER PROCEDURE brings a whole new parameter list, which carries no descriptions. The ones given
// by COMMENT before it have to be taken over from the old list.
TEST(IbParserTest, ProceduresAreReadAgainInPlaceAndKeepTheirParametersDescriptions) {
  TIbParserRig rig;
  rig.Read(
      "SET TERM ^ ;\n"
      "CREATE PROCEDURE P (A INTEGER, B INTEGER) RETURNS (R INTEGER) AS BEGIN END^\n"
      "SET TERM ; ^\n"
      "COMMENT ON PARAMETER P.A IS 'kept';\n"
      // isql-fb writes every procedure parameter's comment in this form.
      "COMMENT ON PROCEDURE PARAMETER P.R IS 'kept too';\n"
      "SET TERM ^ ;\n"
      "ALTER PROCEDURE P (A BIGINT, C INTEGER = 5) RETURNS (R INTEGER) AS BEGIN R = A; END^\n"
      "CREATE OR ALTER PROCEDURE Q AS BEGIN END^\n");
  EXPECT_TRUE(rig.Errors().empty()) << rig.Errors().front();
  // P was changed and not filed a second time; the other procedure is Q.
  ASSERT_EQ(rig.Model.Prc.Count(), 2);
  auto* p = Find<TPrcData>(rig.Model.Prc, "P");
  // B is gone and C is new, so the list is replaced and not merged. A keeps its text although its
  // type went from INTEGER to BIGINT.
  ASSERT_EQ(p->Params.size(), 2u);
  EXPECT_EQ(p->Params[0]->FieldType, TDBFieldType::iftBigInt);
  EXPECT_EQ(p->Params[0]->Description, "kept");
  // The default keeps its value without the equals sign it was written with.
  EXPECT_EQ(p->Params[1]->DefValue(), "5");
  ASSERT_EQ(p->Returns.size(), 1u);
  EXPECT_EQ(p->Returns[0]->Description, "kept too");
  EXPECT_EQ(p->Body, "BEGIN R = A; END");
  // Entries 0 and 1 are the CREATE and the comment on A. The form with the word PROCEDURE is
  // reported as a dboParam with its procedure as owner.
  EXPECT_EQ(rig.Reports[2], "stDescription odbDescription dboParam R / P");
  EXPECT_EQ(rig.Reports[3], "stProcedure odbAlter dboProcedure P");
  // CREATE OR ALTER is reported as odbAlter even when the procedure is new, as Q is.
  EXPECT_EQ(rig.Reports[4], "stProcedure odbAlter dboProcedure Q");
}

// Firebird 3 keeps what ALTER SEQUENCE gives as the generator's start value and step.
TEST(IbParserTest, AlterSequenceSetsStartValueAndStep) {
  TIbParserRig rig;
  // Covers the short forms too: INCREMENT without BY, and RESTART without a value.
  rig.Read(
      "CREATE SEQUENCE S START WITH 3 INCREMENT BY 4;\n"
      "ALTER SEQUENCE S RESTART WITH -20 INCREMENT 6;\n"
      "CREATE SEQUENCE R START WITH 3;\n"
      "ALTER SEQUENCE R RESTART;\n"
      "ALTER SEQUENCE UNKNOWN RESTART WITH 1;\n");
  EXPECT_TRUE(rig.Errors().empty()) << rig.Errors().front();
  const auto* s = Find<TGnrData>(rig.Model.Gnr, "S");
  ASSERT_NE(s, nullptr);
  // Both values are kept as text, the sign included, and replace the 3 and 4 of the CREATE.
  EXPECT_EQ(s->StartWith, "-20");
  EXPECT_EQ(s->IncrementBy, "6");
  // RESTART alone goes back to the start value it has.
  EXPECT_EQ(Find<TGnrData>(rig.Model.Gnr, "R")->StartWith, "3");
  // Altering a sequence the model does not have raises no error and does not create it.
  EXPECT_EQ(rig.Model.Gnr.Find("UNKNOWN"), nullptr);
}

// SEQUENCE and GENERATOR are two words for one kind of object: both are filed in the Gnr list and
// reported as dboGenerator.
TEST(IbParserTest, ViewsExceptionsGeneratorsAndExternalFunctions) {
  TIbParserRig rig;
  rig.Read(
      "CREATE TABLE T (A INTEGER);\n"
      "CREATE VIEW V (X) AS SELECT A FROM T WITH CHECK OPTION;\n"
      "CREATE EXCEPTION E 'It''s wrong';\n"
      "ALTER EXCEPTION E 'new text';\n"
      "CREATE GENERATOR G;\n"
      "SET GENERATOR G TO -15;\n"
      "CREATE SEQUENCE S;\n"
      "ALTER SEQUENCE S RESTART WITH 5;\n"
      "DECLARE EXTERNAL FUNCTION F CSTRING(80), INTEGER BY DESCRIPTOR, DOUBLE PRECISION\n"
      "  RETURNS PARAMETER 2 ENTRY_POINT 'f_entry' MODULE_NAME 'udflib';\n"
      "DECLARE EXTERNAL FUNCTION F2 INTEGER RETURNS CSTRING(255) FREE_IT ENTRY_POINT 'e' MODULE_NAME 'm';\n");
  EXPECT_TRUE(rig.Errors().empty()) << rig.Errors().front();
  auto* view = Find<TViwData>(rig.Model.Viw, "V");
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->Flds.size(), 1u);
  EXPECT_EQ(view->Flds[0]->ObjName(), "X");
  // A view's Body starts after AS and runs to the terminator, so WITH CHECK OPTION belongs to it.
  // The column name X comes from the list in the header, not from the SELECT.
  EXPECT_EQ(view->Body, "SELECT A FROM T WITH CHECK OPTION");

  EXPECT_EQ(Find<TExcData>(rig.Model.Exc, "E")->Msg, "new text");
  // SET GENERATOR fills Value, which is kept as text with its sign.
  EXPECT_EQ(Find<TGnrData>(rig.Model.Gnr, "G")->Value, "-15");
  EXPECT_NE(rig.Model.Gnr.Find("S"), nullptr);
  auto* f = Find<TUdfData>(rig.Model.Udf, "F");
  ASSERT_NE(f, nullptr);
  // CSTRING(80), INTEGER BY DESCRIPTOR and DOUBLE PRECISION are the three. The commas part the
  // parameters, and BY DESCRIPTOR belongs to the one before it.
  ASSERT_EQ(f->PrmList.size(), 3u);
  EXPECT_EQ(f->PrmList[0].Fld->FieldType, TDBFieldType::iftCstring);
  EXPECT_EQ(f->PrmList[0].Fld->CharLength, 80);
  EXPECT_TRUE(f->PrmList[1].Fld->FncByDescriptor);
  EXPECT_EQ(f->PrmList[2].Fld->FieldType, TDBFieldType::iftDoublePrecision);
  // RETURNS PARAMETER 2 gives no type but points at a parameter, so the return field holds that
  // number.
  EXPECT_EQ(f->RtnFld->FncParameter(), 2);
  EXPECT_EQ(f->EntryPoint, "f_entry");
  EXPECT_EQ(f->ModuleName, "udflib");
  EXPECT_TRUE(Find<TUdfData>(rig.Model.Udf, "F2")->FreeIt);
  EXPECT_EQ(rig.Reports[3], "stStatement odbCreate dboException E");
  // SET GENERATOR at entry 5 and ALTER SEQUENCE at entry 7 both count as changes of a generator.
  EXPECT_EQ(rig.Reports[5], "stStatement odbAlter dboGenerator G");
  EXPECT_EQ(rig.Reports[7], "stStatement odbAlter dboGenerator S");
}

TEST(IbParserTest, ABodyRunsToItsTerminatorTheCommentsBeforeItIncluded) {
  // As the server keeps a view's, procedure's or trigger's source; a comment
  // after the terminator belongs to no statement.
  struct Case {
    std::string_view Script;
    TModelList List;
    std::string_view Name;
    std::string_view Body;
  };
  const Case cases[] = {
      {"CREATE VIEW W AS SELECT A FROM T -- all rows\n;", mlViw, "W", "SELECT A FROM T -- all rows"},
      {"CREATE VIEW Z AS SELECT A FROM T; -- after the terminator\n", mlViw, "Z", "SELECT A FROM T"},
      {"SET TERM ^ ;\nCREATE PROCEDURE P AS\nBEGIN\n  EXIT;\nEND -- the end\n^",
       mlPrc,
       "P",
       "BEGIN\r\n  EXIT;\r\nEND -- the end"},
      {"SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN EXIT; END\n-- a line of its own\n/* and a block */\n^",
       mlPrc,
       "P",
       "BEGIN EXIT; END\r\n-- a line of its own\r\n/* and a block */"},
      {"SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN EXIT; END^ -- after the terminator\n", mlPrc, "P", "BEGIN EXIT; END"},
      {"CREATE PROCEDURE P AS BEGIN EXIT; END -- before the semicolon\n;",
       mlPrc,
       "P",
       "BEGIN EXIT; END -- before the semicolon"},
      {"SET TERM ^ ;\nCREATE TRIGGER TR FOR T BEFORE INSERT AS BEGIN NEW.A = 1; END -- the end\n^",
       mlTrg,
       "TR",
       "AS BEGIN NEW.A = 1; END -- the end"},
      {"SET TERM ^ ;\nCREATE TRIGGER TR FOR T BEFORE INSERT AS BEGIN END^\n"
       "ALTER TRIGGER TR AS BEGIN NEW.A = 2; END /* changed */^",
       mlTrg,
       "TR",
       "AS BEGIN NEW.A = 2; END /* changed */"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Script);
    TIbParserRig rig;
    // The table comes first so that the views and triggers of the cases have one to refer to. It
    // stands before any SET TERM and so ends with ";".
    rig.Read("CREATE TABLE T (A INTEGER);\n" + std::string(c.Script));
    EXPECT_EQ(rig.Errors(), Lines{});
    // The case names the model list to search, which lets one loop serve views, procedures and
    // triggers. Body is read through the common base, so no cast is needed.
    const TDbObj* obj = rig.Model.List(c.List)->Find(c.Name);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->Body, c.Body);
  }
}

// A script can name its database twice, first by CREATE DATABASE and then by CONNECT. Both are
// reported, and the model's connection options end with what came last.
TEST(IbParserTest, ConnectAndCreateDatabaseNameTheDatabaseAndItsOptions) {
  TIbParserRig rig;
  rig.Script(
      "SET NAMES win1251;\n"
      "CREATE DATABASE '/data/new.fdb' USER 'SYSDBA' PASSWORD 'masterkey' PAGE_SIZE = 8192\n"
      "  DEFAULT CHARACTER SET UTF8;\n"
      "CONNECT '/data/it''s.fdb' USER 'ANN' PASSWORD 'pw' ROLE 'R1';\n"
      "RECONNECT;\n");
  EXPECT_TRUE(rig.Errors().empty()) << rig.Errors().front();
  // The character set is reported in upper case, and the doubled quote in the file name is read as
  // one.
  EXPECT_EQ(rig.Reports, (Lines{"stSetNames odbSet dboUnknown WIN1251", "stCreateDb odbSet dboUnknown /data/new.fdb",
                                "stConnect odbSet dboUnknown /data/it's.fdb", "stReconnect odbUnknown dboUnknown "}));
  const TConnectionOptions& co = rig.Model.ConnectionOptions();
  EXPECT_EQ(co.DatabaseName, "/data/it's.fdb");
  EXPECT_EQ(co.UserName, "ANN");
  EXPECT_EQ(co.Password, "pw");
  EXPECT_EQ(co.RoleName, "R1");
  // The default character set of CREATE DATABASE is stored apart from the one SET NAMES gave, so
  // WIN1251 does not show here.
  EXPECT_EQ(rig.Model.IBServerOptions().DBCharSet(), "UTF8");
  EXPECT_EQ(rig.Model.IBServerOptions().IBDatabaseOptions().PageSize, 8192);

  // The next script names no database: the model keeps the one it has.
  rig.Model.ConnectionOptions().DatabaseName = "/data/read-from.fdb";
  rig.Script("CREATE TABLE T (A INTEGER);\n");
  EXPECT_EQ(rig.Model.ConnectionOptions().DatabaseName, "/data/read-from.fdb");

  TIbParserRig bad;
  // LENGTH is not accepted at this place in the declaration. The exception after it shows that
  // reading resumes at the next statement.
  bad.Read("CREATE DATABASE 'x.fdb' LENGTH 100;\nCREATE EXCEPTION E 'next';");
  EXPECT_EQ(bad.Errors(), Lines{"Unknown token in DB-declaration."});
  EXPECT_NE(bad.Model.Exc.Find("E"), nullptr);
}

// COMMENT ON and DESCRIBE are two ways to set the same description, so the later one wins,
// whichever form it has.
TEST(IbParserTest, DescriptionsReachTheObjectsTheyName) {
  TIbParserRig rig;
  rig.Read(
      "CREATE TABLE T (A INTEGER);\n"
      "CREATE VIEW V AS SELECT A FROM T;\n"
      "CREATE DOMAIN D AS INTEGER;\n"
      "CREATE ROLE R;\n"
      "COMMENT ON ROLE R IS 'readers';\n"
      "COMMENT ON COLUMN T.A IS 'column';\n"
      "COMMENT ON DOMAIN D IS 'domain';\n"
      "COMMENT ON DOMAIN D IS NULL;\n"
      "COMMENT ON SEQUENCE NONE_SUCH IS 'nothing to set';\n"
      "COMMENT ON DATABASE IS 'the database';\n"
      "DESCRIBE TABLE T 'table';\n"
      "DESCRIBE FIELD A TABLE T 'column again';\n"
      "COMMENT ON TABLE T IS 42;\n"
      "COMMENT ON SHADOW S IS 'x';\n"
      "DESCRIBE SHADOW S 'x';\n");
  // The three errors come from the last three statements. COMMENT ON SEQUENCE NONE_SUCH is not
  // among them: an object the model lacks is no error, an unknown kind of object is.
  EXPECT_EQ(rig.Errors(), (Lines{"Invalid comment text", "Unknown Comment-statement", "Unknown DESCRIBE statement."}));
  auto* table = Find<TTblData>(rig.Model.Tbl, "T");
  // The COMMENT with 42 came after DESCRIBE TABLE and failed, so it must leave the earlier text in
  // place.
  EXPECT_EQ(table->Description, "table");
  EXPECT_EQ(table->Flds[0]->Description, "column again");
  // IS NULL clears the text the statement before it had set.
  EXPECT_EQ(rig.Model.Dmn.Find("D")->Description, "");
  ASSERT_NE(rig.Model.GetRole("R"), nullptr);
  EXPECT_EQ(rig.Model.GetRole("R")->Description, "readers");
  EXPECT_EQ(rig.Model.DBDescription, "the database");
  EXPECT_EQ(rig.Reports[5], "stDescription odbDescription dboField A / T");
  // The entry number 10 also shows that the comments on NONE_SUCH and on the database were
  // reported, at 8 and 9.
  EXPECT_EQ(rig.Reports[10], "stDescription odbDescription dboTable T");
  // As with COMMENT ON, the text is handed over in the statement object as well as in the model.
  EXPECT_EQ(rig.Statements[10]->Description, "table");
  EXPECT_EQ(rig.Reports[11], "stDescription odbDescription dboField A / T");
}

// Such statements change no object, so the parser needs just their kind, their table if any, and
// their end. T is not in the model, and that is no error.
TEST(IbParserTest, DataStatementsAreSkippedToTheirTerminatorAndReported) {
  TIbParserRig rig;
  rig.Read(
      "INSERT INTO T (A, B) VALUES (1, 'a;b');\n"
      "UPDATE T SET A = 2 WHERE B = 'x';\n"
      "UPDATE OR INSERT INTO T (A) VALUES (3) MATCHING (A);\n"
      "DELETE FROM T WHERE A = 1;\n"
      "SELECT * FROM T;\n"
      "WITH X AS (SELECT 1 FROM RDB$DATABASE) SELECT * FROM X;\n"
      "SET TERM ^ ;\n"
      "EXECUTE BLOCK (X INTEGER = 1) RETURNS (Y INTEGER) AS BEGIN Y = X; SUSPEND; END^\n");
  EXPECT_TRUE(rig.Errors().empty()) << rig.Errors().front();
  // UPDATE OR INSERT counts as an update, and a query that opens with WITH as a select.
  EXPECT_EQ(rig.Reports, (Lines{"stInsert odbInsert dboTable T", "stUpdate odbUpdate dboTable T",
                                "stUpdate odbUpdate dboTable T", "stDelete odbDelete dboTable T",
                                "stSelect odbUnknown dboUnknown ", "stSelect odbUnknown dboUnknown ",
                                "stExecuteBlock odbUnknown dboUnknown "}));
  // The semicolon in 'a;b' lies inside a string and must not cut the statement there.
  EXPECT_EQ(rig.Texts[0], "INSERT INTO T (A, B) VALUES (1, 'a;b')");
  // EXECUTE BLOCK has parameters and a body like a procedure but has no name and is not filed as
  // one.
  EXPECT_EQ(rig.Model.Prc.Count(), 0);
}

TEST(IbParserTest, StatementErrorsAreReportedWhereTheyHappenAndReadingGoesOn) {
  struct Case {
    std::string_view Script;
    Lines Errors;
  };
  // The number of errors follows from where the loop resumes. "CREATE FOO;" fails at FOO, reads
  // FOO again as an unknown statement, then finds the terminator with nothing before it: three
  // errors. "CREATE SELECT;" resumes at SELECT, a statement it knows, and so gives one.
  const Case cases[] = {
      {"FOO BAR;", {"Unknown statement: <Ident>", "Unknown statement: <Ident>",
                    "Missing/unknown: DDL-statement: <Terminator>"}},
      {"CREATE FOO;", {"Unknown CREATE statement.", "Unknown statement: <Ident>",
                       "Missing/unknown: DDL-statement: <Terminator>"}},
      // The loop resumes at the word that caused the error: here a SELECT.
      {"CREATE SELECT;", {"Unknown CREATE-statement"}},
      {"ALTER FOO;", {"Unknown ALTER-statement.", "Unknown statement: <Ident>",
                      "Missing/unknown: DDL-statement: <Terminator>"}},
      {"ALTER SELECT;", {"Unknown ALTER statement."}},
      {"DROP SHADOW S;", {"Unknown DROP statement"}},
      {"ALTER TABLE T DROP PRIMARY;", {"Unknown ALTER TABLE <table-name> DROP statement"}},
      {"ALTER TABLE T MODIFY A;", {"Unknown symbol"}},
      {"ALTER INDEX I OFF;", {"Must be: ACTIVE/INACTIVE (ALTER INDEX... declaration)"}},
      {"SET AUTODDL MAYBE;", {"Missing: ON/OFF in \"SET AUTODDL...\""}},
      {"CREATE TABLE T (A INTEGER, CONSTRAINT C DEFAULT 0);", {"Missing: PRIMARY... or UNIQUE..."}},
      {"CREATE TABLE T (A INTEGER DEFAULT *);", {"DEFAUT <value> error..."}},
      {"CREATE TABLE T (A BLOB SUB_TYPE PICTURE);", {"Unknown blob-subtype."}},
      {"CREATE TABLE T (A INTEGER REFERENCES U ON INSERT CASCADE);", {"Missing: UPDATE/DELETE"}},
      {"CREATE TABLE T (A INTEGER REFERENCES U ON DELETE NO WAY);", {"Must be: ACTION"}},
      {"CREATE TABLE T (A INTEGER REFERENCES U ON DELETE SET ZERO);", {"Missing: DEFAULT/NULL"}},
      {"CREATE TABLE T (A INTEGER REFERENCES U ON DELETE RESTRICT);", {"Unknown action into UPDATE/DELETE rule."}},
      {"CREATE GLOBAL TEMPORARY TABLE T (A INTEGER) ON COMMIT DROP ROWS;", {"Must be: DELETE ROWS / PRESERVE ROWS."}},
      {"CREATE TABLE T (A INTEGER", {"Missing: <)> (<EOF>)"}},
      {"CREATE TABLE T (A INTEGER)", {"Missing: <TERM> (<EOF>)"}},
      {"GRANT R1 TO U1 WITH EVERY OPTION;", {"Must be: with GRANT/ADMIN option"}},
      {"SET TERM ;", {"Missing: new terminator in \"SET TERM...\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Script);
    // Reading goes on after the error (unless the text ends in it).
    const bool at_end = c.Errors.back().find("<EOF>") != std::string::npos;
    TIbParserRig rig;
    // A case whose last error names <EOF> depends on the text ending there, so nothing may be
    // appended to it. The others get a further statement, which must then be found in the model.
    rig.Read(std::string(c.Script) + (at_end ? "" : "\nCREATE EXCEPTION AFTER_ALL 'read';"));
    EXPECT_EQ(rig.Errors(), c.Errors);
    // The first error alone reaches the error event, with its place.
    ASSERT_EQ(rig.Events.size(), 1u);
    EXPECT_NE(rig.Events[0].find("Script:  Line:1"), std::string::npos) << rig.Events[0];
    if (!at_end) {
      EXPECT_NE(rig.Model.Exc.Find("AFTER_ALL"), nullptr);
    }
  }
}

TEST(IbParserTest, AColumnErrorNamesItsTableAndColumn) {
  TIbParserRig rig;
  // X stands where NUMERIC expects a number. The error arises inside the second column, so A must
  // no longer be the current one when the message is built.
  rig.Read("CREATE TABLE T (A INTEGER, B NUMERIC(10, X));");
  ASSERT_FALSE(rig.Events.empty());
  EXPECT_NE(rig.Events[0].find(" Table:T Field:B "), std::string::npos) << rig.Events[0];
}

// Names, keywords, numbers, parentheses and commas are read by the parser's own
// NextSymbol, without the framework's layers of rules, which the symbol log
// has every symbol go through: each symbol must leave the same behind, in
// every server version (hexadecimal literals from Firebird 2.5 on) and SQL
// dialect (double quotes around a name in 3, around a string in 1).
TEST(IbParserTest, PlainSymbolsLeaveWhatTheLayersLeave) {
  // The body parser the system creates, asked whether its name was quoted.
  struct TProbe : TIbExParser {
    using TIbExParser::TIbExParser;
    using TIbParser::IsWord;
  };
  // Chosen for the places where a symbol's end is easy to get wrong: bytes beyond ASCII, a control
  // character inside a word, comments right after a name, and numbers such as "2..5", "1e3" or
  // "0x" with no digit after it.
  const std::string_view texts[] = {
      "CREATE TABLE T (ID INTEGER, \"Name\" VARCHAR(10) CHARACTER SET UTF8, X BLOB SUB_TYPE 1);",
      "select _UTF8 'a', x'41', X'42', 0x1F, xa, x from t where a ^= b and c !< d",
      "a||b\r\n\tc--note\nd/* c */e",
      "caf\xC3\xA9 ab\x1Ax, end",
      "1 12 1.5 1e3 1E+2 3.14e-2x 2..5 .5 007 9999999999 0x1F 0X 0x 0xg NUMERIC(15,2)",
  };
  // Passed to both readings, so the parser's own answer about the current name is compared along
  // with the rest of its state.
  const auto extra = [](const TProbe& q) { return std::string(q.IsWord(q.Ident) ? "word" : "-"); };
  // Each way on a parser of its own: a symbol's texts outlive the text read.
  const auto both_ways = [&](std::string_view text, TIBSQLServerVersionType version, int sql_dialect,
                             std::string_view term) {
    // Both parsers get the same version, dialect and terminator and read the same text. The one
    // difference is the flag in the call below, which turns the symbol log on for the layered
    // reading.
    TProbe layered(nullptr), own(nullptr);
    for (TProbe* p : {&layered, &own}) {
      // The texts need not be valid SQL, so what the parsers report about them is dropped; the
      // comparison is of states.
      p->OnErrorMessage = [](TObject*, const std::string&) {};
      p->IBServerOptions().SQLServerVersion = version;
      p->IBServerOptions().SQLDialect = sql_dialect;
      p->SetTerm(term);
    }
    EXPECT_EQ(test::SymbolStates(own, text, false, extra), test::SymbolStates(layered, text, true, extra));
  };
  // Two versions, two dialects and five texts make 20 comparisons. The trace names the text and
  // the dialect, not the version.
  for (const TIBSQLServerVersionType version : {st_Firebird_30, st_InterBase_6x}) {
    for (const int sql_dialect : {1, 3}) {
      for (std::string_view text : texts) {
        SCOPED_TRACE(std::string(text) + " dialect " + std::to_string(sql_dialect));
        both_ways(text, version, sql_dialect, ";");
      }
    }
  }
  // SET TERM's terminators, a name's first letter among them.
  for (std::string_view term : {"^", "!!", "E"}) {
    SCOPED_TRACE(term);
    // The text holds all three terminators, whichever is set, so each is seen both as the
    // terminator and as an ordinary symbol. With "E" set, both END and the lone E begin with it.
    both_ways("a^b ^ !! (c)!!END E", st_Firebird_30, 3, term);
  }
}

}  // namespace
}  // namespace qln

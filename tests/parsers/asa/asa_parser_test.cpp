// The SQL Anywhere script parser: GO batches and comments, the statement
// loop, tables with their keys, defaults, routines and triggers with their
// bodies, events, and the statements an update script writes read back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/extract/custom_extract.h"
#include "core/extract/db_structure.h"
#include "core/options/asa_options.h"
#include "parsers/asa/asa_parse.h"
#include "rtl/text.h"

namespace qln {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using enum TDBFieldType;
using enum TConstraintType;
using enum TStatType;
using test::TASAParse;

// Keeps the order in which the parser reported the statements, so one comparison of the whole list
// checks their number, order and text together.
std::vector<std::string> Texts(const TASAParse& p) {
  std::vector<std::string> out;
  for (const auto& r : p.reported) out.push_back(r.Text);
  return out;
}

// The same script with LF and with CR LF line breaks.
std::vector<std::string> BothBreaks(const std::string& lf) {
  // The script passed in must have bare LF breaks, since a CR LF already in it would come out as
  // CR CR LF.
  return {lf, ReplaceAll(lf, "\n", "\r\n")};
}

// ---- Scanner and statement loop

TEST(ASAParserScanner, GoLinesEndBatchesAndPercentAndSlashesStartComments) {
  // Both break styles are held against one expected list, and the expected texts carry CR LF. The
  // parser therefore has to report CR LF breaks even for a script written with LF alone.
  struct TCase {
    std::string Script;
    std::vector<std::string> Statements;
  };
  const std::vector<TCase> cases = {
      // "go" at column 1, any case, ends a batch; so does a GO ending the text.
      {"CREATE TABLE a (x INT)\ngo\nCREATE TABLE b (y INT)\nGO", {"CREATE TABLE a (x INT)", "CREATE TABLE b (y INT)"}},
      // A GO that does not stand at column 1, or begins a longer word, ends nothing.
      {"CREATE TABLE a (x INT,\n  go INT)\nGO\n", {"CREATE TABLE a (x INT,\r\n  go INT)"}},
      // "%" and "//" comment out the rest of their line.
      {"% a comment\n// another\nCREATE TABLE c (z INT) // trailing\nGO\n", {"CREATE TABLE c (z INT)"}},
      // ";" ends a statement inside a batch as well.
      {"CREATE TABLE d (z INT);\nCREATE TABLE e (z INT);\nGO\n",
       {"CREATE TABLE d (z INT)", "CREATE TABLE e (z INT)"}},
  };
  for (const TCase& c : cases) {
    for (const std::string& script : BothBreaks(c.Script)) {
      // A fresh parser and model for each script, because the two break variants create the same
      // tables and their reports must not run together.
      TASAParse p;
      p.ParseRaw(script);
      std::vector<std::string> texts = Texts(p);
      // Comments before a statement belong to its text; compare from CREATE on.
      for (std::string& t : texts) t = t.substr(t.find("CREATE"));
      EXPECT_EQ(texts, c.Statements) << script;
      EXPECT_EQ(p.Errors(), 0) << script << p.FirstError();
    }
  }
}

TEST(ASAParserStatements, CommitAndDatabaseOptions) {
  for (const std::string& script : BothBreaks("COMMIT WORK\ngo\nSET OPTION DATE_ORDER = 'YMD'\ngo\n")) {
    TASAParse p;
    p.ParseRaw(script);
    // Stops the test here if the count is wrong, since the lines below index the list without a
    // check of their own.
    ASSERT_EQ(p.reported.size(), 2u);
    EXPECT_EQ(p.reported[0].Typ, st_Commit);
    EXPECT_EQ(p.reported[1].Typ, stSet);
    // The option lands in the model's server options, without the quotes the script wrote round
    // YMD.
    EXPECT_EQ(p.model.ASAServerOptions().ASADatabaseOptions().Date_Order, "YMD");
  }
}

TEST(ASAParserStatements, AnUnknownStatementIsOneErrorAndOneStatement) {
  TASAParse p;
  p.ParseRaw("frobnicate the whole database now;\nCREATE TABLE t (x INT)\ngo\n");
  // One error for the whole unknown statement: the words after the first must not each raise
  // another, and the CREATE TABLE behind the semicolon has to parse normally.
  EXPECT_EQ(p.Errors(), 1);
  EXPECT_EQ(p.FirstError(), "Missing/Unknown: DDL-statement <Ident>");
  ASSERT_EQ(p.reported.size(), 2u);
  // The unknown statement is still reported, without its semicolon, so two reports stand against
  // one error.
  EXPECT_EQ(p.reported[0].Text, "frobnicate the whole database now");
  EXPECT_NE(p.Table("t"), nullptr);
}

TEST(ASAParserStatements, BlocksAndIfStatementsAreOneStatementWhateverTheyHold) {
  TASAParse p;
  p.ParseRaw(
      "BEGIN\n  DECLARE x INT;\n  SET x = 1;\nEND;\n"
      "IF EXISTS (SELECT 1 FROM t) THEN\n  DROP TABLE t;\n  MESSAGE 'gone';\nEND IF\ngo\n"
      "DROP USER u\ngo\n");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  // The block, the IF and DROP USER make three. The semicolons inside the first two must not split
  // them, and the block is ended by the semicolon after its END, with no go.
  ASSERT_EQ(p.reported.size(), 3u);
  EXPECT_THAT(p.reported[0].Text, HasSubstr("SET x = 1;\r\nEND"));
  EXPECT_THAT(p.reported[1].Text, HasSubstr("END IF"));
  EXPECT_THAT(p.Messages(TMsgType::mt_Wrn), ElementsAre(HasSubstr("DROP USER (line 10)")));
}

TEST(ASAParserStatements, KindsTheModelLacksAreReadToTheirEndWithOneWarning) {
  TASAParse p;
  p.ParseRaw("CREATE SERVICE s TYPE 'HTML' AS CALL p()\ngo\nCREATE TABLE t (x INT)\ngo\n");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  // A kind without a place in the model gives a warning and no error, and the warning carries the
  // line where the statement starts.
  EXPECT_THAT(p.Messages(TMsgType::mt_Wrn), ElementsAre(HasSubstr("CREATE SERVICE (line 1)")));
  // The skipped statement counts as reported too. It ends at its go line, so the table after it is
  // not swallowed.
  EXPECT_EQ(p.reported.size(), 2u);
  EXPECT_NE(p.Table("t"), nullptr);
}

// ---- Tables

TEST(ASAParserTables, TableWithOwnerPositionsLengthsDefaultAndKey) {
  for (const std::string& script :
       BothBreaks("CREATE TABLE t (id INTEGER NOT NULL, name VARCHAR(20) DEFAULT 'x', PRIMARY KEY (id))\ngo\n")) {
    TASAParse p;
    p.ParseRaw(script);
    ASSERT_EQ(p.Errors(), 0) << p.FirstError();
    TTblData* t = p.Table("t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->ObjName(), "t");  // names keep their case
    // The script names no owner, so the table gets DBA.
    EXPECT_EQ(t->OwnUser(), "DBA");
    TFldData* id = p.Column("t", "id");
    TFldData* name = p.Column("t", "name");
    ASSERT_NE(id, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(id->FieldType, iftInteger);
    EXPECT_FALSE(id->Nullable);
    // Column positions count from 0 in the order written: id is 0 and name is 1.
    EXPECT_EQ(id->Position, 0);
    EXPECT_EQ(name->FieldType, iftVarchar);
    // The 20 of VARCHAR(20) is kept in CharLength, while FieldLength is 1. Code that wants the
    // declared length of such a column has to read CharLength.
    EXPECT_EQ(name->FieldLength, 1);
    EXPECT_EQ(name->CharLength, 20);
    // The default is kept as SQL text, quotes included, so it can be written back without quoting
    // it again.
    EXPECT_EQ(name->DefValue(), "'x'");
    EXPECT_EQ(name->Position, 1);
    // The key has no name in the script, so it is looked up by its table and kind.
    const auto keys = p.Constraints("t", ctPKey);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_THAT(keys[0]->Flds.Names(), ElementsAre("id"));
  }
}

TEST(ASAParserTables, Defaults) {
  struct TCase {
    std::string Written, Stored;
  };
  // The stored default must equal the written one character for character: the doubled quote in
  // 'it''s' stays doubled, the minus stays with its 5, and the (1000) is part of the default. An
  // explicit NULL is kept as the text NULL and not as an empty default.
  const std::vector<TCase> cases = {
      {"current timestamp", "current timestamp"},
      {"autoincrement", "autoincrement"},
      {"-5", "-5"},
      {"newid()", "newid()"},
      {"'it''s'", "'it''s'"},
      {"global autoincrement (1000)", "global autoincrement (1000)"},
      {"NULL", "NULL"},
  };
  for (const TCase& c : cases) {
    // The column is VARCHAR(40) in every case, even for autoincrement and -5, so the parser must
    // take a default without matching it to the column's type.
    for (const std::string& script : BothBreaks("CREATE TABLE t (c VARCHAR(40) DEFAULT " + c.Written + ")\ngo\n")) {
      TASAParse p;
      p.ParseRaw(script);
      // A failed ASSERT leaves the whole test and not just this round, so later cases do not run
      // after it. The case is therefore printed with the message.
      ASSERT_EQ(p.Errors(), 0) << c.Written << ": " << p.FirstError();
      ASSERT_NE(p.Column("t", "c"), nullptr) << c.Written;
      EXPECT_EQ(p.Column("t", "c")->DefValue(), c.Stored) << c.Written;
    }
  }
}

TEST(ASAParserTables, TypesTheServerWritesAndIdentity) {
  TASAParse p;
  // In DEFAULT NULL NULL the first NULL is the default's value and the second says that the column
  // is nullable; the parser has to tell them apart. Types of two words, such as double precision
  // and long varchar, must not leave their second word behind as a stray token.
  p.ParseRaw(
      "create table dbo.t (id bigint IDENTITY NOT NULL, a datetime DEFAULT NULL NULL, b text, c varbinary(16),\n"
      "d uniqueidentifier, e double precision, f character varying(10), g long varchar, h numeric(10,2))\ngo\n");
  ASSERT_EQ(p.Errors(), 0) << p.FirstError();
  TTblData* t = p.Table("t");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->OwnUser(), "dbo");
  const std::vector<std::pair<std::string, TDBFieldType>> want = {
      {"id", iftBigInt},       {"a", iftDateTime},     {"b", iftText},
      {"c", iftVarBinary},     {"d", iftUniqueIdent},  {"e", iftDouble},
      {"f", iftVarchar},       {"g", iftLongVarchar},  {"h", iftNumeric}};
  for (const auto& [name, type] : want) {
    // FindFld gives a null pointer for a column that is not there, so this check has to come
    // before the type is read.
    ASSERT_NE(t->FindFld(name), nullptr) << name;
    EXPECT_EQ(t->FindFld(name)->FieldType, type) << name;
  }
  // IDENTITY has no mark of its own here: it is turned into the default autoincrement, the same
  // text an explicit DEFAULT autoincrement stores.
  EXPECT_EQ(t->FindFld("id")->DefValue(), "autoincrement");
  EXPECT_EQ(t->FindFld("f")->CharLength, 10);
  EXPECT_EQ(t->FindFld("h")->Precision, 10);
  EXPECT_EQ(t->FindFld("h")->Scale, 2);
}

TEST(ASAParserTables, NamedKeysUniquesChecksAndForeignKeys) {
  TASAParse p;
  p.ParseRaw(
      "CREATE TABLE p (id INT NOT NULL, CONSTRAINT p_pk PRIMARY KEY CLUSTERED(id))\ngo\n"
      "CREATE TABLE c (id INT NOT NULL, pid INT, code VARCHAR(5) check(code IN ('a', 'b')),\n"
      "  CONSTRAINT c_code UNIQUE NONCLUSTERED (code), UNIQUE (pid, code),\n"
      "  CONSTRAINT c_chk CHECK (id > 0),\n"
      "  CONSTRAINT c_fk FOREIGN KEY parent (pid) REFERENCES dbo.p (id) ON DELETE CASCADE CHECK ON COMMIT)\ngo\n");
  ASSERT_EQ(p.Errors(), 0) << p.FirstError();
  TCtrData* pk = p.Constraint("p_pk");
  ASSERT_NE(pk, nullptr);
  EXPECT_TRUE(pk->Clustered);
  // The two are the named c_code and the unnamed UNIQUE (pid, code). The primary key of p is not
  // among them, as the lookup goes by table and kind.
  EXPECT_EQ(p.Constraints("c", ctUnique).size(), 2u);
  ASSERT_NE(p.Constraint("c_chk"), nullptr);
  // The body starts at the opening parenthesis: the word CHECK is left out and the parentheses are
  // kept.
  EXPECT_EQ(p.Constraint("c_chk")->Body, "(id > 0)");
  // A check written within a column definition is stored on the column, in the same form as a
  // constraint's body.
  EXPECT_EQ(p.Column("c", "code")->CheckDef(), "(code IN ('a', 'b'))");
  TCtrData* fk = p.Constraint("c_fk");
  ASSERT_NE(fk, nullptr);
  // A foreign key can carry two names: c_fk, after CONSTRAINT, names the constraint, and parent,
  // between FOREIGN KEY and the column list, is its role.
  EXPECT_EQ(fk->FkRoleName, "parent");
  EXPECT_EQ(fk->RefUser, "dbo");
  EXPECT_EQ(fk->RefTblName(), "p");
  EXPECT_THAT(fk->RefFlds.Names(), ElementsAre("id"));
  EXPECT_EQ(fk->OnDelete, TUDAction::udaCascade);
  // CHECK ON COMMIT follows the ON DELETE action, so the parser has to read on after CASCADE. If
  // it stopped there, the words left over would upset the error count above.
  EXPECT_TRUE(fk->CheckOnCommit);
}

TEST(ASAParserTables, IndexesWithClusteringWordsInAnyOrder) {
  TASAParse p;
  p.ParseRaw(
      "CREATE TABLE t (a INT, b INT)\ngo\n"
      "CREATE NONCLUSTERED UNIQUE INDEX i1 ON dbo.t(a ASC)\ngo\n"
      "CREATE UNIQUE CLUSTERED INDEX i2 ON t(a, b DESC)\ngo\n"
      "CREATE INDEX i3 ON t(b)\ngo\n");
  ASSERT_EQ(p.Errors(), 0) << p.FirstError();
  ASSERT_NE(p.Index("i1"), nullptr);
  EXPECT_TRUE(p.Index("i1")->Unique);
  // The index itself is written without an owner; it takes dbo from the table name dbo.t.
  EXPECT_EQ(p.Index("i1")->OwnUser(), "dbo");
  ASSERT_NE(p.Index("i2"), nullptr);
  EXPECT_TRUE(p.Index("i2")->Unique);
  // Columns are indexed from 0, so this is b, and 2 is the sort type that DESC gives.
  EXPECT_EQ(p.Index("i2")->Flds[1].Fld->IndexSortType, 2);
  ASSERT_NE(p.Index("i3"), nullptr);
  EXPECT_FALSE(p.Index("i3")->Unique);
}

// The order written after an index column comes back in the index's text;
// a column without one, or with the default ASC, is written as a bare name.
TEST(ASAParserTables, IndexColumnOrdersAreWrittenBackAsRead) {
  struct TCase {
    std::string Columns;
    std::string Written;
  };
  // A name that needs quotes has to get them back: the column with a space is stored without them,
  // and printing it bare would give text that no longer parses.
  const std::vector<TCase> cases = {
      {"(a)", "a"},
      {"(a ASC, b)", "a, b"},
      {"(a, b DESC, c)", "a, b DESC, c"},
      {"(b DESC, a DESC)", "b DESC, a DESC"},
      {"(\"Order Date\" DESC, a)", "\"Order Date\" DESC, a"},
  };
  for (const TCase& c : cases) {
    TASAParse p;
    p.ParseRaw("CREATE TABLE t (a INT, b INT, c INT, \"Order Date\" DATE)\ngo\nCREATE INDEX i ON t" + c.Columns +
               "\ngo\n");
    ASSERT_EQ(p.Errors(), 0) << c.Columns << ": " << p.FirstError();
    ASSERT_NE(p.Index("i"), nullptr) << c.Columns;
    EXPECT_EQ(p.Index("i")->FieldsSeq(), c.Written) << c.Columns;
  }
}

// A table the reader's masks refuse is read whole and dropped with its keys
// and indexes; what follows it reads on.
TEST(ASAParserTables, ATableTheMasksRefuseLeavesNoKey) {
  // The structure, the reader and the parser are declared in the order they depend on one another,
  // so the parser goes first at the end of the test and the structure it fills goes last.
  TDBStructure holder;
  TCustomExtract reader;
  reader.SetDBStructure(&holder);
  reader.SetExcludeObjsNames({"t"});
  TASAParser parser(&reader);
  // Takes the message events without output. Errors are still counted by the message manager,
  // which is what the test asks below.
  parser.OnErrorMessage = [](TObject*, const std::string&) {};
  TObjs& model = *holder.Metadata();
  // The index on t stands in a batch of its own, after the table has been refused. It must be
  // dropped as well, and without an error for the missing table.
  parser.ParseScript(SplitLines("CREATE TABLE t (id INT NOT NULL, code VARCHAR(5),\n"
                                "  CONSTRAINT t_pk PRIMARY KEY (id), CONSTRAINT t_uq UNIQUE (code), CHECK (id > 0))\ngo\n"
                                "CREATE TABLE keep (t_id INT REFERENCES t (id), n INT)\ngo\n"
                                "CREATE INDEX t_code ON t (code)\ngo\n"),
                     &model);
  EXPECT_EQ(parser.MsgManager().ErrCount(), 0);
  std::vector<std::string> tables, keys;
  for (TDbObj* obj : model.Tbl) tables.push_back(obj->ObjName());
  // Collects the owning table of each key, so a key left behind by t would show up as a second
  // entry.
  for (TDbObj* obj : model.Ctr) keys.push_back(obj->TableNameOf());
  EXPECT_THAT(tables, ElementsAre("keep"));
  EXPECT_THAT(keys, ElementsAre("keep"));  // keep's own foreign key
  EXPECT_EQ(model.Idx.Count(), 0);
}

// ---- What an update script writes takes effect

TEST(ASAParserUpdates, AlterAndDropTakeEffect) {
  TASAParse p;
  // The table is created as plain t and altered both as t and as DBA.t. Both must reach the same
  // object, since DBA is the owner it got by default.
  p.ParseRaw(
      "CREATE TABLE t (a INT NOT NULL, b INT, CONSTRAINT t_pk PRIMARY KEY (a))\ngo\n"
      "CREATE TABLE u (x INT)\ngo\n"
      "CREATE INDEX u_x ON u(x)\ngo\n"
      "ALTER TABLE t ADD c INT\ngo\n"
      "ALTER TABLE DBA.t ADD CONSTRAINT t_uq UNIQUE (b)\ngo\n"
      "ALTER TABLE t MODIFY b VARCHAR(10) NOT NULL\ngo\n"
      "ALTER TABLE t ALTER c SET DEFAULT 7\ngo\n"
      "ALTER TABLE t DROP CONSTRAINT t_pk\ngo\n"
      "DROP TABLE u\ngo\n");
  ASSERT_EQ(p.Errors(), 0) << p.FirstError();
  ASSERT_NE(p.Column("t", "c"), nullptr);
  // An added column goes behind the existing ones: a is 0 and b is 1, so c gets 2.
  EXPECT_EQ(p.Column("t", "c")->Position, 2);
  EXPECT_EQ(p.Column("t", "c")->DefValue(), "7");
  // MODIFY replaces the definition, so both the type and the nullability of b change: INT that
  // allows null becomes VARCHAR(10) NOT NULL.
  EXPECT_EQ(p.Column("t", "b")->FieldType, iftVarchar);
  EXPECT_FALSE(p.Column("t", "b")->Nullable);
  EXPECT_NE(p.Constraint("t_uq"), nullptr);
  EXPECT_EQ(p.Constraint("t_pk"), nullptr);
  EXPECT_EQ(p.Table("u"), nullptr);
  EXPECT_EQ(p.Index("u_x"), nullptr);  // a dropped table takes its indexes
  // Runs on the same parser and model, so the tables from the first script are still there. DROP
  // UNIQUE gives columns and no name, and (b) has to lead to the constraint t_uq.
  p.ParseRaw("ALTER TABLE t DROP c\ngo\nALTER TABLE t DROP UNIQUE (b)\ngo\nALTER TABLE t ALTER b DROP DEFAULT\ngo\n");
  EXPECT_EQ(p.Column("t", "c"), nullptr);
  EXPECT_EQ(p.Constraint("t_uq"), nullptr);
}

// ALTER TABLE ... RENAME: a table takes its keys and indexes along and the
// foreign keys that reference it follow, keeping the role name the old table
// name gave them, as the server keeps it; a column is renamed where its
// table's keys and indexes and the foreign keys that reference it name it; a
// constraint takes its new name. A name taken is refused.
TEST(ASAParserUpdates, RenamesOfTablesColumnsAndConstraints) {
  TASAParse p;
  // The order of statements matters: the column is renamed while the table is still p, and the
  // constraint is renamed through the new table name parent, which only works if the table's
  // rename has taken effect by then.
  p.ParseRaw(
      "CREATE TABLE p (id INT NOT NULL, code INT, CONSTRAINT p_pk PRIMARY KEY (id), CHECK (code > 0))\ngo\n"
      "CREATE TABLE c (id INT, pid INT, FOREIGN KEY (pid) REFERENCES p (id),\n"
      "  FOREIGN KEY named_role (id) REFERENCES p (id))\ngo\n"
      "CREATE INDEX p_code ON p (code, id)\ngo\n"
      "ALTER TABLE p RENAME id TO pid\ngo\n"
      "ALTER TABLE p RENAME code TO pid\ngo\n"  // a name the table holds: refused
      "ALTER TABLE p RENAME parent\ngo\n"
      "ALTER TABLE c RENAME parent\ngo\n"  // a name a table holds: refused
      "ALTER TABLE parent RENAME CONSTRAINT p_pk TO parent_pk\ngo\n");
  // Two of the renames are refused because their new name is taken. A refusal leaves the object as
  // it was and does not count as an error.
  ASSERT_EQ(p.Errors(), 0) << p.FirstError();
  EXPECT_EQ(p.Table("p"), nullptr);
  ASSERT_NE(p.Table("parent"), nullptr);
  EXPECT_NE(p.Column("parent", "pid"), nullptr);
  // The refused rename: pid already stood in the table from the rename before it, so code keeps
  // its name.
  EXPECT_NE(p.Column("parent", "code"), nullptr);
  EXPECT_NE(p.Table("c"), nullptr);
  ASSERT_NE(p.Constraint("parent_pk"), nullptr);
  EXPECT_EQ(p.Constraint("parent_pk")->TblName(), "parent");
  EXPECT_EQ(p.Constraint("parent_pk")->Flds.Names(), std::vector<std::string>{"pid"});
  ASSERT_NE(p.Index("p_code"), nullptr);
  EXPECT_EQ(p.Index("p_code")->TblName, "parent");
  // Only the renamed column changes, in its place: (code, id) becomes (code, pid).
  EXPECT_EQ(p.Index("p_code")->Flds.Names(), (std::vector<std::string>{"code", "pid"}));
  std::vector<std::string> foreign_keys;  // role, referenced table and columns
  // The list also holds the primary key and the check, so the kind is tested before the referenced
  // columns are read. The front() call needs at least one of them, and both foreign keys of the
  // script name one.
  for (TDbObj* obj : p.model.Ctr)
    if (const auto* key = static_cast<const TCtrData*>(obj); key->ctType() == TConstraintType::ctFKey)
      foreign_keys.push_back(key->FkRoleName + " " + key->RefTblName() + " " + key->RefFlds.Names().front());
  // The unnamed key took the role p from the table it referenced when it was read. After the
  // rename it points to parent but keeps that role, while named_role had its role written out.
  EXPECT_THAT(foreign_keys, ::testing::UnorderedElementsAre("p parent pid", "named_role parent pid"));
}

TEST(ASAParserUpdates, DropIfExistsTakesANameOrAString) {
  TASAParse p;
  // Three forms are tried: a quoted string followed by both a semicolon and go, a name with an
  // owner for a view created without one, and a table that does not exist, which IF EXISTS must
  // let pass without an error.
  p.ParseRaw(
      "CREATE VIEW v AS SELECT 1 x\ngo\nCREATE VIEW w AS SELECT 2 y\ngo\n"
      "DROP VIEW IF EXISTS 'v';\ngo\nDROP VIEW IF EXISTS dbo.w\ngo\nDROP TABLE IF EXISTS none\ngo\n");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  EXPECT_EQ(p.View("v"), nullptr);
  EXPECT_EQ(p.View("w"), nullptr);
}

// Every key, index and trigger the model holds, each as its kind, its table
// and its name with its columns: what a script that drops tables leaves.
std::vector<std::string> ASATableParts(const TObjs& model) {
  // Keys come first, then indexes, then triggers, each in the model's order. An entry reads like
  // "key a.a_pk(w)"; a trigger has no column list. Callers compare without regard to order.
  std::vector<std::string> out;
  for (TDbObj* obj : model.Ctr) {
    const auto& key = static_cast<const TCtrData&>(*obj);
    out.push_back("key " + key.TblName() + "." + key.ObjName() + "(" + JoinLines(key.Flds.Names(), ",") +
                  ")");
  }
  for (TDbObj* obj : model.Idx) {
    const auto& idx = static_cast<const TIdxData&>(*obj);
    out.push_back("index " + idx.TblName + "." + idx.ObjName() + "(" + JoinLines(idx.Flds.Names(), ",") +
                  ")");
  }
  for (TDbObj* obj : model.Trg) {
    const auto& trg = static_cast<const TTrgData&>(*obj);
    // For a trigger, OwnName is the table it is on, not the user who owns it.
    out.push_back("trigger " + trg.OwnName() + "." + trg.ObjName());
  }
  return out;
}

TEST(ASAParserUpdates, TablesDroppedByTurnsWithOtherStatementsTakeTheirOwnPartsOnly) {
  TASAParse p;
  // Drops and creations alternate, so anything the parser remembers about which parts belong to
  // which table must follow each statement. The index a_x shows it: made on v, it goes with the
  // first a; made on w, it goes by DROP INDEX; made again, it stays.
  p.ParseRaw(
      "CREATE TABLE a (id INT NOT NULL, v INT, CONSTRAINT a_pk PRIMARY KEY (id))\ngo\n"
      "CREATE TABLE b (id INT NOT NULL, CONSTRAINT b_pk PRIMARY KEY (id), CONSTRAINT b_uq UNIQUE (id))\ngo\n"
      "CREATE TABLE c (id INT NOT NULL, CONSTRAINT c_pk PRIMARY KEY (id))\ngo\n"
      "CREATE INDEX a_x ON a (v)\ngo\n"
      "CREATE INDEX c_x ON c (id)\ngo\n"
      "CREATE TRIGGER a_t AFTER INSERT ON a FOR EACH ROW BEGIN MESSAGE 'a' END\ngo\n"
      "DROP TABLE a\ngo\n"
      // Made again under the dropped names: the new ones hold.
      "CREATE TABLE a (w INT NOT NULL, CONSTRAINT a_pk PRIMARY KEY (w))\ngo\n"
      "CREATE INDEX a_x ON a (w)\ngo\n"
      "CREATE TRIGGER c_t AFTER INSERT ON c FOR EACH ROW BEGIN MESSAGE 'c' END\ngo\n"
      "ALTER TABLE b DROP CONSTRAINT b_uq\ngo\n"
      "DROP TABLE c\ngo\n"
      "CREATE TABLE d (id INT NOT NULL, CONSTRAINT d_pk PRIMARY KEY (id))\ngo\n"
      "CREATE INDEX d_x ON d (id)\ngo\n"
      "CREATE TRIGGER d_t AFTER INSERT ON d FOR EACH ROW BEGIN MESSAGE 'd' END\ngo\n"
      "CREATE TRIGGER d_t AFTER DELETE ON d FOR EACH ROW BEGIN MESSAGE 'd' END\ngo\n"
      "DROP TABLE d\ngo\n"
      "CREATE TRIGGER b_t AFTER INSERT ON b FOR EACH ROW BEGIN MESSAGE 'b' END\ngo\n"
      "DROP INDEX a.a_x\ngo\n"
      "CREATE INDEX a_x ON a (w)\ngo\n");
  ASSERT_EQ(p.Errors(), 0) << p.FirstError();
  ASSERT_NE(p.Table("a"), nullptr);
  // The column w exists only in the second a, so this proves that the table found is the new one
  // and not the dropped one.
  EXPECT_NE(p.Column("a", "w"), nullptr);
  EXPECT_NE(p.Table("b"), nullptr);
  EXPECT_EQ(p.Table("c"), nullptr);
  EXPECT_EQ(p.Table("d"), nullptr);
  EXPECT_EQ(p.model.Tbl.Count(), 2);
  // The key a_pk is listed with w and not id, so it is the second table's. Neither of the two d_t
  // triggers may remain, and c_t, made just before its table's drop, goes with c. On b only b_uq
  // is gone, by its own ALTER.
  EXPECT_THAT(ASATableParts(p.model), ::testing::UnorderedElementsAre("key a.a_pk(w)", "key b.b_pk(id)",
                                                                      "index a.a_x(w)", "trigger b.b_t"));
}

// ALTER TABLE ... DROP of a key, by turns with other statements, finds the
// keys of the table it names whatever the letter case it is written in, and
// only that table's.
TEST(ASAParserUpdates, KeysDroppedByTurnsFindTheirTableWhateverTheLetterCase) {
  TASAParse p;
  // Table a starts with four keys, and each is dropped in a different way: by kind, by its
  // columns, by kind without a name for the unnamed check, and by the name of the foreign key. The
  // table is written as both A and a, and C_PK has to find c_pk.
  p.ParseRaw(
      "CREATE TABLE b (id INT NOT NULL, CONSTRAINT b_pk PRIMARY KEY (id), CONSTRAINT b_uq UNIQUE (id))\ngo\n"
      "CREATE TABLE a (id INT NOT NULL, r INT, s INT, CONSTRAINT a_pk PRIMARY KEY (id),\n"
      "  CONSTRAINT a_uq UNIQUE (r), CHECK (s > 0), CONSTRAINT a_fk FOREIGN KEY (r) REFERENCES b (id))\ngo\n"
      "ALTER TABLE A DROP PRIMARY KEY\ngo\n"
      "CREATE TABLE c (id INT NOT NULL, CONSTRAINT c_pk PRIMARY KEY (id))\ngo\n"
      "ALTER TABLE a DROP UNIQUE (r)\ngo\n"
      "ALTER TABLE a DROP CHECK\ngo\n"
      "ALTER TABLE A DROP FOREIGN KEY a_fk\ngo\n"
      "ALTER TABLE C DROP CONSTRAINT C_PK\ngo\n");
  ASSERT_EQ(p.Errors(), 0) << p.FirstError();
  // Table b also has a primary key and a unique constraint, so a drop that went by kind alone,
  // without the table, would take b's and fail here.
  EXPECT_THAT(ASATableParts(p.model), ::testing::UnorderedElementsAre("key b.b_pk(id)", "key b.b_uq(id)"));
}

TEST(ASAParserUpdates, ATriggerReadAgainOntoAnotherTableGoesWithThatTable) {
  // The first drop has the parser note which table each trigger is on; the
  // catalogue text read afterwards moves the trigger to t2.
  TASAParse p;
  p.ParseRaw(
      "CREATE TABLE t1 (a INT)\ngo\nCREATE TABLE t2 (a INT)\ngo\nCREATE TABLE x (a INT)\ngo\n"
      "CREATE TRIGGER tr AFTER INSERT ON t1 FOR EACH ROW BEGIN MESSAGE 'x' END\ngo\n"
      "DROP TABLE x\ngo\n");
  TTrgData* tr = p.Trigger("tr");
  ASSERT_NE(tr, nullptr);
  tr->Text = "create trigger tr after insert on DBA.t2 for each row begin message 'y' end";
  // Reads the text into the existing object, so tr stays the model's trigger and only its contents
  // change, its table among them.
  p.parser.ParseObjText(tr);
  // The rest of the test means nothing unless the trigger has really moved, so it stops here if it
  // has not.
  ASSERT_EQ(tr->OwnName(), "t2");
  // This drop takes the trigger out of the model, so tr must not be used from here on.
  p.ParseRaw("DROP TABLE t2\ngo\n");
  ASSERT_EQ(p.Errors(), 0) << p.FirstError();
  // If the drop still went by the table noted earlier, t1, the trigger would outlive t2.
  EXPECT_EQ(p.Trigger("tr"), nullptr);
  // The trigger's first table goes last: its drop must cope with a trigger that was once noted
  // under it and is already gone.
  p.ParseRaw("DROP TABLE t1\ngo\n");
  EXPECT_EQ(p.model.Trg.Count(), 0);
  EXPECT_EQ(p.model.Tbl.Count(), 0);
}

// ---- Routines, triggers and their bodies

TEST(ASAParserRoutines, WatcomProcedureWithParametersResultAndBody) {
  for (const std::string& script : BothBreaks(
           "CREATE PROCEDURE p(IN a INT, OUT b INT) RESULT (x INT) BEGIN\n  SELECT a INTO b;\nEND;\ngo\n")) {
    TASAParse p;
    p.ParseRaw(script);
    ASSERT_EQ(p.Errors(), 0) << p.FirstError();
    TPrcData* proc = p.Routine("p");
    ASSERT_NE(proc, nullptr);
    ASSERT_EQ(proc->Params.size(), 2u);
    EXPECT_EQ(proc->Params[0]->InOut, TParamInOutType::ioIn);
    EXPECT_EQ(proc->Params[1]->InOut, TParamInOutType::ioOut);
    // The columns of the RESULT clause are kept in Returns, apart from the IN and OUT parameters.
    ASSERT_EQ(proc->Returns.size(), 1u);
    EXPECT_EQ(proc->Returns[0]->ObjName(), "x");
    // The body runs from BEGIN to END without the semicolon that closes the statement, and its
    // breaks are CR LF for both variants of the script.
    EXPECT_EQ(proc->Body, "BEGIN\r\n  SELECT a INTO b;\r\nEND");
  }
}

TEST(ASAParserRoutines, AGotoLineStaysInItsBody) {
  TASAParse p;
  // GOTO stands at column 1 and begins with the letters go, so a test of the first two letters
  // alone would end the batch in the middle of the body.
  p.ParseRaw("CREATE PROCEDURE p() BEGIN\n  lbl: SELECT 1;\nGOTO lbl\nEND\ngo\nCREATE TABLE t (x INT)\ngo\n");
  ASSERT_EQ(p.Errors(), 0) << p.FirstError();
  ASSERT_NE(p.Routine("p"), nullptr);
  EXPECT_THAT(p.Routine("p")->Body, HasSubstr("GOTO lbl\r\nEND"));
  EXPECT_NE(p.Table("t"), nullptr);
}

TEST(ASAParserRoutines, ABodyNotBeginningWithBeginStartsAtItsFirstWord) {
  TASAParse p;
  p.ParseRaw("CREATE FUNCTION f() RETURNS INT\nRETURN 1\ngo\n");
  ASSERT_EQ(p.Errors(), 0) << p.FirstError();
  ASSERT_NE(p.Routine("f"), nullptr);
  // The body begins after the type in the RETURNS clause, with the break before it left out.
  // RETURNS and RETURN are different words, and only the second belongs to the body.
  EXPECT_EQ(p.Routine("f")->Body, "RETURN 1");
  EXPECT_EQ(p.Routine("f")->Returns.size(), 1u);
}

TEST(ASAParserRoutines, TwoFunctionsSeparatedBySemicolonsAreTwo) {
  TASAParse p;
  // There is no GO between the functions, so the first must end at the semicolon after its own
  // END. END IF, the END of the CASE and the string 'end' must not be taken for it.
  p.ParseRaw(
      "CREATE OR REPLACE FUNCTION dbo.f1 (input_val CHAR(60))\nRETURNS INTEGER\nBEGIN\n"
      "  DECLARE myid INTEGER;\n  IF input_val = 'x' THEN SET myid = 1; END IF;\n"
      "  SELECT CASE WHEN 1 = 1 THEN 2 END INTO myid;\n  RETURN (myid);\nEND;\n\n"
      "CREATE OR REPLACE FUNCTION dbo.f2 (input_val CHAR(60))\nRETURNS INTEGER\nBEGIN\n  RETURN 'end';\nEND;\n\n"
      "CREATE NONCLUSTERED INDEX i ON dbo.t(a ASC)\nGO\n");
  // The index is on a table that this script never creates, and that must not raise an error
  // either.
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  ASSERT_NE(p.Routine("f1"), nullptr);
  ASSERT_NE(p.Routine("f2"), nullptr);
  EXPECT_TRUE(p.Routine("f1")->Func);
  EXPECT_EQ(p.Routine("f1")->OwnUser(), "dbo");
  EXPECT_THAT(p.Routine("f1")->Body, HasSubstr("RETURN (myid);\r\nEND"));
  // Two functions and the index, all from one GO batch.
  EXPECT_EQ(p.reported.size(), 3u);
}

TEST(ASAParserRoutines, TriggersInBothForms) {
  TASAParse p;
  p.ParseRaw(
      "CREATE TABLE t (c1 INT, c2 INT)\ngo\n"
      "CREATE TRIGGER tr AFTER INSERT, UPDATE OF c1, c2 ORDER 2 ON t REFERENCING NEW AS n FOR EACH ROW\n"
      "BEGIN\n  MESSAGE 'x';\nEND\ngo\n"
      "CREATE TRIGGER ts ON t FOR INSERT, DELETE AS\n  PRINT 'y'\ngo\n");
  ASSERT_EQ(p.Errors(), 0) << p.FirstError();
  TTrgData* tr = p.Trigger("tr");
  ASSERT_NE(tr, nullptr);
  EXPECT_EQ(tr->BefAft, TBefAftType::baAfter);
  EXPECT_TRUE(tr->InsUpdDel.Contains(TInsUpdDelType::iudInsert));
  EXPECT_TRUE(tr->InsUpdDel.Contains(TInsUpdDelType::iudUpdate));
  // The list comes from UPDATE OF and ends before ORDER, so neither that word nor its number may
  // slip in as a column.
  EXPECT_THAT(tr->Flds, ElementsAre("c1", "c2"));
  // The number after ORDER is stored as the trigger's position.
  EXPECT_EQ(tr->Position, 2);
  EXPECT_EQ(tr->OwnUser(), "DBA");
  EXPECT_EQ(tr->OwnName(), "t");
  EXPECT_EQ(tr->RefNew, "n");
  EXPECT_TRUE(tr->ForEachRow);
  EXPECT_EQ(tr->Body, "BEGIN\r\n  MESSAGE 'x';\r\nEND");
  TTrgData* ts = p.Trigger("ts");
  ASSERT_NE(ts, nullptr);
  // Nothing in the script names the dialect: it follows from the form, with ON before the events
  // and AS before the body.
  EXPECT_EQ(ts->ASADialect, TASASQLDialect::asaTransactSQL);
  EXPECT_TRUE(ts->InsUpdDel.Contains(TInsUpdDelType::iudDelete));
  // The body starts at the first word after AS, without the break and the indent between them.
  EXPECT_EQ(ts->Body, "PRINT 'y'");
}

// ---- Events

TEST(ASAParserObjects, EventScheduleDaysOfMonth) {
  TASAParse p;
  p.ParseRaw(
      "CREATE EVENT e SCHEDULE s START TIME '01:00' EVERY 15 MINUTES ON (1, 15, 0)\n"
      "HANDLER BEGIN\n  MESSAGE 'x';\nEND\ngo\n");
  ASSERT_EQ(p.Errors(), 0) << p.FirstError();
  TEvtData* e = p.Event("e");
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->Schedules.size(), 1u);
  const TEvtSdlData& s = *e->Schedules[0];
  EXPECT_EQ(s.ObjName, "s");
  EXPECT_EQ(s.StartTime, "01:00");
  EXPECT_EQ(s.EveryMinutes, 15);
  // Day n sets bit n - 1, so 1 gives bit 0 and 15 gives bit 14. The 0 in the list stands for the
  // last day of the month and has a bit of its own.
  EXPECT_EQ(s.DaysOfMonth, 1u | (1u << 14) | kLastDayOfMonthBit);
  EXPECT_EQ(e->Body, "BEGIN\r\n  MESSAGE 'x';\r\nEND");
}

// ---- Catalogue texts, messages, terminators

TEST(ASAParserObjects, CatalogueTextsFillTheirObjectAndErrorsNameIt) {
  TASAParse p;
  // A local object that is not added to the model: ParseObjText fills the object it is given and
  // needs no lookup by name.
  TPrcData proc(&p.model);
  proc.SetObjName("p");
  proc.Text = "create function DBA.p(in a integer)\r\nreturns integer\r\nbegin\r\n  return a\r\nend";
  p.parser.ParseObjText(&proc);
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  // The text says function, and the flag is set from it although the object was made without
  // saying which it is.
  EXPECT_TRUE(proc.Func);
  EXPECT_EQ(proc.Params.size(), 1u);
  EXPECT_EQ(proc.Returns.size(), 1u);
  EXPECT_TRUE(p.reported.empty());  // no statement is reported for a catalogue text

  TTrgData trigger(&p.model);
  trigger.SetObjName("tr");
  trigger.Text = "create trigger tr after frobnicate on DBA.t for each row begin end";
  p.parser.ParseObjText(&trigger);
  // The function's text gave no error, so the first error is the trigger's. The message begins
  // with the object's kind and name, as there is no script statement to tell where it came from.
  EXPECT_THAT(p.FirstError(), HasSubstr("Trigger tr: Must be: INSERT / UPDATE / DELETE"));
}

TEST(ASAParserObjects, GrantsAndQuotedNames) {
  TASAParse p;
  p.ParseRaw(
      "CREATE TABLE \"Order Lines\" (\"select\" INT)\ngo\n"
      "GRANT SELECT, UPDATE(\"select\") ON \"Order Lines\" TO u\ngo\n");
  ASSERT_EQ(p.Errors(), 0) << p.FirstError();
  // Names are stored and looked up without their quotes, even where they hold a space or, like
  // select, are a keyword.
  TTblData* t = p.Table("Order Lines");
  ASSERT_NE(t, nullptr);
  EXPECT_NE(t->FindFld("select"), nullptr);
  EXPECT_TRUE(t->Grant.Contains(TGrantPrivilege::gntSelect));
  // The grant covers a single column, yet the privilege also appears in the table's own set.
  EXPECT_TRUE(t->Grant.Contains(TGrantPrivilege::gntUpdate));
  // Parsed into the same model, so t still points to the table that this grant changes.
  p.ParseRaw("GRANT INSERT ON \"Order Lines\" TO u\ngo\n");
  EXPECT_FALSE(t->Grant.Contains(TGrantPrivilege::gntSelect));  // a later grant replaces the set
  EXPECT_TRUE(t->Grant.Contains(TGrantPrivilege::gntInsert));
}

TEST(ASAParserStatements, TerminatorAndCommentAsTheDialectWritesThem) {
  TASAParser parser(nullptr);
  // The terminator brings its own line break, since go ends a batch only when it stands at column
  // 1.
  EXPECT_EQ(parser.GenTerm(), "\r\ngo");
  EXPECT_EQ(parser.GenComment("note"), "% note");
}

}  // namespace
}  // namespace qln

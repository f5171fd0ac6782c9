// Views, procedures, functions, triggers and DROP of T-SQL scripts: what they
// put into the model, what their bodies read, and what a DROP takes away.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "core/model/grant.h"
#include "core/model/procedure.h"
#include "core/model/schema.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "parsers/mssql/mssql_parse.h"

namespace qln::test {
namespace {

using enum TDbObject;
using enum TDbOperation;
using Lines = std::vector<std::string>;

// Keys are written SCHEMA.NAME in upper case, such as "DBO.V", since names are folded by default
// and an unqualified name gets the schema DBO. The cast gives null both for a key not found and
// for an object of another class, so tests assert on the pointer before they use it.
TViwData* View(const TMSParse& p, std::string_view key) {
  return dynamic_cast<TViwData*>(p.Model.GetView(key));
}
// Procedures and functions share this lookup; a caller tells them apart by Func. A numbered
// procedure carries its number in the key, as in "DBO.Q;2".
TPrcData* Routine(const TMSParse& p, std::string_view key) {
  return dynamic_cast<TPrcData*>(p.Model.GetProcedure(key));
}
TTrgData* Trigger(const TMSParse& p, std::string_view key) {
  return dynamic_cast<TTrgData*>(p.Model.GetTrigger(key));
}

// The text must end in GO, because tests append a CREATE to it that has to start a batch of its
// own. It makes three batches, 0 to 2, so the first appended batch is Batches[3]; adding an object
// here shifts that index.
constexpr const char* kMSSQLTables =
    "CREATE TABLE t1 (a int NOT NULL PRIMARY KEY)\nGO\nCREATE TABLE t2 (a int)\nGO\n"
    "CREATE FUNCTION dbo.fn (@x int) RETURNS int AS BEGIN RETURN @x END\nGO\n";

// ---- What bodies read

struct TBodyCase {
  const char* Name;
  const char* Body;  // a procedure's statements
  // Compared as a whole list, so the order counts and a name read twice must still be listed once.
  Lines Used;        // what the procedure uses, in model order of kind
};

class TSqlBodyTest : public ::testing::TestWithParam<TBodyCase> {};

// The body goes last in the script with no GO after it, so it runs to the end of the text.
// Warnings must be empty too: a name the model lacks, or a statement that only runs code, has to
// pass in silence.
TEST_P(TSqlBodyTest, RecordsWhatTheBodyReads) {
  const TBodyCase& c = GetParam();
  TMSParse p(std::string(kMSSQLTables) + "CREATE PROCEDURE p AS\n" + c.Body);
  // The streamed front() is evaluated only when the expectation fails, which is when the list has
  // an element; on an empty list it is not reached. The same form is used throughout these tests.
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  EXPECT_TRUE(p.Warnings().empty()) << p.Warnings().front();
  TPrcData* proc = Routine(p, "DBO.P");
  ASSERT_NE(proc, nullptr);
  Lines used;
  for (const auto& link : proc->UseOf()) used.push_back(link->Obj->ObjName());
  EXPECT_EQ(used, c.Used);
}

// FromAndJoin names t1 both as a source and in column references, yet expects one link to it. A
// table that is only written to, as by INSERT, is not a use, while DELETE counts its table as
// read. In SubqueryAndMethod T2 comes before T1 because the inner SELECT stands first in the text,
// and the .value() call after the bracket must not be taken for a function of the model.
INSTANTIATE_TEST_SUITE_P(
    TSql, TSqlBodyTest,
    ::testing::Values(TBodyCase{"FromAndJoin", "SELECT t1.a FROM dbo.t1 JOIN t2 ON t1.a = t2.a", {"T1", "T2"}},
                      TBodyCase{"CommaListAndAliases", "SELECT * FROM t1 x, [dbo].[t2] AS y WHERE x.a = 1",
                                {"T1", "T2"}},
                      TBodyCase{"MissingNameRecordsNothing", "SELECT * FROM nowhere", {}},
                      TBodyCase{"CalledFunction", "SELECT dbo.fn(a) FROM t1", {"FN", "T1"}},
                      TBodyCase{"InsertTargetIsNotRead", "INSERT INTO t2 SELECT * FROM t1", {"T1"}},
                      TBodyCase{"DeleteReadsItsTable", "DELETE FROM t2 WHERE a > 0", {"T2"}},
                      TBodyCase{"ExecRecordsNothing", "EXEC p2", {}},
                      TBodyCase{"VariablesAndTemporaryTables",
                                "DECLARE @t TABLE (a int)\nSELECT * FROM @t\nSELECT * FROM #tmp", {}},
                      TBodyCase{"SubqueryAndMethod",
                                "SELECT (SELECT a FROM t2 FOR XML PATH(''), TYPE).value('.', 'nvarchar(max)') "
                                "FROM t1",
                                {"T2", "T1"}}),
    [](const ::testing::TestParamInfo<TBodyCase>& info) { return std::string(info.param.Name); });

// ---- Views

TEST(TSqlViewTest, ViewsReadTheirColumnsOptionsAndBody) {
  // View w reads a table that only the next batch creates, so its link cannot be made while w
  // itself is being read; it has to wait until the whole script is in the model.
  TMSParse p(std::string(kMSSQLTables) +
             "CREATE VIEW dbo.v (x, y) WITH SCHEMABINDING AS\nSELECT a, a FROM dbo.t1\nGO\n"
             "CREATE VIEW w AS SELECT * FROM v JOIN later ON 1 = 1;\nGO\n"
             "CREATE TABLE later (b int)\nGO\n");
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  TViwData* v = View(p, "DBO.V");
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->Flds.size(), 2u);
  EXPECT_EQ(v->Flds[1]->ObjName(), "Y");
  EXPECT_TRUE(v->WithSchemaBinding);
  // A view's body starts after AS, unlike a procedure's, which keeps the AS.
  EXPECT_EQ(v->Body, "SELECT a, a FROM dbo.t1");
  EXPECT_TRUE(Uses(*v, p.Table("DBO.T1")));
  // A view on a view, and on a table a later batch creates.
  TViwData* w = View(p, "DBO.W");
  ASSERT_NE(w, nullptr);
  // The closing semicolon and the line break before GO are not part of the body.
  EXPECT_EQ(w->Body, "SELECT * FROM v JOIN later ON 1 = 1");
  EXPECT_TRUE(Uses(*w, v));
  EXPECT_TRUE(Uses(*w, p.Table("DBO.LATER")));
  // Batches 0 to 2 come from kMSSQLTables, so index 3 is the batch of CREATE VIEW dbo.v.
  EXPECT_EQ(p.Batches[3].ObjType, dboView);
  EXPECT_EQ(p.Batches[3].Operation, odbCreate);
  EXPECT_EQ(p.Batches[3].ObjName, "V");
}

TEST(TSqlViewTest, AlterViewReplacesTheDefinition) {
  // View v is defined three times, and the last definition must win in full. Nothing of an earlier
  // one may be left over, such as the column list (x) that only the first has.
  TMSParse p(
      "CREATE VIEW v (x) AS SELECT 1\nGO\nALTER VIEW v AS SELECT 2 AS y\nGO\n"
      "CREATE OR ALTER VIEW v AS SELECT 3 AS z\nGO\nALTER VIEW nv AS SELECT 4\nGO\n");
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  TViwData* v = View(p, "DBO.V");
  ASSERT_NE(v, nullptr);
  // Flds holds only the names listed after the view's name. The aliases y and z inside the SELECT
  // do not count, so the list is empty after the ALTER.
  EXPECT_TRUE(v->Flds.empty());
  EXPECT_EQ(v->Body, "SELECT 3 AS z");
  // The operation recorded depends on the model at that moment: v exists, so this ALTER stays an
  // alter, while the same statement on the unknown nv is recorded as a create.
  EXPECT_EQ(p.Batches[1].Operation, odbAlter);
  // ALTER of a view the model lacks creates it.
  ASSERT_NE(View(p, "DBO.NV"), nullptr);
  EXPECT_EQ(p.Batches[3].Operation, odbCreate);
}

// ---- Procedures and functions

TEST(TSqlRoutineTest, ParametersNumbersAndBodies) {
  // Covers the parameter list with and without brackets, a default together with OUTPUT, a
  // procedure number, and options before the body.
  TMSParse p(
      "CREATE PROCEDURE p @a int = 5 OUTPUT, @b varchar(10) AS SELECT 1\nGO\n"
      "CREATE PROC dbo.q;2 (@c int) WITH RECOMPILE, EXECUTE AS OWNER AS\nBEGIN\n  SELECT @c;\nEND\nGO\n"
      "ALTER PROCEDURE r AS RETURN 0\nGO\n");
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  TPrcData* proc = Routine(p, "DBO.P");
  ASSERT_NE(proc, nullptr);
  ASSERT_EQ(proc->Params.size(), 2u);
  EXPECT_EQ(proc->Params[0]->ObjName(), "@A");
  // The default is kept as its text, not as a number.
  EXPECT_EQ(proc->Params[0]->FDefValue, "5");
  EXPECT_EQ(proc->Params[0]->InOut, TParamInOutType::ioOut);
  EXPECT_EQ(proc->Params[1]->CharLength, 10);
  // The body of a routine begins with its AS, so the text after the parameters and options can be
  // put back as it stands.
  EXPECT_EQ(proc->Body, "AS SELECT 1");
  EXPECT_FALSE(proc->Func);

  // The number is part of the key, so q;2 is found only with its suffix.
  TPrcData* q = Routine(p, "DBO.Q;2");
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->Number, 2);
  // The option text itself contains an AS. Only the AS after OWNER starts the body; stopping at
  // the first one would cut the options to "RECOMPILE, EXECUTE".
  EXPECT_EQ(q->ProcOption, "RECOMPILE, EXECUTE AS OWNER");
  // The script has bare \n line ends, but the body is stored with \r\n; the blanks that indent a
  // line are kept.
  EXPECT_EQ(q->Body, "AS\r\nBEGIN\r\n  SELECT @c;\r\nEND");

  ASSERT_NE(Routine(p, "DBO.R"), nullptr);
  EXPECT_EQ(p.Batches[2].ObjType, dboProcedure);
  EXPECT_EQ(p.Batches[2].Operation, odbCreate);  // there was no R to alter
}

TEST(TSqlRoutineTest, FunctionsAndTheirResults) {
  // The three forms of result are held differently: a scalar is one entry in Returns with its
  // type, a declared table variable is one entry that carries a table, and a plain RETURNS TABLE
  // sets only a flag checked here, since its columns follow from the SELECT.
  TMSParse p(
      "CREATE FUNCTION f (@a int) RETURNS int AS BEGIN RETURN @a END\nGO\n"
      "CREATE FUNCTION tf () RETURNS @t TABLE (a int DEFAULT 0 PRIMARY KEY) AS BEGIN RETURN END\nGO\n"
      "CREATE FUNCTION itf () RETURNS TABLE AS RETURN (SELECT 1 AS one)\nGO\n");
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  TPrcData* f = Routine(p, "DBO.F");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Func);
  ASSERT_EQ(f->Returns.size(), 1u);
  EXPECT_EQ(f->Returns[0]->FieldType, TDBFieldType::iftInteger);
  TPrcData* tf = Routine(p, "DBO.TF");
  ASSERT_NE(tf, nullptr);
  ASSERT_EQ(tf->Returns.size(), 1u);
  // The table's columns hang under the one Returns entry, so the size of Returns is 1 however many
  // columns the table has.
  ASSERT_NE(tf->Returns[0]->TableReturn(), nullptr);
  EXPECT_EQ(tf->Returns[0]->TableReturn()->Flds.size(), 1u);
  // The returned table's default and key are no objects of the model.
  EXPECT_EQ(p.Model.Ctr.Count(), 0);
  TPrcData* itf = Routine(p, "DBO.ITF");
  ASSERT_NE(itf, nullptr);
  EXPECT_TRUE(itf->ReturnsTable);
  EXPECT_EQ(itf->Body, "AS RETURN (SELECT 1 AS one)");
}

// ---- Triggers

TEST(TSqlTriggerTest, TableViewAndDatabaseTriggers) {
  // The first trigger's body holds CREATE statements and a SELECT on purpose: the SELECT must give
  // a link to its table, while the CREATEs must leave the model alone.
  TMSParse p(
      "CREATE TABLE s.t (a int)\nGO\nCREATE VIEW v AS SELECT 1 AS a\nGO\n"
      "CREATE TRIGGER s.tr ON s.t AFTER INSERT, UPDATE AS\nBEGIN\n CREATE TABLE x (a int)\n"
      " CREATE INDEX i ON x (a)\n SELECT * FROM s.t\nEND\nGO\n"
      "CREATE TRIGGER tv ON v INSTEAD OF DELETE NOT FOR REPLICATION AS SELECT 1\nGO\n"
      "CREATE TRIGGER td ON DATABASE FOR CREATE_TABLE, DROP_TABLE AS PRINT 'x'\nGO\n");
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  TTrgData* tr = Trigger(p, "S.TR");
  ASSERT_NE(tr, nullptr);
  // The name of the table a trigger stands on is kept without its schema: s.t gives "T".
  EXPECT_EQ(tr->OwnName(), "T");
  EXPECT_EQ(tr->BefAft, TBefAftType::baAfter);
  EXPECT_TRUE(tr->InsUpdDel.Contains(TInsUpdDelType::iudInsert));
  EXPECT_TRUE(tr->InsUpdDel.Contains(TInsUpdDelType::iudUpdate));
  EXPECT_FALSE(tr->InsUpdDel.Contains(TInsUpdDelType::iudDelete));
  // For a trigger the AS is not part of the body, which differs from procedures and functions.
  EXPECT_EQ(tr->Body.substr(0, 5), "BEGIN");
  EXPECT_TRUE(Uses(*tr, p.Table("S.T")));
  // Statements in a body run when the body runs: they change nothing here.
  EXPECT_EQ(p.Table("DBO.X"), nullptr);
  EXPECT_EQ(p.Model.Idx.Count(), 0);

  TTrgData* tv = Trigger(p, "DBO.TV");
  ASSERT_NE(tv, nullptr);
  EXPECT_EQ(tv->BefAft, TBefAftType::baInsteadOf);
  EXPECT_TRUE(tv->NotForReplication);
  TTrgData* td = Trigger(p, "DBO.TD");
  ASSERT_NE(td, nullptr);
  // A trigger on the database has no table, so the word DATABASE takes the place of the owner's
  // name. Its events are kept as text in EventType, as they are not among insert, update and
  // delete.
  EXPECT_EQ(td->OwnName(), "DATABASE");
  EXPECT_EQ(td->EventType, "CREATE_TABLE, DROP_TABLE");
}

// ---- Permissions

std::vector<TGntData*> Grants(const TMSParse& p) {
  // The pointers belong to the model. Parsing a REVOKE may take grants out of it, so a list
  // fetched before such a call must not be used after it. The static_cast relies on this list
  // holding nothing but TGntData.
  std::vector<TGntData*> out;
  for (TDbObj* obj : p.Model.Gnt) out.push_back(static_cast<TGntData*>(obj));
  return out;
}

TEST(TSqlGrantTest, GrantsAndRevokes) {
  using enum TGrantPrivilege;
  TMSParse p(
      "CREATE TABLE t (a int, b int)\nGO\nCREATE PROCEDURE p AS RETURN\nGO\n"
      "GRANT SELECT, UPDATE (a, b) ON dbo.t TO u1\nGO\nGRANT CONNECT TO u2\nGO\n"
      "GRANT EXECUTE ON p TO u3 WITH GRANT OPTION\nGO\n");
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  // The model keeps its grants in the order of their texts.
  auto on = [&p](std::string_view object) -> TGntData* {
    // The grants are fetched afresh at each call, so the lookup also holds after the REVOKEs
    // parsed further down. It gives the first match only, which is enough here as each object has
    // one grant.
    for (TGntData* g : Grants(p))
      if (g->GntObjName == object) return g;
    return nullptr;
  };
  ASSERT_EQ(Grants(p).size(), 3u);
  TGntData* on_t = on("T");
  ASSERT_NE(on_t, nullptr);
  EXPECT_EQ(on_t->GntObjType, dboTable);
  // SELECT and UPDATE (a, b) from one statement stay a single grant, with the column list beside
  // the set of privileges.
  EXPECT_EQ(on_t->Flds, (Lines{"A", "B"}));
  EXPECT_EQ(on_t->User, "U1");
  EXPECT_EQ(on_t->Privilege, (TGrantPrivilegeSet{gntSelect, gntUpdate}));
  ASSERT_NE(on("U2"), nullptr);  // GRANT CONNECT names the user as its object
  EXPECT_EQ(on("U2")->Privilege, TGrantPrivilegeSet{gntConnect});
  ASSERT_NE(on("P"), nullptr);
  EXPECT_EQ(on("P")->GntObjType, dboProcedure);
  // WITH GRANT OPTION shows as Option 1, and a grant without it as 0.
  EXPECT_EQ(on("P")->Option, 1);

  // A second Parse works on the model the first one left. REVOKE GRANT OPTION FOR takes only the
  // right to pass the privilege on, so the count stays 3 and EXECUTE is still held.
  p.Parse("REVOKE GRANT OPTION FOR EXECUTE ON p FROM u3\nGO\n");
  ASSERT_EQ(Grants(p).size(), 3u);
  ASSERT_NE(on("P"), nullptr);
  EXPECT_EQ(on("P")->Option, 0);
  EXPECT_EQ(on("P")->Privilege, TGrantPrivilegeSet{gntExecute});
  p.Parse("REVOKE EXECUTE ON p FROM u3 CASCADE\nGO\n");
  // Taking the last privilege of a grant removes the grant itself, rather than leaving one with an
  // empty set.
  EXPECT_EQ(Grants(p).size(), 2u);
  EXPECT_EQ(on("P"), nullptr);

  TMSParse q(
      "CREATE TABLE t (a int)\nGO\nGRANT SELECT, INSERT ON t TO u1\nGO\nREVOKE INSERT ON t FROM u1\nGO\n"
      "DENY DELETE ON t TO u1\nGO\n");
  EXPECT_TRUE(q.Errors().empty()) << q.Errors().front();
  // The REVOKE narrows SELECT, INSERT to SELECT, and the DENY neither adds a grant nor changes
  // this one.
  ASSERT_EQ(Grants(q).size(), 1u);
  EXPECT_EQ(Grants(q)[0]->Privilege, TGrantPrivilegeSet{gntSelect});
}

// REVOKEs among many grants, by turns with GRANTs that are joined to others,
// re-filed or split: each takes exactly what a look at every grant of the
// model as it stands would take. Identifiers that keep their case make a
// REVOKE name its object in another case than the GRANT (the object is
// matched whatever its case, a CONNECT grantee exactly).
struct TRevokeAmongGrantsCase {
  const char* Name;
  // False folds names to upper case; true keeps them as written, so Orders and orders give two
  // grants instead of one.
  bool CaseSensitive;
  Lines Left;  // the grants but the filler's, in model order
};

class TSqlRevokeAmongGrantsTest : public ::testing::TestWithParam<TRevokeAmongGrantsCase> {};

// Covers aFrom up to but not including aTo. The user is the number modulo 3: f7 goes to u1 and f8
// to u2, which the last two REVOKEs of the test depend on.
std::string FillerGrants(int aFrom, int aTo) {
  std::string out;
  for (int i = aFrom; i < aTo; ++i)
    out += "GRANT SELECT ON dbo.f" + std::to_string(i) + " TO u" + std::to_string(i % 3) + "\nGO\n";
  return out;
}

TEST_P(TSqlRevokeAmongGrantsTest, TakesWhatEveryGrantAskedWouldGive) {
  const TRevokeAmongGrantsCase& c = GetParam();
  // The steps on items show a split. Revoking the option for UPDATE parts SELECT with the option
  // from UPDATE without it; UPDATE (qty) is then a grant of its own because of its column list;
  // and REVOKE UPDATE without columns takes only the one on the whole table. On stock, a3 holds
  // nothing, which gives no message, and a2 is granted again after its REVOKE.
  const std::string script =
      FillerGrants(0, 20) +
      "GRANT SELECT ON dbo.Orders TO app\nGO\nGRANT INSERT, DELETE ON dbo.orders TO app\nGO\n"
      "GRANT SELECT ON dbo.orders TO clerk\nGO\nREVOKE INSERT ON dbo.ORDERS FROM app\nGO\n" +
      FillerGrants(20, 40) +
      "GRANT SELECT, UPDATE ON dbo.items TO app WITH GRANT OPTION\nGO\n"
      "REVOKE GRANT OPTION FOR UPDATE ON dbo.Items FROM app\nGO\n"
      "GRANT UPDATE (qty) ON dbo.items TO app\nGO\nREVOKE UPDATE ON dbo.items FROM app\nGO\n"
      "GRANT CONNECT TO bob\nGO\nGRANT CONNECT TO carol\nGO\nGRANT CONNECT TO dave\nGO\n"
      "REVOKE CONNECT FROM bob, Carol\nGO\n"
      "GRANT DELETE ON dbo.stock TO a1\nGO\nGRANT DELETE ON dbo.stock TO a2\nGO\n"
      "REVOKE DELETE ON dbo.stock FROM a2, a3\nGO\nGRANT DELETE ON dbo.stock TO a2\nGO\n"
      "REVOKE DELETE ON dbo.Stock FROM a1\nGO\nREVOKE SELECT ON dbo.f7 FROM u1\nGO\n"
      "REVOKE SELECT ON dbo.f8 FROM u1\nGO\n";
  TMSParse p(script, c.CaseSensitive);
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  EXPECT_TRUE(p.Warnings().empty()) << p.Warnings().front();
  // A filler object is an F followed by a digit, in either case, and no other object or CONNECT
  // grantee in the script has such a name. The cast is needed because isdigit is undefined for a
  // negative char.
  const auto of_filler = [](const TGntData& g) {
    return g.GntObjName.size() > 1 && AsciiUpper(g.GntObjName[0]) == 'F' &&
           std::isdigit(static_cast<unsigned char>(g.GntObjName[1]));
  };
  Lines filler, left;
  // Splitting the list keeps the model's order within both parts, so the order of the remaining
  // grants is checked as well as their texts.
  for (const TGntData* g : Grants(p)) (of_filler(*g) ? filler : left).push_back(g->Def());
  EXPECT_EQ(left, c.Left);
  // The filler's grants all stay but the one revoked (f8 went to u2).
  ASSERT_EQ(filler.size(), 39u);
  // The case is ignored so that one text serves both runs, as the grant would read "f7 TO u1"
  // where names are kept as written.
  for (const std::string& def : filler) EXPECT_FALSE(SameTextAscii(def, "GRANT SELECT ON F7 TO U1")) << def;
}

// With folded names the two grants on Orders to app join to DELETE, INSERT, SELECT, and the REVOKE
// leaves DELETE, SELECT. As written they stay apart, and the REVOKE on ORDERS still reaches the
// INSERT on orders. Carol is not carol there, so that CONNECT survives. The order ignores case:
// items comes before Orders. The blank after AS in the CONNECT lines is part of the text compared.
INSTANTIATE_TEST_SUITE_P(
    Cases, TSqlRevokeAmongGrantsTest,
    ::testing::Values(TRevokeAmongGrantsCase{"NamesFolded",
                                             false,
                                             {"GRANT CONNECT TO DAVE AS ", "GRANT DELETE ON STOCK TO A2",
                                              "GRANT DELETE, SELECT ON ORDERS TO APP",
                                              "GRANT SELECT ON ITEMS TO APP WITH GRANT OPTION",
                                              "GRANT SELECT ON ORDERS TO CLERK",
                                              "GRANT UPDATE (QTY) ON ITEMS TO APP"}},
                      TRevokeAmongGrantsCase{
                          "NamesAsWritten",
                          true,
                          {"GRANT CONNECT TO carol AS ", "GRANT CONNECT TO dave AS ",
                           "GRANT DELETE ON orders TO app", "GRANT DELETE ON stock TO a2",
                           "GRANT SELECT ON items TO app WITH GRANT OPTION", "GRANT SELECT ON Orders TO app",
                           "GRANT SELECT ON orders TO clerk", "GRANT UPDATE (qty) ON items TO app"}}),
    [](const ::testing::TestParamInfo<TRevokeAmongGrantsCase>& info) {
      return std::string(info.param.Name);
    });

// ---- Descriptions

struct TDescriptionCase {
  const char* Name;
  // An empty text means no levels at all, which describes the database itself.
  const char* Levels;  // the level arguments after @value
  // The plain word "database" is the one key without a kind, and the test handles it before any
  // lookup.
  const char* Key;     // the object described: "kind:key" or "kind:key/column"
};

// Holds one object for each kind the cases describe. It must end in GO, as the test appends its
// EXEC straight after it.
constexpr const char* kDescribed =
    "CREATE TABLE dbo.orders (id int CONSTRAINT pk_orders PRIMARY KEY, note varchar(10))\nGO\n"
    "CREATE INDEX ix_note ON dbo.orders (note)\nGO\nCREATE VIEW dbo.vo AS SELECT id FROM dbo.orders\nGO\n"
    "CREATE PROCEDURE dbo.po @p int AS RETURN\nGO\nCREATE TRIGGER dbo.tro ON dbo.orders FOR INSERT AS RETURN\nGO\n"
    "CREATE TRIGGER tdb ON DATABASE FOR CREATE_TABLE AS RETURN\nGO\nEXEC sp_addtype ut, 'int'\nGO\n";

// For "proc:DBO.PO/@P" the colon is at 4 and the slash at 11, so the name is the 6 characters from
// 5, "DBO.PO", and the part is "@P". Without a slash the name runs to the end. An unknown kind
// gives null, as does an object that is not found.
TDbObj* Described(const TMSParse& p, std::string_view key) {
  const std::size_t colon = key.find(':'), slash = key.find('/');
  const std::string_view kind = key.substr(0, colon);
  const std::string_view name = key.substr(colon + 1, slash == std::string_view::npos ? slash : slash - colon - 1);
  TDbObj* obj = kind == "table"       ? p.Model.GetTable(name)
                : kind == "view"      ? p.Model.GetView(name)
                : kind == "proc"      ? p.Model.GetProcedure(name)
                : kind == "trigger"   ? p.Model.GetTrigger(name)
                : kind == "index"     ? p.Model.GetIndex(name)
                : kind == "key"       ? p.Model.GetConstraint(name)
                : kind == "type"      ? p.Model.GetDomain(name)
                                      : nullptr;
  if (obj != nullptr && slash != std::string_view::npos) {
    const std::string_view part = key.substr(slash + 1);
    // Only a routine is searched for parameters; for the other kinds the part after the slash is a
    // column.
    obj = kind == "proc" ? obj->FindParam(part) : obj->FindField(part);
  }
  return obj;
}

// N'Orders' becomes [Orders], as install scripts write the names; the level
// types stay literals.
std::string NamesAsIdentifiers(const std::string& aLevels) {
  // Only literals with the N prefix and no quote inside are matched. A plain 'TABLE', as in the
  // NamedArguments case, is copied unchanged.
  static const std::regex literal("N'([^']*)'");
  // The whole literal must match, so only a bare level type is spared and a longer name that
  // contains one is not. The case is ignored because one case writes the types in lower case.
  static const std::regex level_type(
      "SCHEMA|TABLE|VIEW|PROCEDURE|FUNCTION|PARAMETER|COLUMN|INDEX|CONSTRAINT|TRIGGER|TYPE",
      std::regex::icase);
  std::string out;
  std::size_t last = 0;
  for (auto it = std::sregex_iterator(aLevels.begin(), aLevels.end(), literal); it != std::sregex_iterator();
       ++it) {
    const std::smatch& m = *it;
    // Copies what lies between the last literal and this one, so commas and argument names
    // survive. For example, N'TABLE', N'Orders' becomes N'TABLE', [Orders].
    out += aLevels.substr(last, m.position() - last);
    out += std::regex_match(m[1].str(), level_type) ? m.str() : "[" + m[1].str() + "]";
    last = m.position() + m.length();
  }
  return out + aLevels.substr(last);
}

class TSqlDescriptionTest : public ::testing::TestWithParam<TDescriptionCase> {};

// Each case runs twice, with the names as literals and as bracketed identifiers, and both must
// reach the same object. Every pass parses into a new model, so a description set by the first
// cannot make the second succeed.
TEST_P(TSqlDescriptionTest, DescribesTheObjectItsLevelsName) {
  const TDescriptionCase& c = GetParam();
  for (bool as_identifiers : {false, true}) {
    SCOPED_TRACE(as_identifiers ? "identifiers" : "N'...' literals");
    const std::string levels = as_identifiers ? NamesAsIdentifiers(c.Levels) : std::string(c.Levels);
    // The comma is added only when levels follow, so the database case ends cleanly after the
    // value.
    TMSParse p(std::string(kDescribed) + "EXEC sys.sp_addextendedproperty N'MS_Description', N'About it'" +
               (levels.empty() ? "" : ", " + levels));
    EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
    if (std::string_view(c.Key) == "database") {
      EXPECT_EQ(p.Model.DBDescription, "About it");
      continue;
    }
    TDbObj* obj = Described(p, c.Key);
    ASSERT_NE(obj, nullptr) << c.Key;
    EXPECT_EQ(obj->Description, "About it") << levels;
  }
}

// The keys differ by kind: an index is found under schema, table and name, while a constraint or
// trigger needs only schema and name, although all three are given below their table. A trigger of
// the database is named at the first level with no schema, and is found under DBO. Orders is
// created as orders, so finding it depends on folded names.
INSTANTIATE_TEST_SUITE_P(
    TSql, TSqlDescriptionTest,
    ::testing::Values(
        TDescriptionCase{"Database", "", "database"},
        TDescriptionCase{"Type", "N'SCHEMA', N'dbo', N'TYPE', N'ut'", "type:DBO.UT"},
        TDescriptionCase{"Procedure", "N'SCHEMA', N'dbo', N'PROCEDURE', N'po'", "proc:DBO.PO"},
        TDescriptionCase{"Parameter", "N'SCHEMA', N'dbo', N'PROCEDURE', N'po', N'PARAMETER', N'@p'",
                         "proc:DBO.PO/@P"},
        TDescriptionCase{"Table", "N'SCHEMA', N'dbo', N'TABLE', N'Orders'", "table:DBO.ORDERS"},
        TDescriptionCase{"LowerCaseLevelTypes", "N'schema', N'dbo', N'table', N'Orders'", "table:DBO.ORDERS"},
        TDescriptionCase{"View", "N'SCHEMA', N'dbo', N'VIEW', N'vo'", "view:DBO.VO"},
        TDescriptionCase{"Column", "N'SCHEMA', N'dbo', N'TABLE', N'Orders', N'COLUMN', N'note'",
                         "table:DBO.ORDERS/NOTE"},
        TDescriptionCase{"Constraint", "N'SCHEMA', N'dbo', N'TABLE', N'Orders', N'CONSTRAINT', N'pk_orders'",
                         "key:DBO.PK_ORDERS"},
        TDescriptionCase{"Index", "N'SCHEMA', N'dbo', N'TABLE', N'Orders', N'INDEX', N'ix_note'",
                         "index:DBO.ORDERS.IX_NOTE"},
        TDescriptionCase{"TableTrigger", "N'SCHEMA', N'dbo', N'TABLE', N'Orders', N'TRIGGER', N'tro'",
                         "trigger:DBO.TRO"},
        TDescriptionCase{"DatabaseTrigger", "N'TRIGGER', N'tdb'", "trigger:DBO.TDB"},
        TDescriptionCase{"NamedArguments",
                         "@level0type = N'SCHEMA', @level0name = N'dbo', @level1type = 'TABLE', @level1name = "
                         "N'Orders'",
                         "table:DBO.ORDERS"}),
    [](const ::testing::TestParamInfo<TDescriptionCase>& info) { return std::string(info.param.Name); });

// A level type that is not handled is no error in the script; it only shows in the debug output.
// The type is put in the first brackets, and the empty pairs are what this call did not give. The
// name PRIMARY is not reported.
TEST(TSqlDescriptionTest, AnUnknownLevelGivesTheDebugLine) {
  TMSParse p;
  std::vector<std::string> debug;
  // The handler has to be set before anything is parsed, which is why the object is made empty and
  // the script is passed to Parse afterwards.
  p.Parser.OnDebugMessage = [&debug](TObject*, const std::string& text) { debug.push_back(text); };
  p.Parse("EXEC sp_addextendedproperty N'MS_Description', N'x', N'FILEGROUP', N'PRIMARY'");
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  EXPECT_EQ(debug, Lines{"? Unknown MS_Description: [FILEGROUP] [] []"});
}

// ---- Dynamic SQL

TEST(TSqlDynamicSqlTest, AStatementInAStringReachesTheModelOnlyThroughAReader) {
  // The model has no reader behind it here, so no child parser can be made for the string. The
  // call is passed over without an error, and the CREATE TABLE inside it leaves no table.
  TMSParse without;
  without.Parse("EXEC sp_executesql N'CREATE TABLE t2 (a int)'");
  EXPECT_TRUE(without.Errors().empty()) << without.Errors().front();
  EXPECT_EQ(without.Table("DBO.T2"), nullptr);
}

// ---- Schemas

TEST(TSqlSchemaTest, SchemasAndTheirOwners) {
  // The first statement creates a table within the CREATE SCHEMA itself, with no GO between them,
  // and both must reach the model.
  TMSParse p(
      "CREATE SCHEMA sales AUTHORIZATION dbo CREATE TABLE sales.t (a int)\nGO\n"
      "CREATE SCHEMA AUTHORIZATION bob\nGO\nCREATE SCHEMA [hr]\nGO\nDROP SCHEMA hr\nGO\n");
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  EXPECT_TRUE(p.Warnings().empty()) << p.Warnings().front();
  // Three schemas are created and hr is dropped again, which leaves SALES and BOB.
  ASSERT_EQ(p.Model.Sch.Count(), 2);
  const auto* sales = dynamic_cast<const TSchData*>(p.Model.Sch.Find("SALES"));
  ASSERT_NE(sales, nullptr);
  EXPECT_EQ(sales->OwnName, "DBO");
  EXPECT_NE(p.Table("SALES.T"), nullptr);
  const auto* bob = dynamic_cast<const TSchData*>(p.Model.Sch.Find("BOB"));
  ASSERT_NE(bob, nullptr);
  // CREATE SCHEMA AUTHORIZATION without a name of its own takes the owner's name, so BOB is both
  // the schema and its owner.
  EXPECT_EQ(bob->OwnName, "BOB");
}

// ---- Databases

TEST(TSqlDatabaseTest, CreateAndAlterDatabase) {
  // The file lists and the SET options have to be read through without a message of any kind, so
  // the whole message list is checked and not just the errors.
  TMSParse p(
      "CREATE DATABASE sales ON PRIMARY (NAME = sales_dat, FILENAME = 'c:\\s.mdf', SIZE = 10MB, FILEGROWTH = 5%)\n"
      "LOG ON (NAME = sales_log, FILENAME = 'c:\\s.ldf') COLLATE Latin1_General_CI_AS\nGO\n"
      "ALTER DATABASE sales SET RECOVERY SIMPLE, ANSI_NULLS ON WITH NO_WAIT\nGO\n");
  EXPECT_TRUE(p.Parser.MsgManager().Messages().empty()) << p.Parser.MsgManager().Messages().front().Msg;
  EXPECT_EQ(p.Parser.ConnectionOptions().DatabaseName, "SALES");
  EXPECT_EQ(p.Model.MSSQLServerOptions().Collation, "LATIN1_GENERAL_CI_AS");
  // The GO at the very end starts no further batch, so the two statements give exactly two.
  ASSERT_EQ(p.Batches.size(), 2u);
  EXPECT_EQ(p.Batches[0].Type, TStatType::stCreateDb);
  EXPECT_EQ(p.Batches[0].ObjName, "SALES");
  EXPECT_EQ(p.Batches[1].Operation, odbAlter);
}

TEST(TSqlOtherStatementsTest, StatementsThatChangeNoSchemaGiveOneWarningEach) {
  TMSParse p(
      "CREATE TABLE t (a int)\nGO\nBULK INSERT t FROM 'c:\\data.csv' WITH (FIELDTERMINATOR = ',');\n"
      "MERGE t AS d USING (SELECT 1 AS a) AS s ON d.a = s.a WHEN NOT MATCHED THEN INSERT (a) VALUES (s.a);\n"
      "THROW 50000, 'x', 1;\nGO\nCREATE FULLTEXT INDEX ON t (a) KEY INDEX pk\nGO\n");
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  EXPECT_EQ(p.Messages(TMsgType::mt_Wrn),
            (std::vector<TMSMessage>{
                {"Statement not read into the model: BULK", 3, TMsgType::mt_Wrn},
                {"Statement not read into the model: MERGE", 4, TMsgType::mt_Wrn},
                {"Statement not read into the model: THROW", 5, TMsgType::mt_Wrn},
                {"Statement not read into the model, skipped to the end of its batch: CREATE FULLTEXT INDEX ON T", 7,
                 TMsgType::mt_Wrn}}));
  EXPECT_NE(p.Table("DBO.T"), nullptr);
}

// ---- DROP

TEST(TSqlDropTest, DropRemovesTheObjectWithItsParts) {
  // Objects go in two ways here: ib, tb and the keys disappear with their tables, while i1, i2 and
  // tc are dropped by name. Both forms of DROP INDEX are used, table.index and index ON table.
  // Table b refers to a, so it is named first in the DROP.
  TMSParse p(
      "CREATE TABLE a (id int CONSTRAINT pk_a PRIMARY KEY, x int DEFAULT 0)\nGO\n"
      "CREATE TABLE b (id int PRIMARY KEY, a_id int REFERENCES a (id))\nGO\n"
      "CREATE INDEX ib ON b (a_id)\nGO\nCREATE TRIGGER tb ON b FOR INSERT AS PRINT 1\nGO\n"
      "CREATE TABLE s.t (a int)\nGO\nCREATE INDEX i1 ON s.t (a)\nGO\nCREATE INDEX i2 ON s.t (a)\nGO\n"
      "CREATE VIEW v AS SELECT 1 AS one\nGO\nCREATE PROCEDURE p AS RETURN\nGO\n"
      "CREATE FUNCTION f () RETURNS int AS BEGIN RETURN 1 END\nGO\nEXEC sp_addtype udt, 'int'\nGO\n"
      "CREATE TABLE c (id int)\nGO\nCREATE TRIGGER tc ON c FOR DELETE AS PRINT 1\nGO\n"
      "GRANT SELECT ON a TO u WITH GRANT OPTION\nGRANT EXECUTE ON p TO u\nGO\n"
      "DROP TABLE b, a\nGO\nDROP INDEX s.t.i1\nGO\nDROP INDEX i2 ON s.t\nGO\n"
      "DROP VIEW v\nDROP PROCEDURE p\nDROP FUNCTION f\nDROP TYPE udt\nDROP TRIGGER tc\nGO\n"
      "DROP TABLE IF EXISTS nothing_here\nGO\n");
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  EXPECT_TRUE(p.Warnings().empty()) << p.Warnings().front();
  EXPECT_EQ(p.Table("DBO.A"), nullptr);
  EXPECT_EQ(p.Table("DBO.B"), nullptr);
  // Counts the named key of a, the default on x, and the key and foreign key of b; none may
  // outlive its table.
  EXPECT_EQ(p.Model.Ctr.Count(), 0);
  EXPECT_EQ(p.Model.Idx.Count(), 0);
  EXPECT_EQ(p.Model.Trg.Count(), 0);
  EXPECT_EQ(p.Model.Viw.Count(), 0);
  EXPECT_EQ(p.Model.Prc.Count(), 0);
  EXPECT_EQ(p.Model.Dmn.Count(), 0);
  EXPECT_EQ(p.Model.Gnt.Count(), 0);  // the permissions on what went
  EXPECT_NE(p.Table("S.T"), nullptr);
  // Dropping trigger tc must not touch the table it stood on.
  EXPECT_NE(p.Table("DBO.C"), nullptr);
  // Thirteen batches create objects, 0 to 12, and batch 13 holds the grants, so 14 is DROP TABLE
  // b, a. A batch that drops several tables is recorded under the last one named.
  const TMSBatch& drop = p.Batches[14];
  EXPECT_EQ(drop.ObjType, dboTable);
  EXPECT_EQ(drop.Operation, odbDrop);
  EXPECT_EQ(drop.ObjName, "A");
}

// What a model list holds, one line an object: its key in the list, and what
// tells a part made again under a dropped one's name from the dropped one.
Lines Held(const TObjList& aList) {
  Lines out;
  for (int i = 0; i < aList.Count(); ++i) {
    const TDbObj* obj = aList.Objects(i);
    std::string line = aList.Keys(i);
    // The first column tells two indexes of one name apart: ia on a (x) and the later ia on a (y)
    // have the same key. Every index listed here must have at least one column, as front() needs
    // it.
    if (const auto* index = dynamic_cast<const TIdxData*>(obj))
      line += " (" + index->Flds.Names().front() + ")";
    // For a grant the key is replaced by its full text, which shows the privileges, object and
    // user.
    if (const auto* grant = dynamic_cast<const TGntData*>(obj)) line = grant->Def();
    out.push_back(line);
  }
  return out;
}

// Tables, views and procedures dropped by turns with the statements that
// make them and their parts again: each drop takes the keys, indexes and
// triggers of its own table or view (not those of a table of its name in
// another schema, nor the parts made again after it) and the grants on its
// object. Names that keep their case make a grant name the table in another
// case than the table itself: the grant is another object's then.
struct TDropByTurnsCase {
  const char* Name;
  bool CaseSensitive;
  // Each list is in model order and uses the line format of Held.
  Lines Tables, Keys, Indexes, Triggers, Grants;
};

// GoogleTest finds this function by the type of its argument and prints the name of the case,
// where it would otherwise print the bytes of the struct.
void PrintTo(const TDropByTurnsCase& c, std::ostream* os) {
  *os << c.Name;
}

class TSqlDropByTurnsTest : public ::testing::TestWithParam<TDropByTurnsCase> {};

TEST_P(TSqlDropByTurnsTest, LeavesWhatTheScriptSays) {
  const TDropByTurnsCase& c = GetParam();
  // Table a is made three times. The first two take their keys, indexes, triggers and grants with
  // them when dropped, and the last has no parts, so nothing of a may be left but the table. Its
  // namesake s.a keeps ia and tsa throughout and loses pk_sa only by the ALTER. Index ib is remade
  // on id, which shows that the old one on a_id went.
  TMSParse p(
      "CREATE TABLE a (id int CONSTRAINT pk_a PRIMARY KEY, x int CONSTRAINT df_a DEFAULT 0)\nGO\n"
      "CREATE INDEX ia ON a (x)\nGO\nCREATE TRIGGER ta ON a FOR INSERT AS PRINT 1\nGO\n"
      "CREATE TABLE s.a (id int CONSTRAINT pk_sa PRIMARY KEY)\nGO\nCREATE INDEX ia ON s.a (id)\nGO\n"
      "CREATE TRIGGER s.tsa ON s.a FOR INSERT AS PRINT 1\nGO\n"
      "CREATE TABLE b (id int CONSTRAINT pk_b PRIMARY KEY, a_id int)\nGO\nCREATE INDEX ib ON b (a_id)\nGO\n"
      "CREATE VIEW v AS SELECT 1 AS one\nGO\nCREATE TRIGGER tv ON v INSTEAD OF INSERT AS PRINT 1\nGO\n"
      "CREATE PROCEDURE p AS RETURN\nGO\n"
      "GRANT SELECT ON a TO u1\nGRANT SELECT ON A TO u2\nGRANT SELECT ON b TO u1\nGRANT SELECT ON v TO u1\n"
      "GRANT EXECUTE ON p TO u1\nGO\n"
      "DROP TABLE a\nGO\n"
      "CREATE TABLE a (id int CONSTRAINT pk_a2 PRIMARY KEY, y int)\nGO\nCREATE INDEX ia ON a (y)\nGO\n"
      "GRANT INSERT ON a TO u3\nGO\n"
      "DROP VIEW v\nGO\nDROP INDEX ib ON b\nGO\nCREATE INDEX ib ON b (id)\nGO\nDROP PROCEDURE p\nGO\n"
      "DROP TABLE a\nGO\nCREATE TABLE a (z int)\nGO\n"
      "ALTER TABLE b ADD CONSTRAINT ck_b CHECK (id > 0)\nGO\nALTER TABLE B DROP CONSTRAINT PK_B\nGO\n"
      "ALTER TABLE s.a DROP CONSTRAINT pk_sa\nGO\n",
      c.CaseSensitive);
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  // With names kept as written, ALTER TABLE B and PK_B match nothing in the model, and that has to
  // pass without an error or a warning.
  EXPECT_TRUE(p.Warnings().empty()) << p.Warnings().front();
  EXPECT_EQ(Held(p.Model.Tbl), c.Tables);
  EXPECT_EQ(Held(p.Model.Ctr), c.Keys);
  EXPECT_EQ(Held(p.Model.Idx), c.Indexes);
  EXPECT_EQ(Held(p.Model.Trg), c.Triggers);
  EXPECT_EQ(Held(p.Model.Gnt), c.Grants);
  EXPECT_EQ(p.Model.Viw.Count(), 0);
  EXPECT_EQ(p.Model.Prc.Count(), 0);
}

// Sybase ASE keys an index by its own name: DROP INDEX table.index finds the
// index by its table and name, where a table's name may hold a dot too (the
// first dot does not end it), and an index of another table stays.
TEST(TSqlDropTest, IndexNamedByItsTableInASE) {
  // DROP INDEX [T.X].i could also be split as table T with index X.I, and both tables exist, so
  // the test shows which of them is taken. DROP INDEX u.j names an index that belongs to T.X: it
  // must stay, and no error is given.
  TASEParse p(
      "CREATE TABLE t (a int)\nGO\nCREATE INDEX [X.I] ON t (a)\nGO\n"
      "CREATE TABLE [T.X] (a int)\nGO\nCREATE INDEX i ON [T.X] (a)\nGO\nCREATE INDEX j ON [T.X] (a)\nGO\n"
      "CREATE TABLE u (a int)\nGO\nCREATE INDEX k ON u (a)\nGO\n"
      "DROP INDEX [T.X].i\nGO\nDROP INDEX u.j\nGO\nDROP INDEX u.k\nGO\n");
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  Lines left;
  for (const TDbObj* obj : p.Model.Idx)
    left.push_back(static_cast<const TIdxData*>(obj)->TblName + " " + obj->ObjName());
  // The order follows the index's own name, so J comes before X.I although the table T was created
  // first.
  EXPECT_EQ(left, (Lines{"T.X J", "T X.I"}));
}

// Where case counts, GRANT SELECT ON A is on another object than table a, so it outlives both
// drops of a, and pk_b stays because the ALTER names it as PK_B on B. With names folded, both of
// them go.
INSTANTIATE_TEST_SUITE_P(
    Cases, TSqlDropByTurnsTest,
    ::testing::Values(TDropByTurnsCase{"NamesFolded",
                                       false,
                                       {"DBO.A", "DBO.B", "S.A"},
                                       {"DBO.CK_B"},
                                       {"DBO.B.IB (ID)", "S.A.IA (ID)"},
                                       {"S.TSA"},
                                       {"GRANT SELECT ON B TO U1"}},
                      TDropByTurnsCase{"NamesAsWritten",
                                       true,
                                       {"dbo.a", "dbo.b", "s.a"},
                                       {"dbo.ck_b", "dbo.pk_b"},
                                       {"dbo.b.ib (id)", "s.a.ia (id)"},
                                       {"s.tsa"},
                                       {"GRANT SELECT ON A TO u2", "GRANT SELECT ON b TO u1"}}),
    [](const ::testing::TestParamInfo<TDropByTurnsCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace qln::test

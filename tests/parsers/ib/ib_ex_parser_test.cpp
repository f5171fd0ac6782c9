// The InterBase/Firebird body parser: what procedure, trigger, view, check,
// computed-column and domain bodies record as used, in scripts and in stored
// texts; the version-gated forms; errors named after their object; and bodies
// nested too deep for the stack.
#include "parsers/ib/ib_ex_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/generator.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/table.h"
#include "parsers/ib/ib_parser_rig.h"

namespace qln {
namespace {

using enum TIBSQLServerVersionType;
using enum TModelList;
using test::Lines;
using test::TIbParserRig;

// What an object uses, sorted: "T" for a whole object, "T.A" for a column,
// "F through C" for a use through the object's own column C.
Lines IbUses(const TDbObj* obj) {
  Lines out;
  for (const auto& link : obj->UseOf()) {
    const TDbObj* owner = link->Obj->FieldOwner();
    std::string used =
        owner != nullptr ? owner->ObjName() + "." + link->Obj->ObjName() : link->Obj->ObjName();
    if (!link->ObjField.empty()) used += " through " + link->ObjField;
    out.push_back(used);
  }
  std::sort(out.begin(), out.end());
  return out;
}

constexpr std::string_view kIbTables =
    "SET SQL DIALECT 3;\n"
    "CREATE TABLE T1 (ID INTEGER, NAME VARCHAR(10));\n"
    "CREATE TABLE T2 (ID INTEGER, NAME VARCHAR(10));\n"
    "CREATE TABLE T (A INTEGER, B INTEGER, PRICE INTEGER, D DATE, S VARCHAR(10));\n"
    "CREATE TABLE S (A INTEGER);\n"
    "CREATE TABLE ORDERS (ID INTEGER);\n"
    "DECLARE EXTERNAL FUNCTION F INTEGER RETURNS INTEGER BY VALUE ENTRY_POINT 'f' MODULE_NAME 'm';\n"
    "CREATE GENERATOR G;\n"
    "CREATE GENERATOR V;\n"
    "CREATE EXCEPTION E 'stop';\n"
    "SET TERM ^ ;\n";

struct TBodyRig : TIbParserRig {
  explicit TBodyRig(std::string_view objects, TIBSQLServerVersionType version = st_Firebird_30)
      : TIbParserRig(version) {
    Read(std::string(kIbTables) + std::string(objects));
  }
  TDbObj* Get(TModelList list, std::string_view name) { return Model.List(list)->Find(name); }
};

TEST(IbExParserTest, AProcedureOfAScriptUsesWhatItsBodyReads) {
  TIbParserRig rig;
  rig.Script(
      "SET SQL DIALECT 3;\n"
      "CREATE DOMAIN DM_ID AS INTEGER NOT NULL;\n"
      "CREATE TABLE T (A DM_ID, CONSTRAINT PK_T PRIMARY KEY (A));\n"
      "SET TERM ^ ;\n"
      "CREATE PROCEDURE P RETURNS (N INTEGER) AS BEGIN SELECT COUNT(*) FROM T INTO :N; SUSPEND; END^\n"
      "SET TERM ; ^\n"
      "CREATE VIEW V AS SELECT A FROM T;\n"
      "CREATE TABLE AFTER_VIEW (X INTEGER);\n");
  EXPECT_EQ(rig.Errors(), Lines{});
  TDbObj* table = rig.Model.GetTable("T");
  TDbObj* proc = rig.Model.GetProcedure("P");
  ASSERT_NE(proc, nullptr);
  EXPECT_EQ(IbUses(proc), Lines{"T"});
  EXPECT_TRUE(std::any_of(table->UseIn().begin(), table->UseIn().end(),
                          [&](const auto& link) { return link->Obj == proc; }));
  EXPECT_EQ(proc->Body, "BEGIN SELECT COUNT(*) FROM T INTO :N; SUSPEND; END");
  // The view's body ends at the semicolon, and the statement after it is read.
  EXPECT_EQ(rig.Model.GetView("V")->Body, "SELECT A FROM T");
  EXPECT_NE(rig.Model.GetTable("AFTER_VIEW"), nullptr);
  EXPECT_EQ(rig.Parser.SelectCtxSize(), 0);
}

TEST(IbExParserTest, BodiesRecordWhatTheyUse) {
  struct Case {
    std::string_view Script;
    TModelList List;
    std::string_view Name;
    Lines Uses;
  };
  const Case cases[] = {
      {"CREATE VIEW VJ AS SELECT A.ID, B.NAME FROM T1 A JOIN T2 B ON A.ID = B.ID^",
       mlViw,
       "VJ",
       {"T1", "T1.ID", "T2", "T2.ID", "T2.NAME"}},
      {"CREATE PROCEDURE P AS DECLARE VARIABLE N INTEGER; BEGIN SELECT COUNT(*) FROM ORDERS INTO :N; END^",
       mlPrc,
       "P",
       {"ORDERS"}},
      {"CREATE TRIGGER TR FOR T BEFORE UPDATE AS BEGIN NEW.PRICE = 0; IF (OLD.PRICE > 0) THEN EXIT; END^",
       mlTrg,
       "TR",
       {"T", "T.PRICE"}},
      {"CREATE PROCEDURE P AS BEGIN UPDATE T SET A = 1 WHERE B = 2; END^", mlPrc, "P", {"T", "T.A", "T.B"}},
      {"CREATE PROCEDURE P AS BEGIN MERGE INTO T USING S ON T.A = S.A WHEN MATCHED THEN UPDATE SET B = 1; "
       "END^",
       mlPrc,
       "P",
       {"T", "T.B"}},
      {"CREATE PROCEDURE P AS BEGIN INSERT INTO T (A, B) VALUES (1, 2); DELETE FROM S WHERE A = 1; END^",
       mlPrc,
       "P",
       {"S", "S.A", "T", "T.A", "T.B"}},
      // Generators, exceptions, external functions and procedures by name.
      {"CREATE PROCEDURE Q AS DECLARE VARIABLE X INTEGER; BEGIN X = GEN_ID(G, 1) + F(2); "
       "EXECUTE PROCEDURE P; WHEN EXCEPTION E DO EXIT; END^",
       mlPrc,
       "Q",
       {"E", "F", "G"}},
      {"CREATE PROCEDURE P AS BEGIN END^ CREATE PROCEDURE Q AS BEGIN EXECUTE PROCEDURE P; END^",
       mlPrc,
       "Q",
       {"P"}},
      // Bodies inside CREATE TABLE: the column computes with F, and its table
      // uses F through that column; a check reads the columns of its table,
      // one declared after it among them.
      {"CREATE TABLE TF (A INTEGER, C COMPUTED BY (F(A)))^", mlTbl, "TF", {"F through C"}},
      {"CREATE TABLE TK (A INTEGER, B INTEGER CONSTRAINT CK CHECK (A < B))^",
       mlCtr,
       "CK",
       {"TK", "TK.A", "TK.B"}},
      {"CREATE TABLE TK (B INTEGER, CONSTRAINT CK CHECK (B > A), A INTEGER)^",
       mlCtr,
       "CK",
       {"TK", "TK.A", "TK.B"}},
      // So do those ALTER TABLE adds, a column the statement adds later among them.
      {"CREATE TABLE TA (A INTEGER)^ ALTER TABLE TA ADD C COMPUTED BY (F(A))^", mlTbl, "TA", {"F through C"}},
      {"CREATE TABLE TA (A INTEGER)^ ALTER TABLE TA ADD X INTEGER CONSTRAINT CX CHECK (X < Y), ADD Y INTEGER^",
       mlCtr,
       "CX",
       {"TA", "TA.X", "TA.Y"}},
      // A subquery's column belongs to the innermost query that has it.
      {"CREATE VIEW VS AS SELECT ID FROM T1 WHERE EXISTS (SELECT ID FROM T2 WHERE NAME = 'x')^",
       mlViw,
       "VS",
       {"T1", "T1.ID", "T2", "T2.ID", "T2.NAME"}},
      // A variable declared in the body is no generator; an undeclared name is.
      {"CREATE PROCEDURE P AS DECLARE VARIABLE V INTEGER; DECLARE VARIABLE W INTEGER; "
       "BEGIN EXECUTE BLOCK AS BEGIN END; W = V + G; END^",
       mlPrc,
       "P",
       {"G"}},
      // Packaged routines are read, and record nothing.
      {"CREATE PROCEDURE P AS DECLARE VARIABLE X INTEGER; BEGIN EXECUTE PROCEDURE SOME_PKG.TEST(X); "
       "X = PKG.F(X); FOR SELECT R FROM PKG.P(1) INTO :X DO EXIT; END^",
       mlPrc,
       "P",
       {}},
      {"CREATE PROCEDURE P AS BEGIN IF (EXTRACT(WEEK FROM CURRENT_DATE) = 1) THEN EXIT; END^",
       mlPrc,
       "P",
       {}},
      // The statement forms of a body, each with what it names.
      {"CREATE INDEX IX_T ON T (A)^\n"
       "CREATE PROCEDURE P (K INTEGER) RETURNS (R INTEGER) AS\n"
       "DECLARE VARIABLE X INTEGER = 0;\n"
       "DECLARE C CURSOR FOR (SELECT ID FROM ORDERS);\n"
       "BEGIN\n"
       "  FOR SELECT A FROM T WHERE B BETWEEN 1 AND :K PLAN (T INDEX (IX_T)) ORDER BY A DESC NULLS LAST\n"
       "    INTO :R DO SUSPEND;\n"
       "  FOR WITH W AS (SELECT ID FROM T1) SELECT ID FROM W INTO :R DO\n"
       "  BEGIN\n"
       "    L1: WHILE (X < 10) DO BEGIN X = X + 1; IF (X = 5) THEN LEAVE L1; END\n"
       "  END\n"
       "  X = CASE WHEN K IS NOT DISTINCT FROM 1 THEN COALESCE(K, 0) ELSE IIF(K > 0, 1, 2) END;\n"
       "  SET GENERATOR G TO 1;\n"
       "  ALTER SEQUENCE V RESTART WITH 0;\n"
       "  SET STATISTICS INDEX IX_T;\n"
       "  UPDATE OR INSERT INTO S (A) VALUES (:K) MATCHING (A) RETURNING A INTO :X;\n"
       "  EXECUTE STATEMENT ('SELECT 1 FROM T WHERE A = :A') (A := (1 + (2))) WITH AUTONOMOUS TRANSACTION\n"
       "    INTO :X;\n"
       "  IN AUTONOMOUS TRANSACTION DO POST_EVENT 'changed';\n"
       "  OPEN C; FETCH C INTO :X; CLOSE C;\n"
       "  WHEN SQLCODE -803, GDSCODE 335544349 DO EXCEPTION E 'duplicate ' || :K;\n"
       "  WHEN ANY DO EXCEPTION;\n"
       "END^",
       mlPrc,
       "P",
       {"E", "G", "IX_T", "ORDERS", "ORDERS.ID", "S", "S.A", "T", "T.A", "T.B", "T1", "T1.ID", "V"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Script);
    TBodyRig rig(c.Script);
    rig.Parser.Link_Depend();  // as the script readers do once all input is read
    EXPECT_EQ(rig.Errors(), Lines{});
    TDbObj* obj = rig.Get(c.List, c.Name);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(IbUses(obj), c.Uses);
    EXPECT_EQ(rig.Parser.SelectCtxSize(), 0);
  }
}

TEST(IbExParserTest, ErrorsNameTheObjectWhoseBodyHasThem) {
  struct Case {
    std::string_view Script;
    Lines Errors;
  };
  const Case cases[] = {
      {"CREATE PROCEDURE P AS BEGIN NEW.PRICE = 0; END^",
       {"Procedure P: NEW./OLD. context variable is not into trigger body."}},
      {"CREATE DOMAIN DM AS INTEGER CHECK (VALUE > 0)^ ALTER TABLE T ADD CONSTRAINT CK CHECK (VALUE > 0)^",
       {"Check-constraint CK: Invalid factor in expression (VALUE)"}},
      {"CREATE VIEW VX AS SELECT A FROM T WITH LOCAL^", {"View VX: Must be: WITH LOCK / WITH CHECK OPTION"}},
      {"CREATE PROCEDURE P AS BEGIN SET TERM; END^", {"Procedure P: Unknown SET-statement"}},
      // A block executed inside a body leaves the body's name on its errors.
      {"CREATE PROCEDURE P AS BEGIN EXECUTE BLOCK AS BEGIN END; NEW.A = 1; END^",
       {"Procedure P: NEW./OLD. context variable is not into trigger body."}},
      {"CREATE PROCEDURE P AS BEGIN IN TRANSACTION DO EXIT; END^",
       {"Procedure P: AUTONOMOUS expected, but TRANSACTION found."}},
      {"CREATE PROCEDURE P AS BEGIN IN AUTONOMOUS DO EXIT; END^",
       {"Procedure P: TRANSACTION expected, but DO found."}},
      // The bodies a table statement holds are read once, though only when the
      // statement's objects are in the model.
      {"CREATE TABLE TE (A INTEGER, C COMPUTED BY (A +))^",
       {"Field TE/C: Invalid factor in expression (<)>)"}},
      {"CREATE TABLE TE (A INTEGER, CONSTRAINT CK CHECK (A >), B INTEGER)^",
       {"Check-constraint CK: Invalid factor in expression (<)>)"}},
      {"ALTER TABLE T ADD C COMPUTED BY (A +), ADD CONSTRAINT CK CHECK (B >)^",
       {"Field T/C: Invalid factor in expression (<)>)",
        "Check-constraint CK: Invalid factor in expression (<)>)"}},
      {"ALTER TABLE MISSING ADD C COMPUTED BY (A +)^",
       {"Field MISSING/C: Invalid factor in expression (<)>)"}},
      // A text that does not close is one error, and the next statement is read.
      {"CREATE TABLE TE (A INTEGER, C COMPUTED BY (A + 1)^ CREATE TABLE TN (A INTEGER)^",
       {"Missing: <)> (<Terminator>)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Script);
    TBodyRig rig(c.Script);
    rig.Parser.Link_Depend();  // as the script readers do once all input is read
    EXPECT_EQ(rig.Errors(), c.Errors);
    EXPECT_EQ(rig.Parser.SelectCtxSize(), 0);
  }
}

TEST(IbExParserTest, ABodyReadWithItsTableIsReportedWhereTheScriptHasIt) {
  TBodyRig rig(
      "CREATE TABLE TE (\n"
      "  A INTEGER,\n"
      "  C COMPUTED BY (A +)\n"
      ")^\n"
      "CREATE TABLE AFTER_TE (X INTEGER)^");
  ASSERT_EQ(rig.Errors(), Lines{"Field TE/C: Invalid factor in expression (<)>)"});
  // The line in the whole script (its tables take the first 11); the table
  // and column being read name the place.
  EXPECT_EQ(rig.Parser.MsgManager().Messages(0).PosY, 14);
  ASSERT_EQ(rig.Events.size(), 1u);
  EXPECT_NE(rig.Events[0].find("Table:TE Field:C"), std::string::npos) << rig.Events[0];
  // The text is kept whole, and the statements on are read.
  EXPECT_EQ(static_cast<TFldData*>(rig.Model.GetTableField("TE", "C"))->Body, "(A +)");
  EXPECT_NE(rig.Model.GetTable("AFTER_TE"), nullptr);
}

TEST(IbExParserTest, FormsFollowTheServerVersion) {
  struct Case {
    TIBSQLServerVersionType Version;
    std::string_view Query;
    Lines Errors;
    Lines Uses;
  };
  const Case cases[] = {
      {st_Firebird_25, "SELECT EXTRACT(WEEK FROM D) FROM T", {}, {"T", "T.D"}},
      {st_Firebird_30, "SELECT EXTRACT(WEEK FROM D) FROM T", {}, {"T", "T.D"}},
      {st_Firebird_20,
       "SELECT EXTRACT(WEEK FROM D) FROM T",
       {"View V: Invalid <part> in EXTRACT(part FROM value) function."},
       {"T"}},
      // Where ROWS is no keyword it names T; where it is, it limits the rows.
      {st_FireBird_15, "SELECT ROWS.A FROM T ROWS", {}, {"T", "T.A"}},
      {st_Firebird_20, "SELECT A FROM T ROWS 10", {}, {"T", "T.A"}},
      {st_FireBird_1x, "SELECT FIRST 5 * FROM T", {}, {"T"}},
      {st_InterBase_6x,
       "SELECT FIRST 5 * FROM T",
       {"View V: Missing: FROM (<Integer value>)", "View V: Missing: <Ident> (<*>)"},
       {}},
      // Firebird 3 has every function form of Firebird 2.5.
      {st_Firebird_30, "SELECT DATEADD(1 DAY TO D), DATEDIFF(DAY, D, D) FROM T", {}, {"T", "T.D"}},
      {st_Firebird_30, "SELECT TRIM(LEADING '0' FROM S), POSITION('x' IN S) FROM T", {}, {"T", "T.S"}},
      {st_Firebird_30, "SELECT OVERLAY(S PLACING 'x' FROM 2) FROM T", {}, {"T", "T.S"}},
      {st_Firebird_20, "SELECT DATEADD(DAY, 1, D) FROM T", {}, {"T", "T.D"}},
      // Join words that a version does not reserve are no aliases.
      {st_FireBird_15, "SELECT X.A, Y.ID FROM T X CROSS JOIN T1 Y", {}, {"T", "T.A", "T1", "T1.ID"}},
      {st_FireBird_15, "SELECT T.A FROM T LEFT JOIN T1 ON T1.ID = T.A", {}, {"T", "T.A", "T1", "T1.ID"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.Version)) + ": " + std::string(c.Query));
    TBodyRig rig("CREATE VIEW V AS " + std::string(c.Query) + "^", c.Version);
    EXPECT_EQ(rig.Errors(), c.Errors);
    TDbObj* view = rig.Get(mlViw, "V");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(IbUses(view), c.Uses);
  }
}

TEST(IbExParserTest, StoredTextsAreParsedWithTheirObjectNamedInErrors) {
  TBodyRig rig(
      "CREATE DOMAIN DM AS INTEGER DEFAULT 0 CHECK (VALUE > 0)^\n"
      "CREATE TABLE TC (A INTEGER, C COMPUTED BY (F(A)))^\n"
      "CREATE PROCEDURE P RETURNS (N INTEGER) AS BEGIN N = 1; END^\n"
      "CREATE VIEW VT AS SELECT A FROM T^\n");
  ASSERT_EQ(rig.Errors(), Lines{});
  TIbExParser& p = rig.Parser;

  p.ParseObjBody(rig.Get(mlGnr, "G"));
  EXPECT_EQ(rig.Errors(), Lines{"Body parsing for DB-Obj: (TGnrData) not implemented."});

  // A domain's check and default are both read; "^" stays the terminator.
  p.MsgManager().Clear();
  p.ParseObjBody(rig.Get(mlDmn, "DM"));
  EXPECT_EQ(rig.Errors(), Lines{});
  EXPECT_EQ(p.TermStr(), "^");

  // A parenthesised default is read as an expression and kept whole.
  rig.Read("CREATE TABLE TD (A INTEGER DEFAULT (1 + GEN_ID(G, 0)))^");
  EXPECT_EQ(rig.Errors(), Lines{});
  EXPECT_EQ(static_cast<TFldData*>(rig.Model.GetTableField("TD", "A"))->FDefValue, "(1 + GEN_ID(G, 0))");

  // The computed column uses the function and the column it reads.
  auto* column = static_cast<TFldData*>(rig.Model.GetTableField("TC", "C"));
  ASSERT_NE(column, nullptr);
  p.ParseObjBody(column);
  EXPECT_EQ(IbUses(column), (Lines{"F", "TC.A"}));
  // The function knows both users, the table with the column's name: its drop
  // takes the column apart first.
  EXPECT_EQ(IbUses(rig.Get(mlTbl, "TC")), Lines{"F through C"});
  Lines function_users;
  for (const auto& link : rig.Get(mlUdf, "F")->UseIn())
    function_users.push_back(link->ObjName() + (link->ObjField.empty() ? "" : " through " + link->ObjField));
  std::sort(function_users.begin(), function_users.end());
  EXPECT_EQ(function_users, (Lines{"C", "TC through C"}));

  // An error in a stored body names the object and its place in the body.
  TDbObj* proc = rig.Get(mlPrc, "P");
  proc->Body = "BEGIN\r\n  N = ;\r\nEND";
  p.ParseObjBody(proc);
  column->Body = "(A +)";
  p.ParseObjBody(column);
  ASSERT_EQ(rig.Errors(), (Lines{"Procedure P: Invalid factor in expression (<;>)",
                                 "Field TC/C: Invalid factor in expression (<)>)"}));
  const TMsgData& first = p.MsgManager().Messages(0);
  EXPECT_EQ(first.PosY, 2);

  // Errors of earlier bodies cost a later clean view none of its column links.
  TDbObj* view = rig.Get(mlViw, "VT");
  view->Body = "SELECT B FROM T";
  p.ParseObjBody(view);
  EXPECT_EQ(IbUses(view), (Lines{"T", "T.A", "T.B"}));
  EXPECT_EQ(p.SelectCtxSize(), 0);
}

TEST(IbExParserTest, SubqueriesNestedInSelectListsLinkEverySource) {
  // Read twice per level, 100 levels would never end.
  constexpr int kDepth = 100;
  std::string tables, query = "A";
  for (int i = 0; i <= kDepth; ++i) {
    tables += "CREATE TABLE N" + std::to_string(i) + " (A INTEGER)^\n";
    query = "(SELECT " + query + " FROM N" + std::to_string(i) + ")";
  }
  TBodyRig rig(tables + "CREATE VIEW VN AS SELECT " + query + " FROM T^");
  EXPECT_EQ(rig.Errors(), Lines{});
  const Lines uses = IbUses(rig.Get(mlViw, "VN"));
  for (int i = 0; i <= kDepth; ++i) {
    const std::string table = "N" + std::to_string(i);
    EXPECT_NE(std::find(uses.begin(), uses.end(), table), uses.end()) << table;
  }
  EXPECT_NE(std::find(uses.begin(), uses.end(), "N0.A"), uses.end());
}

TEST(IbExParserTest, BodiesNestedTooDeepEndInOneError) {
  constexpr int kDepth = 10000;
  auto nest = [](std::string_view open, std::string_view inner, std::string_view close) {
    std::string s;
    for (int i = 0; i < kDepth; ++i) s += open;
    s += inner;
    for (int i = 0; i < kDepth; ++i) s += close;
    return s;
  };
  struct Case {
    std::string Script;
    std::string Error;
  };
  const Case cases[] = {
      {"CREATE VIEW VD AS SELECT " + nest("(", "1", ")") + " FROM T^", "View VD: Nesting too deep."},
      {"ALTER TABLE T ADD CONSTRAINT CK CHECK " + nest("(", "A > 0", ")") + "^",
       "Check-constraint CK: Nesting too deep."},
      {"CREATE PROCEDURE P AS DECLARE VARIABLE X INTEGER; BEGIN X = " + nest("(", "1", ")") + "; END^",
       "Procedure P: Nesting too deep."},
      {"CREATE VIEW VD AS SELECT " + nest("(SELECT ", "1", " FROM T)") + " FROM T^",
       "View VD: Nesting too deep."},
      {"CREATE PROCEDURE P AS " + nest("BEGIN ", "EXIT;", " END") + "^", "Procedure P: Nesting too deep."},
      {"CREATE PROCEDURE P AS BEGIN " + nest("IF (1 = 1) THEN ", "EXIT;", "") + " END^",
       "Procedure P: Nesting too deep."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Error);
    // The statement after the deep one is still read.
    TBodyRig rig(c.Script + "\nCREATE TABLE AFTER_DEEP (X INTEGER)^");
    EXPECT_EQ(rig.Errors(), Lines{c.Error});
    EXPECT_NE(rig.Model.GetTable("AFTER_DEEP"), nullptr);
    EXPECT_EQ(rig.Parser.SelectCtxSize(), 0);
  }
}

TEST(IbExParserTest, StoredTextNestedTooDeepEndsInOneError) {
  TBodyRig rig("CREATE PROCEDURE P AS BEGIN END^");
  TDbObj* proc = rig.Get(mlPrc, "P");
  std::string body = "BEGIN X = ";
  for (int i = 0; i < 10000; ++i) body += "(";
  proc->Body = body;
  rig.Parser.ParseObjBody(proc);
  EXPECT_EQ(rig.Errors(), Lines{"Procedure P: Nesting too deep."});
  // The next body starts afresh.
  proc->Body = "BEGIN EXIT; END";
  rig.Parser.MsgManager().Clear();
  rig.Parser.ParseObjBody(proc);
  EXPECT_EQ(rig.Errors(), Lines{});
}

}  // namespace
}  // namespace qln

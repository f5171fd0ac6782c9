/*
 * Runs whole comparisons of a scripted master against a scripted target and checks the change
 * script for sequences, generators, exceptions and external functions. Helpers file objects into a
 * model inside the Fill callbacks, ExtractAndCompareDatabases compares the two models and writes
 * into the rig's Exec, and the tests read the result through Changes (statements alone) or Dump
 * (type and text, comments included). Callbacks, dialects and server version have to be set before
 * the comparison starts. The order in the expected lists matters, since an object in use can be
 * dropped only after its users let go of it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/engine/generator_passes.h"
#include "core/engine/scripted_extract.h"
#include "core/model/exception.h"
#include "core/model/external_function.h"
#include "core/model/generator.h"
#include "core/model/model_builder.h"
#include "core/model/table.h"
#include "rtl/text.h"

namespace qln::test {
namespace {

using enum TDatabaseType;
using enum TIBSQLServerVersionType;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Strings = std::vector<std::string>;

// Moves obj into the model and hands back the stored object as T, so that a test can go on editing
// it. A null from AddObj means the model did not take the object; throwing there stops the test at
// its setup instead of at a confusing script. The cast is right as long as AddObj returns the
// object it was given.
template <typename T>
T& File(TObjs& m, std::unique_ptr<T> obj) {
  TDbObj* filed = m.AddObj(std::move(obj));
  if (filed == nullptr) throw std::logic_error("test model refused an object");
  return static_cast<T&>(*filed);
}

// An empty schema is the default; the PostgreSQL cases pass "public", which then shows up in the
// statements as public.s.
TGnrData& AddGenerator(TObjs& m, std::string_view name, std::string_view schema = {}) {
  auto g = std::make_unique<TGnrData>(&m);
  g->SetObjName(name);
  g->SetSchema(schema);
  return File(m, std::move(g));
}

TExcData& AddException(TObjs& m, std::string_view name, std::string_view message) {
  auto e = std::make_unique<TExcData>(&m);
  e->SetObjName(name);
  e->Msg = message;
  return File(m, std::move(e));
}

// The fixed parts give RETURNS INTEGER BY VALUE and MODULE_NAME 'm' in the declaration; entry is
// the one part that tests vary to make two declarations of one name differ.
TUdfData& AddFunction(TObjs& m, std::string_view name, std::string_view entry = "f") {
  auto f = std::make_unique<TUdfData>(&m);
  f->SetObjName(name);
  f->RtnFld->FieldType = TDBFieldType::iftInteger;
  f->RtnFld->FncByValue = true;
  f->EntryPoint = entry;
  f->ModuleName = "m";
  return File(m, std::move(f));
}

// An engine on both sides of one dialect.
struct TRig : TEngineRig {
  explicit TRig(TDatabaseType db = dbInterBase) : TEngineRig(db) {
    Master.SetDialect(db);
    Target.SetDialect(db);
  }
  // The statements after the script header.
  Strings Changes() const {
    Strings out;
    for (int i = 0; i < Exec.StatementsCount(); ++i) {
      const TStatement* st = Exec.GetStatement(i);
      // Comments and SET lines carry other types (stComment, stSet, stSqlDialect) and are left
      // out, so a test that cares about them has to read Dump.
      if (st->Typ == TStatType::stStatement) out.push_back(JoinLines(st->Text));
    }
    return out;
  }
};

// ---- Sequences

struct TSequenceCase {
  const char* What;
  TDatabaseType Db;
  // Both callbacks are called without a check, so each case has to supply both; kAsIs stands for
  // no change from what AddGenerator builds.
  std::function<void(TGnrData&)> Master;
  std::function<void(TGnrData&)> Target;
  Strings Want;
};

void PrintTo(const TSequenceCase& c, std::ostream* os) {
  *os << c.What;
}

class SequenceAlterationTest : public ::testing::TestWithParam<TSequenceCase> {};

TEST_P(SequenceAlterationTest, WritesOneStatementPerChangedOption) {
  const TSequenceCase& c = GetParam();
  TRig rig(c.Db);
  // Each dialect's own letter case, in PostgreSQL's public schema.
  const bool pg = c.Db == dbPostgreSQL;
  // c and pg are captured for a Fill that runs inside ExtractAndCompareDatabases below; c refers
  // to the parameter, which outlives the test body.
  rig.Master.Fill = [&c, pg](TObjs& m) { c.Master(AddGenerator(m, pg ? "s" : "S", pg ? "public" : "")); };
  rig.Target.Fill = [&c, pg](TObjs& m) { c.Target(AddGenerator(m, pg ? "s" : "S", pg ? "public" : "")); };
  rig.Engine.ExtractAndCompareDatabases();
  // An error could leave the script short or empty, which the cases wanting no statements would
  // take for success.
  ASSERT_TRUE(rig.Errors.empty()) << rig.Errors.front();
  EXPECT_EQ(rig.Changes(), c.Want);
}

auto Set(std::function<void(TGnrData&)> f) {
  return f;
}
const auto kAsIs = Set([](TGnrData&) {});

INSTANTIATE_TEST_SUITE_P(
    Dialects, SequenceAlterationTest,
    ::testing::Values(
        TSequenceCase{"PostgreSQL: starts cycling",
                      dbPostgreSQL,
                      Set([](TGnrData& g) { g.Cycle = true; }),
                      kAsIs,
                      {"ALTER SEQUENCE public.s cycle"}},
        // " nocycle" is no PostgreSQL.
        TSequenceCase{"PostgreSQL: stops cycling",
                      dbPostgreSQL,
                      kAsIs,
                      Set([](TGnrData& g) { g.Cycle = true; }),
                      {"ALTER SEQUENCE public.s no cycle"}},
        TSequenceCase{"PostgreSQL: increment, maximum and cache",
                      dbPostgreSQL,
                      Set([](TGnrData& g) {
                        g.IncrementBy = "5";
                        g.SetMaxValue("1000");
                        g.SetCache("10");
                      }),
                      kAsIs,
                      {"ALTER SEQUENCE public.s increment by 5", "ALTER SEQUENCE public.s maxvalue 1000",
                       "ALTER SEQUENCE public.s cache 10"}},
        // PostgreSQL has neither NOCACHE nor ORDER.
        TSequenceCase{"PostgreSQL: no cache and order write nothing",
                      dbPostgreSQL,
                      Set([](TGnrData& g) {
                        // Both differ from the target, yet the expected list is empty: they have
                        // to be dropped silently rather than written as words the server rejects.
                        g.SetNoCache(true);
                        g.Order = true;
                      }),
                      kAsIs,
                      {}},
        // The server checks the start value against the bounds of the same
        // statement, and refuses a minimum above the current value: a value
        // below it moves on to the new start first.
        TSequenceCase{"PostgreSQL: a raised minimum with its start",
                      dbPostgreSQL,
                      Set([](TGnrData& g) {
                        // With the counter at 1 the WHERE holds and setval moves it to 1000, so
                        // the new minimum is accepted; a counter at 5000 fails the WHERE and keeps
                        // its place. The false argument makes 1000 itself the next value handed
                        // out.
                        g.MinValue = "1000";
                        g.StartWith = "1000";
                      }),
                      Set([](TGnrData& g) { g.StartWith = "1"; }),
                      {"SELECT setval('public.s', 1000, false) FROM public.s WHERE last_value < 1000",
                       "ALTER SEQUENCE public.s minvalue 1000 start with 1000"}},
        // Empty bounds are the defaults; a lowered bound needs no move.
        TSequenceCase{"PostgreSQL: bounds back to the defaults",
                      dbPostgreSQL,
                      kAsIs,
                      Set([](TGnrData& g) {
                        g.MinValue = "5";
                        g.SetMaxValue("1000");
                      }),
                      {"ALTER SEQUENCE public.s no maxvalue no minvalue"}},
        TSequenceCase{"PostgreSQL: a descending sequence moves down to a lowered maximum",
                      dbPostgreSQL,
                      Set([](TGnrData& g) {
                        // Counting down, the maximum is the bound the counter can violate: a value
                        // of -1 lies above -10 and is moved to it, while -50 stays. The minimum is
                        // -100 on both sides and so is not written.
                        g.IncrementBy = "-1";
                        g.SetMaxValue("-10");
                        g.MinValue = "-100";
                      }),
                      Set([](TGnrData& g) {
                        g.IncrementBy = "-1";
                        g.SetMaxValue("-1");
                        g.MinValue = "-100";
                      }),
                      {"SELECT setval('public.s', -10, false) FROM public.s WHERE last_value > -10",
                       "ALTER SEQUENCE public.s maxvalue -10"}},
        TSequenceCase{"PostgreSQL: start alone; the owner writes nothing",
                      dbPostgreSQL,
                      Set([](TGnrData& g) {
                        // No bound changes here, so the start goes out without a setval before it.
                        g.StartWith = "7";
                        g.OwnedBy = "t.id";
                      }),
                      kAsIs,
                      {"ALTER SEQUENCE public.s start with 7"}},
        TSequenceCase{"Oracle: keeps its own words",
                      dbOracle,
                      Set([](TGnrData& g) { g.SetCache("0"); }),
                      Set([](TGnrData& g) {
                        // The master leaves both off, so the target's settings have to be negated;
                        // the master's cache of "0" comes out as nocache.
                        g.Cycle = true;
                        g.Order = true;
                      }),
                      {"ALTER SEQUENCE S nocycle", "ALTER SEQUENCE S noorder", "ALTER SEQUENCE S nocache"}},
        TSequenceCase{"Oracle: minimum and start write nothing",
                      dbOracle,
                      Set([](TGnrData& g) {
                        g.MinValue = "5";
                        g.StartWith = "7";
                      }),
                      kAsIs,
                      {}},
        TSequenceCase{"Oracle: cycle and order",
                      dbOracle,
                      Set([](TGnrData& g) {
                        g.Cycle = true;
                        g.Order = true;
                      }),
                      kAsIs,
                      {"ALTER SEQUENCE S cycle", "ALTER SEQUENCE S order"}},
        TSequenceCase{"InterBase/Firebird: a generator has nothing to alter",
                      dbInterBase,
                      Set([](TGnrData& g) { g.IncrementBy = "5"; }),
                      kAsIs,
                      {}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(GeneratorPassesTest, CreatesAndDropsGeneratorsUnderTheirHeaders) {
  for (TIBSQLServerVersionType version : {st_InterBase_6x, st_Firebird_25}) {
    SCOPED_TRACE(ToString(version));
    TRig rig;
    rig.Engine.IBServerOptions().SQLServerVersion = version;
    rig.Master.Fill = [](TObjs& m) { AddGenerator(m, "G_NEW"); };
    rig.Target.Fill = [](TObjs& m) { AddGenerator(m, "G_OLD"); };
    rig.Engine.ExtractAndCompareDatabases();
    // InterBase 6 drops a generator by deleting its row from RDB$GENERATORS, and the comment
    // before the DELETE is part of the same statement text; the Firebird case has DROP GENERATOR.
    const std::string drop = version == st_InterBase_6x
                                 ? "/* Drop generator: G_OLD */\r\nDELETE FROM RDB$GENERATORS WHERE "
                                   "RDB$GENERATOR_NAME = 'G_OLD'"
                                 : "DROP GENERATOR G_OLD";
    // The section headers are entries of their own type, so Changes would not show them; Dump
    // prefixes each entry with its type.
    EXPECT_THAT(rig.Dump(), ::testing::IsSupersetOf({"stComment|/* Create generator... */",
                                                     "stStatement|CREATE GENERATOR G_NEW",
                                                     "stComment|/* Drop generator... */"}));
    EXPECT_THAT(rig.Changes(), ElementsAre("CREATE GENERATOR G_NEW", drop));
  }
}

// Firebird 3 keeps a generator's start value and step: a new generator gets
// them, a changed step is altered, a changed start value is left alone (a
// restart would also set back the counter the target's keys come from).
TEST(GeneratorPassesTest, OnFirebird3AGeneratorKeepsItsStartAndStep) {
  struct TCase {
    const char* What;
    std::function<void(TGnrData&)> Master;
    std::function<void(TGnrData&)> Target;  // nil: the target has no such generator
    Strings Want;
  };
  // An empty step counts as the server's own 1: target 5 against an empty master gives INCREMENT
  // BY 1, and 1 against empty gives nothing. In a CREATE, a start of 0 and a step of 1 are
  // likewise left out as being what the server would use.
  const TCase cases[] = {
      {"new, with a start value",
       [](TGnrData& g) { g.StartWith = "20"; },
       nullptr,
       {"CREATE GENERATOR G START WITH 20"}},
      {"new, with the server's own values as read",
       [](TGnrData& g) {
         g.StartWith = "0";
         g.IncrementBy = "1";
       },
       nullptr,
       {"CREATE GENERATOR G"}},
      {"new, with a step",
       [](TGnrData& g) { g.IncrementBy = "-2"; },
       nullptr,
       {"CREATE GENERATOR G INCREMENT -2"}},
      {"a changed step",
       [](TGnrData& g) { g.IncrementBy = "20"; },
       [](TGnrData& g) { g.IncrementBy = "2"; },
       {"ALTER SEQUENCE G INCREMENT BY 20"}},
      {"a step back to the server's own",
       [](TGnrData&) {},
       [](TGnrData& g) { g.IncrementBy = "5"; },
       {"ALTER SEQUENCE G INCREMENT BY 1"}},
      {"the step as read against none given", [](TGnrData& g) { g.IncrementBy = "1"; }, [](TGnrData&) {}, {}},
      {"a changed start value",
       [](TGnrData& g) { g.StartWith = "100"; },
       [](TGnrData& g) { g.StartWith = "7"; },
       {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TRig rig;
    rig.Engine.IBServerOptions().SQLServerVersion = st_Firebird_30;
    rig.Master.Fill = [&c](TObjs& m) { c.Master(AddGenerator(m, "G")); };
    rig.Target.Fill = [&c](TObjs& m) {
      // A null Target leaves the target model without G, so the pass creates it; calling the empty
      // function would throw.
      if (c.Target) c.Target(AddGenerator(m, "G"));
    };
    rig.Engine.ExtractAndCompareDatabases();
    ASSERT_TRUE(rig.Errors.empty()) << rig.Errors.front();
    EXPECT_EQ(rig.Changes(), c.Want);
  }
}

// ---- Exceptions

TEST(ExceptionPassesTest, CreatesAltersAndDropsExceptions) {
  TRig rig;
  rig.Master.Fill = [](TObjs& m) {
    AddException(m, "E_NEW", "new");
    // The quote in the text has to come out doubled in the SQL literal: it's new becomes 'it''s
    // new'.
    AddException(m, "E_CHG", "it's new");
    AddException(m, "E_SAME", "same");
  };
  rig.Target.Fill = [](TObjs& m) {
    AddException(m, "E_CHG", "old");
    AddException(m, "E_SAME", "same");
    AddException(m, "E_OLD", "old");
  };
  rig.Engine.ExtractAndCompareDatabases();
  ASSERT_TRUE(rig.Errors.empty());
  // E_OLD goes before E_NEW and E_CHG are written, and E_SAME, equal on both sides, must leave no
  // line.
  EXPECT_THAT(rig.Changes(), ElementsAre(HasSubstr("DROP EXCEPTION E_OLD"), "CREATE EXCEPTION E_NEW 'new'",
                                         "ALTER EXCEPTION E_CHG 'it''s new'"));
}

// ---- External functions

TEST(ExternalFunctionPassesTest, DeclaresAndDropsFunctions) {
  TRig rig;
  rig.Master.Fill = [](TObjs& m) { AddFunction(m, "F_NEW"); };
  rig.Target.Fill = [](TObjs& m) { AddFunction(m, "F_OLD"); };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(rig.Dump(),
              ::testing::IsSupersetOf({"stComment|/* Declare UDF */", "stComment|/* Drop UDF */"}));
  // With no function of the same name on the other side, the declaration comes first and the drop
  // last; a changed function, tested below, has to go the other way round.
  EXPECT_THAT(rig.Changes(),
              ElementsAre("DECLARE EXTERNAL FUNCTION F_NEW\r\nRETURNS INTEGER BY VALUE\r\nENTRY_POINT 'f' "
                          "MODULE_NAME 'm'",
                          HasSubstr("DROP EXTERNAL FUNCTION F_OLD")));
}

// T(ID, C computed by F(ID)) in the target; the master keeps T with C
// computed otherwise and has no F.
void TableCallingF(TObjs& m, const char* body, bool with_function) {
  TTblData& t = AddTable(m, "T", {"ID"});
  TFldData& c = AddColumn(t, "C", TDBFieldType::iftBigInt);
  c.Body = body;
  // The link runs from the user to what it uses. Only a model that gets F has it, as the master in
  // the first test below calls nothing.
  if (with_function) m.LinkDepend(&c, &AddFunction(m, "F"));
}

TEST(ExternalFunctionPassesTest, DroppingAFunctionRebuildsTheComputedColumnThatCalledIt) {
  TRig rig;
  rig.Master.Fill = [](TObjs& m) { TableCallingF(m, "(ID * 2)", false); };
  rig.Target.Fill = [](TObjs& m) { TableCallingF(m, "(F(ID))", true); };
  rig.Engine.ExtractAndCompareDatabases();
  ASSERT_TRUE(rig.Errors.empty());
  // The column goes first (the server drops no function in use), and comes
  // back once, in the master's form, after the drop.
  EXPECT_THAT(rig.Changes(),
              ElementsAre(HasSubstr("ALTER TABLE T DROP C"), HasSubstr("DROP EXTERNAL FUNCTION F"),
                          "ALTER TABLE T ADD C COMPUTED BY (ID * 2)"));
}

TEST(ExternalFunctionPassesTest, AColumnLinkedAlsoThroughItsTableIsDroppedOnce) {
  // The parsers link the column to the function and its table to the
  // function through the column: both links lead to the one column.
  auto fill = [](TObjs& m, const char* entry_point) {
    TableCallingF(m, "(F(ID))", true);
    // TableCallingF has filed F, so Find has an object to return here. The entry point is the only
    // difference between the sides and forces the drop and the new declaration.
    static_cast<TUdfData&>(*m.Udf.Find("F")).EntryPoint = entry_point;
    TDbObj* table = m.Tbl.Find("T");
    // The third argument names the column through which the table uses F.
    m.LinkDepend(table, m.Udf.Find("F"), "C");
  };
  TRig rig;
  rig.Master.Fill = [&](TObjs& m) { fill(m, "f2"); };
  rig.Target.Fill = [&](TObjs& m) { fill(m, "f"); };
  rig.Engine.ExtractAndCompareDatabases();
  ASSERT_TRUE(rig.Errors.empty());
  EXPECT_THAT(rig.Changes(),
              ElementsAre(HasSubstr("ALTER TABLE T DROP C"), "DROP EXTERNAL FUNCTION F",
                          HasSubstr("ENTRY_POINT 'f2'"), "ALTER TABLE T ADD C COMPUTED BY (F(ID))"));
  const Strings dump = rig.Dump();
  // Changes would already show a doubled DROP C; the comments that go with a drop are counted too,
  // under both wordings, so that a second visit to the column cannot slip by with a comment alone.
  EXPECT_EQ(std::ranges::count_if(dump,
                                  [](const std::string& line) {
                                    return line.find("calc-field") != std::string::npos ||
                                           line.find("Drop Computed field") != std::string::npos;
                                  }),
            1);
}

TEST(ExternalFunctionPassesTest, AChangedDeclarationIsDroppedAndDeclaredAfterItsUsersWentAway) {
  TRig rig;
  rig.Master.Fill = [](TObjs& m) {
    TableCallingF(m, "(F(ID))", true);
    static_cast<TUdfData&>(*m.Udf.Find("F")).EntryPoint = "f2";
    // P is the same on both sides and linked to F, so it has to let go of F before the drop
    // although nothing in it changed.
    m.LinkDepend(&AddProcedure(m, "P"), m.Udf.Find("F"));
  };
  rig.Target.Fill = [](TObjs& m) {
    TableCallingF(m, "(F(ID))", true);
    m.LinkDepend(&AddProcedure(m, "P"), m.Udf.Find("F"));
  };
  rig.Engine.ExtractAndCompareDatabases();
  ASSERT_TRUE(rig.Errors.empty());
  const Strings dump = rig.Dump();
  EXPECT_THAT(dump, ::testing::IsSupersetOf(
                        {"stComment|/* Alter UDF(Drop/Declare) */",
                         "stComment|/* Empty dependent procedure body before Function Alter (Drop/Create) */",
                         "stComment|/* drop calc-field for UDF alter */"}));
  // The emptying of P is missing from this list since its entry is not of type stStatement; the
  // dump checked below shows it. Column C is rebuilt with the same expression, because it was
  // dropped just to free F.
  EXPECT_THAT(
      rig.Changes(),
      ElementsAre(
          HasSubstr("ALTER TABLE T DROP C"), "DROP EXTERNAL FUNCTION F",
          "DECLARE EXTERNAL FUNCTION F\r\nRETURNS INTEGER BY VALUE\r\nENTRY_POINT 'f2' MODULE_NAME 'm'",
          "ALTER TABLE T ADD C COMPUTED BY (F(ID))"));
  // The procedure's body was emptied before the drop.
  EXPECT_THAT(dump, ::testing::Contains(HasSubstr("ALTER PROCEDURE P")));
}

// ---- What the user excluded stays as it is

TEST(GeneratorPassesTest, ExcludedObjectsAreNeitherCreatedAlteredNorDropped) {
  TRig rig;
  rig.Master.Fill = [](TObjs& m) {
    // For an object on one side the flag sits on that side's copy; for the changed pairs E_CHG and
    // F_CHG the master's flag alone has to hold back the change.
    AddException(m, "E_NEW", "new").CompExclude = true;
    AddException(m, "E_CHG", "new").CompExclude = true;
    AddGenerator(m, "G_NEW").CompExclude = true;
    AddFunction(m, "F_NEW").CompExclude = true;
    AddFunction(m, "F_CHG", "f2").CompExclude = true;
  };
  rig.Target.Fill = [](TObjs& m) {
    AddException(m, "E_CHG", "old");
    AddException(m, "E_OLD", "old").CompExclude = true;
    AddGenerator(m, "G_OLD").CompExclude = true;
    AddFunction(m, "F_CHG");
    AddFunction(m, "F_OLD").CompExclude = true;
  };
  rig.Engine.ExtractAndCompareDatabases();
  ASSERT_TRUE(rig.Errors.empty());
  EXPECT_THAT(rig.Changes(), IsEmpty());
  // Not even a section comment may remain: the dump holds the two header lines and nothing more.
  EXPECT_THAT(rig.Dump(), ElementsAre("stSqlDialect|SET SQL DIALECT 3", "stSet|SET AUTODDL ON"));
}

}  // namespace
}  // namespace qln::test

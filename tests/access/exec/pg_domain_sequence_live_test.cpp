// The update script of sequences and domains runs on PostgreSQL 15: the
// engine compares models of the two schemas, and the statements it writes
// run on a database made from the target's DDL.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "access/live_server.h"
#include "core/engine/scripted_extract.h"
#include "core/model/domain.h"
#include "core/model/generator.h"
#include "core/model/model_builder.h"
#include "rtl/text.h"

namespace qln::test {
namespace {

using enum TDatabaseType;

class PGDomainSequenceLiveTest : public TPGDatabaseTest {
 protected:
  // Runs the statements of the comparison of master with target.
  void Update(const std::function<void(TObjs&)>& master, const std::function<void(TObjs&)>& target) {
    TEngineRig rig(dbPostgreSQL);
    rig.Master.SetDialect(dbPostgreSQL);
    rig.Target.SetDialect(dbPostgreSQL);
    rig.Master.Fill = master;
    rig.Target.Fill = target;
    rig.Engine.ExtractAndCompareDatabases();
    ASSERT_TRUE(rig.Errors.empty()) << rig.Errors.front();
    const std::vector<std::string> statements = rig.Statements();
    ASSERT_FALSE(statements.empty());
    for (const std::string& sql : statements) {
      SCOPED_TRACE(sql);
      errors_.clear();
      EXPECT_NO_THROW(Exec(*conn_, sql));
      EXPECT_TRUE(errors_.empty()) << errors_.front();
    }
  }
};

void Sequence(TObjs& m, const char* name, bool cycle, const char* min = "", const char* start = "") {
  auto g = std::make_unique<TGnrData>(&m);
  g->SetObjName(name);
  g->SetSchema("public");
  g->Cycle = cycle;
  g->MinValue = min;
  g->StartWith = start;
  m.AddObj(std::move(g));
}

TEST_F(PGDomainSequenceLiveTest, SequencesStartAndStopCycling) {
  Exec(*conn_, "create sequence public.s_on");
  Exec(*conn_, "create sequence public.s_off cycle");
  Update(
      [](TObjs& m) {
        Sequence(m, "s_on", true);
        Sequence(m, "s_off", false);
      },
      [](TObjs& m) {
        Sequence(m, "s_on", false);
        Sequence(m, "s_off", true);
      });
  auto cycles = [this](const char* name) {
    return Scalar(*conn_, std::string("select seqcycle::text from pg_sequence where seqrelid = 'public.") +
                              name + "'::regclass");
  };
  EXPECT_EQ(cycles("s_on"), "true");
  EXPECT_EQ(cycles("s_off"), "false");
}

// The server refuses a minimum above the sequence's current value: a
// sequence below the new minimum moves on to the new start, one already
// past it keeps its place (moving it back would hand out used values).
TEST_F(PGDomainSequenceLiveTest, ARaisedMinimumMovesOnlyASequenceBelowIt) {
  Exec(*conn_, "create sequence public.s_fresh");
  Exec(*conn_, "create sequence public.s_used");
  Exec(*conn_, "select setval('public.s_used', 5000)");
  Update(
      [](TObjs& m) {
        Sequence(m, "s_fresh", false, "1000", "1000");
        Sequence(m, "s_used", false, "1000", "1000");
      },
      [](TObjs& m) {
        Sequence(m, "s_fresh", false);
        Sequence(m, "s_used", false);
      });
  for (const char* name : {"s_fresh", "s_used"})
    EXPECT_EQ(Scalar(*conn_, std::string("select seqmin || ' ' || seqstart from pg_sequence where seqrelid = "
                                         "'public.") + name + "'::regclass"),
              "1000 1000")
        << name;
  EXPECT_EQ(Scalar(*conn_, "select nextval('public.s_fresh')::text"), "1000");
  EXPECT_EQ(Scalar(*conn_, "select nextval('public.s_used')::text"), "5001");
}

void Quantity(TObjs& m, const char* check, const char* name) {
  auto d = MakeDomain(&m, "qty", TDBFieldType::iftInteger);
  d->SetSchema("public");
  d->fData->SetCheckDef(check);
  d->fData->SetCtrName(name);
  m.AddObj(std::move(d));
}

TEST_F(PGDomainSequenceLiveTest, AfterACheckChangeTheDomainHoldsTheMastersCheckOnly) {
  Exec(*conn_, "create domain public.qty as integer constraint qty_check check (value >= 0)");
  Update([](TObjs& m) { Quantity(m, "(VALUE > 0)", "qty_positive"); },
         [](TObjs& m) { Quantity(m, "(VALUE >= 0)", "qty_check"); });
  const std::string checks = "from pg_constraint where contypid = 'public.qty'::regtype";
  EXPECT_EQ(Scalar(*conn_, "select count(*) " + checks), "1");
  EXPECT_EQ(Scalar(*conn_, "select conname " + checks), "qty_positive");
  EXPECT_EQ(Scalar(*conn_, "select pg_get_constraintdef(oid) " + checks), "CHECK ((VALUE > 0))");
}

}  // namespace
}  // namespace qln::test

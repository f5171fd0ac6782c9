// Queries run ahead of a reader on connections of their own, on the live
// PostgreSQL server: where they run, what the reader gets when a lane cannot
// run, and a catalogue read whose lanes the server refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "access/readers/custom_db_extract.h"
#include "access/readers/pg_db_extract_live.h"
#include "access/readers/query_prefetch.h"

namespace qln::test {
namespace {

using ::testing::IsEmpty;
using TLines = TQueryPrefetch::TLines;

const TLines kEmptyPath = {"select pg_catalog.set_config('search_path', '', false)"};

// The backend and search path of the session a query ran in, tagged so that
// each lane's lines differ.
TLines SessionQuery(const std::string& aTag) {
  return {"select '" + aTag + "' as tag, pg_catalog.pg_backend_pid() as pid,",
          "pg_catalog.current_setting('search_path') as path"};
}

// A reader whose catalogue is a few session queries: the frame's side of the
// lanes. It notes the backend each query ran in.
class TSessionReader : public TCustomDBExtract {
 public:
  TSessionReader() : TCustomDBExtract(TDatabaseType::dbPostgreSQL) {}
  std::vector<std::string> Sessions;
  std::size_t Lanes = 0;

 protected:
  void ReadCatalogue() override {
    PrefetchQueries({kEmptyPath}, {{SessionQuery("a"), SessionQuery("c")}});
    Lanes = PrefetchLanes();
    auto note = [this](const TLines& lines, bool close) {
      OpenQuery(lines);
      Sessions.push_back(Query().FieldByName("pid").AsString());
      if (close) CloseQuery();
    };
    note(SessionQuery("a"), false);
    // Opened while the lane's result is the query: it runs on the reader's
    // own connection, not on the lane's, which is running "c".
    note(SessionQuery("b"), true);
    note(SessionQuery("c"), true);
    note({"select pg_catalog.pg_backend_pid() as pid"}, true);
  }
};

class QueryPrefetchLiveTest : public TPGScriptLiveTest {
 protected:
  std::string Field(TQLNQuery& q, const char* name) { return q.FieldByName(name).AsString(); }
};

TEST_F(QueryPrefetchLiveTest, EachLaneRunsOnAConnectionOfItsOwnAfterTheSetup) {
  const std::string own_pid = Scalar(*conn_, "select pg_catalog.pg_backend_pid()");
  TQueryPrefetch prefetch(*conn_, false, {kEmptyPath},
                          {{SessionQuery("a1"), SessionQuery("a2")}, {SessionQuery("b")}});
  ASSERT_EQ(prefetch.LaneCount(), 2u);
  // Taken out of order: the second lane's before the first's.
  std::unique_ptr<TQLNQuery> b = prefetch.Take(SessionQuery("b"));
  std::unique_ptr<TQLNQuery> a2 = prefetch.Take(SessionQuery("a2"));
  std::unique_ptr<TQLNQuery> a1 = prefetch.Take(SessionQuery("a1"));
  ASSERT_NE(a1, nullptr);
  ASSERT_NE(a2, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Field(*a1, "tag"), "a1");
  // One lane, one session, in which the setup ran first.
  EXPECT_EQ(Field(*a1, "pid"), Field(*a2, "pid"));
  EXPECT_EQ(Field(*a1, "path"), "");
  EXPECT_EQ(Field(*b, "path"), "");
  const std::set<std::string> sessions = {own_pid, Field(*a1, "pid"), Field(*b, "pid")};
  EXPECT_EQ(sessions.size(), 3u);
  // A query is taken once; lines no lane runs are the reader's own to run.
  EXPECT_EQ(prefetch.Take(SessionQuery("b")), nullptr);
  EXPECT_EQ(prefetch.Take({"select 1"}), nullptr);
  // The reader's own session keeps its path.
  EXPECT_NE(Scalar(*conn_, "select pg_catalog.current_setting('search_path')"), "");
}

TEST_F(QueryPrefetchLiveTest, WhatALaneCannotRunIsLeftToTheReaderWithoutAWord) {
  const TLines refused = {"select * from no_such_table"};
  const TLines after = {"select 41 + 1 as answer"};
  // A setup the server refuses leaves the whole lane to the reader.
  const TLines refused_setup = {"select pg_catalog.set_config('no such setting', 'x', false)"};
  {
    TQueryPrefetch prefetch(*conn_, false, {}, {{refused, after}});
    EXPECT_EQ(prefetch.Take(refused), nullptr);
    std::unique_ptr<TQLNQuery> next = prefetch.Take(after);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(Field(*next, "answer"), "42");
  }
  {
    TQueryPrefetch prefetch(*conn_, false, {refused_setup}, {{after}});
    EXPECT_EQ(prefetch.Take(after), nullptr);
  }
  // Nothing reached the connection's own messages or log.
  EXPECT_THAT(errors_, IsEmpty());
}

TEST_F(QueryPrefetchLiveTest, GoingBeforeItsQueriesAreTakenWaitsForTheRunningOne) {
  // The first lane is still in its sleep when the prefetch goes; the results
  // nobody took go with it (the sanitizers see any leak or late write).
  auto prefetch = std::make_unique<TQueryPrefetch>(
      *conn_, false, std::vector<TLines>{kEmptyPath},
      std::vector<std::vector<TLines>>{{{"select pg_catalog.pg_sleep(0.2)"}, SessionQuery("later")},
                                       {SessionQuery("other")}});
  prefetch.reset();
  EXPECT_THAT(errors_, IsEmpty());
}

TEST_F(QueryPrefetchLiveTest, TheReaderTakesALanesResultAndRunsTheRestOnItsOwnConnection) {
  TDBStructure holder;
  TSessionReader reader;
  reader.Name = "SessionReader";
  reader.SetQLNConnection(conn_.get());
  reader.SetDBStructure(&holder);
  ASSERT_TRUE(reader.ExtractDatabase()) << reader.MsgManager().ErrSummary();
  EXPECT_EQ(reader.Lanes, 1u);
  ASSERT_EQ(reader.Sessions.size(), 4u);
  const std::string& own = reader.Sessions[3];
  EXPECT_EQ(reader.Sessions[0], reader.Sessions[2]);  // a and c: the lane's session
  EXPECT_NE(reader.Sessions[0], own);
  EXPECT_EQ(reader.Sessions[1], own);  // b: the reader's
  EXPECT_THAT(errors_, IsEmpty());
}

// A role the server lets make one connection at a time: the reader's own.
// Every lane is refused, and the reader reads the catalogue on its own
// connection into the same model.
TEST_F(QueryPrefetchLiveTest, ACatalogueReadWhoseLanesTheServerRefusesReadsTheSame) {
  ASSERT_TRUE(Run("create table public.parent (id integer primary key, name varchar(20) unique)")) << last_error_;
  ASSERT_TRUE(Run("create table public.child (id integer primary key, parent_id integer references public.parent,"
                  " amount numeric(10,2) check (amount > 0))"))
      << last_error_;
  ASSERT_TRUE(Run("create index child_parent on public.child (parent_id)")) << last_error_;
  // Roles are the server's, not the database's: one left by a run that
  // stopped early is dropped first.
  const std::string role = db_name_ + "_one";
  ASSERT_TRUE(Run("drop role if exists " + role)) << last_error_;
  ASSERT_TRUE(Run("create role " + role + " login connection limit 1")) << last_error_;

  auto limited = Make(TDatabaseType::dbPostgreSQL, db_name_);
  limited->ConnectionOptions().UserName = role;
  {
    // The server does refuse the role a second connection.
    limited->SetConnected(true);
    ASSERT_TRUE(limited->Connected());
    TQueryPrefetch prefetch(*limited, false, {}, {{SessionQuery("refused")}});
    EXPECT_EQ(prefetch.LaneCount(), 1u);
    EXPECT_EQ(prefetch.Take(SessionQuery("refused")), nullptr);
  }
  // The reader opens its connection afresh. The session above counts against
  // the role's limit until the server has ended it, a moment after the client
  // let go: on a busy machine the reader's connection came too soon.
  limited->SetConnected(false);
  const std::string sessions_of_role =
      "select count(*) from pg_catalog.pg_stat_activity where usename = '" + role + "'";
  for (int i = 0; i < 500 && Scalar(*conn_, sessions_of_role) != "0"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(Scalar(*conn_, sessions_of_role), "0");
  TPGCatalogueRead alone(*limited);
  ASSERT_TRUE(alone.Ok) << alone.ErrorSummary();
  TPGCatalogueRead with_lanes(*conn_);
  ASSERT_TRUE(with_lanes.Ok) << with_lanes.ErrorSummary();

  auto texts = [](TObjs& m) {
    std::vector<std::string> out;
    for (TObjList* list : {&m.Tbl, &m.Idx, &m.Ctr})
      for (TDbObj* obj : *list) out.push_back(obj->ObjName() + ": " + obj->Def());
    return out;
  };
  EXPECT_EQ(texts(alone.Model()), texts(with_lanes.Model()));
  EXPECT_EQ(alone.Model().Tbl.Count(), 2);
  EXPECT_EQ(alone.Model().Idx.Count(), 1);
  // Two primary keys, the unique constraint, the foreign key and the check.
  EXPECT_EQ(alone.Model().Ctr.Count(), 5);
  EXPECT_THAT(alone.Messages(TMsgType::mt_Err), IsEmpty());
  EXPECT_THAT(errors_, IsEmpty());
  limited.reset();
  conn_->SetConnected(true);  // the read leaves it as it found it: closed
  EXPECT_TRUE(Run("drop role " + role)) << last_error_;
}

}  // namespace
}  // namespace qln::test

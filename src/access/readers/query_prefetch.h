// Catalogue queries a reader will open later, run ahead of it on connections
// of their own. A large catalogue keeps the server busy for seconds with each
// of a few queries (every column of every table, every index, every key) while
// the reader works through the rows of the one before; run side by side they
// cost the time of the longest instead of the sum.
//
// Each lane is a list of queries run in order on one twin of the reader's
// connection (TQLNCustomConnection::MakeTwin), on a thread of its own, after
// the lane's setup statements (the session settings the reader made on its
// own connection). The reader takes a query's result when it comes to open
// that query; until the lane has run it, Take waits. Whatever fails on a lane
// (no twin, a refused connection, a statement the server refuses) is not
// reported: Take answers nil and the reader runs the query on its own
// connection, which reports what it finds in its own words.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qln {

class TQLNCustomConnection;
class TQLNQuery;

class TQueryPrefetch {
 public:
  using TLines = std::vector<std::string>;

  // Starts a lane for each list of aLanes where aConnection makes a twin;
  // aParamCheck is the reader's query's (TQLNQuery::ParamCheck).
  TQueryPrefetch(const TQLNCustomConnection& aConnection, bool aParamCheck, const std::vector<TLines>& aSetup,
                 const std::vector<std::vector<TLines>>& aLanes);
  // Stops every lane after the statement it runs, waits for it and
  // disconnects the twins; results not taken go with them.
  ~TQueryPrefetch();
  TQueryPrefetch(const TQueryPrefetch&) = delete;
  TQueryPrefetch& operator=(const TQueryPrefetch&) = delete;

  // The query of exactly these lines, opened, once its lane has run it; nil
  // when no lane runs these lines, its run failed, or it was taken before.
  // The query reads through its lane's twin, which lives as long as this.
  std::unique_ptr<TQLNQuery> Take(const TLines& aLines);

  // How many lanes run (their twins made); for the tests.
  std::size_t LaneCount() const { return lanes_.size(); }

 private:
  enum class TState { Waiting, Ready, Failed, Taken };
  struct TSlot {
    TLines Lines;
    std::unique_ptr<TQLNQuery> Query;  // made here, opened on the lane's thread
    TState State = TState::Waiting;
  };
  struct TLane {
    std::unique_ptr<TQLNCustomConnection> Twin;
    std::unique_ptr<TQLNQuery> Setup;  // runs the setup statements
    std::vector<TSlot*> Slots;
    std::thread Thread;
  };

  void RunLane(TLane& aLane);
  // Every slot of the lane not run yet: failed.
  void FailWaiting(TLane& aLane);

  std::vector<TLines> setup_;
  // Slots and lanes are made before any thread starts and never move.
  std::vector<std::unique_ptr<TSlot>> slots_;
  std::vector<std::unique_ptr<TLane>> lanes_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;  // under mutex_
};

}  // namespace qln

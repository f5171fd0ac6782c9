// The forward-only reads a session has open. A read ends with the transaction or
// the session it runs in: the session abandons its reads then, so that a fetch
// afterwards raises a clear error instead of reaching a server object that is
// gone, and a cursor freed after its session touches nothing of it.
#pragma once

#include <string>
#include <vector>

#include "access/connection/data_set.h"

namespace qln {

class SessionCursorList;

class SessionCursor : public TRowCursor {
 public:
  ~SessionCursor() override;
  SessionCursor(const SessionCursor&) = delete;
  SessionCursor& operator=(const SessionCursor&) = delete;

  const std::vector<TResultSet::Column>& Columns() const override { return columns_; }
  // Frees the read's server objects now (once); a later Fetch raises.
  void Abandon();

 protected:
  explicit SessionCursor(SessionCursorList& list);
  // Frees the server objects; called once, by Abandon. Each cursor's destructor
  // calls Abandon, while its own members still live.
  virtual void Release() = 0;
  // Raises EDatabaseError when the read was abandoned.
  void CheckOpen() const;

  std::vector<TResultSet::Column> columns_;

 private:
  friend class SessionCursorList;
  SessionCursorList* list_;  // not owned: the session's list; null once the session went
  bool abandoned_ = false;
};

class SessionCursorList {
 public:
  SessionCursorList() = default;
  ~SessionCursorList() { AbandonAll(); }
  SessionCursorList(const SessionCursorList&) = delete;
  SessionCursorList& operator=(const SessionCursorList&) = delete;

  bool Empty() const { return cursors_.empty(); }
  // Abandons every open read and forgets it.
  void AbandonAll();

 private:
  friend class SessionCursor;
  std::vector<SessionCursor*> cursors_;  // not owned: each cursor leaves when freed
};

}  // namespace qln

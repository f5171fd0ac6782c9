/*
 * Keeps a session's list of open cursors in step with their lifetimes: a cursor joins when
 * constructed and leaves when destroyed, unless the list lets go of it first.
 */
#include "access/drivers/session_cursor.h"

#include <algorithm>

namespace qln {

SessionCursor::SessionCursor(SessionCursorList& list) : list_(&list) {
  list.cursors_.push_back(this);
}

SessionCursor::~SessionCursor() {
  if (list_) std::erase(list_->cursors_, this);
}

void SessionCursor::Abandon() {
  if (abandoned_) return;
  abandoned_ = true;
  Release();
}

void SessionCursor::CheckOpen() const {
  if (abandoned_)
    throw EDatabaseError(
        "The forward-only read is closed: its transaction or session ended before it was read to the end");
}

void SessionCursorList::AbandonAll() {
  // Emptied before the loop, so nothing a Release does can disturb the iteration.
  auto cursors = std::move(cursors_);
  cursors_.clear();
  for (SessionCursor* c : cursors) {
    c->list_ = nullptr;
    c->Abandon();
  }
}

}  // namespace qln

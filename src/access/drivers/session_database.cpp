#include "access/drivers/session_database.h"

namespace qln {

TSessionDatabase::~TSessionDatabase() {
  if (session_) {
    try {
      session_->Close();
    } catch (...) {
      // Freed regardless; no one is left to hear an error.
    }
  }
}

void TSessionDatabase::SetConnected(bool value) {
  if (value) {
    if (!session_) session_ = OpenSession();
    return;
  }
  if (!session_) return;
  auto s = std::move(session_);
  s->Close();  // commits an open transaction: a disconnect never drops statements
}

void TSessionDatabase::StartTransaction() {
  if (session_) session_->StartTransaction();
}

void TSessionDatabase::Commit() {
  if (session_) session_->Commit();
}

void TSessionDatabase::Rollback() {
  if (session_) session_->Rollback();
}

bool TSessionDatabase::InTransaction() const {
  return session_ && session_->InTransaction();
}

void TSessionDatabase::ReConnect(const std::string&) {
  if (session_) {
    // A reconnect starts afresh: what the open transaction did is discarded, not
    // committed behind the caller's back as a disconnect would.
    auto s = std::move(session_);
    if (s->InTransaction()) {
      try {
        s->Rollback();
      } catch (...) {
        // The session goes all the same; closing it cannot commit any more.
      }
    }
    s->Close();
  }
  session_ = OpenSession();
}

void TSessionDatabase::Execute(const std::string& aSQL, const std::vector<TQLNValue>& aParams,
                               TResultSet& aResult) {
  if (!session_) throw EDatabaseError(std::string(ClassName()) + ": Database not connected");
  session_->Execute(aSQL, aParams, aResult);
}

std::unique_ptr<TRowCursor> TSessionDatabase::OpenCursor(const std::string& aSQL,
                                                         const std::vector<TQLNValue>& aParams) {
  if (!session_) throw EDatabaseError(std::string(ClassName()) + ": Database not connected");
  return session_->OpenCursor(aSQL, aParams);
}

TPlaceholderStyle TSessionDatabase::PlaceholderStyle() const {
  return session_ ? session_->PlaceholderStyle() : TPlaceholderStyle::psQuestion;
}

}  // namespace qln

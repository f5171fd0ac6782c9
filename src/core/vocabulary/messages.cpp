/*
 * Keeps messages in the order they arrive, together with a running count for each type. The adding
 * methods and CopyFrom build a local entry and hand it to Add, which extends the list and raises
 * the counter, while Clear resets both so that they stay in step. Counting reads the counters
 * alone; the error summary walks the list.
 */
#include "core/vocabulary/messages.h"

#include <algorithm>

namespace qln {

void TMsgData::Assign(const TMsgData& src) {
  Msg = src.Msg;
  MsgType = src.MsgType;
  FileName = src.FileName;
  PosX = src.PosX;
  PosY = src.PosY;
  Obj = src.Obj;
}

void TMsgManager::Clear() {
  messages_.clear();
  counts_ = {};
}

void TMsgManager::Add(TMsgData&& m) {
  // A type outside the known range is stored but not counted, which keeps the index inside
  // counts_.
  if (const auto type = static_cast<std::size_t>(m.MsgType); type < kMsgTypeCount) ++counts_[type];
  messages_.push_back(std::move(m));
}

void TMsgManager::AddMsg(std::string_view aMsg, TMsgType aMsgType, const TObject* aObj) {
  TMsgData m;
  m.Msg = aMsg;
  m.MsgType = aMsgType;
  m.Obj = aObj;
  Add(std::move(m));
}

void TMsgManager::AddScriptMsg(std::string_view aMsg, std::string_view aFileName, int aPosX, int aPosY,
                               TMsgType aMsgType) {
  TMsgData m;
  m.Msg = aMsg;
  m.MsgType = aMsgType;
  m.FileName = aFileName;
  m.PosX = aPosX;
  m.PosY = aPosY;
  Add(std::move(m));
}

void TMsgManager::AddObjMsg(std::string_view aMsg, const TObject* aObj, int aPosX, int aPosY,
                            TMsgType aMsgType) {
  TMsgData m;
  m.Msg = aMsg;
  m.MsgType = aMsgType;
  m.PosX = aPosX;
  m.PosY = aPosY;
  m.Obj = aObj;
  Add(std::move(m));
}

// Adds the counters whose bit is set: with counters 4, 2, 1 and mask 5 (bits 0 and 2) the answer
// is 5. Higher bits are ignored.
int TMsgManager::CountOf(unsigned aTypeMask) const {
  int n = 0;
  for (unsigned type = 0; type < kMsgTypeCount; ++type)
    if ((aTypeMask & (1u << type)) != 0) n += counts_[type];
  return n;
}

void TMsgManager::CopyFrom(const TMsgManager* aMsgMngr) {
  if (aMsgMngr == nullptr) return;
  // The count is taken first and the source read by index, so copying a list
  // into itself appends each message once instead of chasing its own tail.
  const std::size_t n = aMsgMngr->messages_.size();
  messages_.reserve(messages_.size() + n);
  for (std::size_t i = 0; i < n; ++i) {
    TMsgData m;
    m.Assign(aMsgMngr->messages_[i]);
    Add(std::move(m));
  }
}

std::string TMsgManager::ErrSummary() const {
  std::string s;
  bool first = true;
  for (const TMsgData& m : messages_) {
    // The flag, not an empty s, decides on the separator, so an empty first error text still gets
    // its line break.
    if (m.MsgType != TMsgType::mt_Err) continue;
    if (!first) s += "\r\n";
    s += m.Msg;
    first = false;
  }
  return s;
}

}  // namespace qln

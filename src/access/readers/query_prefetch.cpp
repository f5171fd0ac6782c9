#include "access/readers/query_prefetch.h"

#include <exception>
#include <string>
#include <system_error>
#include <utility>

#include "access/connection/connection.h"

namespace qln {

TQueryPrefetch::TQueryPrefetch(const TQLNCustomConnection& aConnection, bool aParamCheck,
                               const std::vector<TLines>& aSetup,
                               const std::vector<std::vector<TLines>>& aLanes)
    : setup_(aSetup) {
  // Everything a lane's thread touches is made here, before any thread runs:
  // a query made on a lane's thread would register with its twin while the
  // reader's thread lets a taken query of that twin go.
  for (const std::vector<TLines>& queries : aLanes) {
    if (queries.empty()) continue;
    auto lane = std::make_unique<TLane>();
    try {
      lane->Twin = aConnection.MakeTwin();
    } catch (const std::exception&) {
      lane->Twin.reset();
    }
    if (lane->Twin == nullptr) break;  // the connection makes none: nothing runs ahead
    // A lane's failures are the reader's to find again on its own connection.
    lane->Twin->OnErrorMessage = [](TObject*, const std::string&) {};
    lane->Setup = lane->Twin->CreateQuery();
    if (lane->Setup == nullptr) break;
    lane->Setup->SetParamCheck(aParamCheck);
    for (const TLines& lines : queries) {
      auto slot = std::make_unique<TSlot>();
      slot->Lines = lines;
      slot->Query = lane->Twin->CreateQuery();
      if (slot->Query == nullptr) {
        slot->State = TState::Failed;
      } else {
        slot->Query->SetParamCheck(aParamCheck);
        slot->Query->SQL() = lines;
      }
      lane->Slots.push_back(slot.get());
      slots_.push_back(std::move(slot));
    }
    lanes_.push_back(std::move(lane));
  }
  for (std::size_t i = 0; i < lanes_.size(); ++i) {
    TLane& lane = *lanes_[i];
    try {
      lane.Thread = std::thread([this, &lane] { RunLane(lane); });
    } catch (const std::system_error&) {
      FailWaiting(lane);  // no thread to be had: the reader runs them itself
    }
  }
}

TQueryPrefetch::~TQueryPrefetch() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  for (auto& lane : lanes_)
    if (lane->Thread.joinable()) lane->Thread.join();
  // The queries before the twins they read through.
  slots_.clear();
  for (auto& lane : lanes_) {
    lane->Setup.reset();
    try {
      lane->Twin->SetConnected(false);
    } catch (const std::exception&) {
      // Going anyway: the session closes with the twin.
    }
    lane->Twin.reset();
  }
}

void TQueryPrefetch::FailWaiting(TLane& aLane) {
  std::lock_guard lock(mutex_);
  for (TSlot* slot : aLane.Slots)
    if (slot->State == TState::Waiting) slot->State = TState::Failed;
  changed_.notify_all();
}

void TQueryPrefetch::RunLane(TLane& aLane) {
  try {
    aLane.Twin->SetConnected(true);
    if (!aLane.Twin->Connected()) {
      FailWaiting(aLane);
      return;
    }
    for (const TLines& statement : setup_) {
      aLane.Setup->SQL() = statement;
      aLane.Setup->Open();
      aLane.Setup->Close();
    }
  } catch (const std::exception&) {
    FailWaiting(aLane);
    return;
  }
  for (TSlot* lane_slot : aLane.Slots) {
    TSlot& slot = *lane_slot;
    {
      std::lock_guard lock(mutex_);
      if (stop_) break;
      if (slot.State != TState::Waiting) continue;
    }
    bool opened = false;
    try {
      slot.Query->Open();
      opened = slot.Query->Active();
    } catch (const std::exception&) {
      opened = false;
    }
    std::lock_guard lock(mutex_);
    slot.State = opened ? TState::Ready : TState::Failed;
    changed_.notify_all();
  }
  FailWaiting(aLane);
}

std::unique_ptr<TQLNQuery> TQueryPrefetch::Take(const TLines& aLines) {
  std::unique_lock lock(mutex_);
  for (auto& slot : slots_) {
    if (slot->State == TState::Taken || slot->Lines != aLines) continue;
    changed_.wait(lock, [&slot] { return slot->State != TState::Waiting; });
    if (slot->State != TState::Ready) return nullptr;
    slot->State = TState::Taken;
    return std::move(slot->Query);
  }
  return nullptr;
}

}  // namespace qln

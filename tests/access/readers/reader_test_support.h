// What the reader tests look at: the names in a model list, the texts of a
// message list, and the Terminate flag cleared around each test.
#pragma once

#include <string>
#include <vector>

#include "core/model/db_object.h"
#include "core/model/obj_list.h"
#include "core/vocabulary/messages.h"
#include "rtl/hooks.h"

namespace qln::test {

// The names of a model list's objects, in list order.
inline std::vector<std::string> Names(const TObjList& list) {
  std::vector<std::string> out;
  for (TDbObj* obj : list) out.push_back(obj->ObjName());
  return out;
}

inline std::vector<std::string> MessageTexts(const TMsgManager& msgs) {
  std::vector<std::string> out;
  for (const TMsgData& m : msgs.Messages()) out.push_back(m.Msg);
  return out;
}

// A stop a test asks for never outlives the test.
struct TTerminateGuard {
  TTerminateGuard() { TerminateRequested = false; }
  ~TTerminateGuard() { TerminateRequested = false; }
  TTerminateGuard(const TTerminateGuard&) = delete;
  TTerminateGuard& operator=(const TTerminateGuard&) = delete;
};

}  // namespace qln::test

// The create, alter and drop passes that several kinds share: a kind whose
// objects are created, dropped, and dropped and created again when their
// texts differ, names its model list and its header texts, and these passes
// do the rest. An object left out of the comparison (CompExclude, on either
// side of a pair) is never created, altered or dropped.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/model/model_fwd.h"

namespace qln {

class TQuillon;
class TPassSection;
class TObjList;

struct TObjectPasses {
  TObjList TCustomObjs::*List;
  // The header texts of the three passes, passed to Header.
  std::string_view Create;
  std::string_view Alter;
  std::string_view Drop;
  // Writes a header: "/* text */" (PlainComment), or the comment of the
  // dialect made by the object the pass is at (DialectComment).
  std::string (*Header)(const TDbObj& by, std::string_view text);
};

std::string PlainComment(const TDbObj& by, std::string_view text);
std::string DialectComment(const TDbObj& by, std::string_view text);

// Every master object that is not in the target at this point of the script:
// the ones without a counterpart, and paired ones the script took apart on the
// way (an operator class goes when an operator it uses changes). `after` runs
// after each creation.
void CreateObjects(TQuillon& Quillon, const TObjectPasses& kind,
                   const std::function<void(TDbObj& m)>& after = {});
// Every pair whose Def texts differ: the target's is dropped, the master's
// created. `after` runs for every pair, recreated or not, and calls
// section.Item() before it writes anything.
void AlterObjects(
    TQuillon& Quillon, const TObjectPasses& kind,
    const std::function<void(TDbObj& m, TDbObj& t, bool recreated, TPassSection& section)>& after = {});
// Every target object without a counterpart that is still there.
void DropObjects(TQuillon& Quillon, const TObjectPasses& kind);

}  // namespace qln

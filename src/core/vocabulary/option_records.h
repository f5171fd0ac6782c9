// Small option records held by Oracle and MS SQL object classes: physical
// attributes of a table or index, object-type directives, and index WITH options.
#pragma once

#include <cstdint>
#include <string>

#include "rtl/compact_string.h"

namespace qln {

// Oracle physical attributes of a table or index. 0 / empty means "not given".
class TTableSpace {
 public:
  std::int32_t PctFree = 0;
  std::int32_t PctUsed = 0;
  std::int32_t IniTrans = 0;
  std::int32_t MaxTrans = 0;
  TCompactString Storage;  // text of the storage clause

  // One line per given attribute ("pctfree 10", ..., "storage" + CR LF + Storage),
  // trimmed so that the text starts with a keyword and ends without a line break.
  std::string Def() const;
  void Clear();
  bool IsEmpty() const;
  // Fills the gaps of each side from the other; values given on both sides stay,
  // so a real difference remains a difference.
  void AssignDiffs(TTableSpace& ATblSpace);
};

// Oracle object-type directives.
class TTypeDirective {
 public:
  bool NotInstantiable = false;
  bool NotFinal = false;
  bool Final = false;
  bool Instantiable = false;
  bool Overriding = false;

  // "OVERRIDING NOT INSTANTIABLE NOT FINAL INSTANTIABLE FINAL " for whatever is set;
  // empty when nothing is.
  std::string Def() const;
};

// MS SQL index WITH options. 0 means "not given" for the numbers.
class TIndexOptions {
 public:
  std::int32_t FillFactor = 0;
  std::int32_t MaxDop = 0;
  bool PadIndex = false;
  bool IgnoreDupKey = false;
  bool StatisticsNorecompute = false;
  bool AllowRowLocks = false;
  bool AllowPageLocks = false;
  bool SortInTempDb = false;
  bool DropExisting = false;
  bool Online = false;
  TCompactString Using;

  // Resets every option except DropExisting and Using, which describe how the
  // index is built rather than the index itself.
  void Clear();
  // "(FILLFACTOR = 80, ONLINE = ON)" for what is set; empty when nothing is.
  // DropExisting and Using are not part of it.
  std::string Def() const;
};

}  // namespace qln

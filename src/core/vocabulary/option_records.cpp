/*
 * Turns option records into SQL text and, for the Oracle physical attributes, also tests and
 * merges them. A number of 0, an empty text or a false flag adds nothing to the output. Each Def
 * method appends its parts in a fixed order and then settles the separator left at the end, by
 * trimming, by cutting or by a condition.
 */
#include "core/vocabulary/option_records.h"

#include <string_view>

namespace qln {

namespace {

// Trims every character up to blank (code <= 32) from both ends.
std::string TrimBlanksAndControls(std::string_view s) {
  // The cast to unsigned char matters: where char is signed, UTF-8 bytes above 127 would be
  // negative and be trimmed as blanks. A text of blanks alone gives an empty result.
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return std::string(s.substr(b, e - b));
}

// Writes to `mine` alone, so a pair is completed by a second call with the arguments swapped.
void FillGap(std::int32_t& mine, std::int32_t other) {
  if (mine == 0 && other != 0) mine = other;
}
void FillGap(TCompactString& mine, const TCompactString& other) {
  if (mine.empty() && !other.empty()) mine = other;
}

}  // namespace

std::string TTableSpace::Def() const {
  std::string s;
  // Every line is indented and ended alike; the final trim removes the outer blanks. PctFree 10
  // and IniTrans 2 give "pctfree 10", CR LF, "   initrans 2".
  auto line = [&s](std::string_view keyword, std::int32_t v) {
    if (v == 0) return;
    s += "   ";
    s += keyword;
    s += ' ';
    s += std::to_string(v);
    s += "\r\n";
  };
  line("pctfree", PctFree);
  line("pctused", PctUsed);
  line("initrans", IniTrans);
  line("maxtrans", MaxTrans);
  if (!Storage.empty()) {
    s += "   storage\r\n";
    s += Storage;
  }
  return TrimBlanksAndControls(s);
}

void TTableSpace::Clear() {
  PctFree = 0;
  PctUsed = 0;
  IniTrans = 0;
  MaxTrans = 0;
  Storage.clear();
}

bool TTableSpace::IsEmpty() const {
  return PctFree == 0 && PctUsed == 0 && IniTrans == 0 && MaxTrans == 0 && Storage.empty();
}

// Changes both records. With PctFree 10 here and 0 there, and PctUsed 0 here and 40 there, both
// end with 10 and 40; PctFree 10 against 20 stays as it is.
void TTableSpace::AssignDiffs(TTableSpace& ATblSpace) {
  FillGap(PctFree, ATblSpace.PctFree);
  FillGap(PctUsed, ATblSpace.PctUsed);
  FillGap(IniTrans, ATblSpace.IniTrans);
  FillGap(MaxTrans, ATblSpace.MaxTrans);
  FillGap(Storage, ATblSpace.Storage);

  FillGap(ATblSpace.PctFree, PctFree);
  FillGap(ATblSpace.PctUsed, PctUsed);
  FillGap(ATblSpace.IniTrans, IniTrans);
  FillGap(ATblSpace.MaxTrans, MaxTrans);
  FillGap(ATblSpace.Storage, Storage);
}

// Flags are written independently, without a check for contradictory pairs. Apart from a closing
// NOT FINAL, the text ends with a blank.
std::string TTypeDirective::Def() const {
  std::string s;
  if (Overriding) s += "OVERRIDING ";
  if (NotInstantiable) s += "NOT INSTANTIABLE ";
  if (NotFinal) {
    s += "NOT FINAL";
    // No blank after NOT FINAL when it ends the text, but one when a directive
    // follows, or the two words would run together ("NOT FINALINSTANTIABLE").
    if (Instantiable || Final) s += ' ';
  }
  if (Instantiable) s += "INSTANTIABLE ";
  if (Final) s += "FINAL ";
  return s;
}

void TIndexOptions::Clear() {
  PadIndex = false;
  FillFactor = 0;
  IgnoreDupKey = false;
  StatisticsNorecompute = false;
  AllowRowLocks = false;
  AllowPageLocks = false;
  SortInTempDb = false;
  Online = false;
  MaxDop = 0;
}

std::string TIndexOptions::Def() const {
  std::string s;
  if (PadIndex) s += "PAD_INDEX = ON, ";
  if (FillFactor != 0) s += "FILLFACTOR = " + std::to_string(FillFactor) + ", ";
  if (IgnoreDupKey) s += "IGNORE_DUP_KEY = ON, ";
  if (StatisticsNorecompute) s += "STATISTICS_NORECOMPUTE = ON, ";
  if (AllowRowLocks) s += "ALLOW_ROW_LOCKS = ON, ";
  if (AllowPageLocks) s += "ALLOW_PAGE_LOCKS = ON, ";
  if (SortInTempDb) s += "SORT_IN_TEMPDB = ON, ";
  if (Online) s += "ONLINE = ON, ";
  if (MaxDop != 0) s += "MAXDOP = " + std::to_string(MaxDop) + ", ";
  // Must come before the cut: on an empty string size() - 2 would wrap to a huge length and resize
  // would throw.
  if (s.empty()) return s;
  s.resize(s.size() - 2);  // the last ", "
  return "(" + s + ")";
}

}  // namespace qln

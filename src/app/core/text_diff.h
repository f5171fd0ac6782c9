// The line difference behind the side-by-side view of two definitions: every
// line reduced to a 32-bit hash (HashLine), then the shortest edit script
// between the two hash sequences (TDiff), with deletions and additions that
// meet folded into modifications. TDiff never processes window events, so no
// handler can start a second difference in the middle of one.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

namespace qln {

enum class TChangeKind : std::uint8_t { ckNone = 0, ckAdd = 1, ckDelete = 2, ckModify = 3 };

// One record of a difference. For ckAdd only oldIndex2/int2 are meaningful, for
// ckDelete only oldIndex1/int1; the other index is the position reached in that
// sequence, so both indexes never decrease along the records.
struct TCompareRec {
  TChangeKind Kind = TChangeKind::ckNone;
  int oldIndex1 = 0;
  int oldIndex2 = 0;
  std::int32_t int1 = 0;
  std::int32_t int2 = 0;
};

// The IEEE 802.3 CRC-32 of the low byte of each UTF-16 code unit; 0 for none.
std::uint32_t CalcCRC32(const QChar* characters, qsizetype count);
// The text HashLine hashes: blanks and tabs removed with IgnoreWhiteSpace,
// lower-cased with IgnoreCase. Lines whose hashes match are equal only when
// these texts are (two texts may share a CRC).
QString NormalisedLine(const QString& line, bool IgnoreCase, bool IgnoreWhiteSpace);
std::uint32_t HashLine(const QString& line, bool IgnoreCase, bool IgnoreWhiteSpace);

class TDiff {
 public:
  // Item i of sequence 1 and item j of sequence 2 are equal when their values
  // are and, when given, `same`(i, j) agrees.
  using TSameItems = std::function<bool(int i, int j)>;

  // Replaces the result by the difference of the two sequences. False, with no
  // records, when the run was cancelled.
  bool Execute(const std::int32_t* pints1, const std::int32_t* pints2, int len1, int len2, TSameItems same = {});
  int Count() const { return static_cast<int>(records_.size()); }
  const TCompareRec& Compare(int index) const { return records_[static_cast<std::size_t>(index)]; }
  const std::vector<TCompareRec>& Records() const { return records_; }
  void Clear() { records_.clear(); }

  // Stops a running Execute at its next step (from another thread); reset when
  // Execute starts.
  void Cancel() { cancelled_ = true; }
  bool Cancelled() const { return cancelled_; }

 private:
  bool Equal(int i, int j) const;
  // Records the difference of a[a_lo..a_hi) and b[b_lo..b_hi).
  void Diff(int a_lo, int a_hi, int b_lo, int b_hi);
  // A point on a shortest path through the box: Myers' middle snake.
  void MiddleSnake(int a_lo, int a_hi, int b_lo, int b_hi, int& x, int& y);
  void AddMatch(int i, int j);
  void AddDelete(int i, int j);
  void AddAdd(int i, int j);
  bool Poll();

  const std::int32_t* a_ = nullptr;
  const std::int32_t* b_ = nullptr;
  TSameItems same_;
  std::vector<int> vf_, vb_;
  std::vector<TCompareRec> records_;
  std::atomic<bool> cancelled_{false};
  int steps_ = 0;
};

}  // namespace qln

#include "app/core/text_diff.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include <QLocale>

namespace qln {

namespace {

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

// How many steps of the edit distance pass between two looks at Cancel.
constexpr int kPollSteps = 200;

}  // namespace

std::uint32_t CalcCRC32(const QChar* characters, qsizetype count) {
  if (count <= 0) return 0;
  std::uint32_t crc = 0xFFFFFFFFU;
  for (qsizetype i = 0; i < count; ++i) {
    const auto byte = static_cast<std::uint8_t>(characters[i].unicode() & 0xFFU);
    crc = kCrcTable[(crc ^ byte) & 0xFFU] ^ (crc >> 8);
  }
  return ~crc;
}

QString NormalisedLine(const QString& line, bool IgnoreCase, bool IgnoreWhiteSpace) {
  QString text = line;
  if (IgnoreWhiteSpace) text.removeIf([](QChar c) { return c == u' ' || c == u'\t'; });
  if (IgnoreCase) text = QLocale::system().toLower(text);
  return text;
}

std::uint32_t HashLine(const QString& line, bool IgnoreCase, bool IgnoreWhiteSpace) {
  const QString text = NormalisedLine(line, IgnoreCase, IgnoreWhiteSpace);
  return CalcCRC32(text.constData(), text.size());
}

// ---- TDiff

bool TDiff::Execute(const std::int32_t* pints1, const std::int32_t* pints2, int len1, int len2, TSameItems same) {
  cancelled_ = false;
  records_.clear();
  a_ = pints1;
  b_ = pints2;
  same_ = std::move(same);
  steps_ = 0;
  len1 = std::max(len1, 0);
  len2 = std::max(len2, 0);
  records_.reserve(static_cast<std::size_t>(std::max(len1, len2)));
  Diff(0, len1, 0, len2);
  same_ = {};
  if (cancelled_) {
    records_.clear();
    return false;
  }
  // Folding moves items between records: the side a record does not use
  // takes the position reached there, so both indexes run in order.
  int pos1 = 0, pos2 = 0;
  for (TCompareRec& rec : records_) {
    if (rec.Kind == TChangeKind::ckAdd) rec.oldIndex1 = pos1;
    if (rec.Kind == TChangeKind::ckDelete) rec.oldIndex2 = pos2;
    if (rec.Kind != TChangeKind::ckAdd) pos1 = rec.oldIndex1 + 1;
    if (rec.Kind != TChangeKind::ckDelete) pos2 = rec.oldIndex2 + 1;
  }
  return true;
}

bool TDiff::Equal(int i, int j) const {
  return a_[i] == b_[j] && (!same_ || same_(i, j));
}

bool TDiff::Poll() {
  ++steps_;
  return cancelled_;
}

void TDiff::Diff(int a_lo, int a_hi, int b_lo, int b_hi) {
  if (Poll()) return;
  while (a_lo < a_hi && b_lo < b_hi && Equal(a_lo, b_lo)) AddMatch(a_lo++, b_lo++);
  int suffix = 0;
  while (a_lo < a_hi - suffix && b_lo < b_hi - suffix && Equal(a_hi - suffix - 1, b_hi - suffix - 1)) ++suffix;
  a_hi -= suffix;
  b_hi -= suffix;
  if (a_lo == a_hi) {
    for (int j = b_lo; j < b_hi; ++j) AddAdd(a_lo, j);
  } else if (b_lo == b_hi) {
    for (int i = a_lo; i < a_hi; ++i) AddDelete(i, b_lo);
  } else {
    int x = 0, y = 0;
    MiddleSnake(a_lo, a_hi, b_lo, b_hi, x, y);
    if (cancelled_) return;
    Diff(a_lo, x, b_lo, y);
    Diff(x, a_hi, y, b_hi);
  }
  for (int s = 0; s < suffix; ++s) AddMatch(a_hi + s, b_hi + s);
}

// Myers' linear-space search: a forward and a backward search of D-paths meet
// on a snake of a shortest path; the point where they meet splits the box in
// two smaller ones. The caller has removed the common head and tail, so both
// halves are smaller than the box.
void TDiff::MiddleSnake(int a_lo, int a_hi, int b_lo, int b_hi, int& x_out, int& y_out) {
  const int n = a_hi - a_lo, m = b_hi - b_lo;
  const int delta = n - m;
  const bool odd = (delta & 1) != 0;
  const int max_d = (n + m + 1) / 2;
  // Forward diagonals lie within ±(max_d + 1), backward ones within that of delta.
  const int offset = max_d + std::abs(delta) + 2;
  vf_.assign(static_cast<std::size_t>(2 * offset + 1), 0);
  vb_.assign(static_cast<std::size_t>(2 * offset + 1), 0);
  int* vf = vf_.data() + offset;
  int* vb = vb_.data() + offset;
  vf[1] = 0;
  vb[delta - 1] = n;
  for (int d = 0; d <= max_d; ++d) {
    if (steps_ % kPollSteps == 0 && cancelled_) return;
    Poll();
    for (int k = -d; k <= d; k += 2) {
      int x = (k == -d || (k != d && vf[k - 1] < vf[k + 1])) ? vf[k + 1] : vf[k - 1] + 1;
      int y = x - k;
      while (x < n && y < m && Equal(a_lo + x, b_lo + y)) ++x, ++y;
      vf[k] = x;
      if (odd && k >= delta - (d - 1) && k <= delta + (d - 1) && vb[k] <= vf[k]) {
        x_out = a_lo + x;
        y_out = b_lo + y;
        return;
      }
    }
    for (int k = -d; k <= d; k += 2) {
      const int kk = k + delta;
      int x = (k == d || (k != -d && vb[kk - 1] < vb[kk + 1])) ? vb[kk - 1] : vb[kk + 1] - 1;
      int y = x - kk;
      while (x > 0 && y > 0 && Equal(a_lo + x - 1, b_lo + y - 1)) --x, --y;
      vb[kk] = x;
      if (!odd && kk >= -d && kk <= d && vb[kk] <= vf[kk]) {
        x_out = a_lo + x;
        y_out = b_lo + y;
        return;
      }
    }
  }
  // Unreachable for two non-empty boxes: the searches meet by step max_d.
  x_out = a_lo + n / 2;
  y_out = b_lo + m / 2;
}

void TDiff::AddMatch(int i, int j) {
  records_.push_back({TChangeKind::ckNone, i, j, a_[i], b_[j]});
}

// A deletion meeting a trailing run of additions turns the run's earliest
// addition into a modification (and an addition a run of deletions, below),
// so k deleted and m added lines give min(k, m) modifications first.
void TDiff::AddDelete(int i, int j) {
  if (!records_.empty() && records_.back().Kind == TChangeKind::ckAdd) {
    std::size_t first = records_.size() - 1;
    while (first > 0 && records_[first - 1].Kind == TChangeKind::ckAdd) --first;
    TCompareRec& rec = records_[first];
    rec.Kind = TChangeKind::ckModify;
    rec.oldIndex1 = i;
    rec.int1 = a_[i];
    return;
  }
  records_.push_back({TChangeKind::ckDelete, i, j, a_[i], 0});
}

void TDiff::AddAdd(int i, int j) {
  if (!records_.empty() && records_.back().Kind == TChangeKind::ckDelete) {
    std::size_t first = records_.size() - 1;
    while (first > 0 && records_[first - 1].Kind == TChangeKind::ckDelete) --first;
    TCompareRec& rec = records_[first];
    rec.Kind = TChangeKind::ckModify;
    rec.oldIndex2 = j;
    rec.int2 = b_[j];
    return;
  }
  records_.push_back({TChangeKind::ckAdd, i, j, 0, b_[j]});
}

}  // namespace qln

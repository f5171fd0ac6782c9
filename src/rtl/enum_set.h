// A set over the values of an enumeration, stored as a bit mask: bit n holds the
// value of ordinal n. Sets are stored in settings and profiles as that number, so
// the raw mask goes in and out unchanged.
#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace qln {

// E must be an enumeration whose ordinals run from 0 to Count - 1, Count <= 64.
template <typename E, unsigned Count>
class EnumSet {
  static_assert(std::is_enum_v<E>);
  static_assert(Count > 0 && Count <= 64);

 public:
  using Mask = std::uint64_t;
  static constexpr unsigned kCount = Count;
  static constexpr Mask kAllBits = Count == 64 ? ~Mask{0} : ((Mask{1} << Count) - 1);

  constexpr EnumSet() = default;
  constexpr EnumSet(std::initializer_list<E> values) {
    for (E v : values) Include(v);
  }

  static constexpr EnumSet FromMask(Mask mask) {
    EnumSet s;
    s.bits_ = mask & kAllBits;  // bits beyond the enumeration are not members
    return s;
  }
  static constexpr EnumSet All() { return FromMask(kAllBits); }

  constexpr Mask ToMask() const { return bits_; }

  constexpr bool Contains(E v) const { return (bits_ & Bit(v)) != 0; }
  constexpr EnumSet& Include(E v) {
    bits_ |= Bit(v);
    return *this;
  }
  constexpr EnumSet& Exclude(E v) {
    bits_ &= ~Bit(v);
    return *this;
  }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr unsigned Size() const { return static_cast<unsigned>(std::popcount(bits_)); }
  constexpr void Clear() { bits_ = 0; }

  // Set algebra: + union, - difference, * intersection.
  constexpr EnumSet operator+(EnumSet o) const { return FromMask(bits_ | o.bits_); }
  constexpr EnumSet operator-(EnumSet o) const { return FromMask(bits_ & ~o.bits_); }
  constexpr EnumSet operator*(EnumSet o) const { return FromMask(bits_ & o.bits_); }
  constexpr EnumSet& operator+=(EnumSet o) { return *this = *this + o; }
  constexpr EnumSet& operator-=(EnumSet o) { return *this = *this - o; }
  constexpr EnumSet& operator*=(EnumSet o) { return *this = *this * o; }
  constexpr bool Intersects(EnumSet o) const { return (bits_ & o.bits_) != 0; }
  constexpr bool IsSubsetOf(EnumSet o) const { return (bits_ & ~o.bits_) == 0; }

  constexpr bool operator==(const EnumSet&) const = default;

  // Visits the members in ordinal order.
  template <typename F>
  constexpr void ForEach(F&& f) const {
    for (unsigned i = 0; i < Count; ++i)
      if (bits_ & (Mask{1} << i)) f(static_cast<E>(i));
  }

 private:
  static constexpr Mask Bit(E v) {
    auto n = static_cast<unsigned>(v);
    return n < Count ? (Mask{1} << n) : 0;
  }
  Mask bits_ = 0;
};

}  // namespace qln

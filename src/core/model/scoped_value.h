// Sets a value for one scope and puts the old value back on every way out,
// exceptions included. Rendering a text must never leave the model changed:
// where a builder switches something for a moment (a table's SkipComputedDef,
// the model's dialect, a name), it does so through this.
//
//   ScopedValue skip(table.SkipComputedDef, true);
//   table.CreateDependDef();   // SkipComputedDef is back to its old value after the scope
#pragma once

#include <utility>

namespace qln {

template <typename T>
class ScopedValue {
 public:
  ScopedValue(T& target, T value) : target_(target), saved_(std::exchange(target, std::move(value))) {}
  ~ScopedValue() { target_ = std::move(saved_); }
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;

 private:
  T& target_;
  T saved_;
};

}  // namespace qln

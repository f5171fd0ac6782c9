// A fuzz target: one function over a byte buffer that hands the bytes to a
// reader of untrusted input through the entry point the program itself uses.
//
//   QLN_FUZZ_TARGET(pg_script) { ... input ... }
//
// Built with QLN_FUZZ_LIBFUZZER (scripts/fuzz), each target is a libFuzzer
// program of its own. Built without it, the targets register by name in the
// replay program of the test suite, which runs every kept input through them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qln::fuzz {

using TFuzzTarget = void (*)(std::string_view input);

// Files a target under its name for the replay program; true, for a static.
bool RegisterTarget(std::string_view name, TFuzzTarget target);

// Options are taken from the first byte, the text is what follows it, so the
// fuzzer reaches every option with any text.
struct TOptionByte {
  std::uint8_t Bits = 0;
  std::string_view Text;
  explicit TOptionByte(std::string_view input)
      : Bits(input.empty() ? 0 : static_cast<std::uint8_t>(input[0])), Text(input.empty() ? input : input.substr(1)) {}
  bool Bit(int n) const { return (Bits >> n & 1) != 0; }
};

}  // namespace qln::fuzz

#ifdef QLN_FUZZ_LIBFUZZER
#define QLN_FUZZ_TARGET(name)                                                          \
  static void FuzzOne(std::string_view input);                                         \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {  \
    FuzzOne(std::string_view(reinterpret_cast<const char*>(data), size));              \
    return 0;                                                                          \
  }                                                                                    \
  static void FuzzOne(std::string_view input)
#else
#define QLN_FUZZ_TARGET(name)                                                                   \
  static void FuzzOne_##name(std::string_view input);                                          \
  [[maybe_unused]] static const bool registered_##name = qln::fuzz::RegisterTarget(#name, FuzzOne_##name); \
  static void FuzzOne_##name(std::string_view input)
#endif

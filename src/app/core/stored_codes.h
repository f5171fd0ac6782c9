// How the alias and profile records keep a dialect and an InterBase/Firebird
// network protocol as numbers. The codes are in the files, so they never change.
#pragma once

#include <cstdint>

#include "core/vocabulary/types.h"

namespace qln {

// A dialect is kept as its ordinal minus one: 0 = dbInterBase, -1 = dbAbstract.
inline constexpr std::int32_t kStoredDatabaseTypeMin = -1;
inline constexpr std::int32_t kStoredDatabaseTypeMax = static_cast<std::int32_t>(kDatabaseTypeCount) - 2;

// The low byte plus one, as a byte: -1 (low byte 255) reads as dbAbstract.
constexpr TDatabaseType DatabaseTypeFromStored(std::int32_t stored) {
  return static_cast<TDatabaseType>(static_cast<std::uint8_t>((stored & 0xFF) + 1));
}
constexpr std::int32_t DatabaseTypeToStored(TDatabaseType type) {
  return static_cast<std::int32_t>(type) - 1;
}

// 0 local, 1 TCP/IP, 2 named pipe, 3 SPX; any other code reads as local.
inline constexpr std::int32_t kStoredProtocolMax = 3;
constexpr TQLNProtocol ProtocolFromStored(std::int32_t stored) {
  using enum TQLNProtocol;
  switch (stored) {
    case 1: return ptTCP;
    case 2: return ptNamedPipe;
    case 3: return ptSPX;
    default: return ptLocal;
  }
}
constexpr std::int32_t ProtocolToStored(TQLNProtocol protocol) {
  using enum TQLNProtocol;
  switch (protocol) {
    case ptTCP: return 1;
    case ptNamedPipe: return 2;
    case ptSPX: return 3;
    default: return 0;
  }
}

// A number of which only the low byte holds an enumeration's ordinal (the server
// versions of both records, and the one-byte fields of the profile file).
template <typename E>
constexpr E LowByteAs(std::int32_t value) {
  return static_cast<E>(static_cast<std::uint8_t>(value & 0xFF));
}

}  // namespace qln

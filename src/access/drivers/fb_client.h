// The Firebird client's master interface, the one entry point of its API. The
// client library is opened when the first session or service needs it (see
// client_library.h), so a program that never connects to Firebird does not load it.
#pragma once

#include <string>

namespace Firebird {
class IMaster;
class IStatus;
}  // namespace Firebird

namespace qln {

// Throws EDatabaseError naming the client when the library cannot be loaded.
Firebird::IMaster* FbMaster();

// The text of a failed call's status vector, as the client formats it.
std::string FbStatusText(const Firebird::IStatus* status);

}  // namespace qln

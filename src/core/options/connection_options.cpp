/*
 * Copies and clears connection values through the class's own qualified assignment, so fields a
 * descendant adds stay untouched.
 */
#include "core/options/connection_options.h"

namespace qln {

void TConnectionOptions::Assign(const TConnectionOptions& source) {
  if (&source == this) return;
  TConnectionOptions::operator=(source);
}

void TConnectionOptions::Clear() {
  TConnectionOptions::operator=(TConnectionOptions{});
  Protocol = TQLNProtocol::ptLocal;
}

}  // namespace qln

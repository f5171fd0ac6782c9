/*
 * Copies script options through the defaulted memberwise assignment, skipping self-assignment.
 */
#include "core/options/script_options.h"

namespace qln {

void TScriptOptions::Assign(const TScriptOptions& source) {
  if (&source == this) return;
  TScriptOptions::operator=(source);
}

}  // namespace qln

// The place of a node among its siblings, for item models over trees of
// owned children.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace qln {

// A view asks for a node's row for every parent it walks through, so each
// node keeps its last known place as a first guess (`hint` gives access to
// it), checked before use; when the level was built, sorted or changed since,
// one pass sets every sibling's place. A level of 20,000 nodes is then not
// searched on every call.
template <class Node, class Hint>
int RowAmongSiblings(const std::vector<std::unique_ptr<Node>>& siblings, const Node* self, Hint hint) {
  const std::size_t guess = hint(*self);
  if (guess < siblings.size() && siblings[guess].get() == self) return static_cast<int>(guess);
  int row = 0;
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    hint(*siblings[i]) = i;
    if (siblings[i].get() == self) row = static_cast<int>(i);
  }
  return row;
}

}  // namespace qln

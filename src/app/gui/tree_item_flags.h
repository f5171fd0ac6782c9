// The flags of a node in the item models over our own trees.
#pragma once

#include <Qt>

namespace qln {

// A node without children says so: a view then records no expanded state for
// it, which "Expand all" would otherwise do for every leaf (most of the rows of
// a large tree). Only for models whose nodes gain children through a reset.
inline Qt::ItemFlags TreeNodeFlags(bool hasChildren) {
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  if (!hasChildren) flags |= Qt::ItemNeverHasChildren;
  return flags;
}

}  // namespace qln

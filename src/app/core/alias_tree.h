// The alias tree: folders and database aliases, each node owning its record.
// The main window's alias tree and every alias picker hold one; records move
// between trees only as copies (Assign), never shared.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "app/core/db_info_data.h"

namespace qln {

class TAliasTree;

class TAliasNode {
 public:
  TDBInfoData Data;  // the node's record, owned with the node

  // The folder holding the node; null at the root.
  TAliasNode* Parent() const { return parent_ != nullptr && parent_->parent_ != nullptr ? parent_ : nullptr; }
  const std::vector<std::unique_ptr<TAliasNode>>& Children() const { return children_; }
  // Position among its siblings.
  std::size_t Index() const;
  // True when `ancestor` is this node or holds it, at any depth.
  bool IsWithin(const TAliasNode* ancestor) const;

 private:
  friend class TAliasTree;
  TAliasNode* parent_ = nullptr;  // not owned; the tree's hidden root for top-level nodes
  std::vector<std::unique_ptr<TAliasNode>> children_;
};

class TAliasTree {
 public:
  TAliasTree();
  TAliasTree(const TAliasTree&) = delete;
  TAliasTree& operator=(const TAliasTree&) = delete;

  // Top-level nodes.
  const std::vector<std::unique_ptr<TAliasNode>>& Roots() const { return root_.children_; }
  bool Empty() const { return root_.children_.empty(); }
  // The first top-level node; null when the tree is empty.
  TAliasNode* First() const { return Empty() ? nullptr : root_.children_.front().get(); }
  // Every node of the whole tree.
  std::size_t Count() const;

  // Adds a node as the last child of `parent` (null: at the root).
  TAliasNode* Add(TAliasNode* parent, const TDBInfoData& data);
  // Moves a node, with its children, to the end of `parent`'s children (null: the
  // root). A node cannot be moved into itself or below itself: that is refused
  // and false returned.
  bool Move(TAliasNode* node, TAliasNode* parent);
  // Removes a node with its children.
  void Delete(TAliasNode* node);
  void Clear();

  // Every node in pre-order: each node before its children, children in order.
  std::vector<TAliasNode*> PreOrder() const;

  // Orders every level: folders before aliases, each group by DbAlias in the
  // user's locale, case-sensitively. Equal names keep their order.
  void Sort();

  // Replaces this tree's content with copies of another's records and shape.
  void CopyFrom(const TAliasTree& source);

 private:
  TAliasNode root_;  // hidden: its children are the top-level nodes
};

// Places every node that is not yet Linked under the folder its ParentID names
// (the file lists nodes flat; a child may come before its folder). A node whose
// ParentID is 0, names no node, or names the node itself or one below it ends at
// the root with ParentID 0. Every node is Linked afterwards.
void LinkAliasTree(TAliasTree& Tree);

// The first alias (never a folder) in pre-order whose DbAlias equals the name
// exactly, case included; null when there is none.
TAliasNode* FindAlias(const TAliasTree& Tree, std::string_view Name);

// The alias a picker chose: the node of that ID when it is still an alias of
// that name (two aliases may share a name, and the user picked one of them),
// else the first alias of the name (an ID of 0, as the command line and the
// settings give, or a node renamed or deleted since).
TAliasNode* FindPickedAlias(const TAliasTree& Tree, std::int32_t ID, std::string_view Name);

}  // namespace qln

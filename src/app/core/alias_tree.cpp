#include "app/core/alias_tree.h"

#include <algorithm>

#include "app/core/qt_text.h"

namespace qln {

std::size_t TAliasNode::Index() const {
  const auto& siblings = parent_->children_;
  for (std::size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return i;
  return 0;
}

bool TAliasNode::IsWithin(const TAliasNode* ancestor) const {
  for (const TAliasNode* n = this; n != nullptr; n = n->parent_)
    if (n == ancestor) return true;
  return false;
}

TAliasTree::TAliasTree() = default;

std::size_t TAliasTree::Count() const {
  return PreOrder().size();
}

TAliasNode* TAliasTree::Add(TAliasNode* parent, const TDBInfoData& data) {
  TAliasNode* owner = parent != nullptr ? parent : &root_;
  auto node = std::make_unique<TAliasNode>();
  node->Data = data;
  node->parent_ = owner;
  owner->children_.push_back(std::move(node));
  return owner->children_.back().get();
}

bool TAliasTree::Move(TAliasNode* node, TAliasNode* parent) {
  TAliasNode* owner = parent != nullptr ? parent : &root_;
  if (node == nullptr || owner->IsWithin(node)) return false;
  auto& from = node->parent_->children_;
  const auto it = std::find_if(from.begin(), from.end(), [node](const auto& c) { return c.get() == node; });
  std::unique_ptr<TAliasNode> moved = std::move(*it);
  from.erase(it);
  moved->parent_ = owner;
  owner->children_.push_back(std::move(moved));
  return true;
}

void TAliasTree::Delete(TAliasNode* node) {
  if (node == nullptr) return;
  auto& from = node->parent_->children_;
  std::erase_if(from, [node](const auto& c) { return c.get() == node; });
}

void TAliasTree::Clear() {
  root_.children_.clear();
}

namespace {

void CollectPreOrder(const TAliasNode& node, std::vector<TAliasNode*>& out) {
  for (const auto& child : node.Children()) {
    out.push_back(child.get());
    CollectPreOrder(*child, out);
  }
}

bool SortsBefore(const TAliasNode& a, const TAliasNode& b) {
  if (a.Data.IsFolder() != b.Data.IsFolder()) return a.Data.IsFolder();
  return QString::localeAwareCompare(ToQString(a.Data.DbAlias), ToQString(b.Data.DbAlias)) < 0;
}

void SortLevel(std::vector<std::unique_ptr<TAliasNode>>& level) {
  std::stable_sort(level.begin(), level.end(), [](const auto& a, const auto& b) { return SortsBefore(*a, *b); });
}

void CopyChildren(TAliasTree& tree, TAliasNode* to, const TAliasNode& from) {
  for (const auto& child : from.Children()) {
    TAliasNode* copy = tree.Add(to, TDBInfoData{});
    copy->Data.Assign(&child->Data);
    CopyChildren(tree, copy, *child);
  }
}

}  // namespace

std::vector<TAliasNode*> TAliasTree::PreOrder() const {
  std::vector<TAliasNode*> out;
  CollectPreOrder(root_, out);
  return out;
}

void TAliasTree::Sort() {
  SortLevel(root_.children_);
  for (TAliasNode* node : PreOrder()) SortLevel(node->children_);
}

void TAliasTree::CopyFrom(const TAliasTree& source) {
  if (&source == this) return;
  Clear();
  CopyChildren(*this, nullptr, source.root_);
}

void LinkAliasTree(TAliasTree& Tree) {
  // Each pass links the first unlinked node that finds its folder and starts
  // again, because the move changes the order of the walk; nodes that end at the
  // root are settled within the pass. The loop ends with a pass that links nothing
  // by a move. Every pass settles at least one node, so it ends.
  for (bool again = true; again;) {
    again = false;
    for (TAliasNode* node : Tree.PreOrder()) {
      TDBInfoData& data = node->Data;
      if (data.Linked) continue;
      if (data.ParentID == 0) {
        data.Linked = true;
        again = true;
        break;
      }
      // Every node with that ID, except the node itself and the nodes below it: a
      // record cannot hold itself. With two such folders the node ends under the
      // last one in pre-order, as if it had been moved under each in turn.
      TAliasNode* folder = nullptr;
      bool names_itself = false;
      for (TAliasNode* candidate : Tree.PreOrder()) {
        if (candidate->Data.ID != data.ParentID) continue;
        if (candidate->IsWithin(node))
          names_itself = true;
        else
          folder = candidate;
      }
      if (folder != nullptr) {
        Tree.Move(node, folder);
        data.Linked = true;
        again = true;
        break;
      }
      // A node whose folder is missing stays where it is; one that would hold
      // itself goes to the root. Either is saved at the root from now on.
      if (names_itself && node->Parent() != nullptr) Tree.Move(node, nullptr);
      data.ParentID = 0;
      data.Linked = true;
    }
  }
}

TAliasNode* FindAlias(const TAliasTree& Tree, std::string_view Name) {
  for (TAliasNode* node : Tree.PreOrder())
    if (!node->Data.IsFolder() && node->Data.DbAlias == Name) return node;
  return nullptr;
}

TAliasNode* FindPickedAlias(const TAliasTree& Tree, std::int32_t ID, std::string_view Name) {
  if (ID != 0)
    for (TAliasNode* node : Tree.PreOrder())
      if (node->Data.ID == ID && !node->Data.IsFolder() && node->Data.DbAlias == Name) return node;
  return FindAlias(Tree, Name);
}

}  // namespace qln

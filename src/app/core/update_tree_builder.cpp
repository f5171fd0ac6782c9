/*
 * Turns an executor's statements into a tree in one of five modes: a flat list, by kind, by action
 * then kind, by kind then action, or only the statements with errors. The grouped modes use each
 * statement's Select flag as an "already placed" mark, which is why Build clears the flags before
 * filling and collects the unplaced ones last. Grouped trees are then sorted, and a lookup from
 * statement to node is built. Nodes point at the executor's statements without owning them, so the
 * statements must outlive the tree.
 */
#include "app/core/update_tree_builder.h"

#include <algorithm>

#include <QCollator>

#include "app/core/qt_text.h"
#include "core/script/sql_exec.h"
#include "core/script/statement.h"
#include "app/core/tree_rows.h"

namespace qln {

namespace {

using enum TDbObject;
using enum TDbOperation;

struct TAction {
  const char* Caption;
  TDbOperation Operation;
  int Image;
};
// These are the operations that get a heading. A statement whose ActionOf result is not in this
// table ends up under "Other..." in modes 2 and 3.
constexpr TAction kActions[] = {{"CREATE:", odbCreate, 16}, {"ALTER:", odbAlter, 17}, {"DROP:", odbDrop, 18},
                                {"INSERT:", odbInsert, 16}, {"UPDATE:", odbUpdate, 17}, {"DELETE:", odbDelete, 18}};

// A field statement belongs with its table.
TDbObject KindOf(const TStatement& st) {
  // KindGroups has no entry for dboField, so without this mapping field statements would miss the
  // "Tables" group.
  return st.ObjType == dboField ? dboTable : st.ObjType;
}

// Statements that AddOtherGroup leaves out even when no group took them. A connect statement
// skipped this way can still appear in the flat modes.
bool Leftover(const TStatement& st) {
  return st.Typ == TStatType::stConnect || st.Typ == TStatType::st_Commit || st.Typ == TStatType::stComment ||
         st.Operation == odbCommit || st.Operation == odbComment;
}

// A node of the tree's own: an action, a kind group or "Other...".
std::unique_ptr<TUpdNode> Heading(const char* caption, int image, TUpdNodeType type,
                                  TDbOperation operation = odbUnknown, TDbObject kind = dboUnknown) {
  // The statement pointer stays null, which is how Text, Index and FirstStatementNode tell a
  // heading from a statement.
  auto node = std::make_unique<TUpdNode>();
  node->Caption = caption;
  node->ImageIndex = image;
  node->NodeType = type;
  node->Operation = operation;
  node->ObjType = kind;
  return node;
}

void SortNodes(TUpdNode& node, const QCollator& collator) {
  // Stable, so statements with equal captions keep their script order. Headings are sorted too:
  // "ALTER:" comes before "CREATE:" whatever the order of kActions.
  std::stable_sort(node.Children.begin(), node.Children.end(), [&collator](const auto& a, const auto& b) {
    return collator.compare(ToQString(a->Text()), ToQString(b->Text())) < 0;
  });
  for (auto& child : node.Children) SortNodes(*child, collator);
}

}  // namespace

int TUpdNode::Row() const {
  if (Parent == nullptr) return 0;
  return RowAmongSiblings(Parent->Children, this,
                          [](const TUpdNode& node) -> std::size_t& { return node.row_hint_; });
}

TUpdNode* TUpdNode::Add(std::unique_ptr<TUpdNode> child) {
  child->Parent = this;
  // The vector owns the node through a pointer, so the address returned stays valid when the
  // vector grows or is sorted.
  Children.push_back(std::move(child));
  return Children.back().get();
}

std::string TUpdNode::Text() const {
  if (statement == nullptr) return Caption;
  std::string caption = statement->Caption();
  // A statement without a caption shows its first line of text; with neither, the result is empty.
  if (caption.empty() && !statement->Text.empty()) caption = statement->Text.front();
  return caption;
}

// Each kind belongs to at most one group per dialect. A kind without a group there, such as
// dboFunction outside dbInterBase, falls through to "Other...".
std::vector<TUpdateTreeBuilder::TKindGroup> TUpdateTreeBuilder::KindGroups(TDatabaseType db) {
  using enum TDatabaseType;
  std::vector<TKindGroup> groups;
  if (db == dbMSSQL) {
    groups.push_back({"Rules", {dboRule}, 0});
    groups.push_back({"Defaults", {dboDefault}, 0});
    groups.push_back({"User datatypes", {dboDomain}, 0});
  } else if (db == dbOracle) {
    groups.push_back({"Types", {dboDomain}, 0});
  } else {
    groups.push_back({"Domains", {dboDomain}, 0});
  }
  if (db == dbInterBase) groups.push_back({"Functions", {dboFunction}, 6});
  groups.push_back({"Tables", {dboTable}, 1});
  groups.push_back({"Views", {dboView}, 2});
  if (db == dbOracle) groups.push_back({"Sequence's", {dboGenerator}, 3});
  if (db == dbInterBase) groups.push_back({"Generators", {dboGenerator}, 3});
  groups.push_back({"Exceptions", {dboException}, 7});
  groups.push_back({"Procedures", {dboProcedure}, 4});
  groups.push_back({"Triggers", {dboTrigger}, 5});
  groups.push_back({"Indices", {dboIndex}, 8});
  groups.push_back({"Primary keys", {dboPKey}, 12});
  groups.push_back({"Unique constraints", {dboUnique}, 14});
  groups.push_back({"Foreign keys", {dboFKey}, 13});
  groups.push_back({"Check constraints", {dboCheck}, 15});
  groups.push_back({"Roles", {dboRole}, 9});
  groups.push_back({"Grants", {dboGrant}, 11});
  if (db == dbOracle) groups.push_back({"Packages", {dboPackage}, 4});
  return groups;
}

// Folds the helper operations into the headed ones. Note that odbEmptyDrop counts as an
// alteration, not as a drop.
TDbOperation TUpdateTreeBuilder::ActionOf(TDbOperation op) {
  switch (op) {
    case odbEmptyCreate: return odbCreate;
    case odbEmpty:
    case odbRestore:
    case odbEmptyDrop: return odbAlter;
    default: return op;
  }
}

void TUpdateTreeBuilder::Clear() {
  root_.Children.clear();
  // The lookup holds raw pointers into the tree, so it must be emptied together with it.
  nodes_.clear();
}

std::unique_ptr<TUpdNode> TUpdateTreeBuilder::StatementNode(TStatement* st, TUpdNodeType type) const {
  auto node = std::make_unique<TUpdNode>();
  node->statement = st;
  node->StateIndex = st->Disabled ? 1 : 0;
  node->NodeType = type;
  node->ObjType = st->ObjType;
  node->Operation = st->Operation;
  return node;
}

void TUpdateTreeBuilder::Build(TCustomSQLExec* exec, int mode) {
  Clear();
  // Out-of-range modes are pulled to the nearest end: -1 gives the flat list, 7 the errors-only
  // list.
  mode_ = std::clamp(mode, 0, 4);
  if (exec == nullptr) return;
  // A previous grouped build leaves its marks set; without this reset those statements would be
  // missing from the new tree.
  for (int i = 0; i < exec->StatementsCount(); ++i)
    if (TStatement* st = exec->GetStatement(i)) st->Select = false;
  switch (mode_) {
    case 0: BuildFlat(*exec, false); break;
    case 1: BuildGroups(*exec); break;
    case 2: BuildActions(*exec); break;
    case 3: BuildObjects(*exec); break;
    default: BuildFlat(*exec, true); break;
  }
  // The flat modes are left in script order.
  if (mode_ >= 1 && mode_ <= 3) Sort();
  Index(root_);
}

void TUpdateTreeBuilder::BuildFlat(TCustomSQLExec& exec, bool errorsOnly) {
  for (int i = 0; i < exec.StatementsCount(); ++i) {
    TStatement* st = exec.GetStatement(i);
    if (st == nullptr || st->Typ == TStatType::st_Commit || st->Typ == TStatType::stComment) continue;
    if (errorsOnly && st->ErrMsg.empty()) continue;
    root_.Add(StatementNode(st, TUpdNodeType::unUnknown));
  }
}

// Moves nothing twice: a statement marked by an earlier group is skipped. With odbUnknown as the
// action, every operation matches. For example, a dboField statement with odbEmptyDrop is treated
// as dboTable and odbAlter, so mode 2 puts it under "ALTER:", "Tables". The result tells the
// caller whether the group is worth keeping.
bool TUpdateTreeBuilder::FillGroup(TUpdNode& group, TCustomSQLExec& exec, const std::vector<TDbObject>& kinds,
                                   TDbOperation action) {
  bool any = false;
  for (int i = 0; i < exec.StatementsCount(); ++i) {
    TStatement* st = exec.GetStatement(i);
    if (st == nullptr || st->Select) continue;
    if (std::find(kinds.begin(), kinds.end(), KindOf(*st)) == kinds.end()) continue;
    if (action != odbUnknown && ActionOf(st->Operation) != action) continue;
    st->Select = true;
    group.Add(StatementNode(st, TUpdNodeType::unStatement));
    any = true;
  }
  return any;
}

void TUpdateTreeBuilder::BuildGroups(TCustomSQLExec& exec) {
  for (const TKindGroup& kind : KindGroups(exec.DatabaseType())) {
    auto group = Heading(kind.Caption, kind.Image, TUpdNodeType::unObjGroup, odbUnknown, kind.Kinds.front());
    // An empty group is never attached and is freed at the end of the iteration.
    if (FillGroup(*group, exec, kind.Kinds, odbUnknown)) root_.Add(std::move(group));
  }
  AddOtherGroup(exec);
}

void TUpdateTreeBuilder::BuildActions(TCustomSQLExec& exec) {
  for (const TAction& action : kActions) {
    auto root = Heading(action.Caption, action.Image, TUpdNodeType::unAction, action.Operation);
    for (const TKindGroup& kind : KindGroups(exec.DatabaseType())) {
      auto group =
          Heading(kind.Caption, kind.Image, TUpdNodeType::unObjGroup, odbUnknown, kind.Kinds.front());
      if (FillGroup(*group, exec, kind.Kinds, action.Operation)) root->Add(std::move(group));
    }
    if (!root->Children.empty()) root_.Add(std::move(root));
  }
  AddOtherGroup(exec);
}

// The same two levels as BuildActions with their nesting swapped, so the kind heading is the one
// dropped when no action node was added to it.
void TUpdateTreeBuilder::BuildObjects(TCustomSQLExec& exec) {
  for (const TKindGroup& kind : KindGroups(exec.DatabaseType())) {
    auto group = Heading(kind.Caption, kind.Image, TUpdNodeType::unObjGroup, odbUnknown, kind.Kinds.front());
    for (const TAction& action : kActions) {
      auto node = Heading(action.Caption, action.Image, TUpdNodeType::unAction, action.Operation);
      if (FillGroup(*node, exec, kind.Kinds, action.Operation)) group->Add(std::move(node));
    }
    if (!group->Children.empty()) root_.Add(std::move(group));
  }
  AddOtherGroup(exec);
}

// Must run after the groups are filled, since a clear Select flag is what marks a statement as
// unplaced. The heading is created on the first such statement, so there is no empty "Other..."
// node.
void TUpdateTreeBuilder::AddOtherGroup(TCustomSQLExec& exec) {
  TUpdNode* other = nullptr;
  for (int i = 0; i < exec.StatementsCount(); ++i) {
    TStatement* st = exec.GetStatement(i);
    if (st == nullptr || st->Select || Leftover(*st)) continue;
    if (other == nullptr) other = root_.Add(Heading("Other...", -1, TUpdNodeType::unUnknown));
    other->Add(StatementNode(st, TUpdNodeType::unUnknown));
  }
}

void TUpdateTreeBuilder::Sort() {
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseSensitive);
  SortNodes(root_, collator);
}

void TUpdateTreeBuilder::Index(TUpdNode& node) {
  for (auto& child : node.Children) {
    // Headings are skipped, and try_emplace keeps the first node should a statement occur more
    // than once.
    if (child->statement != nullptr) nodes_.try_emplace(child->statement, child.get());
    Index(*child);
  }
}

TUpdNode* TUpdateTreeBuilder::FindStatementNode(const TStatement* st) const {
  const auto it = nodes_.find(st);
  return it != nodes_.end() ? it->second : nullptr;
}

TUpdNode* TUpdateTreeBuilder::FirstStatementNode() const {
  std::vector<const TUpdNode*> stack{&root_};
  while (!stack.empty()) {
    const TUpdNode* node = stack.back();
    stack.pop_back();
    if (node->statement != nullptr) return const_cast<TUpdNode*>(node);
    // Children are pushed in reverse so that the first one is popped next; the walk thus visits
    // nodes from top to bottom as displayed.
    for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it) stack.push_back(it->get());
  }
  return nullptr;
}

// The numbers match the group images in KindGroups and must be changed together with them. Kinds
// not listed, such as dboRule, keep the node's own ImageIndex.
int TUpdateTreeBuilder::StatementImage(const TUpdNode& node) {
  if (node.statement == nullptr) return node.ImageIndex;
  switch (node.statement->ObjType) {
    case dboDomain: return 0;
    case dboTable: return 1;
    case dboView: return 2;
    case dboGenerator: return 3;
    case dboProcedure: return 4;
    case dboTrigger: return 5;
    case dboFunction: return 6;
    case dboException: return 7;
    case dboIndex: return 8;
    case dboRole: return 9;
    case dboGrant: return 11;
    case dboPKey: return 12;
    case dboFKey: return 13;
    case dboUnique: return 14;
    case dboCheck: return 15;
    default: return node.ImageIndex;
  }
}

}  // namespace qln

// The statement tree of the update script in its five views: the statements in
// sequence (0), grouped by object kind (1), by action and then kind (2), by
// kind and then action (3), and the statements that failed (4). The forest
// holds the executor's statements without owning them; a view is built anew
// from the executor whenever it is chosen.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/vocabulary/types.h"

namespace qln {

class TCustomSQLExec;
class TStatement;

enum class TUpdNodeType : std::uint8_t { unUnknown, unAction, unObjGroup, unObject, unStatement };

struct TUpdNode {
  TStatement* statement = nullptr;  // not owned; none for group, action and "Other..." nodes
  int ImageIndex = -1;
  int StateIndex = 0;  // 0 enabled, 1 disabled, 5 error
  std::string Caption;
  TDbOperation Operation = TDbOperation::odbUnknown;
  TUpdNodeType NodeType = TUpdNodeType::unUnknown;
  TDbObject ObjType = TDbObject::dboUnknown;
  TUpdNode* Parent = nullptr;
  std::vector<std::unique_ptr<TUpdNode>> Children;

  // The node's place among its parent's children, kept as a first guess for
  // the next call (a view asks for it for every parent it walks through).
  int Row() const;
  TUpdNode* Add(std::unique_ptr<TUpdNode> child);
  // What the tree shows: a statement's caption (its first line when it has
  // none), else the node's own caption.
  std::string Text() const;

 private:
  mutable std::size_t row_hint_ = 0;  // the node's place when last looked at; checked before use
};

// The captions of the views, in mode order.
inline constexpr const char* kUpdateTreeViews[5] = {"Statements sequence", "DB-objects", "Actions: DB-objects",
                                                    "DB-Objects: Actions", "Error statements"};

class TUpdateTreeBuilder {
 public:
  // Builds view `mode` (0-4) of the executor's statements; the Select marks of
  // the statements are used and left set for those taken into a group.
  void Build(TCustomSQLExec* exec, int mode);
  void Clear();

  int Mode() const { return mode_; }
  const TUpdNode& Root() const { return root_; }
  TUpdNode& Root() { return root_; }
  // The first node, in tree order, holding the statement; none when none does.
  TUpdNode* FindStatementNode(const TStatement* st) const;
  // The first node, in tree order, holding a statement.
  TUpdNode* FirstStatementNode() const;
  // The image of a statement by its object kind, else the node's own.
  static int StatementImage(const TUpdNode& node);

 private:
  struct TKindGroup {
    const char* Caption;
    std::vector<TDbObject> Kinds;
    int Image;
  };
  static std::vector<TKindGroup> KindGroups(TDatabaseType db);
  static TDbOperation ActionOf(TDbOperation op);
  std::unique_ptr<TUpdNode> StatementNode(TStatement* st, TUpdNodeType type) const;
  void BuildFlat(TCustomSQLExec& exec, bool errorsOnly);
  void BuildGroups(TCustomSQLExec& exec);
  void BuildActions(TCustomSQLExec& exec);
  void BuildObjects(TCustomSQLExec& exec);
  // Every group node with the not yet taken statements of its kinds (and of
  // the action, when one is given) under parent; false when none was taken.
  bool FillGroup(TUpdNode& group, TCustomSQLExec& exec, const std::vector<TDbObject>& kinds,
                 TDbOperation action);
  void AddOtherGroup(TCustomSQLExec& exec);
  void Sort();
  void Index(TUpdNode& node);

  TUpdNode root_;
  int mode_ = 0;
  std::unordered_map<const TStatement*, TUpdNode*> nodes_;  // the first node of each statement
};

}  // namespace qln

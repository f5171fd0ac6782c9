// The comparison as one tree: a "Database" node, one group per object kind,
// one node per object standing for a master object and its target
// counterpart (or for an object of one side alone), each object's "Fields"
// and its "Use of..." and "Use in..." dependencies. A node's state tells
// whether the pair is equal or different, or on which side the object alone
// exists. The tree holds the models' objects without owning them; the group
// and database objects it makes are its own.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/model/db_object.h"
#include "core/vocabulary/types.h"

namespace qln {

class TCustomObjs;
class TProfileData;

// The state of a node.
enum TCompareState : int {
  csDepend = -1,      // "Use of..." / "Use in..." group or entry
  csDatabase = 0,     // the database node
  csEqual = 1,        // equal pair, or a group without differences
  csMasterOnly = 2,   // only in the master
  csDifferent = 3,    // a pair whose comparison texts differ
  csTargetOnly = 4,   // only in the target
  csGroupChanged = 5  // a group holding a node in state 2, 3 or 4
};

// The object of a group node: its kind (dboTblLIst ...) and its caption, which
// may depend on the model's dialect.
class TObjListGroup final : public TDbObj {
 public:
  TObjListGroup(TCustomObjs* aObjs, TDbObject aKind);
  std::string_view ClassName() const override { return "TObjListGroup"; }
  std::string Caption() const override;
};

struct TCompareTreeNode {
  TDbObj* Obj = nullptr;  // not owned; for a pair the target object; nil for a dependency entry
  const TDependObj* Link = nullptr;  // not owned: a dependency entry's link end
  int StateIndex = csEqual;
  TCompareTreeNode* Parent = nullptr;
  std::vector<std::unique_ptr<TCompareTreeNode>> Children;
  // Whether the view shows the children. Kept here rather than in the view: a
  // view recording its open nodes itself needs seconds for "Expand all" of a
  // large tree.
  bool Expanded = false;

  // The node's place among its parent's children. A view asks for it for every
  // parent it walks through, so each node keeps its last known place as a first
  // guess: a group of 20,000 tables is not searched on every call.
  int Row() const;
  TCompareTreeNode* AddChild(TDbObj* obj, int state, bool first = false);
  TCompareTreeNode* AddLink(const TDependObj& link);

 private:
  mutable std::size_t row_hint_ = 0;  // the node's place when last looked at; checked before use
};

// One row a view of the tree shows: a node and its depth below the top level.
struct TShownRow {
  TCompareTreeNode* Node;
  int Depth;
};

// What "Properties..." offers for a node: the objects of the other side it
// can be linked to, and the one it is linked to now.
struct TRefChoice {
  bool Field = false;   // a field of a linked table; else a table
  std::string Subject;  // the table's full name, or the field's name
  std::string Table;    // a field's table, by its full name
  std::vector<TDbObj*> Candidates;
  std::vector<std::string> Captions;  // one per candidate
  int Current = -1;                   // the present counterpart's index; -1 for none
};

class TCompareTree {
 public:
  TCompareTree();
  ~TCompareTree();
  TCompareTree(const TCompareTree&) = delete;
  TCompareTree& operator=(const TCompareTree&) = delete;

  // Rebuilds the tree from both models (not owned); with ShowDiff only the
  // differences remain.
  void BuildDataTree(TCustomObjs* MObjs, TCustomObjs* TObjs, bool ShowDiff);
  // Forgets both models and every node.
  void Clear();
  // Exchanges what this tree and `other` were built from and made (the nodes,
  // both models, the mode); the profile stays with each tree. A tree built
  // away from the window is taken over this way, and a large one handed out
  // to be freed there.
  void SwapBuild(TCompareTree& other);

  // The invisible root: its children are the top-level nodes.
  const TCompareTreeNode& Root() const { return root_; }
  TCompareTreeNode& Root() { return root_; }
  // Where a view lists the rows it shows. A build leaves it empty but with
  // room for every node, written to once: showing them all then takes no
  // fresh memory, which the system hands out slowly (about a second for a
  // million rows) and which a tree built on the run's thread gets there.
  std::vector<TShownRow>& ShownRows() { return shown_rows_; }
  TCustomObjs* MasterObjs() const { return m_objs_; }
  TCustomObjs* TargetObjs() const { return t_objs_; }
  bool ShowDiff() const { return show_diff_; }

  // The caption, and the text shown after it (a group's count, a field's type ...).
  static std::string Text(const TCompareTreeNode& node);
  static std::string StaticText(const TCompareTreeNode& node);
  // The first node, in tree order, standing for obj (also as a pair's master).
  TCompareTreeNode* FindObjNode(const TDbObj* obj);
  // What the difference view shows for a node: the master's and the target's
  // definitions, each with its description as a trailing comment.
  static std::pair<std::string, std::string> NodeDefinitions(const TCompareTreeNode& node);

  // ---- With a profile: exclusions and links made by hand, recorded in the
  // profile's comparison items.
  TProfileData* ProfileData = nullptr;  // not owned
  bool ProfileModified = false;
  // The kind an exclusion records; dboUnknown for objects that cannot be
  // excluded (exceptions, functions, groups, dependency entries).
  static TDbObject CompCfgObjType(const TDbObj& obj);
  // Excludes or includes the node's object and its counterpart.
  void SetExclude(TCompareTreeNode& node, bool exclude);
  bool ExcludeObj(TDbObj& obj);
  bool IncludeObj(TDbObj& obj);
  // Links two tables of the two models as counterparts (obj2 null: splits
  // obj1's pair and forgets the link the profile recorded for it).
  void ApplyObjRef(TDbObj* obj1, TDbObj* obj2);
  // The same for two fields of two linked tables (fld2 null: splits fld1's pair).
  void ApplyFldRef(TDbObj* fld1, TDbObj* fld2);
  // What the node can be linked to by hand; none for a node that cannot be
  // (anything but a table, or a field whose table has a counterpart).
  std::optional<TRefChoice> RefChoice(const TCompareTreeNode& node) const;
  // Links the node's object to a candidate of its RefChoice (null: to none).
  // The node may be gone afterwards.
  void ApplyRefChoice(TCompareTreeNode& node, TDbObj* chosen);
  // The same for many nodes at once (a selection), and for every node.
  void SetExclude(const std::vector<TCompareTreeNode*>& nodes, bool exclude);
  void SetExcludeAll(bool exclude);
  // Splits a pair's node into a master-only node before it and a target-only one.
  void UnlinkNode(TCompareTreeNode& node);
  // Applies the profile's items to the models and the tree: links, and
  // exclusions (set on the model objects, shown or not).
  void Set_CompCfg();

 private:
  void BuildObj(TCompareTreeNode& root, TDbObject groupKind, const std::vector<TDbObj*>& m,
                const std::vector<TDbObj*>& t, bool ShowDiff);
  void BuildFields(TCompareTreeNode& node, TDbObj* master, TDbObj* target);
  void BuildDepend(TCompareTreeNode& root, TDbObj* obj);
  TDbObj* Own(std::unique_ptr<TDbObj> obj);
  TDbObj* FindModelObj(TCustomObjs& objs, TDbObject kind, const std::string& name, const std::string& field) const;
  void RemoveLinkItem(const TDbObj& master, const TDbObj& target);
  void Link(TDbObj* obj1, TDbObj* obj2);
  void RebuildChildren(TCompareTreeNode& node, TDbObj* master, TDbObj* target);
  void ReserveShownRows();

  TCompareTreeNode root_;
  std::vector<TShownRow> shown_rows_;
  TCustomObjs* m_objs_ = nullptr;
  TCustomObjs* t_objs_ = nullptr;
  bool show_diff_ = false;
  // How many link items RemoveLinkItem has taken out of the profile: a
  // replay over the profile's items knows when its list went stale.
  int link_items_removed_ = 0;
  // The group and database objects of the current build.
  std::vector<std::unique_ptr<TDbObj>> owned_;
};

// The image of an object by its kind; -1 for a kind without one.
int GetObjImageIndex(const TDbObj& obj);

}  // namespace qln

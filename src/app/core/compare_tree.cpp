/*
 * Builds the tree that sets a master and a target model side by side, answers what its nodes show,
 * and applies exclusions and hand-made links to the models, the tree and the profile.
 * BuildDataTree runs BuildObj for one group after another; BuildObj hangs dependencies and fields
 * under its nodes, and the fields go through BuildObj again as a group of their own. Nodes point
 * at model objects they do not own, while group and database objects belong to the tree. Which
 * objects are counterparts is kept in the models' RefObj, so a link changes the models first and
 * the nodes are rebuilt from that. Set_CompCfg works on the models the last build was given and
 * therefore has to come after it.
 */
#include "app/core/compare_tree.h"

#include <algorithm>
#include <array>
#include <unordered_set>
#include <optional>

#include <QCollator>
#include <QString>

#include "app/core/profile_data.h"
#include "app/core/qt_text.h"
#include "core/model/constraint.h"
#include "core/model/database_obj.h"
#include "core/model/domain.h"
#include "core/model/exception.h"
#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/model/role.h"
#include "core/model/table.h"
#include "core/model/view.h"
#include "app/core/tree_rows.h"

namespace qln {

namespace {

using enum TDbObject;

std::vector<TDbObj*> ListObjects(const TObjList& list) {
  std::vector<TDbObj*> objects;
  objects.reserve(static_cast<std::size_t>(list.Count()));
  for (TDbObj* obj : list) objects.push_back(obj);
  return objects;
}

// Tables and views list their fields under a "Fields" group.
bool HasFields(const TDbObj* obj) {
  return obj != nullptr && (obj->ObjType == dboTable || obj->ObjType == dboView);
}

// An object that is null, or neither a table nor a view, gives an empty list, so callers may pass
// either side of a pair without checking it.
std::vector<TDbObj*> FieldsOf(const TDbObj* obj) {
  std::vector<TDbObj*> fields;
  if (HasFields(obj)) obj->ForEachField([&fields](TDbObj& field) { fields.push_back(&field); });
  return fields;
}

// The object of the same name and class in a list, for the "Fields" of a
// table or view whose pairing the list does not record.
TDbObj* SameNamed(const std::vector<TDbObj*>& list, const TDbObj& obj) {
  for (TDbObj* other : list)
    if (other->ObjName() == obj.ObjName() && other->Schema() == obj.Schema() &&
        other->ObjType == obj.ObjType)
      return other;
  return nullptr;
}

// The constraint groups, by constraint type; ctKey has none.
TDbObject ConstraintGroup(TConstraintType type) {
  switch (type) {
    case TConstraintType::ctPKey: return dboPrkList;
    case TConstraintType::ctUnique: return dboUnqList;
    case TConstraintType::ctFKey: return dboFrkList;
    case TConstraintType::ctCheck:
    case TConstraintType::ctNotNull: return dboChkList;
    case TConstraintType::ctDefault: return dboCdfList;
    case TConstraintType::ctReferences: return dboRefList;
    case TConstraintType::ctKey: break;
  }
  return dboUnknown;
}

// Kinds whose nodes sort by caption; the others (groups, fields, grants) keep
// the order they were built in.
bool Sorted(const TCompareTreeNode& node) {
  // The link is tested before Obj because a node made by AddLink has a null Obj and would
  // otherwise count as unsorted.
  if (node.Link != nullptr) return true;
  const TDbObj* obj = node.Obj;
  if (obj == nullptr) return false;
  switch (obj->ObjType) {
    case dboTable: case dboView: case dboDomain: case dboFunction: case dboProcedure: case dboTrigger:
    case dboConstraint: case dboPKey: case dboFKey: case dboUnique: case dboCheck: case dboReferences:
    case dboCtrDefault: case dboIndex: case dboGenerator: case dboException: case dboPackage: case dboDefault:
    case dboRule: case dboPublication: case dboRole:
      return true;
    default:
      return false;
  }
}

// Sorts one level, then calls itself for the levels below. The nodes are moved into entries and
// back by their owning pointers, so their addresses and their Parent stay valid.
void SortLevel(TCompareTreeNode& node, const QCollator& collator) {
  auto& children = node.Children;
  if (children.size() > 1) {
    // What the order compares, once per node rather than once per comparison:
    // a level may hold 20,000 tables.
    struct TSortEntry {
      std::unique_ptr<TCompareTreeNode> Node;
      bool Sorted;
      const TRolData* Role;
      std::optional<QCollatorSortKey> Key;
    };
    std::vector<TSortEntry> entries;
    entries.reserve(children.size());
    for (auto& child : children) {
      // Has to be asked before the next line, which moves the node out of child and leaves it
      // null.
      const bool sorted = Sorted(*child);
      TSortEntry entry{std::move(child), sorted, nullptr, std::nullopt};
      if (sorted) {
        entry.Role = dynamic_cast<const TRolData*>(entry.Node->Obj);
        // Text of a sorted node is turned into a key here; an unsorted entry has no key, and the
        // comparison below tests Sorted on both sides before it reads one.
        entry.Key.emplace(collator.sortKey(ToQString(TCompareTree::Text(*entry.Node))));
      }
      entries.push_back(std::move(entry));
    }
    // Unsorted entries compare as equal, and the stable sort then leaves a level of groups, fields
    // or grants as it was built. Two roles of different user types are ordered by type first, and
    // by caption within one type.
    std::stable_sort(entries.begin(), entries.end(), [](const TSortEntry& a, const TSortEntry& b) {
      if (!a.Sorted || !b.Sorted) return false;
      if (a.Role != nullptr && b.Role != nullptr && a.Role->UserType != b.Role->UserType)
        return a.Role->UserType < b.Role->UserType;
      return a.Key->compare(*b.Key) < 0;
    });
    for (std::size_t i = 0; i < entries.size(); ++i) children[i] = std::move(entries[i].Node);
  }
  for (auto& child : children) SortLevel(*child, collator);
}

std::string WithDescription(std::string text, const TDbObj* obj) {
  if (obj != nullptr && !obj->Description.empty()) text += "\r\n/*\r\n" + obj->Description + "\r\n*/";
  return text;
}

}  // namespace

// ---- TObjListGroup

TObjListGroup::TObjListGroup(TCustomObjs* aObjs, TDbObject aKind) : TDbObj(aObjs) {
  ObjType = aKind;
}

// The database type changes the wording of the generator, role and domain groups. A group without
// a model is named as for InterBase, giving "Generators", "Roles" and "Domains". A kind that has
// no case gives an empty caption.
std::string TObjListGroup::Caption() const {
  const TDatabaseType db = Objs() != nullptr ? Objs()->DatabaseType() : TDatabaseType::dbInterBase;
  switch (ObjType) {
    case dboTblLIst: return "Tables";
    case dboViwList: return "Views";
    case dboGnrList: return db == TDatabaseType::dbOracle ? "Sequences" : "Generators";
    case dboPrcList: return "Procedures";
    case dboPkgList: return "Packages";
    case dboTrgList: return "Triggers";
    case dboFncList: return "Functions";
    case dboExcList: return "Exceptions";
    case dboIdxList: return "Indexes";
    case dboRolList: return db == TDatabaseType::dbSybaseASE ? "Roles/logins/users" : "Roles";
    case dboGntList: return "Grants";
    case dboPrkList: return "Primary Keys";
    case dboFrkList: return "Foreign Keys";
    case dboRefList: return "References constraints";
    case dboCdfList: return "Default constraints";
    case dboUnqList: return "Unique constraints";
    case dboChkList: return "Check constraints";
    case dboDmnList:
      return db == TDatabaseType::dbMSSQL ? "Datatypes" : db == TDatabaseType::dbOracle ? "Types" : "Domains";
    case dboFldList: return "Fields";
    case dboRulList: return "Rules";
    case dboDefList: return "Defaults";
    case dboPblList: return "Publications";
    case dboOprList: return "Operators";
    case dboOpcList: return "Operator classes";
    case dboCnvList: return "Conversions";
    case dboEvtList: return "Events";
    case dboUseOfList: return "Use of...";
    case dboUseInList: return "Use in...";
    default: return {};
  }
}

// ---- TCompareTreeNode

int TCompareTreeNode::Row() const {
  // The root has no parent and answers 0. For the others the search gets a reference to the node's
  // row_hint_, which is why that field can change under a const method.
  if (Parent == nullptr) return 0;
  return RowAmongSiblings(Parent->Children, this,
                          [](const TCompareTreeNode& node) -> std::size_t& { return node.row_hint_; });
}

// The node keeps the address of the link, so the model's dependency list has to outlive it. Obj
// stays null: code that walks nodes must allow for that or look at Link first.
TCompareTreeNode* TCompareTreeNode::AddLink(const TDependObj& link) {
  TCompareTreeNode* added = AddChild(nullptr, csDepend);
  added->Link = &link;
  return added;
}

// The returned pointer stays good while Children grows or shifts, because the vector holds owning
// pointers and not the nodes themselves. With first set, the new node goes to row 0 and its
// siblings move down by one.
TCompareTreeNode* TCompareTreeNode::AddChild(TDbObj* obj, int state, bool first) {
  auto node = std::make_unique<TCompareTreeNode>();
  node->Obj = obj;
  node->StateIndex = state;
  node->Parent = this;
  TCompareTreeNode* added = node.get();
  if (first)
    Children.insert(Children.begin(), std::move(node));
  else
    Children.push_back(std::move(node));
  return added;
}

// ---- TCompareTree

TCompareTree::TCompareTree() = default;

TCompareTree::~TCompareTree() {
  Clear();
}

// The shown rows go first and the owned objects last, since rows refer to nodes and nodes to owned
// objects. The swap with an empty vector gives the rows' memory back, which clear() would keep.
// The models are only forgotten here, not deleted.
void TCompareTree::Clear() {
  std::vector<TShownRow>().swap(shown_rows_);
  root_.Children.clear();
  owned_.clear();
  m_objs_ = t_objs_ = nullptr;
}

// Exchanges two finished builds without copying a node. The roots are members and stay where they
// are, so the top nodes must be pointed at their new root; deeper nodes have parents on the heap
// that moved along with them. ProfileData, ProfileModified and the count of removed link items
// stay with their own tree.
void TCompareTree::SwapBuild(TCompareTree& other) {
  root_.Children.swap(other.root_.Children);
  for (auto& child : root_.Children) child->Parent = &root_;
  for (auto& child : other.root_.Children) child->Parent = &other.root_;
  std::swap(m_objs_, other.m_objs_);
  std::swap(t_objs_, other.t_objs_);
  std::swap(show_diff_, other.show_diff_);
  owned_.swap(other.owned_);
  shown_rows_.swap(other.shown_rows_);
}

// Counts the nodes of the whole tree and sets that room aside with a margin: 6400 nodes give 6400
// + 100 + 16 = 6516 rows. The final clear() empties the vector but keeps its capacity.
void TCompareTree::ReserveShownRows() {
  std::size_t nodes = 0;
  // A lambda cannot name itself, so it receives itself as its first parameter in order to recurse.
  const auto count = [&nodes](const auto& self, const TCompareTreeNode& parent) -> void {
    nodes += parent.Children.size();
    for (const auto& child : parent.Children) self(self, *child);
  };
  count(count, root_);
  // Some room for the nodes a link made by hand adds; writing the rows once
  // makes the system hand the memory over now, not when the rows are shown.
  shown_rows_.assign(nodes + nodes / 64 + 16, TShownRow{nullptr, 0});
  shown_rows_.clear();
}

// The returned pointer stays valid until Clear or SwapBuild: growing owned_ moves the owning
// pointers, not the objects.
TDbObj* TCompareTree::Own(std::unique_ptr<TDbObj> obj) {
  owned_.push_back(std::move(obj));
  return owned_.back().get();
}

// The models must already be paired, since a node's state is read from RefObj. A null model leaves
// the tree empty, because Clear has run by then. Sorting and reserving come last, once the set of
// nodes is final.
void TCompareTree::BuildDataTree(TCustomObjs* MObjs, TCustomObjs* TObjs, bool ShowDiff) {
  Clear();
  if (MObjs == nullptr || TObjs == nullptr) return;
  m_objs_ = MObjs;
  t_objs_ = TObjs;
  show_diff_ = ShowDiff;

  TDbObj* target_db = Own(std::make_unique<TDataBaseObj>(TObjs));
  TDbObj* master_db = Own(std::make_unique<TDataBaseObj>(MObjs));
  // The reference is set in this direction only: the database node holds the target's object, and
  // NodeDefinitions gets the master's text through RefObj.
  target_db->SetRefObj(master_db);
  target_db->ObjType = dboDatabase;
  root_.AddChild(target_db, csDatabase);

  // The constraints by type, each side's in the order of its list.
  const auto by_type = [](const TCustomObjs& objs, TDbObject group) {
    // A constraint of type ctKey maps to dboUnknown, which is not among the groups below, so it
    // gets no node.
    std::vector<TDbObj*> list;
    for (TDbObj* obj : objs.Ctr)
      if (const auto* ctr = dynamic_cast<const TCtrData*>(obj); ctr != nullptr && ConstraintGroup(ctr->ctType()) == group)
        list.push_back(obj);
    return list;
  };
  // The order of this table is the order of the groups in the tree. A member pointer lets one
  // entry pick the same list from both models; null means that the group is filtered out of the
  // common constraint list by type.
  const std::pair<TDbObject, const TObjList TCustomObjs::*> lists[] = {
      {dboRulList, &TCustomObjs::Rul}, {dboDefList, &TCustomObjs::Def}, {dboDmnList, &TCustomObjs::Dmn},
      {dboTblLIst, &TCustomObjs::Tbl}, {dboViwList, &TCustomObjs::Viw}, {dboGnrList, &TCustomObjs::Gnr},
      {dboExcList, &TCustomObjs::Exc}, {dboPrcList, &TCustomObjs::Prc}, {dboTrgList, &TCustomObjs::Trg},
      {dboFncList, &TCustomObjs::Udf}, {dboIdxList, &TCustomObjs::Idx}, {dboPrkList, nullptr},
      {dboUnqList, nullptr},           {dboFrkList, nullptr},           {dboChkList, nullptr},
      {dboRefList, nullptr},           {dboCdfList, nullptr},           {dboRolList, &TCustomObjs::Rol},
      {dboGntList, &TCustomObjs::Gnt}, {dboPkgList, &TCustomObjs::Pkg}, {dboPblList, &TCustomObjs::Pbl},
      {dboOprList, &TCustomObjs::Opr}, {dboOpcList, &TCustomObjs::Opc}, {dboCnvList, &TCustomObjs::Cnv},
      {dboEvtList, &TCustomObjs::Evt}};
  for (const auto& [group, list] : lists) {
    if (list != nullptr)
      BuildObj(root_, group, ListObjects(MObjs->*list), ListObjects(TObjs->*list), ShowDiff);
    else
      BuildObj(root_, group, by_type(*MObjs, group), by_type(*TObjs, group), ShowDiff);
  }
  // Only the database node is left when nothing differs.
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseSensitive);
  SortLevel(root_, collator);
  ReserveShownRows();
}

// Fills one group from both sides: first the target's objects, whose nodes stand for pairs too,
// then the master's unpaired ones. Take m = {A, B} and t = {A, C}, with A paired and equal, and
// ShowDiff on: A is skipped, C is added as target only, B is put in front as master only. The
// group then holds B, C and is marked as changed.
void TCompareTree::BuildObj(TCompareTreeNode& root, TDbObject groupKind, const std::vector<TDbObj*>& m,
                            const std::vector<TDbObj*>& t, bool ShowDiff) {
  if (m.empty() && t.empty()) return;
  // The group's caption depends on its model's database type, and the target's is preferred.
  TCustomObjs* owner = t_objs_ != nullptr ? t_objs_ : m_objs_;
  TDbObj* group_obj = Own(std::make_unique<TObjListGroup>(owner, groupKind));
  // BuildDepend has already added its groups to a table's or view's node when its fields are
  // built, so the "Fields" group asks for the first place; other groups are appended in build
  // order.
  TCompareTreeNode* group = root.AddChild(group_obj, csEqual, groupKind == dboFldList);
  bool changed = false;
  for (TDbObj* o : t) {
    int state = csEqual;
    if (o->RefObj() != nullptr) {
      if (o->RefObj()->CompareDef() != o->CompareDef()) state = csDifferent;
    } else {
      state = csTargetOnly;
    }
    // Skipping here, before the node is made, also saves building the dependencies and fields of
    // an equal object.
    if (ShowDiff && state == csEqual) continue;
    changed = changed || state != csEqual;
    TCompareTreeNode* node = group->AddChild(o, state);
    BuildDepend(*node, o);
    // The same-named object stands in as the counterpart when RefObj is not set; BuildFields takes
    // it as the other side of the field list.
    if (HasFields(o)) BuildFields(*node, o->RefObj() != nullptr ? o->RefObj() : SameNamed(m, *o), o);
  }
  // Master-only objects go first, in list order, until the sort.
  for (auto it = m.rbegin(); it != m.rend(); ++it) {
    // Walking backwards while inserting at the front yields list order: for A, B first B is
    // inserted, then A before it. A paired object is passed over because the target's loop has
    // dealt with it.
    TDbObj* o = *it;
    if (o->RefObj() != nullptr) continue;
    changed = true;
    TCompareTreeNode* node = group->AddChild(o, csMasterOnly, true);
    BuildDepend(*node, o);
    if (HasFields(o)) BuildFields(*node, o, SameNamed(t, *o));
  }
  if (changed) {
    group->StateIndex = csGroupChanged;
  } else if (ShowDiff || group->Children.empty()) {
    // This destroys the group node, so group must not be used afterwards. With ShowDiff an
    // unchanged group has no children, as equal objects got no node. The group's object stays in
    // owned_ until the tree is cleared.
    root.Children.erase(root.Children.begin() + group->Row());
  }
}

// The side the node stands for supplies its fields in any case; the other side joins in only when
// there are two distinct objects. StateIndex decides which side that is, so it must be set before
// the call. ShowDiff is passed as false: a table that is shown lists its equal fields too.
void TCompareTree::BuildFields(TCompareTreeNode& node, TDbObj* master, TDbObj* target) {
  const bool paired = master != nullptr && target != nullptr && master != target;
  std::vector<TDbObj*> m, t;
  if (node.StateIndex == csMasterOnly) {
    m = FieldsOf(master);
    if (paired) t = FieldsOf(target);
  } else {
    t = FieldsOf(target);
    if (paired) m = FieldsOf(master);
  }
  BuildObj(node, dboFldList, m, t, false);
}

// Adds "Use of..." and "Use in..." groups, each only when it has links. The group nodes carry
// csDepend like their entries, and what tells them apart is that a group has no Link.
void TCompareTree::BuildDepend(TCompareTreeNode& root, TDbObj* obj) {
  const auto add = [&](const TDependList& links, TDbObject kind) {
    if (links.empty()) return;
    TCompareTreeNode* group = root.AddChild(Own(std::make_unique<TObjListGroup>(obj->Objs(), kind)), csDepend);
    for (const auto& link : links) group->AddLink(*link);
  };
  add(obj->UseOf(), dboUseOfList);
  add(obj->UseIn(), dboUseInList);
}

std::string TCompareTree::Text(const TCompareTreeNode& node) {
  if (node.Link != nullptr) return node.Link->Caption();
  if (node.Obj == nullptr) return {};
  if (node.StateIndex == csDatabase) return "Database";
  return node.Obj->Caption();
}

// Gives the text shown beside the caption. A link names its field, or else the owner of the object
// when that is itself a field; a group gives its count of direct children, such as "(3)". When
// equal objects were left out of the build, that counts only the differing ones.
std::string TCompareTree::StaticText(const TCompareTreeNode& node) {
  if (const TDependObj* link = node.Link) {
    if (!link->ObjField.empty()) return "(field: " + link->ObjField + ")";
    if (const TDbObj* owner = link->Obj->FieldOwner()) return owner->ObjName();
    return {};
  }
  const TDbObj* obj = node.Obj;
  if (obj == nullptr) return {};
  if (dynamic_cast<const TObjListGroup*>(obj) != nullptr) return "(" + std::to_string(node.Children.size()) + ")";
  if (const auto* field = dynamic_cast<const TFldData*>(obj)) return field->TypeDef();
  if (const auto* domain = dynamic_cast<const TDmnData*>(obj)) {
    // A PostgreSQL type object is described by what it consists of: no fields make it a base type,
    // fields a composite one. Other domains show their type definition.
    if (domain->Objs() != nullptr && domain->Objs()->DatabaseType() == TDatabaseType::dbPostgreSQL &&
        domain->PGOptions.PGType)
      return domain->PGOptions.Flds.empty() ? "base type" : "composite type";
    return domain->TypeDef();
  }
  if (const auto* exception = dynamic_cast<const TExcData*>(obj)) return "'" + exception->Msg + "'";
  return {};
}

// Searches depth first in display order: children are pushed in reverse so that the topmost is
// popped first. The search may visit the whole tree, which matters when it is called in a loop.
TCompareTreeNode* TCompareTree::FindObjNode(const TDbObj* obj) {
  if (obj == nullptr) return nullptr;
  std::vector<TCompareTreeNode*> stack;
  for (auto it = root_.Children.rbegin(); it != root_.Children.rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    TCompareTreeNode* node = stack.back();
    stack.pop_back();
    if (node->Obj == obj) return node;
    // A paired object has one node, which holds the target's side, so the master's object is found
    // through RefObj. One-sided nodes and the database node match by their own Obj alone.
    if ((node->StateIndex == csEqual || node->StateIndex == csDifferent) && node->Obj != nullptr &&
        node->Obj->RefObj() == obj)
      return node;
    for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it) stack.push_back(it->get());
  }
  return nullptr;
}

// The first text is the master's, the second the target's, and a side without an object stays
// empty.
std::pair<std::string, std::string> TCompareTree::NodeDefinitions(const TCompareTreeNode& node) {
  // A dependency entry shows the object it refers to, in the pane of the
  // side whose model holds the link.
  const TDbObj* obj = node.Link != nullptr ? node.Link->Obj : node.Obj;
  if (obj == nullptr) return {};
  const TDbObj* master = nullptr;
  const TDbObj* target = nullptr;
  switch (node.StateIndex) {
    case csDepend:
      // Without a link this is the "Use of..." or "Use in..." group itself, which has no
      // definition.
      if (node.Link == nullptr) return {};
      target = obj;
      break;
    case csDatabase:
    case csEqual:
    case csDifferent:
      target = obj;
      master = obj->RefObj();
      break;
    case csMasterOnly: master = obj; break;
    case csTargetOnly: target = obj; break;
    default: return {};
  }
  std::pair<std::string, std::string> texts;
  if (master != nullptr) texts.first = WithDescription(master->SourceDef(), master);
  if (target != nullptr) texts.second = WithDescription(target->SourceDef(), target);
  return texts;
}

// ---- Exclusions and links

TDbObject TCompareTree::CompCfgObjType(const TDbObj& obj) {
  // Gives the kind under which the profile records an exclusion, or dboUnknown for what cannot be
  // excluded. Groups and database objects are ruled out by class before the kind is looked at.
  if (dynamic_cast<const TObjListGroup*>(&obj) != nullptr || dynamic_cast<const TDataBaseObj*>(&obj) != nullptr)
    return dboUnknown;
  // Primary keys, checks and the other constraint types share one kind, matching FindModelObj,
  // which looks them all up in the single constraint list.
  if (dynamic_cast<const TCtrData*>(&obj) != nullptr) return dboConstraint;
  switch (obj.ObjType) {
    case dboField: {
      // Fields of a view cannot be excluded on their own; only a table's can.
      const TDbObj* owner = obj.FieldOwner();
      return owner != nullptr && owner->ObjType == dboTable ? dboField : dboUnknown;
    }
    case dboTable: case dboDomain: case dboView: case dboProcedure: case dboTrigger: case dboEvent: case dboRole:
    case dboSchema: case dboIndex: case dboGenerator: case dboGrant: case dboPublication: case dboRule:
    case dboDefault: case dboPackage:
      return obj.ObjType;
    default:
      return dboUnknown;
  }
}

namespace {

// What an exclusion or link item names: the object's key, or a field's table
// and name.
void ItemNames(const TDbObj& obj, std::string& obj1, std::string& fld1) {
  if (obj.ObjType == dboField && obj.FieldOwner() != nullptr) {
    obj1 = obj.FieldOwner()->ObjKeyDef();
    fld1 = obj.ObjName();
  } else {
    obj1 = obj.ObjKeyDef();
    fld1.clear();
  }
}

}  // namespace

// Sets the flag on the model object and records it in the profile. The answer is False when
// neither was done, and SetExclude marks the profile as modified only on True. The counterpart is
// left to the caller.
bool TCompareTree::ExcludeObj(TDbObj& obj) {
  const TDbObject kind = CompCfgObjType(obj);
  if (kind == dboUnknown || ProfileData == nullptr) return false;
  obj.CompExclude = true;
  auto item = std::make_unique<TCompCfgItem>();
  item->ItemType = TCompCfgType::cfcExcludeObject;
  item->ObjType = kind;
  ItemNames(obj, item->Obj1, item->Fld1);
  ProfileData->AddCompCfgItem(std::move(item));  // an equal item is there already: dropped
  return true;
}

// Undoes ExcludeObj: clears the flag and removes the matching item found first from the end of the
// list. Having no such item is no failure, as the flag is cleared all the same.
bool TCompareTree::IncludeObj(TDbObj& obj) {
  const TDbObject kind = CompCfgObjType(obj);
  if (kind == dboUnknown || ProfileData == nullptr) return false;
  obj.CompExclude = false;
  std::string obj1, fld1;
  ItemNames(obj, obj1, fld1);
  auto& items = ProfileData->CompCfg;
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const TCompCfgItem& item = **it;
    if (item.ItemType == TCompCfgType::cfcExcludeObject && item.ObjType == kind && item.Obj1 == obj1 &&
        item.Fld1 == fld1) {
      // The base of a reverse iterator lies one past its element, hence the step: for the item at
      // index 2, it.base() is index 3 and std::next(it).base() is index 2.
      items.erase(std::next(it).base());
      break;
    }
  }
  return true;
}

// Both objects of a pair are treated, so that neither side is compared without the other. An
// object that already has the wanted flag is skipped, which keeps ProfileModified for real
// changes.
void TCompareTree::SetExclude(TCompareTreeNode& node, bool exclude) {
  if (ProfileData == nullptr || node.Obj == nullptr) return;
  for (TDbObj* obj : {node.Obj, node.Obj->RefObj()}) {
    if (obj == nullptr || obj->CompExclude == exclude) continue;
    if (exclude ? ExcludeObj(*obj) : IncludeObj(*obj)) ProfileModified = true;
  }
}

// The master's object must come first, since Obj1 and Fld1 of an item name the master's side. A
// table link is matched by the two tables, a field link by the field names as well.
void TCompareTree::RemoveLinkItem(const TDbObj& master, const TDbObj& target) {
  if (ProfileData == nullptr) return;
  std::string m_obj, m_fld, t_obj, t_fld;
  ItemNames(master, m_obj, m_fld);
  ItemNames(target, t_obj, t_fld);
  const TCompCfgType type =
      master.ObjType == dboField ? TCompCfgType::cfcLinkField : TCompCfgType::cfcLinkTable;
  // The running count tells Set_CompCfg that items were deleted while it holds pointers to them.
  link_items_removed_ +=
      static_cast<int>(std::erase_if(ProfileData->CompCfg, [&](const std::unique_ptr<TCompCfgItem>& item) {
        return item->ItemType == type && item->Obj1 == m_obj && item->Obj2 == t_obj &&
               (type == TCompCfgType::cfcLinkTable || (item->Fld1 == m_fld && item->Fld2 == t_fld));
      }));
}

// StateIndex and the RefObj of the fields must be up to date before this call, because the field
// nodes are made from them. Pointers to nodes below this one are invalid afterwards.
void TCompareTree::RebuildChildren(TCompareTreeNode& node, TDbObj* master, TDbObj* target) {
  node.Children.clear();
  BuildDepend(node, node.Obj);
  BuildFields(node, master, target);
}

// Splits the node of a pair in two: a new master-only node goes in directly above, and the old one
// stays as target only. It relies on a paired node holding the target's object in Obj. The level
// is not sorted again.
void TCompareTree::UnlinkNode(TCompareTreeNode& node) {
  TDbObj* o = node.Obj;
  TDbObj* r = o != nullptr ? o->RefObj() : nullptr;
  if (r == nullptr || node.Parent == nullptr) return;
  TCompareTreeNode& parent = *node.Parent;
  auto split = std::make_unique<TCompareTreeNode>();
  split->Obj = r;
  split->StateIndex = csMasterOnly;
  split->Parent = &parent;
  TCompareTreeNode* master_node = split.get();
  parent.Children.insert(parent.Children.begin() + node.Row(), std::move(split));
  node.StateIndex = csTargetOnly;
  // The fields must lose their references before the children are rebuilt. BuildObj would
  // otherwise show the target's fields as still paired and leave the master's out, since it skips
  // paired master objects.
  for (TDbObj* side : {r, o})
    for (TDbObj* field : FieldsOf(side)) field->SetRefObj(nullptr);
  o->SetRefObj(nullptr);
  r->SetRefObj(nullptr);
  RebuildChildren(node, nullptr, o);
  RebuildChildren(*master_node, r, nullptr);
  // The two halves are differences, so the group above them counts as changed. States further up
  // are not worked out again.
  if (parent.Obj != nullptr && dynamic_cast<TObjListGroup*>(parent.Obj) != nullptr) parent.StateIndex = csGroupChanged;
}

void TCompareTree::ApplyObjRef(TDbObj* obj1, TDbObj* obj2) {
  Link(obj1, obj2);
}

void TCompareTree::ApplyFldRef(TDbObj* fld1, TDbObj* fld2) {
  // A null fld2 is allowed and means that the field only loses its present link.
  if (fld1 == nullptr || fld1->ObjType != dboField || (fld2 != nullptr && fld2->ObjType != dboField)) return;
  Link(fld1, fld2);
}

// Two tables or two fields become counterparts; a link either had before is
// split first, and the profile records the new one and forgets the old.
void TCompareTree::Link(TDbObj* obj1, TDbObj* obj2) {
  // Nothing is done for two objects that are linked already or belong to the same model. A null
  // obj2 passes this test and ends after the first split.
  if (obj1 == nullptr || (obj2 != nullptr && (obj1->RefObj() == obj2 || obj1->Objs() == obj2->Objs())))
    return;
  const auto split = [this](TDbObj* obj) {
    TDbObj* other = obj->RefObj();
    if (other == nullptr) return;
    const bool master = obj->Objs() == m_objs_;
    RemoveLinkItem(master ? *obj : *other, master ? *other : *obj);
    // The node must be found while RefObj is still set, because a master object is reached through
    // its counterpart. An object without a node, such as an equal one left out of the build, just
    // has the references cleared.
    if (TCompareTreeNode* node = FindObjNode(obj)) UnlinkNode(*node);
    else {
      obj->SetRefObj(nullptr);
      other->SetRefObj(nullptr);
    }
    ProfileModified = true;
  };
  split(obj1);
  if (obj2 == nullptr) return;
  // The second object may have a counterpart of its own. With A linked to X and B to Y, linking A
  // to Y splits both pairs; X and B are left one-sided.
  split(obj2);

  TDbObj* master = obj1->Objs() == m_objs_ ? obj1 : obj2;
  TDbObj* target = master == obj1 ? obj2 : obj1;
  // After the splits each object has its own node if the tree shows it. The one of obj1 is kept
  // for the new pair and the one of obj2 is removed.
  TCompareTreeNode* keep = FindObjNode(obj1);
  if (TCompareTreeNode* gone = FindObjNode(obj2); gone != nullptr && gone->Parent != nullptr && gone != keep)
    gone->Parent->Children.erase(gone->Parent->Children.begin() + gone->Row());
  // Set in both directions before the node is rebuilt, since states and field pairs are read from
  // RefObj on either side.
  master->SetRefObj(target);
  target->SetRefObj(master);
  // The fields of two linked tables pair by name.
  for (TDbObj* field : FieldsOf(master))
    if (TDbObj* same = target->FindField(field->ObjName())) {
      field->SetRefObj(same);
      same->SetRefObj(field);
    }
  if (ProfileData != nullptr) {
    auto item = std::make_unique<TCompCfgItem>();
    item->ItemType = master->ObjType == dboField ? TCompCfgType::cfcLinkField : TCompCfgType::cfcLinkTable;
    item->ObjType = master->ObjType;
    ItemNames(*master, item->Obj1, item->Fld1);
    ItemNames(*target, item->Obj2, item->Fld2);
    ProfileData->AddCompCfgItem(std::move(item));
    ProfileModified = true;
  }
  // Neither the models nor the profile need a node: both are updated by now, even when the tree
  // does not show obj1.
  if (keep == nullptr) return;
  // The kept node may have been the master's. A paired node must hold the target's object, as
  // UnlinkNode and NodeDefinitions count on it.
  keep->Obj = target;
  keep->StateIndex = master->CompareDef() == target->CompareDef() ? csEqual : csDifferent;
  RebuildChildren(*keep, master, target);
}

// Collects the objects of the other model that a table or a table's field may be linked to, with
// captions at the same indexes. Other nodes give no choice. The range test relies on the states of
// single objects lying together from csEqual to csTargetOnly.
std::optional<TRefChoice> TCompareTree::RefChoice(const TCompareTreeNode& node) const {
  const TDbObj* obj = node.Obj;
  if (obj == nullptr || m_objs_ == nullptr || t_objs_ == nullptr || node.StateIndex < csEqual ||
      node.StateIndex > csTargetOnly || dynamic_cast<const TObjListGroup*>(obj) != nullptr)
    return std::nullopt;
  TRefChoice choice;
  if (obj->ObjType == dboTable) {
    const TCustomObjs* other = obj->Objs() == m_objs_ ? t_objs_ : m_objs_;
    choice.Subject = obj->ObjFullName();
    for (TDbObj* table : other->Tbl) {
      choice.Candidates.push_back(table);
      choice.Captions.push_back(table->ObjFullName());
    }
  } else if (obj->ObjType == dboField) {
    const TDbObj* table = obj->FieldOwner();
    // A field can be linked only within a linked table, as its candidates are the fields of the
    // table's counterpart.
    if (table == nullptr || table->ObjType != dboTable || table->RefObj() == nullptr) return std::nullopt;
    choice.Field = true;
    choice.Subject = obj->ObjName();
    choice.Table = table->ObjFullName();
    for (TDbObj* field : FieldsOf(table->RefObj())) {
      choice.Candidates.push_back(field);
      choice.Captions.push_back(field->ObjName());
    }
  } else {
    return std::nullopt;
  }
  // Current keeps its default when there is no counterpart in the list; with candidates X, Y, Z
  // and Y linked at present it becomes 1.
  const auto current = std::find(choice.Candidates.begin(), choice.Candidates.end(), obj->RefObj());
  if (obj->RefObj() != nullptr && current != choice.Candidates.end())
    choice.Current = static_cast<int>(current - choice.Candidates.begin());
  return choice;
}

// A null choice takes the present link away. The object is read from the node beforehand, because
// linking rearranges nodes.
void TCompareTree::ApplyRefChoice(TCompareTreeNode& node, TDbObj* chosen) {
  TDbObj* obj = node.Obj;
  if (obj == nullptr) return;
  if (obj->ObjType == dboField)
    ApplyFldRef(obj, chosen);
  else
    ApplyObjRef(obj, chosen);
  ProfileModified = true;
}

// Does for many nodes what the single-node form does for one. The profile is read or filtered
// once, and a set of keys stands in for searching it per object.
void TCompareTree::SetExclude(const std::vector<TCompareTreeNode*>& nodes, bool exclude) {
  if (ProfileData == nullptr) return;
  // One pass over the profile's items, not one per object: a large schema
  // has hundreds of thousands of tables and fields.
  const auto key = [](TDbObject kind, const std::string& obj1, const std::string& fld1) {
    // The separator keeps neighbouring names apart: "AB" with "C" and "A" with "BC" would
    // otherwise give the same key.
    return std::to_string(static_cast<int>(kind)) + '\x1f' + obj1 + '\x1f' + fld1;
  };
  auto& items = ProfileData->CompCfg;
  // Excluding: the exclusions recorded; including: the ones to forget.
  std::unordered_set<std::string> keys;
  if (exclude)
    for (const auto& item : items)
      if (item->ItemType == TCompCfgType::cfcExcludeObject)
        keys.insert(key(item->ObjType, item->Obj1, item->Fld1));
  for (const TCompareTreeNode* node : nodes) {
    if (node == nullptr || node->Obj == nullptr) continue;
    for (TDbObj* obj : {node->Obj, node->Obj->RefObj()}) {
      // Also covers an object that is reached twice, through its own node and through its
      // counterpart: the second time the flag is already as wanted.
      if (obj == nullptr || obj->CompExclude == exclude) continue;
      const TDbObject kind = CompCfgObjType(*obj);
      if (kind == dboUnknown) continue;
      obj->CompExclude = exclude;
      ProfileModified = true;
      auto item = std::make_unique<TCompCfgItem>();
      item->ItemType = TCompCfgType::cfcExcludeObject;
      item->ObjType = kind;
      ItemNames(*obj, item->Obj1, item->Fld1);
      // The insert must stay on the left of the && so that it runs in both directions. When
      // excluding, it fails for a recorded key and no duplicate item is added; when including, it
      // gathers the keys that the pass below removes.
      if (keys.insert(key(kind, item->Obj1, item->Fld1)).second && exclude) items.push_back(std::move(item));
    }
  }
  if (!exclude)
    std::erase_if(items, [&](const std::unique_ptr<TCompCfgItem>& item) {
      return item->ItemType == TCompCfgType::cfcExcludeObject &&
             keys.contains(key(item->ObjType, item->Obj1, item->Fld1));
    });
}

// Covers the nodes in the tree, so equal objects left out by "Show differences only" keep their
// flag. Groups and dependency entries are collected too, and SetExclude passes over them.
void TCompareTree::SetExcludeAll(bool exclude) {
  std::vector<TCompareTreeNode*> nodes;
  std::vector<TCompareTreeNode*> stack{&root_};
  while (!stack.empty()) {
    TCompareTreeNode* node = stack.back();
    stack.pop_back();
    if (node != &root_) nodes.push_back(node);
    for (auto& child : node->Children) stack.push_back(child.get());
  }
  SetExclude(nodes, exclude);
}

TDbObj* TCompareTree::FindModelObj(TCustomObjs& objs, TDbObject kind, const std::string& name,
                                   const std::string& field) const {
  const TObjList* list = nullptr;
  switch (kind) {
    case dboTable: case dboField: list = &objs.Tbl; break;
    case dboProcedure: list = &objs.Prc; break;
    case dboTrigger: list = &objs.Trg; break;
    case dboIndex: list = &objs.Idx; break;
    case dboDomain: list = &objs.Dmn; break;
    case dboView: list = &objs.Viw; break;
    case dboGenerator: list = &objs.Gnr; break;
    case dboEvent: list = &objs.Evt; break;
    case dboConstraint: list = &objs.Ctr; break;
    case dboRole: list = &objs.Rol; break;
    default: return nullptr;
  }
  TDbObj* obj = list->Find(name);
  // For a field, name is the table's, and the field is then looked up inside it; a missing table
  // gives null before that step.
  if (obj != nullptr && kind == dboField) return obj->FindField(field);
  return obj;
}

// Applies the profile's items to the models and the tree, in list order.
void TCompareTree::Set_CompCfg() {
  if (ProfileData == nullptr || m_objs_ == nullptr || t_objs_ == nullptr) return;
  // The items present at the start, in order. Applying a link may add items
  // (at the end, not applied) or remove one whose pair it splits: each item
  // is looked for again before it is used.
  std::vector<TCompCfgItem*> items;
  // Pointers to the items are kept, not iterators: adding an item may move the vector's storage,
  // but the items stay in place on the heap.
  for (const auto& item : ProfileData->CompCfg) items.push_back(item.get());
  std::unordered_set<const TCompCfgItem*> live(items.begin(), items.end());
  int removed = link_items_removed_;
  for (TCompCfgItem* item : items) {
    // The set is refilled only after a removal. Suppose A and X are paired, and the profile links
    // A to Y first and A to X second: applying the first splits A from X and deletes the second
    // item, whose pointer must then not be followed. The lookup compares addresses without reading
    // the item.
    if (removed != link_items_removed_) {
      removed = link_items_removed_;
      live.clear();
      for (const auto& present : ProfileData->CompCfg) live.insert(present.get());
    }
    if (!live.contains(item)) continue;
    switch (item->ItemType) {
      case TCompCfgType::cfcLinkTable: {
        // Obj1 is looked up in the master and Obj2 in the target, the same way round as Link
        // records them. When one is not found, the item stays in the profile and is marked
        // Invalid.
        TDbObj* m = m_objs_->Tbl.Find(item->Obj1);
        TDbObj* t = t_objs_->Tbl.Find(item->Obj2);
        if (m != nullptr && t != nullptr)
          ApplyObjRef(m, t);
        else
          item->Invalid = true;
        break;
      }
      case TCompCfgType::cfcLinkField: {
        TDbObj* m = FindModelObj(*m_objs_, dboField, item->Obj1, item->Fld1);
        TDbObj* t = FindModelObj(*t_objs_, dboField, item->Obj2, item->Fld2);
        if (m != nullptr && t != nullptr)
          ApplyFldRef(m, t);
        else
          item->Invalid = true;
        break;
      }
      case TCompCfgType::cfcExcludeObject:
        // Set on the model objects themselves: an object the tree does not
        // show ("Show differences only") is left out all the same.
        for (TCustomObjs* objs : {m_objs_, t_objs_})
          if (TDbObj* obj = FindModelObj(*objs, item->ObjType, item->Obj1, item->Fld1))
            obj->CompExclude = true;
        break;
      default:
        break;
    }
  }
}

// The numbers are positions in the image list and must follow its order; -1 stands for no image.
int GetObjImageIndex(const TDbObj& obj) {
  switch (obj.ObjType) {
    case dboTable: case dboPublication: return 1;
    case dboView: return 2;
    case dboGenerator: return 3;
    case dboProcedure: case dboPackage: return 4;
    case dboTrigger: return 5;
    case dboFunction: return 6;
    case dboException: return 7;
    case dboIndex: return 8;
    case dboDomain: case dboField: case dboRule: case dboDefault: return 0;
    case dboEvent: return 29;
    case dboPKey: return 18;
    case dboFKey: case dboReferences: return 19;
    case dboUnique: return 20;
    case dboCheck: return 21;
    case dboGrant: return 15;
    case dboOperator: return 27;
    case dboOperatorClass: return 28;
    case dboConversion: return 26;
    case dboRole: {
      // Users and logins share the kind dboRole and are told apart by UserType; the rest gets the
      // role image.
      const auto* role = dynamic_cast<const TRolData*>(&obj);
      if (role != nullptr && role->UserType == TUserType::usrUsr) return 24;
      if (role != nullptr && role->UserType == TUserType::usrLgn) return 25;
      return 9;
    }
    default: return -1;
  }
}

}  // namespace qln

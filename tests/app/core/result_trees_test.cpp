// The comparison object tree and the statement tree on models and scripts
// built in code.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/compare_tree.h"
#include "app/core/profile_data.h"
#include "app/core/update_tree_builder.h"
#include "core/model/constraint.h"
#include "core/model/model_builder.h"
#include "core/script/plain_sql_exec.h"
#include "core/script/statement.h"

namespace qln {
namespace {

using enum TDbObject;
using enum TDbOperation;
using test::TComparePair;

// Looks at direct children only and compares the caption that TCompareTree::Text gives, not the
// object's own name. The node stays owned by its parent's Children, so the pointer must not be
// used once that child is removed or the tree is rebuilt. A missing caption gives nullptr, which
// is why the tests assert on a group before they go into it.
const TCompareTreeNode* Child(const TCompareTreeNode& node, const std::string& text) {
  for (const auto& child : node.Children)
    if (TCompareTree::Text(*child) == text) return child.get();
  return nullptr;
}

// Keeps the order of Children, so comparing the result with a literal vector checks the sorting
// and the absence of extra nodes as well as the captions.
std::vector<std::string> Texts(const TCompareTreeNode& node) {
  std::vector<std::string> texts;
  for (const auto& child : node.Children) texts.push_back(TCompareTree::Text(*child));
  return texts;
}

// Both sides get the same objects, so no node may report a difference. The same pair is then built
// a second time with the last argument true, which must drop the equal objects together with their
// group nodes.
TEST(CompareTree, IdenticalModelsAreEqualEverywhereAndShowDiffLeavesTheDatabase) {
  TComparePair p;
  for (test::TModelBuilder* side : {&p.Master, &p.Target}) {
    // B is added before A on purpose: the expected order A, B below can then come only from
    // sorting, not from the order of insertion.
    side->Table("B", {"ID"});
    side->Table("A", {"ID", "NAME"});
    side->Exception("E1").Msg = "boom";
  }
  // Pairing comes after both sides are filled and before the tree is built, because a linked pair
  // is shown as one node. That is why two tables on each side give two nodes and not four.
  p.Pair();
  TCompareTree tree;
  tree.BuildDataTree(&p.Master.Objs(), &p.Target.Objs(), false);
  // Kinds without objects get no group node, and the groups are not in alphabetical order: Tables
  // stands before Exceptions.
  EXPECT_EQ(Texts(tree.Root()), (std::vector<std::string>{"Database", "Tables", "Exceptions"}));
  EXPECT_EQ(tree.Root().Children[0]->StateIndex, csDatabase);
  const TCompareTreeNode* tables = Child(tree.Root(), "Tables");
  ASSERT_NE(tables, nullptr);
  EXPECT_EQ(tables->StateIndex, csEqual);
  EXPECT_EQ(Texts(*tables), (std::vector<std::string>{"A", "B"}));  // sorted by caption
  // The static text of a group is the number of its children in brackets, here A and B. For an
  // exception it is the quoted message, as checked further down.
  EXPECT_EQ(TCompareTree::StaticText(*tables), "(2)");
  for (const auto& table : tables->Children) EXPECT_EQ(table->StateIndex, csEqual);
  const TCompareTreeNode* exception = Child(*Child(tree.Root(), "Exceptions"), "E1");
  EXPECT_EQ(TCompareTree::StaticText(*exception), "'boom'");

  tree.BuildDataTree(&p.Master.Objs(), &p.Target.Objs(), true);
  EXPECT_EQ(Texts(tree.Root()), (std::vector<std::string>{"Database"}));
}

// Covers the three ways a table can differ: only in the master (M_ONLY), only in the target
// (T_ONLY), or in both with other columns (BOTH, where NEW_COL exists in the master alone). The
// same tree then serves to check the definitions and the node lookup.
TEST(CompareTree, OneSidedAndChangedObjectsCarryTheirStates) {
  TComparePair p;
  p.Master.Table("M_ONLY", {"ID", "NAME"});
  p.Master.Table("BOTH", {"ID", "NEW_COL"});
  p.Target.Table("BOTH", {"ID"});
  p.Target.Table("T_ONLY", {"ID"});
  p.Pair();
  TCompareTree tree;
  tree.BuildDataTree(&p.Master.Objs(), &p.Target.Objs(), false);
  const TCompareTreeNode* tables = Child(tree.Root(), "Tables");
  ASSERT_NE(tables, nullptr);
  // A group has a state of its own for changed content. It does not take over a child's state, and
  // this holds even for the Fields group below, whose children are all master-only.
  EXPECT_EQ(tables->StateIndex, csGroupChanged);
  EXPECT_EQ(Texts(*tables), (std::vector<std::string>{"BOTH", "M_ONLY", "T_ONLY"}));
  EXPECT_EQ(Child(*tables, "BOTH")->StateIndex, csDifferent);
  EXPECT_EQ(Child(*tables, "T_ONLY")->StateIndex, csTargetOnly);
  const TCompareTreeNode* m_only = Child(*tables, "M_ONLY");
  EXPECT_EQ(m_only->StateIndex, csMasterOnly);
  // Its fields, all master-only, in column order, in the group that comes first.
  const TCompareTreeNode* fields = m_only->Children.front().get();
  EXPECT_EQ(TCompareTree::Text(*fields), "Fields");
  EXPECT_EQ(fields->StateIndex, csGroupChanged);
  EXPECT_EQ(Texts(*fields), (std::vector<std::string>{"ID", "NAME"}));
  for (const auto& field : fields->Children) EXPECT_EQ(field->StateIndex, csMasterOnly);

  // What the grid gets: both definitions of a pair, one side of the others,
  // nothing for a group; a description follows as a comment block.
  p.Master.Objs().GetTable("BOTH")->Description = "Orders of a customer";
  // The description was set after the tree was built and still shows up here, so the definitions
  // are made from the objects at the time of the call. The first part is the master's text and the
  // second the target's, so NEW_COL may appear only in the first.
  const auto [m, t] = TCompareTree::NodeDefinitions(*Child(*tables, "BOTH"));
  EXPECT_NE(m.find("NEW_COL"), std::string::npos);
  EXPECT_EQ(t.find("NEW_COL"), std::string::npos);
  EXPECT_TRUE(m.ends_with("\r\n/*\r\nOrders of a customer\r\n*/"));
  EXPECT_TRUE(TCompareTree::NodeDefinitions(*m_only).second.empty());
  EXPECT_TRUE(TCompareTree::NodeDefinitions(*Child(*tables, "T_ONLY")).first.empty());
  EXPECT_EQ(TCompareTree::NodeDefinitions(*tables), (std::pair<std::string, std::string>{}));

  // The node of an object, also through a pair's master.
  EXPECT_EQ(tree.FindObjNode(p.Master.Objs().GetTable("BOTH")), Child(*tables, "BOTH"));
  // M_ONLY has no partner, so its node is found through the master object itself, whereas the node
  // of BOTH is reached from the master although the pair shares one node.
  EXPECT_EQ(tree.FindObjNode(p.Master.Objs().GetTable("M_ONLY")), m_only);
  EXPECT_EQ(tree.FindObjNode(nullptr), nullptr);

  // "Show differences only" keeps the changed tables.
  tree.BuildDataTree(&p.Master.Objs(), &p.Target.Objs(), true);
  EXPECT_EQ(Texts(*Child(tree.Root(), "Tables")), (std::vector<std::string>{"BOTH", "M_ONLY", "T_ONLY"}));
}

// Three constraints go into the target only. The not-null one must land under the check
// constraints, the primary key in its own group, and the plain key must get no node at all.
TEST(CompareTree, NotNullGoesWithTheChecksAndAPlainKeyNowhere) {
  TComparePair p;
  // Creates a constraint in the target model. The type is set before the object is handed over,
  // since the move in AddObj gives up ownership and leaves ctr empty.
  const auto constraint = [&p](std::string_view name, TConstraintType type) {
    auto ctr = std::make_unique<TCtrData>(&p.Target.Objs());
    ctr->SetObjName(name);
    ctr->SetctType(type);
    p.Target.Objs().AddObj(std::move(ctr));
  };
  p.Target.Table("T", {"ID"});
  constraint("NN_ID", TConstraintType::ctNotNull);
  constraint("KEY_ID", TConstraintType::ctKey);
  constraint("PK_T", TConstraintType::ctPKey);
  p.Pair();
  TCompareTree tree;
  tree.BuildDataTree(&p.Master.Objs(), &p.Target.Objs(), false);
  const TCompareTreeNode* checks = Child(tree.Root(), "Check constraints");
  ASSERT_NE(checks, nullptr);
  // A size of one shows that NN_ID is there and that KEY_ID did not slip in beside it.
  EXPECT_EQ(Texts(*checks).size(), 1u);
  ASSERT_NE(Child(tree.Root(), "Primary Keys"), nullptr);
  // The loop counts the plain keys it meets. Without that count, a model that had lost KEY_ID
  // would pass, because the check for a missing node would never run.
  int keys = 0;
  for (TDbObj* obj : p.Target.Objs().Ctr) {
    if (static_cast<TCtrData*>(obj)->ctType() != TConstraintType::ctKey) continue;
    ++keys;
    EXPECT_EQ(tree.FindObjNode(obj), nullptr);
  }
  EXPECT_EQ(keys, 1);
}

// ---- With a profile

int CountItems(const TProfileData& profile, TCompCfgType type) {
  // Looks at ItemType alone, so items marked Invalid are counted too. The cast turns the iterator
  // difference into an int that compares with plain literals.
  return static_cast<int>(std::count_if(profile.CompCfg.begin(), profile.CompCfg.end(),
                                        [type](const auto& item) { return item->ItemType == type; }));
}

// Follows one exclusion through its whole life: ignored without a profile, recorded with one, and
// taken back. The lookup starts from the target's table, yet the flag must reach the master's
// partner as well.
TEST(CompareTreeProfile, ExcludingAPairMarksBothAndRecordsOneItem) {
  TComparePair p;
  for (test::TModelBuilder* side : {&p.Master, &p.Target}) {
    side->Table("T", {"ID"});
    side->Exception("E");
  }
  p.Pair();
  TProfileData profile;
  TCompareTree tree;
  tree.BuildDataTree(&p.Master.Objs(), &p.Target.Objs(), false);
  TCompareTreeNode* node = tree.FindObjNode(p.Target.Objs().GetTable("T"));
  ASSERT_NE(node, nullptr);
  tree.SetExclude(*node, true);  // without a profile: nothing
  EXPECT_FALSE(node->Obj->CompExclude);

  // SetExclude needs a profile to record into. From here on the same call that did nothing above
  // sets the flags, adds an item and marks the profile as modified.
  tree.ProfileData = &profile;
  tree.SetExclude(*node, true);
  EXPECT_TRUE(p.Target.Objs().GetTable("T")->CompExclude);
  EXPECT_TRUE(p.Master.Objs().GetTable("T")->CompExclude);
  EXPECT_EQ(CountItems(profile, TCompCfgType::cfcExcludeObject), 1);
  EXPECT_TRUE(tree.ProfileModified);
  // Including again removes the recorded item and does not add an opposite one, so the list ends
  // up empty.
  tree.SetExclude(*node, false);
  EXPECT_FALSE(p.Master.Objs().GetTable("T")->CompExclude);
  EXPECT_TRUE(profile.CompCfg.empty());

  // Exceptions cannot be excluded.
  TCompareTreeNode* exception = tree.FindObjNode(p.Target.Objs().Exc.Find("E"));
  ASSERT_NE(exception, nullptr);
  tree.SetExclude(*exception, true);
  EXPECT_FALSE(exception->Obj->CompExclude);
  EXPECT_TRUE(profile.CompCfg.empty());
}

// Relinks tables step by step and follows the number of nodes under Tables. It starts at 3 (A, B
// and the pair C), falls to 2 when A and B become one node, is back at 3 for A with the target's
// C, B alone and the master's C alone, and ends at 4 with nothing linked.
TEST(CompareTreeProfile, LinkingAndUnlinkingTablesByHand) {
  TComparePair p;
  p.Master.Table("A", {"ID", "NAME"});
  p.Target.Table("B", {"ID", "NAME", "EXTRA"});
  p.Master.Table("C", {"ID"});
  p.Target.Table("C", {"ID"});
  p.Pair();
  TProfileData profile;
  TCompareTree tree;
  tree.ProfileData = &profile;
  tree.BuildDataTree(&p.Master.Objs(), &p.Target.Objs(), false);
  TDbObj* a = p.Master.Objs().GetTable("A");
  TDbObj* b = p.Target.Objs().GetTable("B");
  TDbObj* mc = p.Master.Objs().GetTable("C");
  TDbObj* tc = p.Target.Objs().GetTable("C");
  // This group pointer is read again after each relinking without a new lookup, so ApplyObjRef has
  // to change the group's children in place and keep the group node itself.
  const TCompareTreeNode* tables = Child(tree.Root(), "Tables");
  ASSERT_EQ(tables->Children.size(), 3u);

  // Master-only A linked to target-only B: one node, fields paired by name.
  tree.ApplyObjRef(a, b);
  ASSERT_EQ(tables->Children.size(), 2u);
  TCompareTreeNode* ab = tree.FindObjNode(a);
  ASSERT_NE(ab, nullptr);
  // The node of a pair holds the target's object, even though it was looked up here through the
  // master's A.
  EXPECT_EQ(ab->Obj, b);
  EXPECT_EQ(ab->StateIndex, csDifferent);
  EXPECT_EQ(a->RefObj(), b);
  EXPECT_EQ(a->FindField("NAME")->RefObj(), b->FindField("NAME"));
  EXPECT_EQ(b->FindField("EXTRA")->RefObj(), nullptr);
  ASSERT_EQ(CountItems(profile, TCompCfgType::cfcLinkTable), 1);
  // Obj1 holds the key of the master's table and Obj2 that of the target's. The replay of items
  // depends on this order.
  EXPECT_EQ(profile.CompCfg.front()->Obj1, a->ObjKeyDef());
  EXPECT_EQ(profile.CompCfg.front()->Obj2, b->ObjKeyDef());
  const TCompareTreeNode* fields = ab->Children.front().get();
  EXPECT_EQ(TCompareTree::Text(*fields), "Fields");
  // ID and NAME are pairs and take one node each, EXTRA exists only in the target: three nodes for
  // five fields.
  EXPECT_EQ(fields->Children.size(), 3u);

  // Linking A to the paired C splits both pairs first.
  tree.ApplyObjRef(a, tc);
  EXPECT_EQ(a->RefObj(), tc);
  // The master's C loses its partner although that link came from Pair and not from the profile.
  // No item existed for it, so the only link item left is the new one between A and the target's
  // C.
  EXPECT_EQ(mc->RefObj(), nullptr);
  EXPECT_EQ(b->RefObj(), nullptr);
  EXPECT_EQ(tree.FindObjNode(b)->StateIndex, csTargetOnly);
  EXPECT_EQ(tree.FindObjNode(mc)->StateIndex, csMasterOnly);
  EXPECT_EQ(CountItems(profile, TCompCfgType::cfcLinkTable), 1);  // A-B went with its pair

  // " < None >": the pair splits and its item goes.
  tree.ApplyObjRef(a, nullptr);
  EXPECT_EQ(a->RefObj(), nullptr);
  EXPECT_EQ(tc->RefObj(), nullptr);
  EXPECT_EQ(tree.FindObjNode(a)->StateIndex, csMasterOnly);
  EXPECT_EQ(tree.FindObjNode(tc)->StateIndex, csTargetOnly);
  EXPECT_EQ(CountItems(profile, TCompCfgType::cfcLinkTable), 0);
  EXPECT_EQ(tables->Children.size(), 4u);
}

// Applies a profile whose items were made in code, not by clicks in the tree. The models must
// change even where the tree shows no node, and an item that names a missing object must be marked
// and not stop the rest.
TEST(CompareTreeProfile, ItemsReplayOnTheModelsAlsoWithoutNodes) {
  TComparePair p;
  p.Master.Table("SAME", {"ID"});
  p.Target.Table("SAME", {"ID"});
  p.Master.Table("OLD", {"ID"});
  p.Target.Table("NEW", {"ID"});
  p.Pair();
  TProfileData profile;
  // Adds an item without touching the models, so that any flag or link seen later comes from
  // Set_CompCfg. The order of the calls fixes the indexes used below: 0 excludes SAME, 1 names a
  // missing table, 2 links OLD to NEW.
  const auto add = [&profile](TCompCfgType type, TDbObject kind, std::string obj1, std::string obj2) {
    auto item = std::make_unique<TCompCfgItem>();
    item->ItemType = type;
    item->ObjType = kind;
    item->Obj1 = std::move(obj1);
    item->Obj2 = std::move(obj2);
    profile.AddCompCfgItem(std::move(item));
  };
  TDbObj* same = p.Master.Objs().GetTable("SAME");
  add(TCompCfgType::cfcExcludeObject, dboTable, same->ObjKeyDef(), "");
  add(TCompCfgType::cfcLinkTable, dboTable, "MISSING", "NEW");
  add(TCompCfgType::cfcLinkTable, dboTable, p.Master.Objs().GetTable("OLD")->ObjKeyDef(),
      p.Target.Objs().GetTable("NEW")->ObjKeyDef());
  TCompareTree tree;
  tree.ProfileData = &profile;
  tree.BuildDataTree(&p.Master.Objs(), &p.Target.Objs(), true);  // SAME has no node
  ASSERT_EQ(tree.FindObjNode(same), nullptr);
  // Runs after BuildDataTree, so the replay works on models the tree already knows. SAME was left
  // out as equal, which makes its flag proof that the item went to the object and not through a
  // node.
  tree.Set_CompCfg();
  EXPECT_TRUE(same->CompExclude);
  EXPECT_TRUE(p.Target.Objs().GetTable("SAME")->CompExclude);
  EXPECT_TRUE(profile.CompCfg[1]->Invalid);
  EXPECT_FALSE(profile.CompCfg[2]->Invalid);
  EXPECT_EQ(p.Master.Objs().GetTable("OLD")->RefObj(), p.Target.Objs().GetTable("NEW"));
}

// The comparison pairs the columns of paired tables by name.
void PairFields(TComparePair& p) {
  // Needs the table links that Pair sets, so it must run after it; tables without a partner are
  // skipped. Links are written in both directions, because the tests read RefObj from either side.
  // A column without a namesake keeps no partner: with ID, NAME against ID, TITLE only ID is
  // linked.
  for (TDbObj* table : p.Master.Objs().Tbl) {
    if (table->RefObj() == nullptr) continue;
    table->ForEachField([&](TDbObj& field) {
      if (TDbObj* same = table->RefObj()->FindField(field.ObjName())) {
        field.SetRefObj(same);
        same->SetRefObj(&field);
      }
    });
  }
}

// The node of a field, by its table's node and its name.
TCompareTreeNode* FieldNode(TCompareTree& tree, TDbObj* table, const std::string& field) {
  // Gives nullptr when the table has no node or no field with that caption. Most callers
  // dereference the result at once, so they must ask only for fields that are in the tree.
  TCompareTreeNode* node = tree.FindObjNode(table);
  if (node == nullptr) return nullptr;
  for (const auto& group : node->Children)
    if (TCompareTree::Text(*group) == "Fields")
      for (const auto& child : group->Children)
        if (TCompareTree::Text(*child) == field) return child.get();
  return nullptr;
}

// Checks what RefChoice offers for each kind of node. Captions and Candidates list the possible
// partners in the same order, Current is the index of the present partner or -1, and an empty
// optional means that the node cannot be linked.
TEST(CompareTreeProfile, PropertiesOffersTheOtherSidesTablesOrTheLinkedTablesFields) {
  TComparePair p;
  p.Master.Table("A", {"ID"});
  p.Master.Table("C", {"ID", "NAME"});
  p.Target.Table("C", {"ID", "TITLE"});
  p.Target.Table("D", {"ID"});
  p.Target.Exception("E");
  p.Pair();
  PairFields(p);
  TCompareTree tree;
  tree.BuildDataTree(&p.Master.Objs(), &p.Target.Objs(), false);
  TDbObj* mc = p.Master.Objs().GetTable("C");
  TDbObj* tc = p.Target.Objs().GetTable("C");

  // A master-only table chooses among the target's tables, a pair (and a
  // target-only table) among the master's; the pair's partner is chosen now.
  const auto a = tree.RefChoice(*tree.FindObjNode(p.Master.Objs().GetTable("A")));
  ASSERT_TRUE(a.has_value());
  EXPECT_FALSE(a->Field);
  EXPECT_EQ(a->Subject, p.Master.Objs().GetTable("A")->ObjFullName());
  EXPECT_EQ(a->Captions,
            (std::vector<std::string>{tc->ObjFullName(), p.Target.Objs().GetTable("D")->ObjFullName()}));
  EXPECT_EQ(a->Current, -1);
  const auto c = tree.RefChoice(*tree.FindObjNode(tc));
  ASSERT_TRUE(c.has_value());
  // The node belongs to a pair, so the choice is among the master's tables A and C. The present
  // partner is C, the second entry, hence index 1.
  EXPECT_EQ(c->Candidates, (std::vector<TDbObj*>{p.Master.Objs().GetTable("A"), mc}));
  EXPECT_EQ(c->Current, 1);

  // A field of a linked table: the partner table's fields, by name.
  const auto name = tree.RefChoice(*FieldNode(tree, mc, "NAME"));
  ASSERT_TRUE(name.has_value());
  EXPECT_TRUE(name->Field);
  EXPECT_EQ(name->Subject, "NAME");
  EXPECT_EQ(name->Table, mc->ObjFullName());
  // Only the bare field names are offered, while tables are listed by their full names. NAME has
  // no partner in the target, so nothing is chosen, whereas ID below finds its partner at index 0.
  EXPECT_EQ(name->Captions, (std::vector<std::string>{"ID", "TITLE"}));
  EXPECT_EQ(name->Current, -1);
  EXPECT_EQ(tree.RefChoice(*FieldNode(tree, tc, "ID"))->Current, 0);

  // Nothing for a field of an unlinked table, a group, an exception, the database.
  EXPECT_FALSE(tree.RefChoice(*FieldNode(tree, p.Target.Objs().GetTable("D"), "ID")).has_value());
  EXPECT_FALSE(tree.RefChoice(*Child(tree.Root(), "Tables")).has_value());
  EXPECT_FALSE(tree.RefChoice(*tree.FindObjNode(p.Target.Objs().Exc.Find("E"))).has_value());
  EXPECT_FALSE(tree.RefChoice(*tree.Root().Children.front()).has_value());
}

// Works on the fields of one paired table whose second column has another name on each side. The
// node count under Fields goes from 3 (the pair ID, OLD_NAME, NEW_NAME) to 2 after the first link
// and ends at 4 when no field has a partner.
TEST(CompareTreeProfile, LinkingFieldsByHand) {
  TComparePair p;
  p.Master.Table("T", {"ID", "OLD_NAME"});
  p.Target.Table("T", {"ID", "NEW_NAME"});
  p.Pair();
  PairFields(p);
  TProfileData profile;
  TCompareTree tree;
  tree.ProfileData = &profile;
  tree.BuildDataTree(&p.Master.Objs(), &p.Target.Objs(), false);
  TDbObj* mt = p.Master.Objs().GetTable("T");
  TDbObj* tt = p.Target.Objs().GetTable("T");
  TDbObj* old_name = mt->FindField("OLD_NAME");
  TDbObj* new_name = tt->FindField("NEW_NAME");
  // The group is reached through the Parent of a field node and kept across the relinking, since
  // the field nodes themselves may be replaced.
  const TCompareTreeNode* fields = FieldNode(tree, mt, "OLD_NAME")->Parent;
  ASSERT_EQ(fields->Children.size(), 3u);

  // The master-only field linked to the target-only one: one node, one item.
  tree.ApplyRefChoice(*FieldNode(tree, mt, "OLD_NAME"), new_name);
  EXPECT_EQ(old_name->RefObj(), new_name);
  EXPECT_EQ(fields->Children.size(), 2u);
  const TCompareTreeNode* pair = tree.FindObjNode(old_name);
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->Obj, new_name);
  // Whether the two columns count as equal is left open here. What matters is that the node no
  // longer has a one-sided state.
  EXPECT_TRUE(pair->StateIndex == csEqual || pair->StateIndex == csDifferent);
  ASSERT_EQ(profile.CompCfg.size(), 1u);
  const TCompCfgItem& item = *profile.CompCfg.front();
  EXPECT_EQ(item.ItemType, TCompCfgType::cfcLinkField);
  EXPECT_EQ(item.Obj1, mt->ObjKeyDef());
  EXPECT_EQ(item.Fld1, "OLD_NAME");
  EXPECT_EQ(item.Obj2, tt->ObjKeyDef());
  EXPECT_EQ(item.Fld2, "NEW_NAME");
  EXPECT_TRUE(tree.ProfileModified);

  // The pair relinked to the master's ID, which had its own partner: both
  // pairs split first, and the old item goes.
  tree.ApplyRefChoice(*tree.FindObjNode(new_name), mt->FindField("ID"));
  // The call started from the target's field and named the master's as partner, the reverse of the
  // first link. The item must still put the master's field into Fld1 and the target's into Fld2.
  EXPECT_EQ(new_name->RefObj(), mt->FindField("ID"));
  EXPECT_EQ(tt->FindField("ID")->RefObj(), nullptr);
  EXPECT_EQ(tree.FindObjNode(tt->FindField("ID"))->StateIndex, csTargetOnly);
  EXPECT_EQ(tree.FindObjNode(old_name)->StateIndex, csMasterOnly);
  ASSERT_EQ(profile.CompCfg.size(), 1u);
  EXPECT_EQ(profile.CompCfg.front()->Fld1, "ID");
  EXPECT_EQ(profile.CompCfg.front()->Fld2, "NEW_NAME");

  // " < None >" splits the pair and forgets its item, so that the next
  // extraction does not link it again.
  tree.ApplyRefChoice(*tree.FindObjNode(new_name), nullptr);
  EXPECT_EQ(new_name->RefObj(), nullptr);
  EXPECT_EQ(tree.FindObjNode(new_name)->StateIndex, csTargetOnly);
  EXPECT_TRUE(profile.CompCfg.empty());
  EXPECT_EQ(fields->Children.size(), 4u);

  // A field link is between fields of the two sides only.
  tree.ApplyFldRef(mt, tt);
  // Both fields belong to the master, and the call before passed two tables. Neither may set a
  // link or add an item, so the models and the profile must stay as they were.
  tree.ApplyFldRef(old_name, mt->FindField("ID"));
  EXPECT_EQ(old_name->RefObj(), nullptr);
  EXPECT_EQ(mt->FindField("ID")->RefObj(), nullptr);
  EXPECT_TRUE(profile.CompCfg.empty());
}

// Replays five items whose second one removes the first while the list is being worked through.
// The later items check that none is skipped: a field link, an exclusion, and a last item that
// cannot be resolved.
TEST(CompareTreeProfile, ReplayAppliesEveryItemWhenALinkRemovesAnEarlierOne) {
  TComparePair p;
  p.Master.Table("X", {"ID"});
  p.Target.Table("Y", {"ID"});
  p.Target.Table("Z", {"ID"});
  p.Master.Table("W", {"ID", "A"});
  p.Target.Table("W", {"ID", "B"});
  p.Pair();
  PairFields(p);
  TDbObj* x = p.Master.Objs().GetTable("X");
  TDbObj* w = p.Master.Objs().GetTable("W");
  TProfileData profile;
  const auto add = [&profile](TCompCfgType type, TDbObject kind, std::string obj1, std::string obj2,
                              std::string fld1 = {}, std::string fld2 = {}) {
    auto item = std::make_unique<TCompCfgItem>();
    item->ItemType = type;
    item->ObjType = kind;
    item->Obj1 = std::move(obj1);
    item->Obj2 = std::move(obj2);
    item->Fld1 = std::move(fld1);
    item->Fld2 = std::move(fld2);
    profile.AddCompCfgItem(std::move(item));
  };
  // The second link takes X from Y, which removes the first item: the items
  // after it must still be applied.
  add(TCompCfgType::cfcLinkTable, dboTable, x->ObjKeyDef(), p.Target.Objs().GetTable("Y")->ObjKeyDef());
  add(TCompCfgType::cfcLinkTable, dboTable, x->ObjKeyDef(), p.Target.Objs().GetTable("Z")->ObjKeyDef());
  // The master's key is given for both sides. This works because the two tables are both called W,
  // and the key also finds the target's table.
  add(TCompCfgType::cfcLinkField, dboField, w->ObjKeyDef(), w->ObjKeyDef(), "A", "B");
  add(TCompCfgType::cfcExcludeObject, dboTable, w->ObjKeyDef(), "");
  add(TCompCfgType::cfcLinkField, dboField, w->ObjKeyDef(), w->ObjKeyDef(), "A", "MISSING");
  TCompareTree tree;
  tree.ProfileData = &profile;
  tree.BuildDataTree(&p.Master.Objs(), &p.Target.Objs(), false);
  tree.Set_CompCfg();
  EXPECT_EQ(x->RefObj(), p.Target.Objs().GetTable("Z"));
  EXPECT_EQ(w->FindField("A")->RefObj(), p.Target.Objs().GetTable("W")->FindField("B"));
  EXPECT_EQ(tree.FindObjNode(w->FindField("A"))->Obj, p.Target.Objs().GetTable("W")->FindField("B"));
  EXPECT_TRUE(w->CompExclude);
  EXPECT_EQ(CountItems(profile, TCompCfgType::cfcLinkTable), 1);
  // The item with the missing field was added last and is still last after the removal, so back()
  // reaches it. It is marked and kept, not deleted.
  EXPECT_TRUE(profile.CompCfg.back()->Invalid);
}

// Runs the exclusion of a selection and of the whole tree one after the other on the same profile,
// to show that the two do not record an object twice.
TEST(CompareTreeProfile, ExcludeAllAndIncludeAll) {
  TComparePair p;
  for (test::TModelBuilder* side : {&p.Master, &p.Target}) {
    side->Table("T", {"ID"});
    side->Exception("E");
  }
  p.Master.Table("M_ONLY", {"ID"});
  p.Pair();
  TProfileData profile;
  TCompareTree tree;
  tree.BuildDataTree(&p.Master.Objs(), &p.Target.Objs(), false);
  tree.SetExcludeAll(true);  // without a profile: nothing
  EXPECT_FALSE(p.Master.Objs().GetTable("T")->CompExclude);

  tree.ProfileData = &profile;
  // A selection: the pair once however often picked, the exception not at all.
  TCompareTreeNode* t = tree.FindObjNode(p.Target.Objs().GetTable("T"));
  // The list overload has to cope with a repeated node, a null entry and an object that cannot be
  // excluded. Four entries therefore leave a single item, the one for T.
  tree.SetExclude({t, tree.FindObjNode(p.Target.Objs().Exc.Find("E")), t, nullptr}, true);
  EXPECT_TRUE(p.Master.Objs().GetTable("T")->CompExclude);
  EXPECT_EQ(profile.CompCfg.size(), 1u);

  // Every node: what the selection recorded is not recorded again.
  tree.SetExcludeAll(true);
  for (TDbObj* table : {p.Master.Objs().GetTable("T"), p.Target.Objs().GetTable("T"),
                        p.Master.Objs().GetTable("M_ONLY"), p.Master.Objs().GetTable("T")->FindField("ID")})
    EXPECT_TRUE(table->CompExclude) << table->ObjName();
  EXPECT_FALSE(p.Target.Objs().Exc.Find("E")->CompExclude);
  // One item per table and per field, the same-named pairs recorded once.
  EXPECT_EQ(CountItems(profile, TCompCfgType::cfcExcludeObject), 4);
  // The four items are T, its ID, M_ONLY and its ID. The total equals the count of exclusions, so
  // no item of another type was added.
  EXPECT_EQ(profile.CompCfg.size(), 4u);

  tree.SetExcludeAll(false);
  EXPECT_FALSE(p.Target.Objs().GetTable("T")->CompExclude);
  EXPECT_TRUE(profile.CompCfg.empty());
}

// ---- The statement tree

struct TScriptFixture {
  TPlainSQLExec Exec{TDatabaseType::dbInterBase};
  // Takes the arguments in another order than Exec.Add, with the type last so that it can default
  // to a plain statement. The returned pointer refers to the statement inside Exec, so changes
  // made through it are seen by the next Build.
  TStatement* Add(std::string_view text, TDbObject kind, TDbOperation op, std::string_view name,
                  TStatType type = TStatType::stStatement) {
    return Exec.Add(text, type, name, kind, op);
  }
};

// Reads the displayed text of the direct children in tree order, so a comparison covers the order
// of the groups too.
std::vector<std::string> NodeTexts(const TUpdNode& node) {
  std::vector<std::string> texts;
  for (const auto& child : node.Children) texts.push_back(child->Text());
  return texts;
}

// Builds the same script in modes 0 to 4: flat, by object type, by operation and then type, by
// type and then operation, and failed statements only. A new Build replaces the old nodes, so
// nodes are looked up again after each one.
TEST(UpdateTree, TheFiveViewsGroupTheStatements) {
  TScriptFixture s;
  s.Add("/* a comment */", dboUnknown, odbComment, "", TStatType::stComment);
  TStatement* table = s.Add("CREATE TABLE T (ID INTEGER)", dboTable, odbCreate, "T");
  TStatement* field = s.Add("ALTER TABLE T ADD C INTEGER", dboField, odbCreate, "C");
  field->OwnName = "T";
  TStatement* proc = s.Add("ALTER PROCEDURE P AS BEGIN END", dboProcedure, odbAlter, "P");
  TStatement* trigger = s.Add("ALTER TRIGGER TR INACTIVE", dboTrigger, odbEmptyDrop, "TR");
  // The unknown object type is what sends this statement to the catch-all group, although its
  // operation is a known one.
  TStatement* seq = s.Add("CREATE SEQUENCE S", dboUnknown, odbCreate, "S");
  s.Exec.Add_Commit();
  TUpdateTreeBuilder b;

  b.Build(&s.Exec, 0);
  ASSERT_EQ(b.Root().Children.size(), 5u);  // no comment, no commit
  EXPECT_EQ(b.Root().Children[0]->statement, table);
  EXPECT_EQ(b.FirstStatementNode()->statement, table);

  b.Build(&s.Exec, 1);
  EXPECT_EQ(NodeTexts(b.Root()), (std::vector<std::string>{"Other...", "Procedures", "Tables", "Triggers"}));
  const TUpdNode* tables = b.FindStatementNode(field)->Parent;
  EXPECT_EQ(tables->Caption, "Tables");
  // The field's statement is grouped with its table's: CREATE TABLE and ALTER TABLE make the two
  // children.
  EXPECT_EQ(tables->Children.size(), 2u);
  EXPECT_EQ(b.FindStatementNode(seq)->Parent->Caption, "Other...");

  b.Build(&s.Exec, 2);
  // The sequence stands directly under the root as "Other...", not under CREATE:, so the unknown
  // type decides before the operation does.
  EXPECT_EQ(NodeTexts(b.Root()), (std::vector<std::string>{"ALTER:", "CREATE:", "Other..."}));
  EXPECT_EQ(b.FindStatementNode(proc)->Parent->Caption, "Procedures");
  EXPECT_EQ(b.FindStatementNode(proc)->Parent->Parent->Caption, "ALTER:");
  EXPECT_EQ(b.FindStatementNode(trigger)->Parent->Parent->Caption, "ALTER:");  // an emptied drop alters

  b.Build(&s.Exec, 3);
  // The text of this statement begins with ALTER TABLE, but it was added as odbCreate for a field.
  // Grouping goes by the recorded operation, not by the SQL.
  EXPECT_EQ(b.FindStatementNode(field)->Parent->Caption, "CREATE:");
  EXPECT_EQ(b.FindStatementNode(field)->Parent->Parent->Caption, "Tables");

  b.Build(&s.Exec, 4);
  EXPECT_TRUE(b.Root().Children.empty());
  // A non-empty message is what makes a statement count as failed. The tree picks it up only at
  // the next Build.
  proc->ErrMsg = "failed";
  b.Build(&s.Exec, 4);
  ASSERT_EQ(b.Root().Children.size(), 1u);
  EXPECT_EQ(b.Root().Children[0]->statement, proc);

  // A disabled statement's node carries the mark.
  table->Disabled = true;
  b.Build(&s.Exec, 0);
  EXPECT_EQ(b.FindStatementNode(table)->StateIndex, 1);
}

// Comments have an unknown object type like the sequence above, so they could easily end up under
// "Other...". No mode may create that group for them, and the first statement node must then be
// null.
TEST(UpdateTree, OnlyCommentsAndCommitsGiveAnEmptyTreeAndNoOtherGroup) {
  TScriptFixture s;
  s.Add("/* only a comment */", dboUnknown, odbComment, "", TStatType::stComment);
  s.Exec.Add_Commit();
  TUpdateTreeBuilder b;
  for (int mode = 0; mode < 5; ++mode) {
    b.Build(&s.Exec, mode);
    EXPECT_TRUE(b.Root().Children.empty()) << mode;
    EXPECT_EQ(b.FirstStatementNode(), nullptr);
  }
  // A null script is accepted and gives an empty tree, so callers may build before a script
  // exists.
  b.Build(nullptr, 1);
  EXPECT_TRUE(b.Root().Children.empty());
}

}  // namespace
}  // namespace qln

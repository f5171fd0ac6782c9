// A compare tree built in one place and shown from another: what a swap hands
// over, the places of nodes the views ask for after a sort, and the entries
// that stand for dependency links.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "app/core/compare_tree.h"
#include "app/core/profile_data.h"
#include "core/model/model_builder.h"

namespace qln {
namespace {

// Every node's parent link and place, walked from the root.
void ExpectLinked(const TCompareTreeNode& node) {
  for (std::size_t i = 0; i < node.Children.size(); ++i) {
    const TCompareTreeNode& child = *node.Children[i];
    ASSERT_EQ(child.Parent, &node);
    ASSERT_EQ(child.Row(), static_cast<int>(i));
    ExpectLinked(child);
  }
}

TEST(CompareTreeBuild, ASwapHandsOverTheBuildAndKeepsEachProfile) {
  test::TComparePair p;
  // Made in reverse order, so the sort moves every table.
  for (const char* name : {"E", "D", "C", "B", "A"}) {
    p.Master.Table(name, {"ID"});
    p.Target.Table(name, {"ID"});
  }
  p.Master.Table("ONLY_MASTER", {"ID"});
  p.Pair();
  TProfileData profile;
  TCompareTree shown, built;
  shown.ProfileData = &profile;
  built.BuildDataTree(&p.Master.Objs(), &p.Target.Objs(), false);
  const std::size_t top = built.Root().Children.size();
  ASSERT_GT(top, 1u);
  // The room for the rows a view shows, every node's, comes with the build.
  std::size_t nodes = 0;
  const auto count = [&nodes](const auto& self, const TCompareTreeNode& parent) -> void {
    nodes += parent.Children.size();
    for (const auto& child : parent.Children) self(self, *child);
  };
  count(count, built.Root());
  EXPECT_TRUE(built.ShownRows().empty());
  EXPECT_GE(built.ShownRows().capacity(), nodes);
  const TShownRow* room = built.ShownRows().data();

  shown.SwapBuild(built);
  EXPECT_EQ(shown.ShownRows().data(), room);
  EXPECT_EQ(shown.Root().Children.size(), top);
  EXPECT_TRUE(built.Root().Children.empty());
  EXPECT_EQ(shown.MasterObjs(), &p.Master.Objs());
  EXPECT_EQ(built.MasterObjs(), nullptr);
  EXPECT_EQ(shown.ProfileData, &profile);
  EXPECT_EQ(built.ProfileData, nullptr);
  ExpectLinked(shown.Root());
  // The group objects the build made live on with the nodes that show them.
  EXPECT_EQ(TCompareTree::Text(*shown.Root().Children[0]), "Database");
  EXPECT_NE(shown.FindObjNode(p.Master.Objs().GetTable("ONLY_MASTER")), nullptr);

  // Handed back, the tree frees it with itself.
  shown.SwapBuild(built);
  EXPECT_TRUE(shown.Root().Children.empty());
  ExpectLinked(built.Root());
}

TEST(CompareTreeBuild, PlacesFollowAChangeOfALevel) {
  test::TComparePair p;
  for (const char* name : {"A", "B", "C"}) p.Master.Table(name, {"ID"});
  p.Pair();
  TCompareTree tree;
  tree.BuildDataTree(&p.Master.Objs(), &p.Target.Objs(), false);
  TCompareTreeNode* tables = nullptr;
  for (auto& group : tree.Root().Children)
    if (TCompareTree::Text(*group) == "Tables") tables = group.get();
  ASSERT_NE(tables, nullptr);
  ASSERT_EQ(tables->Children.size(), 3u);
  ExpectLinked(*tables);
  // A node taken out of the middle: the places known before must not be trusted.
  TCompareTreeNode* second = tables->Children[1].get();
  TCompareTreeNode* third = tables->Children[2].get();
  tables->Children.erase(tables->Children.begin());
  EXPECT_EQ(second->Row(), 0);
  EXPECT_EQ(third->Row(), 1);
  ExpectLinked(*tables);
}

// The node reached from `from` through children of the texts given; nil when
// one is missing.
const TCompareTreeNode* Path(const TCompareTreeNode& from, std::initializer_list<std::string_view> texts) {
  const TCompareTreeNode* node = &from;
  for (std::string_view text : texts) {
    const TCompareTreeNode* found = nullptr;
    for (const auto& child : node->Children)
      if (TCompareTree::Text(*child) == text) found = child.get();
    if (found == nullptr) return nullptr;
    node = found;
  }
  return node;
}

// A dependency entry is no node of its own object: it names the object at the
// link's other end (its column's owner, or the field a link keeps the name
// of), sorts by that name, and shows that object's definition.
TEST(CompareTreeBuild, DependencyEntriesNameTheObjectAtTheOtherEnd) {
  test::TComparePair p;
  for (test::TModelBuilder* side : {&p.Master, &p.Target}) {
    auto& t = side->Table("T", {"ID", "NAME"});
    TDbObj& v = side->View("V", "SELECT NAME, ID FROM T");
    side->Uses(v, t, "NAME");
    side->Uses(v, t, "ID");
    auto& f = side->Function("F");
    t.AddField("C", "(F(ID))");
    side->Objs().LinkDepend(&t, &f, "C");
  }
  p.Pair();
  TProfileData profile;
  TCompareTree tree;
  tree.ProfileData = &profile;
  tree.BuildDataTree(&p.Master.Objs(), &p.Target.Objs(), false);
  const TCompareTreeNode* use_of = Path(tree.Root(), {"Views", "V", "Use of..."});
  ASSERT_NE(use_of, nullptr);
  ASSERT_EQ(use_of->Children.size(), 2u);
  const TCompareTreeNode& id = *use_of->Children[0];
  EXPECT_EQ(TCompareTree::Text(id), "ID");
  EXPECT_EQ(TCompareTree::Text(*use_of->Children[1]), "NAME");
  EXPECT_EQ(id.StateIndex, csDepend);
  EXPECT_EQ(TCompareTree::StaticText(id), "T");
  const TDbObj* target_id = p.Target.Objs().GetTable("T")->FindField("ID");
  EXPECT_EQ(TCompareTree::NodeDefinitions(id), std::make_pair(std::string(), target_id->SourceDef()));
  EXPECT_EQ(TCompareTree::NodeDefinitions(*use_of), std::make_pair(std::string(), std::string()));
  EXPECT_EQ(TCompareTree::CompCfgObjType(*use_of->Obj), TDbObject::dboUnknown);
  EXPECT_FALSE(tree.RefChoice(id).has_value());

  const TCompareTreeNode* use_in = Path(tree.Root(), {"Functions", "F", "Use in..."});
  ASSERT_NE(use_in, nullptr);
  ASSERT_EQ(use_in->Children.size(), 1u);
  EXPECT_EQ(TCompareTree::Text(*use_in->Children[0]), "T (field: C)");
  EXPECT_EQ(TCompareTree::StaticText(*use_in->Children[0]), "(field: C)");
  // Nothing about an entry can be excluded or linked by hand.
  TCompareTreeNode& entry = *use_in->Children[0];
  tree.SetExclude(entry, true);
  tree.SetExclude({&entry}, true);
  EXPECT_FALSE(p.Target.Objs().GetTable("T")->CompExclude);
  EXPECT_TRUE(profile.CompCfg.empty());
  EXPECT_FALSE(tree.ProfileModified);
}

}  // namespace
}  // namespace qln

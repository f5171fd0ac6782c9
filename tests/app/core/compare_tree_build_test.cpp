// A compare tree built in one place and shown from another: what a swap hands
// over, and the places of nodes the views ask for after a sort.
#include <string>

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

}  // namespace
}  // namespace qln

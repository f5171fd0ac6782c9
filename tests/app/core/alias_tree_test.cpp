#include "app/core/alias_tree.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/alias_records.h"

namespace qln {
namespace {

using test::Record;

// "name(child,child)" for every top-level node, to read a tree's shape at a glance.
std::string Outline(const std::vector<std::unique_ptr<TAliasNode>>& level) {
  std::string out;
  for (const auto& node : level) {
    if (!out.empty()) out += ",";
    out += node->Data.DbAlias;
    if (!node->Children().empty()) out += "(" + Outline(node->Children()) + ")";
  }
  return out;
}

TEST(LinkAliasTreeTest, PlacesEveryNodeUnderItsFolderWhateverTheOrder) {
  TAliasTree tree;
  tree.Add(nullptr, Record(4, 2, "deep"));    // below a folder that comes later, itself in a folder
  tree.Add(nullptr, Record(3, 1, "child"));   // before its folder
  tree.Add(nullptr, Record(2, 1, "inner", true));
  tree.Add(nullptr, Record(1, 0, "outer", true));
  tree.Add(nullptr, Record(5, 77, "orphan"));  // its folder is missing
  LinkAliasTree(tree);
  EXPECT_EQ(Outline(tree.Roots()), "outer(child,inner(deep)),orphan");
  for (const TAliasNode* n : tree.PreOrder()) EXPECT_TRUE(n->Data.Linked) << n->Data.DbAlias;
  EXPECT_EQ(tree.Roots()[1]->Data.ParentID, 0);  // saved at the root from now on
  EXPECT_EQ(tree.Roots()[0]->Children()[1]->Children()[0]->Data.ParentID, 2);
}

TEST(LinkAliasTreeTest, ANodeNeverHoldsItself) {
  TAliasTree tree;
  tree.Add(nullptr, Record(1, 1, "self", true));
  tree.Add(nullptr, Record(2, 3, "a", true));  // a and b name each other
  tree.Add(nullptr, Record(3, 2, "b", true));
  LinkAliasTree(tree);
  // a goes under b first; b would then go below itself, so it stays at the root.
  EXPECT_EQ(Outline(tree.Roots()), "self,b(a)");
  EXPECT_EQ(tree.Roots()[0]->Data.ParentID, 0);
  EXPECT_EQ(tree.Roots()[1]->Data.ParentID, 0);
  EXPECT_EQ(tree.Roots()[1]->Children()[0]->Data.ParentID, 3);
}

TEST(LinkAliasTreeTest, ANestedNodeNamingItsOwnChildGoesToTheRoot) {
  TAliasTree tree;
  TAliasNode* top = tree.Add(nullptr, Record(1, 0, "top", true));
  TAliasNode* folder = tree.Add(top, Record(2, 1, "folder", true));
  TAliasNode* child = tree.Add(folder, Record(3, 2, "child"));
  top->Data.Linked = child->Data.Linked = true;
  folder->Data.ParentID = 3;  // edited to name its own child
  LinkAliasTree(tree);
  EXPECT_EQ(Outline(tree.Roots()), "top,folder(child)");
  EXPECT_EQ(folder->Data.ParentID, 0);
}

TEST(LinkAliasTreeTest, TwoFoldersWithOneIdTakeTheChildLast) {
  TAliasTree tree;
  tree.Add(nullptr, Record(7, 0, "first", true));
  tree.Add(nullptr, Record(7, 0, "second", true));
  tree.Add(nullptr, Record(8, 7, "child"));
  LinkAliasTree(tree);
  EXPECT_EQ(Outline(tree.Roots()), "first,second(child)");
}

TEST(AliasTreeTest, SortPutsFoldersFirstThenNamesOnEveryLevel) {
  TAliasTree tree;
  tree.Add(nullptr, Record(1, 0, "beta"));
  TAliasNode* folder = tree.Add(nullptr, Record(2, 0, "zulu", true));
  tree.Add(nullptr, Record(3, 0, "alpha"));
  tree.Add(nullptr, Record(4, 0, "mike", true));
  tree.Add(folder, Record(5, 2, "y"));
  tree.Add(folder, Record(6, 2, "x"));
  tree.Add(folder, Record(7, 2, "w", true));
  tree.Sort();
  EXPECT_EQ(Outline(tree.Roots()), "mike,zulu(w,x,y),alpha,beta");
}

TEST(AliasTreeTest, FindAliasSkipsFoldersAndComparesCase) {
  TAliasTree tree;
  TAliasNode* folder = tree.Add(nullptr, Record(1, 0, "Sales", true));
  TAliasNode* inner = tree.Add(folder, Record(2, 1, "Sales"));
  tree.Add(nullptr, Record(3, 0, "sales"));
  EXPECT_EQ(FindAlias(tree, "Sales"), inner);
  EXPECT_EQ(FindAlias(tree, "SALES"), nullptr);
  EXPECT_EQ(FindAlias(tree, "sales")->Data.ID, 3);
  EXPECT_EQ(FindAlias(TAliasTree(), "Sales"), nullptr);
}

// A picker's choice: its node when the ID still names an alias of that name,
// else the first alias of the name.
TEST(AliasTreeTest, FindPickedAliasPrefersTheIDPicked) {
  TAliasTree tree;
  TAliasNode* first = tree.Add(nullptr, Record(1, 0, "Prod"));
  TAliasNode* second = tree.Add(nullptr, Record(2, 0, "Prod"));
  tree.Add(nullptr, Record(3, 0, "Prod", true));
  EXPECT_EQ(FindPickedAlias(tree, 2, "Prod"), second);
  EXPECT_EQ(FindPickedAlias(tree, 0, "Prod"), first);   // named only (command line, settings)
  EXPECT_EQ(FindPickedAlias(tree, 9, "Prod"), first);   // the node is gone
  EXPECT_EQ(FindPickedAlias(tree, 2, "Test"), nullptr);  // renamed since it was picked
  EXPECT_EQ(FindPickedAlias(tree, 3, "Prod"), first);   // a folder is never the alias
}

TEST(AliasTreeTest, MoveRefusesToPutANodeBelowItself) {
  TAliasTree tree;
  TAliasNode* a = tree.Add(nullptr, Record(1, 0, "a", true));
  TAliasNode* b = tree.Add(a, Record(2, 1, "b", true));
  EXPECT_FALSE(tree.Move(a, b));
  EXPECT_FALSE(tree.Move(a, a));
  EXPECT_TRUE(tree.Move(b, nullptr));
  EXPECT_EQ(Outline(tree.Roots()), "a,b");
  tree.Delete(a);
  EXPECT_EQ(Outline(tree.Roots()), "b");
  EXPECT_EQ(tree.Count(), 1u);
}

TEST(AliasTreeTest, CopyFromCopiesRecordsAndShape) {
  TAliasTree source;
  TAliasNode* folder = source.Add(nullptr, Record(1, 0, "f", true));
  TDBInfoData alias = Record(2, 1, "a");
  alias.Password = "secret";
  source.Add(folder, alias);
  TAliasTree copy;
  copy.Add(nullptr, Record(9, 0, "old"));
  copy.CopyFrom(source);
  EXPECT_EQ(Outline(copy.Roots()), "f(a)");
  EXPECT_EQ(copy.Roots()[0]->Children()[0]->Data.Password, "secret");
  EXPECT_NE(&copy.Roots()[0]->Data, &source.Roots()[0]->Data);
  EXPECT_EQ(copy.Roots()[0]->Children()[0]->Parent(), copy.Roots()[0].get());
}

}  // namespace
}  // namespace qln

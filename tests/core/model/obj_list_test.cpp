// A kind list as objects are taken out of it one at a time, and the lookups
// beside the lists kept in step with what is taken: whatever is asked after,
// the answer is the one the list as it stands gives.
#include "core/model/obj_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/model/exception.h"
#include "core/model/list_lookup.h"
#include "core/model/model_builder.h"

namespace qln {
namespace {

using test::TModelBuilder;

std::vector<std::string> KeysInOrder(const TObjList& list) {
  std::vector<std::string> out;
  for (const auto& e : list.Entries()) out.push_back(e.Key);
  return out;
}

std::unique_ptr<TDbObj> Exception(TModelBuilder& m, const std::string& name) {
  auto e = std::make_unique<TExcData>(&m.Objs());
  e->SetObjName(name);
  return e;
}

// Taking objects out leaves the list as if they had never been filed: counts,
// lookups, positions, order, keys filed again under a taken key (in another
// letter case where the list folds), a wrong key given to find the object.
TEST(ObjListExtract, TheListStandsAsIfTheObjectsTakenHadNeverBeenFiled) {
  for (bool case_sensitive : {true, false}) {
    SCOPED_TRACE(case_sensitive ? "case-sensitive" : "case-insensitive");
    TModelBuilder m;
    TObjList list;
    list.SetCaseSensitive(case_sensitive);
    for (const char* key : {"A", "B", "C", "D", "E", "F", "G"})
      ASSERT_EQ(list.Add(key, Exception(m, key)), nullptr);
    TDbObj* c = list.Find("C");
    TDbObj* e = list.Find("E");
    TDbObj* g = list.Find("G");

    std::unique_ptr<TDbObj> taken_c = list.Extract(c, "C");
    std::unique_ptr<TDbObj> taken_e = list.Extract(e, "B");  // not its key: found all the same
    std::unique_ptr<TDbObj> taken_g = list.Extract(g);
    EXPECT_EQ(taken_c.get(), c);
    EXPECT_EQ(taken_e.get(), e);
    EXPECT_EQ(taken_g.get(), g);
    EXPECT_EQ(list.Extract(c, "C"), nullptr);  // not in the list any more
    EXPECT_EQ(list.Extract(nullptr), nullptr);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Find("C"), nullptr);
    EXPECT_EQ(list.Find("D")->ObjName(), "D");

    // Filed again: in order under a taken key, out of order under new ones.
    TDbObj* again = nullptr;
    EXPECT_EQ(list.Add(case_sensitive ? "C" : "c", Exception(m, "C2"), &again), nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(list.Find("C"), again);
    EXPECT_NE(list.Add("C", Exception(m, "C3")), nullptr);  // the key is held again
    EXPECT_EQ(list.Add("BB", Exception(m, "BB")), nullptr);
    EXPECT_EQ(list.Add("H", Exception(m, "H")), nullptr);
    EXPECT_EQ(list.Count(), 7);

    const std::vector<std::string> order{"A", "B", "BB", case_sensitive ? "C" : "c", "D", "F", "H"};
    EXPECT_EQ(KeysInOrder(list), order);
    EXPECT_EQ(list.IndexOfKey("D"), 4);
    EXPECT_EQ(list.IndexOfObject(again), 3);
    EXPECT_EQ(list.Objects(6)->ObjName(), "H");
    EXPECT_EQ(list.Objects(7), nullptr);
    int visited = 0;
    for (TDbObj* obj : list) {
      ASSERT_NE(obj, nullptr);
      ++visited;
    }
    EXPECT_EQ(visited, 7);

    // Taken after a visit, then keyed again and taken several at once.
    std::unique_ptr<TDbObj> taken_a = list.Extract(list.Find("A"), "A");
    list.Rekey();
    EXPECT_EQ(KeysInOrder(list), (std::vector<std::string>{"B", "BB", "C2", "D", "F", "H"}));
    const std::vector<std::unique_ptr<TDbObj>> several = list.Extract({list.Find("D"), list.Find("B")});
    ASSERT_EQ(several.size(), 2u);
    EXPECT_EQ(several[0]->ObjName(), "B");
    EXPECT_EQ(several[1]->ObjName(), "D");
    EXPECT_EQ(list.Count(), 4);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.Entries().empty());

    // Objects still waiting to be sorted in (filed out of order), taken out
    // before any visit: one filed again under its key, every one of them
    // gone at the next visit, and lookups after it.
    for (const char* key : {"M", "N", "K", "J", "L"}) ASSERT_EQ(list.Add(key, Exception(m, key)), nullptr);
    std::vector<std::unique_ptr<TDbObj>> waiting_taken;
    for (const char* key : {"K", "J", "L"}) {
      waiting_taken.push_back(list.Extract(list.Find(key), key));
      ASSERT_NE(waiting_taken.back(), nullptr) << key;
    }
    EXPECT_EQ(list.Find("J"), nullptr);
    EXPECT_EQ(list.Count(), 2);
    TDbObj* refiled = nullptr;
    EXPECT_EQ(list.Add("J", Exception(m, "J2"), &refiled), nullptr);
    EXPECT_EQ(list.Find("J"), refiled);
    EXPECT_EQ(KeysInOrder(list), (std::vector<std::string>{"J", "M", "N"}));
    EXPECT_EQ(list.Extract(refiled, "J")->ObjName(), "J2");
    EXPECT_EQ(list.Add("A", Exception(m, "A")), nullptr);  // waits again
    EXPECT_EQ(list.Extract(list.Find("A"), "A")->ObjName(), "A");
    EXPECT_EQ(KeysInOrder(list), (std::vector<std::string>{"M", "N"}));
    EXPECT_EQ(list.Find("A"), nullptr);
    EXPECT_EQ(list.Add("A", Exception(m, "A")), nullptr);
    EXPECT_EQ(list.Find("A")->ObjName(), "A");
  }
}

// A lookup told of every object taken out and added answers what one made
// afresh from the list answers, and is not made again from the whole list:
// each kind of lookup, keys held by one object and by several.
TEST(ListLookupInStep, AnswersAsOneMadeAfreshAfterObjectsComeAndGo) {
  TModelBuilder m;
  // The lookup's key: the name's first letter, so several objects share one.
  int keyed = 0;
  const auto first_letter = [&keyed](const TDbObj& obj) {
    ++keyed;
    return obj.ObjName().substr(0, 1);
  };
  TListLookup first(first_letter, TListLookup::TKeeps::First);
  TListLookup last(first_letter, TListLookup::TKeeps::Last);
  TListLookup any(first_letter, TListLookup::TKeeps::Any);
  TListGroups groups(first_letter);
  std::vector<TKeptListLookup*> kept{&first, &last, &any, &groups};

  TObjList list;
  for (const char* name : {"A1", "B1", "B2", "B3", "C1", "D1", "D2"}) list.Add(name, Exception(m, name));
  const std::vector<std::string> asked{"A", "B", "C", "D", "E"};
  const auto ask_all = [&] {
    for (const std::string& k : asked) {
      first.Find(list, k);
      last.Find(list, k);
      any.Find(list, k);
      groups.Find(list, k);
    }
  };
  ask_all();  // made once here

  const auto take = [&](const char* name) {
    const std::uint64_t before = list.Version();
    std::unique_ptr<TDbObj> taken = list.Extract(list.Find(name), name);
    for (TKeptListLookup* l : kept) l->Removed(list, before, taken.get());
    return taken;
  };
  const auto add = [&](const char* name) {
    const std::uint64_t before = list.Version();
    TDbObj* added = nullptr;
    list.Add(name, Exception(m, name), &added);
    for (TKeptListLookup* l : kept) l->Added(list, before, added);
  };
  // Steps that keep every lookup in step: objects whose key is held by no
  // other, and objects not the one a First or Last lookup answers.
  keyed = 0;
  take("A1");
  take("B2");
  add("E1");
  take("E1");
  add("A2");
  ask_all();
  EXPECT_LE(keyed, 20) << "a lookup was made again from the whole list";

  // And steps after which the answer depends on the list's order.
  take("B1");  // First answered it
  take("D2");  // Last answered it
  add("C0");

  for (const std::string& k : asked) {
    SCOPED_TRACE(k);
    TListLookup fresh_first(first_letter, TListLookup::TKeeps::First);
    TListLookup fresh_last(first_letter, TListLookup::TKeeps::Last);
    TListGroups fresh_groups(first_letter);
    EXPECT_EQ(first.Find(list, k), fresh_first.Find(list, k));
    EXPECT_EQ(last.Find(list, k), fresh_last.Find(list, k));
    EXPECT_EQ(any.Find(list, k) != nullptr, fresh_first.Find(list, k) != nullptr);
    if (TDbObj* held = any.Find(list, k)) {
      EXPECT_EQ(held->ObjName().substr(0, 1), k);
    }
    EXPECT_EQ(groups.Find(list, k), fresh_groups.Find(list, k));
  }
}

}  // namespace
}  // namespace qln

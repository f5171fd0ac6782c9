#include "core/model/objs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/engine/scripted_extract.h"
#include "core/extract/custom_extract.h"
#include "core/model/db_object.h"
#include "core/model/exception.h"
#include "core/model/grant.h"
#include "core/model/key_builder.h"
#include "core/model/kind_builders.h"
#include "core/model/model_builder.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {
namespace {

using enum TDatabaseType;
using test::TModelBuilder;
using test::TTestTable;

std::vector<std::string> Keys(const TObjList& list) {
  std::vector<std::string> out;
  for (const auto& e : list.Entries()) out.push_back(e.Key);
  return out;
}

TEST(ObjsLists, OrderIsByteOrderOrFoldedByDialect) {
  TModelBuilder ib(dbInterBase);
  for (auto n : {"b", "A_1", "a", "AB", "B"}) ib.Table(n);
  // Byte order: upper case before lower case, "_" (5F) after the letters A-Z.
  EXPECT_EQ(Keys(ib.Objs().Tbl), (std::vector<std::string>{"AB", "A_1", "B", "a", "b"}));
  EXPECT_NE(ib.Objs().GetTable("a"), ib.Objs().GetTable("A_1"));
  EXPECT_EQ(ib.Objs().GetTable("ab"), nullptr);

  TModelBuilder ms(dbMSSQL);
  ms.Objs().MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers = true;
  for (auto n : {"b", "A_1", "a2", "AB"}) ms.Table(n);
  EXPECT_EQ(Keys(ms.Objs().Tbl), (std::vector<std::string>{"a2", "AB", "A_1", "b"}));
}

TEST(ObjsLists, VisitsObjectsInKeyOrder) {
  TModelBuilder m;
  m.Table("B");
  m.Table("A");
  std::vector<std::string> names;
  for (TDbObj* obj : m.Objs().Tbl) names.push_back(obj->ObjName());
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
  static_assert(std::forward_iterator<TObjList::const_iterator>);
  EXPECT_TRUE(std::ranges::any_of(m.Objs().Tbl, [](TDbObj* o) { return o->ObjName() == "B"; }));
  EXPECT_EQ(m.Objs().Tbl.Objects(2), nullptr);
  EXPECT_EQ(m.Objs().Tbl.Keys(-1), "");
}

// Objects filed out of key order wait outside the sorted part of the list
// until the order is asked for; lookups, duplicates and counts see them at
// once, in either collation.
TEST(ObjsLists, ObjectsFiledOutOfOrderAreFoundAtOnceAndVisitedInOrder) {
  for (bool case_sensitive : {true, false}) {
    SCOPED_TRACE(case_sensitive ? "case-sensitive" : "case-insensitive");
    TModelBuilder m;
    TObjList list;
    list.SetCaseSensitive(case_sensitive);
    const auto make = [&m](const std::string& name) {
      auto e = std::make_unique<TExcData>(&m.Objs());
      e->SetObjName(name);
      return e;
    };
    std::vector<TDbObj*> filed;
    for (const char* key : {"B", "D", "A", "C", "E", "AA"}) {
      TDbObj* added = nullptr;
      EXPECT_EQ(list.Add(key, make(key), &added), nullptr) << key;
      filed.push_back(added);
    }
    EXPECT_EQ(list.Count(), 6);
    EXPECT_EQ(list.Find("A"), filed[2]);
    EXPECT_EQ(list.Find(case_sensitive ? "AA" : "aa"), filed[5]);
    EXPECT_EQ(list.Find("a"), case_sensitive ? nullptr : filed[2]);
    // A key already filed, sorted or waiting, keeps its object.
    for (const char* key : {"D", case_sensitive ? "C" : "c"}) {
      auto twice = make(key);
      TDbObj* added = nullptr;
      EXPECT_NE(list.Add(key, std::move(twice), &added), nullptr) << key;
      EXPECT_EQ(added, nullptr);
    }
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"A", "AA", "B", "C", "D", "E"}));
    EXPECT_EQ(list.Objects(0), filed[2]);
    EXPECT_EQ(list.IndexOfKey("C"), 3);

    // After a visit, filing goes on in both ways.
    EXPECT_EQ(list.Add("F", make("F")), nullptr);
    EXPECT_EQ(list.Add("AB", make("AB")), nullptr);
    EXPECT_EQ(list.Count(), 8);
    std::unique_ptr<TDbObj> taken = list.Extract(list.Find("AB"));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->ObjName(), "AB");
    EXPECT_EQ(list.Add("0", make("0")), nullptr);
    list.SetCaseSensitive(!case_sensitive);
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"0", "A", "AA", "B", "C", "D", "E", "F"}));

    // Several at once, sorted or still waiting alike, answered in list order;
    // an object of no list is passed over.
    EXPECT_EQ(list.Add("AC", make("AC")), nullptr);
    const auto stranger = make("X");
    const std::vector<std::unique_ptr<TDbObj>> several =
        list.Extract({list.Find("C"), list.Find("AC"), stranger.get()});
    ASSERT_EQ(several.size(), 2u);
    EXPECT_EQ(several[0]->ObjName(), "AC");
    EXPECT_EQ(several[1]->ObjName(), "C");
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"0", "A", "AA", "B", "D", "E", "F"}));
  }
}

// Keys filed out of order wait unsorted, then are sorted into the list: on
// their upper-case fold in a case-insensitive list ("_" after the letters),
// on their bytes in a case-sensitive one, where keys equal but for case are
// two keys. A fold to the wrong case, or none, shows in the order or in a
// lookup, before the order is asked for and after.
TEST(ObjsLists, KeysFiledOutOfOrderSortAndAreFoundByTheListsCollation) {
  struct Case {
    bool CaseSensitive;
    std::vector<std::string> Filed;  // the first ones in order, the rest wait
    std::vector<std::string> Order;
  };
  const Case cases[] = {
      {false, {"a", "b", "A_", "Az", "C", "_"}, {"a", "Az", "A_", "b", "C", "_"}},
      {true, {"a", "b", "A_", "Az", "C", "B", "az"}, {"A_", "Az", "B", "C", "a", "az", "b"}},
      // Keys alike in their first 16 bytes, a key that begins another, and a
      // byte above ASCII (after every ASCII byte).
      {false,
       {"z", "table_with_a_long_name_b", "TABLE_WITH_A_LONG_NAME_A", "table_with_a_long_name",
        "Table_With_A_Long_Nam", "\xC3\xA9", "y"},
       {"Table_With_A_Long_Nam", "table_with_a_long_name", "TABLE_WITH_A_LONG_NAME_A", "table_with_a_long_name_b",
        "y", "z", "\xC3\xA9"}},
      {true,
       {"z", "abcdefghijklmnopq2", "abcdefghijklmnopq1", "abcdefghijklmnop", "ABCDEFGHIJKLMNOPQ", "\xC3\xA9"},
       {"ABCDEFGHIJKLMNOPQ", "abcdefghijklmnop", "abcdefghijklmnopq1", "abcdefghijklmnopq2", "z", "\xC3\xA9"}},
      // Keys alike in their first 32 bytes and more (the texts of unnamed
      // constraints), one that differs from another only by a zero byte at
      // its end, and a letter's case deciding past the 32nd byte.
      {false,
       {"z", "ALTER TABLE T000001 ADD DEFAULT 0 FOR QTY", "alter table t000001 add default 0 for flag",
        "ALTER TABLE T000001 ADD DEFAULT GETDATE() FOR CREATED", "ALTER TABLE T000001 ADD DEFAULT 0 FOR",
        std::string("ALTER TABLE T000001 ADD DEFAULT 0 FOR\0", 38)},
       {"ALTER TABLE T000001 ADD DEFAULT 0 FOR", std::string("ALTER TABLE T000001 ADD DEFAULT 0 FOR\0", 38),
        "alter table t000001 add default 0 for flag", "ALTER TABLE T000001 ADD DEFAULT 0 FOR QTY",
        "ALTER TABLE T000001 ADD DEFAULT GETDATE() FOR CREATED", "z"}},
      {true,
       {"z", "ALTER TABLE T000001 ADD DEFAULT 0 FOR qty", "ALTER TABLE T000001 ADD DEFAULT 0 FOR QTY",
        "ALTER TABLE T000001 ADD DEFAULT 0 FOR Q"},
       {"ALTER TABLE T000001 ADD DEFAULT 0 FOR Q", "ALTER TABLE T000001 ADD DEFAULT 0 FOR QTY",
        "ALTER TABLE T000001 ADD DEFAULT 0 FOR qty", "z"}},
  };
  const auto swapped_case = [](std::string key) {
    for (char& c : key) c = c >= 'a' && c <= 'z' ? AsciiUpper(c) : AsciiLower(c);
    return key;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.CaseSensitive ? "case-sensitive" : "case-insensitive");
    TModelBuilder m;
    TObjList list;
    list.SetCaseSensitive(c.CaseSensitive);
    std::map<std::string, TDbObj*> filed;
    for (const std::string& key : c.Filed) {
      auto obj = std::make_unique<TExcData>(&m.Objs());
      obj->SetObjName(key);
      TDbObj* added = nullptr;
      ASSERT_EQ(list.Add(key, std::move(obj), &added), nullptr) << key;
      filed[key] = added;
    }
    const auto expect_lookups = [&] {
      for (const auto& [key, obj] : filed) {
        EXPECT_EQ(list.Find(key), obj) << key;
        const std::string other = swapped_case(key);
        TDbObj* const by_other = c.CaseSensitive ? (filed.contains(other) ? filed.at(other) : nullptr) : obj;
        EXPECT_EQ(list.Find(other), by_other) << other;
      }
    };
    expect_lookups();  // some still waiting
    EXPECT_EQ(Keys(list), c.Order);
    expect_lookups();  // all sorted
    for (std::size_t i = 0; i < c.Order.size(); ++i) EXPECT_EQ(list.IndexOfKey(c.Order[i]), static_cast<int>(i));
  }
}

// Thousands of keys filed in a shuffled order, many alike for 40 bytes and
// more, some filed twice (in the other case where the list folds): every
// second filing is refused, each key found while waiting, and the order is
// the collation's, as a plain sort of the distinct keys gives it. Enough keys
// that the waiting keys' index grows several times.
TEST(ObjsLists, ManyShuffledKeysWithLongCommonPrefixesSortAsTheCollationDoes) {
  for (const bool case_sensitive : {false, true}) {
    SCOPED_TRACE(case_sensitive ? "case-sensitive" : "case-insensitive");
    TModelBuilder m;
    TObjList list;
    list.SetCaseSensitive(case_sensitive);
    std::vector<std::string> keys;
    std::uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int i = 0; i < 3000; ++i) {
      std::string key = "ALTER TABLE T" + std::to_string(next() % 50) + " ADD CONSTRAINT DEFAULT 0 FOR ";
      for (int n = 0; n < 1 + static_cast<int>(next() % 3); ++n) key += static_cast<char>("aBc_"[next() % 4]);
      keys.push_back(key);
    }
    const auto less = [&list](const std::string& a, const std::string& b) { return list.CompareKeys(a, b) < 0; };
    std::set<std::string, decltype(less)> distinct(less);
    int refusals = 0;
    for (const std::string& key : keys) {
      const bool seen = distinct.contains(key);
      const std::string filed = !case_sensitive && seen ? AsciiLower(key) : key;
      const bool refused = list.Add(filed, std::make_unique<TExcData>(&m.Objs())) != nullptr;
      ASSERT_EQ(refused, seen) << filed;
      refusals += refused ? 1 : 0;
      distinct.insert(key);
      ASSERT_NE(list.Find(filed), nullptr) << filed;
    }
    EXPECT_GT(refusals, 100);
    EXPECT_EQ(Keys(list), std::vector<std::string>(distinct.begin(), distinct.end()));
  }
}

// A list switched from folding to exact keys while objects wait: they are
// placed under the folded order first, then all sorted on their bytes, and
// from then on a key found only by its fold is another key.
TEST(ObjsLists, ListSwitchedToExactKeysSortsAgainAndStopsFolding) {
  TModelBuilder m;
  TObjList list;
  list.SetCaseSensitive(false);
  const auto add = [&](const std::string& key) {
    auto obj = std::make_unique<TExcData>(&m.Objs());
    obj->SetObjName(key);
    TDbObj* added = nullptr;
    EXPECT_EQ(list.Add(key, std::move(obj), &added), nullptr) << key;
    return added;
  };
  add("m");
  TDbObj* const upper = add("Q_");
  add("b");
  add("Qa");
  EXPECT_EQ(list.Find("q_"), upper);
  list.SetCaseSensitive(true);
  EXPECT_EQ(Keys(list), (std::vector<std::string>{"Q_", "Qa", "b", "m"}));
  EXPECT_EQ(list.Find("Q_"), upper);
  EXPECT_EQ(list.Find("q_"), nullptr);
  TDbObj* const lower = add("q_");  // now a key of its own, sorted after the upper case
  EXPECT_NE(lower, nullptr);
  EXPECT_EQ(list.Find("q_"), lower);
  EXPECT_EQ(Keys(list), (std::vector<std::string>{"Q_", "Qa", "b", "m", "q_"}));
}

TEST(ObjsLists, MSSQLLookupIgnoresCaseFirebirdDoesNot) {
  TModelBuilder ms(dbMSSQL);
  auto& t = ms.Table("orders");
  t.SetSchema("dbo");
  ms.Objs().Tbl.Rekey();  // the schema was set after filing
  EXPECT_EQ(ms.Objs().Tbl.Keys(0), "DBO.ORDERS");
  EXPECT_EQ(ms.Objs().GetTable("dbo.orders"), &t);
  EXPECT_TRUE(ms.Objs().Sch.CaseSensitive());  // schemas stay exact

  TModelBuilder ib(dbInterBase);
  auto& u = ib.Table("ORDERS");
  EXPECT_EQ(ib.Objs().GetTable("ORDERS"), &u);
  EXPECT_EQ(ib.Objs().GetTable("orders"), nullptr);

  ib.Objs().SetDatabaseType(dbSybaseASE);  // switching the dialect re-sorts and folds
  EXPECT_EQ(ib.Objs().GetTable("orders"), &u);
}

// A process that ends next lets its models go unfreed: the model is empty at
// once, while its objects, their links and a counterpart in another model stay
// as they were (and, reachable still, are no leak to the sanitizer).
TEST(ObjsLists, AbandonedObjectsStayWholeAndTheModelIsEmpty) {
  TModelBuilder master, target;
  auto& table = master.Table("T1", {"A", "B"});
  auto& view = master.View("V1", "SELECT A FROM T1");
  master.Objs().LinkDepend(&view, &table);
  master.Exception("Z_WAITS");
  master.Exception("A_WAITS");  // filed out of order: still waiting when let go
  auto& counterpart = target.Table("T1");
  table.SetRefObj(&counterpart);
  counterpart.SetRefObj(&table);

  master.Objs().AbandonObjects();
  EXPECT_EQ(master.Objs().Tbl.Count(), 0);
  EXPECT_EQ(master.Objs().Viw.Count(), 0);
  EXPECT_EQ(master.Objs().Exc.Count(), 0);
  EXPECT_EQ(master.Objs().GetTable("T1"), nullptr);
  EXPECT_EQ(table.ObjName(), "T1");
  ASSERT_EQ(view.UseOf().size(), 1u);
  EXPECT_EQ(view.UseOf()[0]->Obj, &table);
  EXPECT_EQ(counterpart.RefObj(), &table);
}

// A large model's lists are re-keyed several at once: every list, large or
// small, comes out keyed by its objects' current keys and in order.
TEST(ObjsLists, EveryListOfALargeModelIsKeyedAgainAndInOrder) {
  TModelBuilder b(dbPostgreSQL);
  TObjs& m = b.Objs();
  constexpr int kEach = 1500;  // tables, indexes and keys: well over what one list alone is re-keyed at
  for (int i = 0; i < kEach; ++i) {
    const std::string n = std::to_string(kEach - i);  // filed out of order
    test::AddTable(m, "t" + n, {"id"});
    test::AddIndex(m, "ix" + n, "t" + n, {"id"});
    test::AddConstraint(m, TConstraintType::ctPKey, "pk" + n, "t" + n, {"id"});
  }
  m.AddObj(test::MakeDomain(&m, "d", TDBFieldType::iftInteger));
  // Moved to another schema, every object's key changes.
  for (TObjList* list : {&m.Tbl, &m.Idx, &m.Ctr, &m.Dmn})
    for (TDbObj* obj : *list) obj->SetSchema("s");
  m.CompleteKeys();
  for (TObjList* list : {&m.Tbl, &m.Idx, &m.Ctr, &m.Dmn}) {
    const std::vector<TObjList::Entry>& entries = list->Entries();
    ASSERT_FALSE(entries.empty());
    int stale = 0;
    for (const TObjList::Entry& e : entries)
      if (e.Key != e.Obj->ObjKeyDef()) ++stale;
    EXPECT_EQ(stale, 0) << entries.front().Key;
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(), [list](const auto& x, const auto& y) {
      return list->CompareKeys(x.Key, y.Key) < 0;
    })) << entries.front().Key;
  }
  EXPECT_NE(m.Tbl.Find("s.t1"), nullptr);
  EXPECT_NE(m.Idx.Find("s.t1.ix1"), nullptr);
  EXPECT_NE(m.Ctr.Find("s.pk1"), nullptr);
  EXPECT_NE(m.Dmn.Find("s.d"), nullptr);
}

TEST(ObjsAddObj, DuplicateKeyKeepsTheFirstFreesTheSecondAndWarns) {
  TModelBuilder m;
  auto& first = m.Table("T1");
  auto second = std::make_unique<TTestTable>(&m.Objs(), "T1");
  EXPECT_EQ(m.Objs().AddObj(std::move(second)), nullptr);  // freed: the sanitizer checks no leak
  EXPECT_EQ(m.Objs().Tbl.Count(), 1);
  EXPECT_EQ(m.Objs().GetTable("T1"), &first);
  ASSERT_EQ(m.Objs().MsgManager().WrnCount(), 1);
  EXPECT_EQ(m.Objs().MsgManager().Messages(0).Msg, "Duplicate object not added: T1 (TTestTable)");

  // Handed back instead when the caller asks for it.
  std::unique_ptr<TDbObj> back;
  EXPECT_EQ(m.Objs().AddObj(std::make_unique<TTestTable>(&m.Objs(), "T1"), &back), nullptr);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->ObjName(), "T1");
}

TEST(ObjsAddObj, FilesEachClassInItsList) {
  TModelBuilder m;
  auto& e = m.Exception("E1");
  m.View("V1");
  m.Procedure("P1");
  m.Trigger("TR1");
  EXPECT_EQ(m.Objs().GetException("E1"), &e);
  EXPECT_NE(m.Objs().GetView("V1"), nullptr);
  EXPECT_NE(m.Objs().GetProcedure("P1"), nullptr);
  EXPECT_NE(m.Objs().GetTrigger("TR1"), nullptr);
  EXPECT_EQ(m.Objs().GetTable("E1"), nullptr);
}

TEST(ObjsAddObj, UnknownClassIsReportedThroughTheExtractorAndFreed) {
  TModelBuilder m;
  TCustomExtract extractor;
  std::vector<std::string> errors;
  extractor.OnErrorMessage = [&](TObject*, const std::string& t) { errors.push_back(t); };
  extractor.SetDBStructure(&m.Holder);
  EXPECT_EQ(m.Objs().AddObj(std::make_unique<test::TTestStray>(&m.Objs(), "S")), nullptr);
  EXPECT_EQ(errors, std::vector<std::string>{"Unknown DbObject to add (TTestStray)"});
  EXPECT_EQ(extractor.MsgManager().ErrCount(), 1);
}

TEST(ObjsAddObj, IBEObjectsAreLeftOutOnFirebirdWhenAsked) {
  TModelBuilder m(dbInterBase);
  EXPECT_EQ(m.Objs().AddObj(std::make_unique<TTestTable>(&m.Objs(), "IBE$LOG")), nullptr);
  m.Objs().IBServerOptions().IBCompareOptions().IgnoreIBEObjects = false;
  EXPECT_NE(m.Objs().AddObj(std::make_unique<TTestTable>(&m.Objs(), "IBE$LOG")), nullptr);

  TModelBuilder pg(dbPostgreSQL);  // the option is InterBase/Firebird's only
  EXPECT_NE(pg.Objs().AddObj(std::make_unique<TTestTable>(&pg.Objs(), "IBE$LOG")), nullptr);
}

TEST(ObjsAddObj, OnAcceptObjHasTheLastWord) {
  TModelBuilder m;
  m.Objs().OnAccept_Obj = [](TObject*, TDbObj* obj, bool& Accept) { Accept = obj->ObjName() != "NO"; };
  EXPECT_EQ(m.Objs().AddObj(std::make_unique<TTestTable>(&m.Objs(), "NO")), nullptr);
  EXPECT_NE(m.Objs().AddObj(std::make_unique<TTestTable>(&m.Objs(), "YES")), nullptr);
}

TEST(ObjsLinkDepend, ALinkToATableFieldGoesToTheFieldOnce) {
  TModelBuilder m;
  auto& t = m.Table("T", {"F"});
  auto& p = m.Procedure("P");
  TDependObj* link = m.Objs().LinkDepend(&p, &t, "F");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->Obj, t.Flds[0].get());
  EXPECT_EQ(link->ObjName(), "F");
  EXPECT_TRUE(link->Active);
  EXPECT_TRUE(t.UseIn().empty());
  ASSERT_EQ(t.Flds[0]->UseIn().size(), 1u);
  EXPECT_EQ(t.Flds[0]->UseIn()[0]->Obj, &p);

  EXPECT_EQ(m.Objs().LinkDepend(&p, &t, "F"), nullptr);  // twice: nothing more
  EXPECT_EQ(p.UseOf().size(), 1u);
  EXPECT_EQ(t.Flds[0]->UseIn().size(), 1u);

  EXPECT_EQ(m.Objs().LinkDepend(&p, &t, "NOPE"), nullptr);  // no such column: no link
  EXPECT_EQ(p.UseOf().size(), 1u);
  EXPECT_NE(m.Objs().LinkDepend(&p, &t), nullptr);  // the whole table is another link
  EXPECT_EQ(m.Objs().LinkDepend(nullptr, &t), nullptr);
}

TEST(ObjsLinkDepend, TableOnDomainForAFieldLinksTableAndField) {
  TModelBuilder m;
  auto& t = m.Table("T", {"F"});
  auto& d = m.Domain("D", TDBFieldType::iftInteger);
  m.Objs().LinkDepend(&t, &d, "F");
  ASSERT_EQ(t.UseOf().size(), 1u);
  EXPECT_EQ(t.UseOf()[0]->Obj, &d);
  ASSERT_EQ(t.Flds[0]->UseOf().size(), 1u);
  EXPECT_EQ(t.Flds[0]->UseOf()[0]->Obj, &d);
  EXPECT_EQ(d.UseIn().size(), 2u);
}

TEST(ObjsLinkDepend, TableOnFunctionThroughAColumnKeepsTheColumnName) {
  TModelBuilder m;
  auto& t = m.Table("T", {"C"});
  auto& f = m.Function("F");
  ASSERT_NE(m.Objs().LinkDepend(&t, &f, "C"), nullptr);
  ASSERT_EQ(t.UseOf().size(), 1u);
  EXPECT_EQ(t.UseOf()[0]->Obj, &f);
  EXPECT_EQ(t.UseOf()[0]->ObjField, "C");
  ASSERT_EQ(f.UseIn().size(), 1u);
  EXPECT_EQ(f.UseIn()[0]->Obj, &t);
  EXPECT_EQ(f.UseIn()[0]->ObjField, "C");                   // what the function's drop reads
  EXPECT_EQ(m.Objs().LinkDepend(&t, &f, "C"), nullptr);     // twice: nothing more
  EXPECT_EQ(m.Objs().LinkDepend(&t, &f, "NOPE"), nullptr);  // no such column: no link
  EXPECT_EQ(f.UseIn().size(), 1u);
}

TEST(ObjsLinkDepend, RemoveDependForgetsTheObjectEverywhere) {
  TModelBuilder m;
  auto& t = m.Table("T", {"F"});
  auto& v = m.View("V");
  auto& p = m.Procedure("P");
  m.Uses(v, p);
  m.Uses(t, p);
  m.Uses(*t.Flds[0], p);  // held by a column, which no kind list holds
  m.Uses(p, p);           // a routine calling itself
  m.Uses(p, v);
  m.Uses(v, t);  // no link of p: it stays
  m.Objs().RemoveDepend(&p);
  ASSERT_EQ(v.UseOf().size(), 1u);
  EXPECT_EQ(v.UseOf()[0]->Obj, &t);
  EXPECT_TRUE(v.UseIn().empty());
  EXPECT_TRUE(t.UseOf().empty());
  EXPECT_TRUE(t.Flds[0]->UseOf().empty());
  // p keeps its own ends of the others, not its link to itself.
  ASSERT_EQ(p.UseOf().size(), 1u);
  EXPECT_EQ(p.UseOf()[0]->Obj, &v);
  EXPECT_EQ(p.UseIn().size(), 3u);
}

TEST(Objs, RolesAndClear) {
  TModelBuilder target, master;
  target.Objs().CompareRole = TCompareRoleType::crTargetRole;
  target.Objs().IBServerOptions().IBDatabaseOptions().ODSMajorVersion = 12;
  master.Objs().CompareRole = TCompareRoleType::crMasterRole;
  master.Objs().SetLinkedObjs(&target.Objs());
  EXPECT_EQ(master.Objs().ODSMajorVersionOfTarget(), 12);
  EXPECT_EQ(master.Objs().ObjsTarget(), &target.Objs());
  EXPECT_EQ(master.Objs().ObjsMaster(), &master.Objs());

  TModelBuilder lone;
  lone.Objs().SetLinkedObjs(&master.Objs());
  EXPECT_EQ(lone.Objs().ODSMajorVersionOfTarget(), 0);

  TObjs fresh;
  EXPECT_EQ(fresh.ConnectionOptions().UserName, "SYSDBA");
  EXPECT_EQ(fresh.TermString, ";");
  EXPECT_EQ(fresh.CompareObjects.ToMask(), 0x7FFFFFu);

  target.Table("T");
  target.Objs().TermString = "^";
  target.Objs().Clear();
  EXPECT_TRUE(target.Objs().Tbl.Empty());
  EXPECT_EQ(target.Objs().TermString, ";");
  EXPECT_EQ(target.Objs().IBServerOptions().IBDatabaseOptions().ODSMajorVersion, 0);
}

// Clearing a large model asks the heap to hand its freed pages back, once;
// clearing a small one, or an empty one (every model's end), does not.
int returns_asked = 0;
void CountReturn() {
  ++returns_asked;
}

TEST(Objs, ClearingALargeModelReturnsTheFreedMemory) {
  SetReturnFreedMemoryProc(CountReturn);
  returns_asked = 0;
  {
    TModelBuilder small;
    for (int i = 0; i < 10; ++i) test::AddTable(small.Objs(), "t" + std::to_string(i), {"id"});
    small.Objs().Clear();
    EXPECT_EQ(returns_asked, 0);

    TModelBuilder large;
    const int tables = static_cast<int>(TObjs::kObjectsWorthReturningMemory);
    for (int i = 0; i < tables; ++i) test::AddTable(large.Objs(), "t" + std::to_string(i), {"id"});
    large.Objs().Clear();
    EXPECT_EQ(returns_asked, 1);
    EXPECT_TRUE(large.Objs().Tbl.Empty());
  }
  EXPECT_EQ(returns_asked, 1);  // the emptied models' own ends
  SetReturnFreedMemoryProc(nullptr);
}

TEST(Objs, SourceDefinitionSnapshotsViewsRoutinesTriggers) {
  TModelBuilder m;
  auto& v = m.View("V", "SELECT 1 FROM T");
  m.Objs().SetSourceDefinition();
  EXPECT_EQ(v.SourceDefinition(), "CREATE VIEW V\r\n AS \r\nSELECT 1 FROM T");
  EXPECT_EQ(v.CurrentDefinition(), v.SourceDefinition());
  EXPECT_EQ(v.SourceDef(), v.SourceDefinition());
}

TEST(Objs, LookupsOfFieldsAndParameters) {
  TModelBuilder m;
  m.Table("T", {"A", "B"});
  m.View("V").AddField("C");
  m.Procedure("P").AddParam("X");
  EXPECT_EQ(m.Objs().GetTableField("T", "B")->ObjName(), "B");
  EXPECT_EQ(m.Objs().GetTableField("T", "C"), nullptr);
  EXPECT_EQ(m.Objs().GetTableField("NONE", "A"), nullptr);
  EXPECT_EQ(m.Objs().GetViewField("V", "C")->ObjName(), "C");
  EXPECT_EQ(m.Objs().GetProcParam("P", "X")->ObjName(), "X");
}

}  // namespace
}  // namespace qln

namespace qln {
namespace {

// A grant of privileges (a bit mask here) on an object to a user.
class TAbsorbingGrant : public TDbObj {
 public:
  TAbsorbingGrant(TCustomObjs* objs, std::string_view on, std::string_view user, unsigned privs)
      : TDbObj(objs), On(on), User(user), Privs(privs) {
    ObjType = TDbObject::dboGrant;
    SetObjName(On + "_" + User + "_" + std::to_string(Privs));
  }
  TModelList HomeList() const override { return TModelList::mlGnt; }
  bool AbsorbGrant(const TDbObj& other) override {
    auto& g = static_cast<const TAbsorbingGrant&>(other);
    if (g.On != On || g.User != User) return false;
    Privs |= g.Privs;
    return true;
  }
  std::string On, User;
  unsigned Privs;
};

TEST(ObjsAddGrant, MergesIntoAnEqualGrantOrFilesIt) {
  TModelBuilder m;
  std::unique_ptr<TDbObj> insert = std::make_unique<TAbsorbingGrant>(&m.Objs(), "T", "U", 1);
  TDbObj* filed = m.Objs().AddGrant(insert);
  ASSERT_NE(filed, nullptr);
  EXPECT_EQ(insert, nullptr);

  std::unique_ptr<TDbObj> select = std::make_unique<TAbsorbingGrant>(&m.Objs(), "T", "U", 4);
  EXPECT_EQ(m.Objs().AddGrant(select), nullptr);
  EXPECT_NE(select, nullptr);  // merged: still the caller's
  EXPECT_EQ(static_cast<TAbsorbingGrant*>(filed)->Privs, 5u);
  EXPECT_EQ(m.Objs().Gnt.Count(), 1);

  std::unique_ptr<TDbObj> other = std::make_unique<TAbsorbingGrant>(&m.Objs(), "T", "V", 4);
  EXPECT_NE(m.Objs().AddGrant(other), nullptr);
  EXPECT_EQ(m.Objs().Gnt.Count(), 2);
}

// The triggers of a table or view, as the model's lists stand at each
// question: filed once, filed again after any of the three lists changed.
TEST(ObjsTriggersOf, AnswersTheOwnersTriggersInListOrderAsTheListsStand) {
  TModelBuilder m(dbInterBase);
  TCustomObjs& objs = m.Objs();
  TTblData& t = test::AddTable(objs, "T", {"ID"});
  test::AddTable(objs, "U", {"ID"});
  TViwData& v = test::AddView(objs, "V", "SELECT ID FROM T", {"ID"});
  TTrgData& t_b = test::AddTrigger(objs, "T_B", "T", 1, "AS BEGIN END");
  TTrgData& t_a = test::AddTrigger(objs, "T_A", "T", 1, "AS BEGIN END");
  test::AddTrigger(objs, "U_A", "U", 1, "AS BEGIN END");
  TTrgData& v_a = test::AddTrigger(objs, "V_A", "V", 1, "AS BEGIN END");
  EXPECT_EQ(objs.TriggersOf(&t), (std::vector<TDbObj*>{&t_a, &t_b}));
  EXPECT_EQ(objs.TriggersOf(&v), (std::vector<TDbObj*>{&v_a}));

  TTrgData& t_c = test::AddTrigger(objs, "T_C", "T", 1, "AS BEGIN END");
  objs.Trg.Extract(&t_b);  // freed: a stale filing would hand it out
  EXPECT_EQ(objs.TriggersOf(&t), (std::vector<TDbObj*>{&t_a, &t_c}));

  // The table filed anew: its triggers are the new table's.
  objs.Tbl.Extract(&t);
  TTblData& t_again = test::AddTable(objs, "T", {"ID"});
  EXPECT_EQ(objs.TriggersOf(&t_again), (std::vector<TDbObj*>{&t_a, &t_c}));
  EXPECT_TRUE(objs.TriggersOf(nullptr).empty());
}

// The model asks only the grants of the same object and grantee, through a
// lookup it keeps while grants come: it has to answer as a walk of the whole
// list in its order would, whatever else changed the list in between.
TEST(ObjsAddGrant, AsksTheGrantsOfItsObjectAndGranteeInListOrderAsTheListStands) {
  using enum TGrantPrivilege;
  TModelBuilder m;
  TCustomObjs& objs = m.Objs();
  for (int i = 0; i < 50; ++i) {
    test::AddGrant(objs, {.Privileges = {gntSelect}, .Object = "T" + std::to_string(i), .User = "U"});
    test::AddGrant(objs, {.Privileges = {gntSelect}, .Object = "T", .User = "U" + std::to_string(i)});
  }
  TGntData& on_t = test::AddGrant(objs, {.Privileges = {gntSelect}, .Object = "T", .User = "U"});
  std::unique_ptr<TDbObj> insert =
      test::MakeGrant(objs, {.Privileges = {gntInsert}, .Object = "T", .User = "U"});
  EXPECT_EQ(objs.AddGrant(insert), nullptr);
  EXPECT_EQ(on_t.Privilege, (TGrantPrivilegeSet{gntSelect, gntInsert}));

  // Taken out of the list by other means (a REVOKE): an equal grant is filed,
  // not joined to the one gone (freed here, which a sanitizer would catch).
  objs.Gnt.Extract(&on_t);
  std::unique_ptr<TDbObj> again =
      test::MakeGrant(objs, {.Privileges = {gntDelete}, .Object = "T", .User = "U"});
  TDbObj* refiled = objs.AddGrant(again);
  ASSERT_NE(refiled, nullptr);

  // Filed past AddGrant (AddObj): still asked.
  auto direct =
      test::MakeGrant(objs, {.Privileges = {gntUpdate}, .Object = "T", .User = "V", .Columns = {"A"}});
  TDbObj* direct_filed = objs.AddObj(std::move(direct));
  ASSERT_NE(direct_filed, nullptr);
  std::unique_ptr<TDbObj> more_columns =
      test::MakeGrant(objs, {.Privileges = {gntUpdate}, .Object = "T", .User = "V", .Columns = {"B"}});
  EXPECT_EQ(objs.AddGrant(more_columns), nullptr);
  EXPECT_EQ(static_cast<TGntData*>(direct_filed)->Flds, (std::vector<std::string>{"A", "B"}));

  // Two grants that both absorb (one's columns went after it was filed, as a
  // reader may finish a grant late): the first in the list's order takes it,
  // whichever came first.
  TGntData& later =
      test::AddGrant(objs, {.Privileges = {gntUpdate}, .Object = "W", .User = "U", .Columns = {"A"}});
  TGntData& earlier = test::AddGrant(objs, {.Privileges = {gntSelect}, .Object = "W", .User = "U"});
  later.Flds.clear();
  const TDbObj* first = nullptr;
  for (const TDbObj* obj : objs.Gnt)
    if (obj == &later || obj == &earlier) {
      first = obj;
      break;
    }
  std::unique_ptr<TDbObj> execute =
      test::MakeGrant(objs, {.Privileges = {gntDelete}, .Object = "W", .User = "U"});
  EXPECT_EQ(objs.AddGrant(execute), nullptr);
  EXPECT_TRUE(static_cast<const TGntData*>(first)->Privilege.Contains(gntDelete));
  EXPECT_FALSE(
      static_cast<const TGntData*>(first == &later ? &earlier : &later)->Privilege.Contains(gntDelete));
}

// The grants of one object name, whatever its letter case, as a walk of the
// whole list would find them in its order: after grants came (AddGrant,
// AddObj) and went (ExtractGrant, or past the model) between the questions.
TEST(ObjsGrantsNamed, AnswersAsAWalkOfTheListAsItStands) {
  using enum TGrantPrivilege;
  TModelBuilder m;
  TCustomObjs& objs = m.Objs();
  const auto walk = [&objs](std::vector<std::string> names) {
    std::vector<TDbObj*> out;
    for (TDbObj* obj : objs.Gnt)
      for (const std::string& name : names)
        if (SameTextAscii(static_cast<TGntData*>(obj)->GntObjName, name)) {
          out.push_back(obj);
          break;
        }
    return out;
  };
  const auto named = [&objs](std::vector<std::string> names) { return objs.GrantsNamed(names); };
  std::vector<TGntData*> filler;
  for (int i = 0; i < 30; ++i)
    filler.push_back(&test::AddGrant(
        objs,
        {.Privileges = {gntSelect}, .Object = "T" + std::to_string(i % 3), .User = "U" + std::to_string(i)}));
  TGntData& lower = test::AddGrant(objs, {.Privileges = {gntSelect}, .Object = "t1", .User = "U"});
  TGntData& none =
      test::AddGrant(objs, {.Privileges = {gntCreateTable}, .On = TDbObject::dboUnknown, .User = "U"});
  ASSERT_EQ(named({"T1"}).size(), 11u);
  EXPECT_EQ(named({"T1"}), walk({"T1"}));
  EXPECT_EQ(named({""}), (std::vector<TDbObj*>{&none}));  // a grant on no object
  EXPECT_TRUE(named({"T9"}).empty());

  // Taken out through the model, or past it; filed through the model, or past it.
  std::unique_ptr<TDbObj> taken = objs.ExtractGrant(&lower);
  EXPECT_EQ(taken.get(), &lower);
  EXPECT_EQ(objs.ExtractGrant(&lower), nullptr);  // no longer held
  EXPECT_EQ(named({"t1"}), walk({"t1"}));
  TGntData& again = test::AddGrant(objs, {.Privileges = {gntInsert}, .Object = "t1", .User = "A"});
  EXPECT_EQ(named({"T1"}), walk({"T1"}));
  objs.Gnt.Extract(filler[4]);  // on T1
  objs.AddObj(test::MakeGrant(objs, {.Privileges = {gntDelete}, .Object = "T1", .User = "Z"}));
  EXPECT_EQ(named({"t1"}), walk({"t1"}));
  const std::vector<TDbObj*> on_t1 = named({"T1"});
  EXPECT_NE(std::ranges::find(on_t1, &again), on_t1.end());

  // Several names: the grants of all, in the list's order, each once.
  EXPECT_EQ(named({"T2", "t0", "T2"}), walk({"T2", "t0"}));

  // The grant taken out is no longer one AddGrant joins an equal grant to.
  std::unique_ptr<TDbObj> insert =
      test::MakeGrant(objs, {.Privileges = {gntSelect}, .Object = "t1", .User = "U"});
  EXPECT_NE(objs.AddGrant(insert), nullptr);
  EXPECT_EQ(static_cast<TGntData*>(taken.get())->Privilege, TGrantPrivilegeSet{gntSelect});
}

}  // namespace
}  // namespace qln

namespace qln {
namespace {

TEST(ObjsLifetime, StatementListAndLinkedModelMayBeFreedFirst) {
  auto exec = std::make_unique<TPlainSQLExec>();
  auto model = std::make_unique<TObjs>();
  auto other = std::make_unique<TObjs>();
  model->SetSQLExec(exec.get());
  other->SetSQLExec(exec.get());
  model->SetLinkedObjs(other.get());
  other->SetLinkedObjs(model.get());

  exec.reset();
  EXPECT_EQ(model->SQLExec(), nullptr);
  EXPECT_EQ(other->SQLExec(), nullptr);
  other.reset();
  EXPECT_EQ(model->LinkedObjs(), nullptr);

  // The other way round: the list outlives a model that pointed at it.
  TPlainSQLExec list;
  {
    TObjs scratch;
    scratch.SetSQLExec(&list);
  }
  list.Add("SELECT 1", TStatType::stSelect);
  EXPECT_EQ(list.StatementsCount(), 1);
}

}  // namespace
}  // namespace qln

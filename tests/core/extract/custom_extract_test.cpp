/*
 * Checks how an extractor decides which database objects enter the model, and how it is tied to
 * the structure that holds that model. A name is tested against include and exclude masks, a
 * database prefix and a callback; an object is tested by kind, an index by the table it belongs
 * to. SetDBStructure() links extractor and holder and installs the acceptance handler in the
 * model, so objects added straight to the model obey the same rules. The link is undone from
 * whichever side ends first.
 */
#include "core/extract/custom_extract.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/extract/db_structure.h"
#include "core/model/model_builder.h"
#include "core/model/objs.h"

namespace qln {
namespace {

using enum TDbObject;
using test::TModelBuilder;
using test::TTestIndex;
using test::TTestTable;

struct MaskCase {
  std::string_view Mask, Name;
  bool Match;
};

// A wildcard also stands for no characters at all, so "%_LOG" matches "_LOG". In "X_TMP_TMP" the
// first "_TMP" is not at the end, so a match for "%_TMP" has to go on to the second. An empty mask
// matches nothing.
TEST(MatchNameMask, WildcardsAndPlainNames) {
  const MaskCase cases[] = {
      {"ABC%", "ABC_T", true},      {"ABC%", "XABC", false},
      {"DEF*", "DEF_T", true},      {"%_TMP", "ORDERS_TMP", true},
      {"%_TMP", "X_TMP_TMP", true}, {"%_TMP", "ORDERS", false},
      {"T1", "T1", true},           {"T1", "T10", false},
      {"T1", "t1", false},  // case-sensitive
      {"%", "ANY", true},           {"*", "ANY", true},
      {"A%C", "ABBC", true},        {"A%C", "ABBD", false},
      {"%B%", "ABC", true},         {"", "ANY", false},
      {"%_LOG", "_LOG", true},      {"A_C", "ABC", false},  // "_" is no wildcard
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(std::string(c.Mask) + " ~ " + std::string(c.Name));
    EXPECT_EQ(MatchNameMask(c.Mask, c.Name), c.Match);
  }
}

TEST(DoAcceptObj, IncludeAndExcludeLists) {
  TCustomExtract ex;
  // Empty and blank entries are dropped when the list is set, which leaves two masks of the four.
  ex.SetIncludeObjsNames({"", "ABC%", "DEF*", "  "});
  EXPECT_EQ(ex.IncludeObjsNames(), (std::vector<std::string>{"ABC%", "DEF*"}));
  EXPECT_TRUE(ex.DoAcceptObj("ABC_T", dboTable));
  EXPECT_TRUE(ex.DoAcceptObj("DEF_T", dboTable));
  EXPECT_FALSE(ex.DoAcceptObj("GHI_T", dboTable));

  ex.SetIncludeObjsNames({"T1", "T2"});  // plain names accept exactly those
  EXPECT_TRUE(ex.DoAcceptObj("T1", dboTable));
  EXPECT_TRUE(ex.DoAcceptObj("T2", dboView));
  EXPECT_FALSE(ex.DoAcceptObj("T3", dboTable));

  // An empty include list accepts every name. Were the old one kept, ORDERS would be refused for
  // not being T1 or T2.
  ex.SetIncludeObjsNames({});
  ex.SetExcludeObjsNames({"%_TMP"});
  EXPECT_FALSE(ex.DoAcceptObj("ORDERS_TMP", dboTable));
  EXPECT_FALSE(ex.DoAcceptObj("X_TMP_TMP", dboTable));
  EXPECT_TRUE(ex.DoAcceptObj("ORDERS", dboTable));

  // The handler gets the verdict by reference and can turn it round: ORDERS passed the lists just
  // above and is now refused.
  ex.OnAcceptObj = [](TObject*, const std::string& name, TDbObject, bool& Accept) {
    if (name == "ORDERS") Accept = false;
  };
  EXPECT_FALSE(ex.DoAcceptObj("ORDERS", dboTable));
}

// Tables and exceptions must begin with the prefix. Triggers and indexes pass with any name.
TEST(DoAcceptObj, DatabasePrefixFiltersNamedKindsOnly) {
  TDBStructure holder;
  holder.db_prefix = "ABC_";
  TCustomExtract ex;
  ex.SetDBStructure(&holder);
  EXPECT_FALSE(ex.DoAcceptObj("XYZ_T", dboTable));
  EXPECT_TRUE(ex.DoAcceptObj("ABC_T", dboTable));
  EXPECT_TRUE(ex.DoAcceptObj("XYZ_TRG", dboTrigger));
  EXPECT_TRUE(ex.DoAcceptObj("XYZ_IX", dboIndex));
  EXPECT_FALSE(ex.DoAcceptObj("XYZ_E", dboException));
}

// An index is judged by its table: IX_OK is refused on SECRET_T and accepted on PUBLIC_T under the
// same name. Null means refused, and the count of 1 shows that nothing of the refused one was
// filed.
TEST(AcceptObjByKind, IndexOnAnExcludedTableIsRefused) {
  TModelBuilder m;
  TCustomExtract ex;
  ex.SetDBStructure(&m.Holder);
  ex.SetExcludeObjsNames({"SECRET%"});
  EXPECT_EQ(ex.AddObj(std::make_unique<TTestIndex>(&m.Objs(), "IX_OK", "SECRET_T")), nullptr);
  EXPECT_NE(ex.AddObj(std::make_unique<TTestIndex>(&m.Objs(), "IX_OK", "PUBLIC_T")), nullptr);
  EXPECT_EQ(m.Objs().Idx.Count(), 1);
  // The model applies the same rule to objects handed to it directly.
  EXPECT_EQ(m.Objs().AddObj(std::make_unique<TTestIndex>(&m.Objs(), "IX2", "SECRET_X")), nullptr);

  ex.OnAccept_Obj = [](TObject*, TDbObj*, bool& Accept) { Accept = true; };  // the last word
  EXPECT_TRUE(AcceptObjByKind(ex, m.Objs().Idx.Objects(0)));
}

// The include list works the same way. IX_ORDERS_DATE gets in through ORDERS, while ORD_IX stays
// out although its own name fits the mask, because CUSTOMERS does not.
TEST(AcceptObjByKind, IndexOfAnIncludedTablePassesWhateverItsName) {
  TModelBuilder m;
  TCustomExtract ex;
  ex.SetDBStructure(&m.Holder);
  ex.SetIncludeObjsNames({"ORD%"});
  EXPECT_NE(ex.AddObj(std::make_unique<TTestIndex>(&m.Objs(), "IX_ORDERS_DATE", "ORDERS")), nullptr);
  EXPECT_EQ(ex.AddObj(std::make_unique<TTestIndex>(&m.Objs(), "ORD_IX", "CUSTOMERS")), nullptr);
  EXPECT_EQ(m.Objs().Idx.Count(), 1);
}

TEST(ExtractorHolder, LinkingMovesTheAcceptanceHandler) {
  TDBStructure first, second;
  TCustomExtract ex;
  ex.SetDBStructure(&first);
  EXPECT_EQ(first.Extractor(), &ex);
  EXPECT_TRUE(static_cast<bool>(first.Objs()->OnAccept_Obj));
  ex.SetDBStructure(&first);  // again: kept
  EXPECT_EQ(first.Extractor(), &ex);

  // A new link has to clear the old holder's back pointer and its handler, or the first model
  // would go on asking an extractor that no longer serves it.
  ex.SetDBStructure(&second);
  EXPECT_EQ(first.Extractor(), nullptr);
  EXPECT_FALSE(static_cast<bool>(first.Objs()->OnAccept_Obj));
  EXPECT_EQ(second.Extractor(), &ex);
  EXPECT_TRUE(static_cast<bool>(second.Objs()->OnAccept_Obj));
}

TEST(ExtractorHolder, EitherMayBeFreedFirst) {
  auto holder = std::make_unique<TDBStructure>();
  {
    TCustomExtract ex;
    ex.SetDBStructure(holder.get());
  }  // the extractor goes first: the model no longer calls it
  EXPECT_EQ(holder->Extractor(), nullptr);
  EXPECT_FALSE(static_cast<bool>(holder->Objs()->OnAccept_Obj));
  EXPECT_NE(holder->Objs()->AddObj(std::make_unique<TTestTable>(holder->Objs(), "T")), nullptr);

  TCustomExtract ex;
  TCustomExtract other;
  ex.SetDBStructure(holder.get());
  // A holder knows one extractor at a time, but two can point at the holder. Its end must
  // therefore clear the pointer in both, not only in the one it knows.
  other.SetDBStructure(holder.get());  // takes the holder over; ex still points at it
  holder.reset();
  EXPECT_EQ(ex.DBStructure(), nullptr);
  EXPECT_EQ(other.DBStructure(), nullptr);
}

TEST(ExtractorAddObj, WithoutAHolderTheObjectIsFreedAndReported) {
  TCustomExtract ex;
  ex.Name = "Reader1";
  std::vector<std::string> errors;
  ex.OnErrorMessage = [&](TObject*, const std::string& t) { errors.push_back(t); };
  // The object needs a model to be built with, but this one has no link to the extractor, so
  // AddObj() still finds no holder.
  TObjs scratch;
  EXPECT_EQ(ex.AddObj(std::make_unique<TTestTable>(&scratch, "T")), nullptr);
  // The message names the class in brackets and then the instance's Name. It reaches the callback
  // and is counted by the message manager as well.
  EXPECT_EQ(errors, std::vector<std::string>{"DBStructure not assigned. (TCustomExtract) Reader1"});
  EXPECT_EQ(ex.MsgManager().ErrCount(), 1);
}

TEST(ExtractorAddObj, RefusedObjectsAreFreedAcceptedOnesFiled) {
  TModelBuilder m;
  TCustomExtract ex;
  ex.SetDBStructure(&m.Holder);
  ex.SetIncludeObjsNames({"KEEP%"});
  EXPECT_EQ(ex.AddObj(std::make_unique<TTestTable>(&m.Objs(), "DROP_ME")), nullptr);
  TDbObj* kept = ex.AddObj(std::make_unique<TTestTable>(&m.Objs(), "KEEP_ME"));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(m.Objs().GetTable("KEEP_ME"), kept);
  EXPECT_FALSE(ex.ExtractDatabase());  // the base reads nothing
}

// Clear() empties the contents but keeps the model object itself, whose pointer back to the holder
// must still be valid afterwards.
TEST(DBStructure, ClearEmptiesModelAndPrefix) {
  TModelBuilder m;
  m.Holder.db_prefix = "X_";
  m.Table("X_T");
  m.Holder.SetDatabaseType(TDatabaseType::dbMSSQL);
  EXPECT_EQ(m.Objs().DatabaseType(), TDatabaseType::dbMSSQL);
  m.Holder.Clear();
  EXPECT_EQ(m.Holder.db_prefix, "");
  EXPECT_TRUE(m.Objs().Tbl.Empty());
  EXPECT_EQ(m.Holder.CompareRole(), TCompareRoleType::crUnknownRole);
  EXPECT_EQ(m.Objs().DBStructure, &m.Holder);
}

}  // namespace
}  // namespace qln

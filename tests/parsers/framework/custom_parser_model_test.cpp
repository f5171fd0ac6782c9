// The parser's hand-over to the model: objects through the extractor or straight
// to the model, and the extractor's events as fallback for log and progress.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/extract/custom_extract.h"
#include "core/extract/db_structure.h"
#include "core/model/exception.h"
#include "core/model/field.h"
#include "core/model/objs.h"
#include "parsers/framework/custom_parser.h"

namespace qln {
namespace {

std::unique_ptr<TDbObj> NewException(TCustomObjs* objs, std::string_view name) {
  auto exc = std::make_unique<TExcData>(objs);
  exc->SetObjName(name);
  exc->ObjType = TDbObject::dboException;
  return exc;
}

TEST(ParserModelTest, WithoutExtractorObjectsGoToTheModelOfTheRun) {
  TObjs objs;
  TCustomParser p(nullptr);
  p.ParseScript({}, &objs);
  EXPECT_EQ(p.Objs, &objs);
  TDbObj* filed = p.AddObj(NewException(&objs, "E1"));
  ASSERT_NE(filed, nullptr);
  EXPECT_EQ(objs.Exc.Count(), 1);
  EXPECT_EQ(objs.GetException("E1"), filed);

  // A second object of the same key is refused: freed, or handed back when asked.
  EXPECT_EQ(p.AddObj(NewException(&objs, "E1")), nullptr);
  std::unique_ptr<TDbObj> back;
  EXPECT_EQ(p.AddObj(NewException(&objs, "E1"), &back), nullptr);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->ObjName(), "E1");
  EXPECT_EQ(objs.Exc.Count(), 1);

  p.SetDatabaseType(TDatabaseType::dbInterBase);
  EXPECT_EQ(objs.DatabaseType(), TDatabaseType::dbInterBase);
}

TEST(ParserModelTest, WithoutModelOrExtractorObjectsAreFreedOrHandedBack) {
  TCustomParser p(nullptr);
  EXPECT_EQ(p.AddObj(NewException(nullptr, "E1")), nullptr);  // freed (the sanitizer checks)
  std::unique_ptr<TDbObj> back;
  EXPECT_EQ(p.AddObj(NewException(nullptr, "E2"), &back), nullptr);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(p.db_prefix(), "");
}

TEST(ParserModelTest, ExtractorFiltersAndItsEventsStandInForTheParsers) {
  TDBStructure structure;
  structure.db_prefix = "APP_";
  TCustomExtract extractor;
  extractor.SetDBStructure(&structure);
  extractor.SetExcludeObjsNames({"%_TMP"});
  std::vector<std::string> log;
  std::vector<int> progress;
  extractor.OnLogNextLine = [&](TObject* sender, const std::string& line) {
    EXPECT_EQ(sender, &extractor);
    log.push_back(line);
  };
  extractor.OnProgressUpdate = [&](TObject* sender, int value, int max) {
    EXPECT_EQ(sender, &extractor);
    progress.push_back(value * 100 + max);
  };

  TCustomParser p(&extractor);
  EXPECT_EQ(p.Objs, structure.Metadata());  // the extractor's model from the start
  EXPECT_EQ(p.db_prefix(), "APP_");
  TObjs& objs = *structure.Metadata();
  EXPECT_NE(p.AddObj(NewException(&objs, "APP_E")), nullptr);
  EXPECT_EQ(p.AddObj(NewException(&objs, "APP_E_TMP")), nullptr);  // excluded by the mask
  EXPECT_EQ(p.AddObj(NewException(&objs, "OTHER")), nullptr);      // outside db_prefix
  EXPECT_EQ(objs.Exc.Count(), 1);

  p.SetScriptFileName("s.sql");
  p.ParseScript({"a", "b"}, &objs);
  EXPECT_EQ(log, (std::vector<std::string>{"Parse Script: s.sql"}));
  // Once at the start (line 1 of 2), once per line feed.
  EXPECT_EQ(progress, (std::vector<int>{102, 202, 302}));
}

TEST(ParserModelTest, ParsePrecisionFillsTheColumn) {
  TCustomParser p(nullptr);
  TFldData fld(nullptr);
  p.SetText("(15, 2)");
  p.ParsePrecision(&fld);
  EXPECT_EQ(fld.Precision, 15);
  EXPECT_EQ(fld.Scale, 2);
  p.SetText(";");
  p.ParsePrecision(&fld);
  EXPECT_EQ(fld.Precision, 9);
  EXPECT_EQ(fld.Scale, 0);
  EXPECT_EQ(p.Sy, kSySemicolon);
}

}  // namespace
}  // namespace qln

// The T-SQL parser on the real MS SQL scripts of the shared corpus: the
// schema pairs and the Northwind and pubs install scripts read without an
// error, every message names a line of its file, and the install scripts
// give the tables, user types, indexes and keys they create. Each pair
// converges at model level: the update script, read after the target as the
// rest of the same script, gives the master's model.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "access/bridges.h"
#include "access/live_env.h"
#include "access/readers/dialect_script_extracts.h"
#include "access/readers/model_compare.h"
#include "access/readers/script_folder.h"
#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "parsers/mssql/mssql_parser.h"
#include "rtl/text.h"

namespace qln {
namespace {

using enum TConstraintType;

// One script read as a reader reads it: the whole file, then the links.
struct TMSSQLScriptRead {
  // Reads the script at once, so a test has the finished model as soon as the object exists. The
  // model's dialect is set before parsing, and Link_Depend runs after ParseFile, when the objects
  // of the whole file are in the model.
  explicit TMSSQLScriptRead(const std::string& aPath) {
    model.SetDatabaseType(TDatabaseType::dbMSSQL);
    // Nothing is printed or collected here: the tests take the messages from the parser's
    // MsgManager() once the read is over.
    parser.OnErrorMessage = [](TObject*, const std::string&) {};
    // ExpectReadWithoutError compares each message's FileName with its own path argument as plain
    // text, so a test must give both the same spelling of the path.
    parser.SetScriptFileName(aPath);
    parser.StartRun();
    read = parser.ParseFile(aPath, &model);
    parser.Link_Depend();
  }
  // Counts over the model's whole constraint list, whatever table a constraint belongs to. The
  // cast is unchecked and relies on Ctr holding nothing but TCtrData.
  int Constraints(TConstraintType type) const {
    int n = 0;
    for (TDbObj* obj : model.Ctr) n += static_cast<TCtrData*>(obj)->ctType() == type ? 1 : 0;
    return n;
  }
  // Every message, as "line: text".
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const TMsgData& m : parser.MsgManager().Messages())
      out.push_back(std::to_string(m.PosY) + ": " + m.Msg);
    return out;
  }
  // Adds up over the columns of all tables, so a table with two such columns would count twice.
  int IdentityColumns() const {
    int n = 0;
    for (TDbObj* obj : model.Tbl)
      for (const auto& f : static_cast<TTblData*>(obj)->Flds) n += f->Identity ? 1 : 0;
    return n;
  }

  // Declared before the parser, which is given its address: members are destroyed in reverse
  // order, so the model outlives the parser.
  TObjs model;
  TMSSQLParser parser{nullptr};
  // The result of ParseFile, kept because a constructor can't return it; ExpectReadWithoutError
  // asserts it first.
  bool read = false;
};

// Whether aObj has a direct link to aUsed; links of links are not followed. A null aUsed, as from
// a lookup that found nothing, gives false, so a missing object fails the expectation instead of
// matching a link without an object.
bool Uses(const TDbObj& aObj, const TDbObj* aUsed) {
  if (aUsed == nullptr) return false;
  for (const auto& link : aObj.UseOf())
    if (link->Obj == aUsed) return true;
  return false;
}

// Newlines plus one, the highest line number a message may name. "a\nb" gives 2, and so does
// "a\n", where a message at the very end of the text may stand on the empty last line. A file that
// can't be opened gives 1.
int LineCount(const std::string& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  return static_cast<int>(
             std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n')) +
         1;
}

// Every message belongs to its file and names one of its lines; no error.
void ExpectReadWithoutError(const TMSSQLScriptRead& r, const std::string& aPath) {
  // A fatal assertion leaves this function alone; the calling test goes on with its own
  // expectations.
  ASSERT_TRUE(r.read);
  const int lines = LineCount(aPath);
  for (const TMsgData& m : r.parser.MsgManager().Messages()) {
    // Messages of other types than mt_Err are let through here, but their file name and line are
    // still checked.
    EXPECT_NE(m.MsgType, TMsgType::mt_Err) << m.PosY << ": " << m.Msg;
    EXPECT_EQ(m.FileName, aPath) << m.Msg;
    EXPECT_GE(m.PosY, 1) << m.Msg;
    EXPECT_LE(m.PosY, lines) << m.Msg;
  }
}

// The scripts below the pairs folder as paths relative to it, such as
// "general/RenameIndex/master.sql". It is called while tests are being registered, where skipping
// isn't possible, so a missing corpus gives an empty list instead.
std::vector<std::string> PairScripts() {
  std::vector<std::string> out;
  const std::filesystem::path dir = std::filesystem::path(testing_live::CorpusDir()) / "mssql-pairs";
  if (!std::filesystem::exists(dir)) return out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.is_regular_file() && entry.path().extension() == ".sql")
      out.push_back(std::filesystem::relative(entry.path(), dir).string());
  // Directory iteration has no specified order; sorting keeps the order of the tests the same from
  // run to run.
  std::sort(out.begin(), out.end());
  return out;
}

// The parameter is a script path relative to the pairs folder, as PairScripts gives it.
class MSSQLCorpusPairTest : public ::testing::TestWithParam<std::string> {};

TEST_P(MSSQLCorpusPairTest, ReadsWithoutError) {
  const std::string path = testing_live::CorpusDir() + "/mssql-pairs/" + GetParam();
  TMSSQLScriptRead r(path);
  ExpectReadWithoutError(r, path);
}

INSTANTIATE_TEST_SUITE_P(Corpus, MSSQLCorpusPairTest, ::testing::ValuesIn(PairScripts()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // A test name may hold letters, digits and underscores, so every other
                           // character becomes X: "general/RenameIndex/master.sql" gives
                           // "generalXRenameIndexXmasterXsql". Names must stay unique, so two
                           // paths may not differ in replaced characters alone.
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = 'X';
                           return name;
                         });
// Without the corpus the parameter list is empty, which GoogleTest would otherwise report as a
// failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(MSSQLCorpusPairTest);

std::string InstallScript(const char* aName) {
  return testing_live::CorpusDir() + "/mssql-scripts/northwind-pubs/" + aName;
}

TEST(MSSQLInstallScriptTest, Pubs) {
  const std::string path = InstallScript("instpubs.sql");
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no corpus at " << path;
  TMSSQLScriptRead r(path);
  ExpectReadWithoutError(r, path);
  EXPECT_EQ(r.model.Tbl.Count(), 11);
  EXPECT_EQ(r.model.Dmn.Count(), 3);
  EXPECT_EQ(r.model.Idx.Count(), 7);
  EXPECT_EQ(r.Constraints(ctPKey), 9);
  EXPECT_EQ(r.Constraints(ctFKey), 10);
  EXPECT_EQ(r.Constraints(ctCheck), 6);
  EXPECT_EQ(r.Constraints(ctDefault), 9);
  // Stricter than ExpectReadWithoutError: this script must give no message of any type.
  EXPECT_THAT(r.Messages(), ::testing::IsEmpty());
  // Looked up by schema and name in upper case, the form in which the model is asked for its
  // objects here.
  const TDbObj* trigger = r.model.GetTrigger("DBO.EMPLOYEE_INSUPD");
  ASSERT_NE(trigger, nullptr);
  // Checks the links made by Link_Depend, which the counts above would not show.
  EXPECT_TRUE(Uses(*trigger, r.model.GetTable("DBO.EMPLOYEE")));
}

TEST(MSSQLInstallScriptTest, Northwind) {
  const std::string path = InstallScript("instnwnd.sql");
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no corpus at " << path;
  TMSSQLScriptRead r(path);
  ExpectReadWithoutError(r, path);
  EXPECT_EQ(r.model.Tbl.Count(), 13);
  // Identity columns are counted here because the table count alone would not show that the column
  // property was read.
  EXPECT_EQ(r.IdentityColumns(), 6);
  EXPECT_EQ(r.model.Idx.Count(), 26);
  EXPECT_EQ(r.Constraints(ctPKey), 13);
  EXPECT_EQ(r.Constraints(ctFKey), 13);
  EXPECT_EQ(r.Constraints(ctCheck), 8);
  EXPECT_EQ(r.Constraints(ctDefault), 9);
}

// What sqlcmd does before the server sees an SQLCMD-mode script: the
// ":setvar Name "value"" lines go, and each "$(Name)" becomes its value.
std::string SqlcmdSubstituted(const std::string& aText) {
  std::vector<std::pair<std::string, std::string>> vars;
  std::string out;
  std::size_t from = 0;
  while (from < aText.size()) {
    std::size_t end = aText.find('\n', from);
    if (end == std::string::npos) end = aText.size();
    // Takes the line with its newline, if it has one. For "ab\ncd" the first round takes 3
    // characters and goes on at 3, the second takes the 2 that are left and sets from to 6, past
    // the end, which stops the loop.
    const std::string line = aText.substr(from, end - from + (end < aText.size() ? 1 : 0));
    from = end + 1;
    const std::string trimmed = Trim(line);
    if (trimmed.starts_with(":setvar ")) {
      // The 8 is the length of ":setvar " with its blank. From `:setvar A "x y"` the rest is `A "x
      // y"`, the first blank is at 1, the name is A and the value, once unquoted, is x y.
      const std::string rest = Trim(trimmed.substr(8));
      const std::size_t blank = rest.find(' ');
      std::string value = Trim(rest.substr(blank + 1));
      // The size check keeps a lone quote from counting as both the opening and the closing one.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
      vars.emplace_back(rest.substr(0, blank), value);
      // The dropped line moves the later ones up. Messages are checked against the substituted
      // file on disk, so their line numbers still agree.
      continue;
    }
    out += line;
  }
  for (const auto& [name, value] : vars) out = ReplaceAll(out, "$(" + name + ")", value);
  return out;
}

// A script compared with itself: nothing to change, no error.
void ExpectSameAsItself(const std::string& aPath) {
  RegisterStandardBridges();
  TMSSQLScriptExtract a, b;
  a.SetScriptFileNames({aPath});
  b.SetScriptFileNames({aPath});
  const test::TCompareOutcome self = test::CompareReaders(a, b, TDatabaseType::dbMSSQL);
  EXPECT_THAT(self.Errors, ::testing::IsEmpty());
  EXPECT_THAT(self.Changes, ::testing::IsEmpty());
}

TEST(MSSQLInstallScriptTest, PubsAndNorthwindCompareEqualToThemselves) {
  for (const char* name : {"instpubs.sql", "instnwnd.sql"}) {
    SCOPED_TRACE(name);
    const std::string path = InstallScript(name);
    // Skipping returns from the test, so the first script not found also ends the loop for the
    // ones after it.
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no corpus at " << path;
    ExpectSameAsItself(path);
  }
}

TEST(MSSQLInstallScriptTest, AdventureWorks) {
  const std::string source = testing_live::CorpusDir() + "/mssql-scripts/adventure-works/instawdb.sql";
  if (!std::filesystem::exists(source)) GTEST_SKIP() << "no corpus at " << source;
  std::ifstream in(source, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  test::TScriptFolder folder;
  // The parser reads from a path, so the substituted text is written to a file first; the same
  // file serves the self-comparison at the end.
  const std::string path = folder.Write("instawdb.sql", SqlcmdSubstituted(text));
  // A variable left in place would make the parser read other text than the server gets, and the
  // counts below would mean little.
  ASSERT_EQ(SqlcmdSubstituted(text).find("$(DatabaseName)"), std::string::npos);
  TMSSQLScriptRead r(path);
  ExpectReadWithoutError(r, path);
  const auto count = [](const TObjList& aList, const std::function<bool(TDbObj*)>& aWhich) {
    int n = 0;
    for (TDbObj* obj : aList) n += aWhich(obj) ? 1 : 0;
    return n;
  };
  const auto described = [](TDbObj* o) { return !o->Description.empty(); };
  EXPECT_EQ(r.model.Tbl.Count(), 71);
  EXPECT_EQ(r.model.Viw.Count(), 20);
  // Procedures and functions share the Prc list and are told apart by Func: 10 and 11 of them, 21
  // entries in all.
  EXPECT_EQ(count(r.model.Prc, [](TDbObj* o) { return !static_cast<TPrcData*>(o)->Func; }), 10);
  EXPECT_EQ(count(r.model.Prc, [](TDbObj* o) { return static_cast<TPrcData*>(o)->Func; }), 11);
  EXPECT_EQ(r.model.Trg.Count(), 11);
  EXPECT_EQ(r.model.Sch.Count(), 5);
  // The Dmn list holds XML schema collections beside the other user types, 6 of each, so a plain
  // count of 12 could hide one taken for the other.
  EXPECT_EQ(count(r.model.Dmn, [](TDbObj* o) { return !static_cast<TDmnData*>(o)->XmlSchemaCollection(); }),
            6);
  EXPECT_EQ(count(r.model.Dmn, [](TDbObj* o) { return static_cast<TDmnData*>(o)->XmlSchemaCollection(); }),
            6);
  EXPECT_EQ(r.model.Idx.Count(), 103);
  // Primary and other XML indexes are counted apart, 5 and 3; these 8 are part of the 103 in the
  // list above.
  EXPECT_EQ(
      count(r.model.Idx,
            [](TDbObj* o) { return static_cast<TIdxData*>(o)->Xml && static_cast<TIdxData*>(o)->Primary; }),
      5);
  EXPECT_EQ(
      count(r.model.Idx,
            [](TDbObj* o) { return static_cast<TIdxData*>(o)->Xml && !static_cast<TIdxData*>(o)->Primary; }),
      3);
  EXPECT_EQ(r.Constraints(ctPKey), 71);
  EXPECT_EQ(r.Constraints(ctFKey), 90);
  EXPECT_EQ(r.Constraints(ctCheck), 89);
  EXPECT_EQ(r.Constraints(ctDefault), 152);
  EXPECT_EQ(r.Constraints(ctUnique), 1);
  const TTrgData* ddl = nullptr;
  // The trigger is found by walking the list and comparing the bare name, without a schema in
  // front. If it isn't there, ddl stays null and the assertion stops the test before it is used.
  for (TDbObj* obj : r.model.Trg)
    if (obj->ObjName() == "DDLDATABASETRIGGERLOG") ddl = static_cast<TTrgData*>(obj);
  ASSERT_NE(ddl, nullptr);
  EXPECT_EQ(ddl->EventType, "DDL_DATABASE_LEVEL_EVENTS");
  EXPECT_FALSE(ddl->Description.empty());
  EXPECT_EQ(count(r.model.Sch, described), 5);
  // Fewer than the 71 tables, as not every table of the script ends up with a description.
  EXPECT_EQ(count(r.model.Tbl, described), 69);
  int columns = 0;
  for (TDbObj* obj : r.model.Tbl)
    for (const auto& f : static_cast<TTblData*>(obj)->Flds) columns += f->Description.empty() ? 0 : 1;
  EXPECT_EQ(columns, 461);
  ExpectSameAsItself(path);
}

// ---- Convergence of the schema pairs at model level

using Lines = std::vector<std::string>;

// The order of the files matters: they are read as one script, so a file that alters objects must
// come after the one that creates them.
std::unique_ptr<TMSSQLScriptExtract> MSSQLScriptReader(const Lines& aFiles) {
  auto reader = std::make_unique<TMSSQLScriptExtract>();
  reader->SetScriptFileNames(aFiles);
  return reader;
}

// Looks exactly two levels down, group and then pair, and gives names such as
// "general/RenameIndex". A folder counts as a pair when it holds master.sql. Like PairScripts it
// runs at registration and gives an empty list without the corpus.
std::vector<std::string> MSSQLPairDirs() {
  std::vector<std::string> out;
  const std::filesystem::path dir = std::filesystem::path(testing_live::CorpusDir()) / "mssql-pairs";
  if (!std::filesystem::exists(dir)) return out;
  for (const auto& group : std::filesystem::directory_iterator(dir))
    if (group.is_directory())
      for (const auto& pair : std::filesystem::directory_iterator(group.path()))
        if (std::filesystem::exists(pair.path() / "master.sql"))
          out.push_back(std::filesystem::relative(pair.path(), dir).string());
  std::sort(out.begin(), out.end());
  return out;
}

class MSSQLPairConvergence : public ::testing::TestWithParam<std::string> {};

// Goes in three steps: compare target with master to get the update script, compare each side with
// itself, then read target and update script together and compare the result with master. The
// middle step tells a script that is misread from an update that is wrong.
TEST_P(MSSQLPairConvergence, TheUpdateScriptReadAfterTheTargetGivesTheMaster) {
  RegisterStandardBridges();
  const std::string dir = testing_live::CorpusDir() + "/mssql-pairs/" + GetParam();
  const std::string master = dir + "/master.sql", target = dir + "/target.sql";
  // The update script as the comparison writes it, one batch per statement.
  auto master_reader = MSSQLScriptReader({master}), target_reader = MSSQLScriptReader({target});
  const test::TCompareOutcome update_outcome =
      test::CompareReaders(*master_reader, *target_reader, TDatabaseType::dbMSSQL);
  // Stops here on an error, since a script from a failed comparison would make the later steps
  // meaningless.
  ASSERT_THAT(update_outcome.Errors, ::testing::IsEmpty());
  // A reference into update_outcome, which lives to the end of the test. SchemaChanges has already
  // left out connect, set, commit and comment statements.
  const Lines& script = update_outcome.Changes;
  test::TScriptFolder folder;
  // GO goes between the statements and after the last one: S1 and S2 become S1, GO, S2, GO, each
  // on its own line. T-SQL wants statements such as CREATE VIEW or CREATE TRIGGER to open their
  // batch. With no changes the file holds a single GO.
  const std::string update = folder.Write("update.sql", JoinLines(script, "\r\nGO\r\n") + "\r\nGO\r\n");

  for (const std::string& side : {master, target}) {
    auto a = MSSQLScriptReader({side}), b = MSSQLScriptReader({side});
    const test::TCompareOutcome self = test::CompareReaders(*a, *b, TDatabaseType::dbMSSQL);
    EXPECT_THAT(self.Errors, ::testing::IsEmpty()) << side;
    EXPECT_THAT(self.Changes, ::testing::IsEmpty()) << side << " compared with itself";
  }

  // Fresh readers, so nothing is carried over from the first comparison. The target file comes
  // first because the update script alters what it creates.
  auto wanted = MSSQLScriptReader({master}), updated = MSSQLScriptReader({target, update});
  const test::TCompareOutcome outcome = test::CompareReaders(*wanted, *updated, TDatabaseType::dbMSSQL);
  // The update script is printed with a failure, as it is made during the run and isn't part of
  // the corpus.
  EXPECT_THAT(outcome.Errors, ::testing::IsEmpty()) << "update script:\n" << JoinLines(script, "\n");
  EXPECT_THAT(outcome.Changes, ::testing::IsEmpty()) << "update script:\n" << JoinLines(script, "\n");
}

// The corpus's own update scripts of the pairs that rename (sp_rename, the
// T-SQL of a migration written elsewhere), read after the target, give the
// master.
TEST(MSSQLRenameScripts, TheCorpusUpdateScriptsThatRenameGiveTheMaster) {
  RegisterStandardBridges();
  for (const char* name : {"RenameColumn", "RenameColumnWithTypeChange", "RenameIndex", "RenameIndexInTable",
                           "RenameTableAndMultipleChanges", "RenameTableWithCommentVariant"}) {
    SCOPED_TRACE(name);
    const std::string dir = testing_live::CorpusDir() + "/mssql-pairs/general/" + name;
    if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no corpus at " << dir;
    auto wanted = MSSQLScriptReader({dir + "/master.sql"});
    // Here the second file is the corpus's own script instead of one the comparison wrote, so
    // renames are read in a form this program didn't produce.
    auto updated = MSSQLScriptReader({dir + "/target.sql", dir + "/expected-diff.sql"});
    const test::TCompareOutcome outcome = test::CompareReaders(*wanted, *updated, TDatabaseType::dbMSSQL);
    EXPECT_THAT(outcome.Errors, ::testing::IsEmpty());
    EXPECT_THAT(outcome.Changes, ::testing::IsEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, MSSQLPairConvergence, ::testing::ValuesIn(MSSQLPairDirs()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // Same rule as for the script tests: "general/RenameIndex" becomes
                           // "generalXRenameIndex".
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = 'X';
                           return name;
                         });
// Lets the suite stand empty when MSSQLPairDirs finds no pairs.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(MSSQLPairConvergence);

}  // namespace
}  // namespace qln

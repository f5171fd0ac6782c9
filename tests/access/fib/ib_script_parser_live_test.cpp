// The Firebird script parser against the server: every Firebird-3-runnable
// script of the corpus (of its sample, see below) is read into a model that
// names exactly what isql-fb builds from it (as the RDB$ tables list it), and
// the statements the parser reports, run by isql-fb one by one, build the
// same database as the script itself; so do those of Debian's employee.sql.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/fib/firebird_corpus_cases.h"
#include "access/fib/live_database.h"
#include "access/live_env.h"
#include "access/readers/dialect_script_extracts.h"
#include "access/readers/ib_db_extract.h"
#include "access/readers/model_compare.h"
#include "core/extract/db_structure.h"
#include "core/model/constraint.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "parsers/ib/employee_script.h"
#include "parsers/ib/ib_parser.h"
#include "rtl/text.h"

namespace qln {
namespace {

using Lines = std::vector<std::string>;
using enum TConstraintType;

// ---- The corpus

using test::FirebirdPairsDir;

struct TCorpusScript {
  std::string Case;  // "Changing/ColumnDefault"
  std::string Side;  // "master" or "target"
  std::string Path() const { return FirebirdPairsDir() + "/" + Case + "/" + Side + ".sql"; }
};

void PrintTo(const TCorpusScript& s, std::ostream* os) {
  *os << s.Case << "/" << s.Side;
}

// The scripts of the cases MANIFEST.tsv marks for any server or Firebird 3;
// with `sampled`, only those of the cases in the sanitizer build's corpus
// sample.
std::vector<TCorpusScript> Firebird3Scripts(bool sampled = false) {
  std::vector<TCorpusScript> scripts;
  for (const std::string& c : test::Firebird3Cases(sampled))
    for (const char* side : {"master", "target"}) scripts.push_back({c, side});
  return scripts;
}

// Scripts isql-fb refuses here: their routines run in an external engine
// ("External engine FBNETEXTERNALENGINE not found"). They are only read.
const std::set<std::string> kRefusedByIsql = {
    "Changing/ExternalFunctionToSQLFunction/target",
    "Changing/FunctionExternalEngine/master",
    "Changing/FunctionExternalEngine/target",
    "Changing/PackageExternalFunctionExternalName/master",
    "Changing/PackageExternalFunctionExternalName/target",
    "Changing/PackageExternalFunctionSignature/master",
    "Changing/PackageExternalFunctionSignature/target",
    "Changing/PackageExternalProcedureSignature/master",
    "Changing/PackageExternalProcedureSignature/target",
    "Changing/ProcedureExternalEngine/master",
    "Changing/ProcedureExternalEngine/target",
    "Changing/SQLFunctionToExternalFunction/master",
    "Creating/BasicPackageExternalProcedure/master",
    "Creating/FunctionExternalEngine/master",
    "Creating/ProcedureExternalEngineUsedByExistingTrigger/master",
    "Creating/TriggerExternalEngine/master",
    "Removing/FunctionExternalEngine/target",
    "Removing/PackageExternalProcedure/target",
    "Removing/TriggerExternalEngine/target",
};

// ---- What a model names and what a database holds, in one form

std::string KeyKind(TConstraintType type) {
  switch (type) {
    case ctPKey: return "PRIMARY KEY";
    case ctUnique: return "UNIQUE";
    case ctFKey: return "FOREIGN KEY";
    case ctCheck: return "CHECK";
    default: return "OTHER";
  }
}

// A key or check: table, kind, columns (none for a check) and its name when
// the script gave one (the server names the others INTEG_n).
std::string KeyText(const std::string& table, const std::string& kind, const std::string& columns,
                    const std::string& name) {
  return table + " " + kind + " (" + (kind == "CHECK" ? "" : columns) + ") " +
         (StartsWithText(name, "INTEG_") ? "" : name);
}

struct TSchemaNames {
  std::map<std::string, Lines> Kinds;  // kind -> sorted names
  void Add(const std::string& kind, const std::string& name) { Kinds[kind].push_back(name); }
  void Sort() {
    for (auto& [kind, names] : Kinds) std::sort(names.begin(), names.end());
  }
};

TSchemaNames ModelNames(const TObjs& m) {
  TSchemaNames n;
  for (const TObjList* list : {&m.Dmn, &m.Viw, &m.Prc, &m.Gnr, &m.Exc, &m.Udf})
    for (TDbObj* obj : *list) n.Add(std::string(obj->ClassName()), obj->ObjName());
  for (TDbObj* obj : m.Tbl) {
    const auto& t = dynamic_cast<const TTblData&>(*obj);
    Lines columns;
    for (const auto& f : t.Flds) columns.push_back(f->ObjName());
    n.Add("table", t.ObjName() + "(" + JoinLines(columns, ",") + ")");
  }
  for (TDbObj* obj : m.Trg) {
    const auto& t = dynamic_cast<const TTrgData&>(*obj);
    n.Add("trigger", t.ObjName() + " on " + t.OwnName());
  }
  for (TDbObj* obj : m.Idx) {
    const auto& i = dynamic_cast<const TIdxData&>(*obj);
    n.Add("index", i.ObjName() + " " + i.TblName + " (" + JoinLines(i.Flds.Names(), ",") + ")");
  }
  for (TDbObj* obj : m.Ctr) {
    const auto& c = dynamic_cast<const TCtrData&>(*obj);
    n.Add("key", KeyText(c.TblName(), KeyKind(c.ctType()), JoinLines(c.Flds.Names(), ","), c.ObjName()));
  }
  n.Sort();
  return n;
}

constexpr const char* kUserRelations =
    "from rdb$relations r where coalesce(r.rdb$system_flag, 0) = 0";

TSchemaNames DatabaseNames(test::TLiveDatabase& db) {
  TSchemaNames n;
  auto names = [&](const std::string& kind, const std::string& sql) {
    for (const std::string& row : db.Rows(sql)) n.Add(kind, row);
  };
  names("TDmnData",
        "select rdb$field_name from rdb$fields where coalesce(rdb$system_flag, 0) = 0 "
        "and rdb$field_name not starting with 'RDB$'");
  names("TViwData", std::string("select r.rdb$relation_name ") + kUserRelations + " and r.rdb$view_blr is not null");
  names("TPrcData",
        "select rdb$procedure_name from rdb$procedures where rdb$package_name is null "
        "and coalesce(rdb$system_flag, 0) = 0");
  // Identity columns' generators are system generators (flag 6).
  names("TGnrData", "select rdb$generator_name from rdb$generators where coalesce(rdb$system_flag, 0) = 0");
  names("TExcData", "select rdb$exception_name from rdb$exceptions where coalesce(rdb$system_flag, 0) = 0");
  // External functions (legacy UDFs), not PSQL functions or packaged ones.
  names("TUdfData",
        "select rdb$function_name from rdb$functions where coalesce(rdb$system_flag, 0) = 0 "
        "and rdb$package_name is null and rdb$legacy_flag = 1");
  // DDL triggers (type bits 0x4000) are kept out of the model.
  names("trigger",
        "select trim(rdb$trigger_name) || ' on ' || coalesce(trim(rdb$relation_name), 'DATABASE') "
        "from rdb$triggers where coalesce(rdb$system_flag, 0) = 0 and rdb$engine_name is null "
        "and bin_and(rdb$trigger_type, 24576) <> 16384");

  std::map<std::string, Lines> columns;
  for (const std::string& row : db.Rows(std::string("select r.rdb$relation_name, f.rdb$field_name ") +
                                        "from rdb$relations r join rdb$relation_fields f on "
                                        "f.rdb$relation_name = r.rdb$relation_name "
                                        "where coalesce(r.rdb$system_flag, 0) = 0 and r.rdb$view_blr is null "
                                        "order by r.rdb$relation_name, f.rdb$field_position")) {
    const std::size_t bar = row.find('|');
    columns[row.substr(0, bar)].push_back(row.substr(bar + 1));
  }
  for (const auto& [table, cols] : columns) n.Add("table", table + "(" + JoinLines(cols, ",") + ")");

  std::map<std::string, Lines> segments;
  for (const std::string& row :
       db.Rows("select rdb$index_name, rdb$field_name from rdb$index_segments "
               "order by rdb$index_name, rdb$field_position")) {
    const std::size_t bar = row.find('|');
    segments[row.substr(0, bar)].push_back(row.substr(bar + 1));
  }
  for (const std::string& row :
       db.Rows("select i.rdb$index_name, i.rdb$relation_name from rdb$indices i join rdb$relations r "
               "on r.rdb$relation_name = i.rdb$relation_name where coalesce(r.rdb$system_flag, 0) = 0 "
               "and not exists (select 1 from rdb$relation_constraints c "
               "where c.rdb$index_name = i.rdb$index_name)")) {
    const std::size_t bar = row.find('|');
    const std::string index = row.substr(0, bar);
    n.Add("index", index + " " + row.substr(bar + 1) + " (" + JoinLines(segments[index], ",") + ")");
  }
  for (const std::string& row :
       db.Rows("select c.rdb$relation_name, c.rdb$constraint_type, c.rdb$constraint_name, "
               "coalesce(c.rdb$index_name, '') from rdb$relation_constraints c join rdb$relations r "
               "on r.rdb$relation_name = c.rdb$relation_name where coalesce(r.rdb$system_flag, 0) = 0 "
               "and c.rdb$constraint_type in ('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY', 'CHECK')")) {
    std::vector<std::string> f;
    std::istringstream parts(row);
    for (std::string part; std::getline(parts, part, '|');) f.push_back(part);
    f.resize(4);
    n.Add("key", KeyText(f[0], f[1], JoinLines(segments[f[3]], ","), f[2]));
  }
  n.Sort();
  return n;
}

void ExpectSameNames(const TSchemaNames& model, const TSchemaNames& database) {
  std::set<std::string> kinds;
  for (const auto& [kind, names] : model.Kinds) kinds.insert(kind);
  for (const auto& [kind, names] : database.Kinds) kinds.insert(kind);
  for (const std::string& kind : kinds) {
    const auto m = model.Kinds.find(kind);
    const auto d = database.Kinds.find(kind);
    EXPECT_EQ(m == model.Kinds.end() ? Lines{} : m->second, d == database.Kinds.end() ? Lines{} : d->second)
        << kind;
  }
}

// ---- Reading, and the statements reported

// The script read as the script reader reads a Firebird 3 side.
bool ReadAsReader(const std::string& path, TDBStructure& holder, Lines& errors) {
  TIBScriptExtract reader;
  reader.OnErrorMessage = [&](TObject*, const std::string& t) { errors.push_back(t); };
  reader.SetDBStructure(&holder);
  holder.Metadata()->IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  reader.SetScriptFileName(path);
  const bool read = reader.ExtractDatabase();
  for (const TMsgData& m : reader.MsgManager().Messages())
    if (m.MsgType == TMsgType::mt_Err) errors.push_back(m.Msg + " (line " + std::to_string(m.PosY) + ")");
  reader.SetDBStructure(nullptr);
  return read;
}

// The statements the parser reports for a file, joined as an executor would
// send them to isql: after one SET TERM ^ ;, each followed by a line "^".
std::string ReportedStatements(const std::string& path, Lines& errors) {
  TObjs scratch;
  scratch.SetDatabaseType(TDatabaseType::dbInterBase);
  TIbParser parser(nullptr);
  parser.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  parser.IBServerOptions().SQLDialect = 3;
  parser.OnErrorMessage = [](TObject*, const std::string&) {};
  std::string joined = "SET TERM ^ ;\n";
  parser.OnAddStatement = [&](TObject*, const std::string& text, TStatType, const std::string&, TDbObject,
                              TDbOperation, const std::string&, TObject*&) {
    joined += ReplaceAll(text, "\r\n", "\n") + "\n^\n";
  };
  parser.ParseFile(path, &scratch);
  for (const TMsgData& m : parser.MsgManager().Messages())
    if (m.MsgType == TMsgType::mt_Err) errors.push_back(m.Msg);
  return joined;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string CreateDatabaseHeader(const std::string& path) {
  return "SET SQL DIALECT 3;\nCREATE DATABASE '" + test::IsqlDatabaseName(path) +
         "' DEFAULT CHARACTER SET UTF8;\n";
}

class IbScriptParserLiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterStandardBridges();
    if (!test::IsqlInstalled()) {
      if (testing_live::RequireLive()) FAIL() << "isql-fb is not installed";
      GTEST_SKIP() << "isql-fb is not installed (firebird3.0-utils)";
    }
  }
  std::string File(const std::string& suffix) const {
    return testing_live::FirebirdDir() + "/" + testing_live::CurrentTestDatabaseName() + suffix;
  }
  // Builds a database with isql from a script, and one from the statements
  // the parser reports for it; both must build cleanly and extract the same.
  void ExpectSameDatabase(test::TLiveDatabase& by_script, const std::string& script_text,
                          test::TLiveDatabase& by_statements, const std::string& statements_text) {
    std::string output;
    test::IsqlRunScript({}, File("_script.sql"), script_text, output);
    EXPECT_EQ(output.find("Statement failed"), std::string::npos) << output;
    test::IsqlRunScript({}, File("_statements.sql"), statements_text, output);
    EXPECT_EQ(output.find("Statement failed"), std::string::npos) << output << "\n" << statements_text;
    std::string error_a, error_b;
    const std::string a = test::MetadataExtract(by_script.Path, error_a);
    const std::string b = test::MetadataExtract(by_statements.Path, error_b);
    ASSERT_EQ(error_a, "");
    ASSERT_EQ(error_b, "");
    EXPECT_EQ(a, b);
    std::filesystem::remove(File("_script.sql"));
    std::filesystem::remove(File("_statements.sql"));
  }
};

TEST_F(IbScriptParserLiveTest, EmployeeStatementsBuildTheDatabaseTheScriptBuilds) {
  test::TLiveDatabase by_script(File("_script.fdb"));
  test::TLiveDatabase by_statements(File("_statements.fdb"));
  const std::string script = test::EmployeeScriptCreating(test::IsqlDatabaseName(by_script.Path));
  QLN_NEED_EMPLOYEE_SCRIPT(script);
  const std::string source = File("_source.sql");
  std::ofstream(source, std::ios::binary)
      << test::EmployeeScriptCreating(test::IsqlDatabaseName(by_statements.Path));
  Lines errors;
  const std::string statements = ReportedStatements(source, errors);
  std::filesystem::remove(source);
  EXPECT_TRUE(errors.empty()) << errors.front();
  ExpectSameDatabase(by_script, script, by_statements, statements);
}

// The server keeps a procedure's, trigger's or view's source up to the
// statement's terminator, the comments before it included: the script's model
// holds the texts the catalogue gives, and a comparison of the two, either way
// round, changes nothing.
TEST_F(IbScriptParserLiveTest, BodiesEndWhereTheServerEndsTheirSource) {
  const std::string script =
      "SET SQL DIALECT 3;\n"
      "CREATE TABLE T (A INTEGER);\n"
      "SET TERM ^ ;\n"
      "CREATE PROCEDURE P_LINE AS\nBEGIN\n  EXIT;\nEND -- the end\n^\n"
      "CREATE PROCEDURE P_OWN_LINES AS\nBEGIN\n  EXIT;\nEND\n-- a line of its own\n/* and a block */\n^\n"
      "CREATE PROCEDURE P_AFTER AS\nBEGIN\n  EXIT;\nEND^ -- after the terminator\n"
      "CREATE TRIGGER TR_LINE FOR T BEFORE INSERT AS\nBEGIN\n  NEW.A = 1;\nEND -- the end\n^\n"
      "CREATE VIEW V_LINE AS SELECT A FROM T -- all rows\n^\n"
      "SET TERM ; ^\n";
  const std::string path = File(".sql");
  std::ofstream(path, std::ios::binary) << script;
  test::TLiveDatabase db(File(".fdb"));
  ASSERT_EQ(test::BuildDatabaseWithIsql(path, db.Path), "");

  TDBStructure script_model;
  Lines errors;
  ASSERT_TRUE(ReadAsReader(path, script_model, errors)) << errors.front();
  struct Case {
    TModelList List;
    const char* Name;
    const char* Catalogue;  // "source column from table where name column"
  };
  const Case cases[] = {
      {TModelList::mlPrc, "P_LINE", "rdb$procedure_source from rdb$procedures where rdb$procedure_name"},
      {TModelList::mlPrc, "P_OWN_LINES", "rdb$procedure_source from rdb$procedures where rdb$procedure_name"},
      {TModelList::mlPrc, "P_AFTER", "rdb$procedure_source from rdb$procedures where rdb$procedure_name"},
      {TModelList::mlTrg, "TR_LINE", "rdb$trigger_source from rdb$triggers where rdb$trigger_name"},
      {TModelList::mlViw, "V_LINE", "rdb$view_source from rdb$relations where rdb$relation_name"},
  };
  db.Conn.SetConnected(true);
  ASSERT_TRUE(db.Conn.Connected()) << db.LastError();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TDbObj* obj = script_model.Metadata()->List(c.List)->Find(c.Name);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(ReplaceAll(obj->Body, "\r\n", "\n"),
              db.Scalar(std::string("select ") + c.Catalogue + " = '" + c.Name + "'"));
  }
  db.Conn.SetConnected(false);

  TDBStructure catalogue_model;
  TIBDBExtract catalogue;
  catalogue.SetDBStructure(&catalogue_model);
  catalogue.SetQLNConnection(&db.Conn);
  TIBScriptExtract script_reader;
  script_reader.SetScriptFileName(path);
  test::ExpectOneSchemaEitherWay(catalogue, script_reader);
  std::filesystem::remove(path);
}

class IbCorpusLiveTest : public IbScriptParserLiveTest, public ::testing::WithParamInterface<TCorpusScript> {};

TEST_P(IbCorpusLiveTest, ReadsWhatIsqlBuildsAndItsStatementsBuildItAgain) {
  const TCorpusScript& s = GetParam();
  TDBStructure holder;
  Lines errors;
  EXPECT_TRUE(ReadAsReader(s.Path(), holder, errors));
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(holder.Metadata()->IBServerOptions().SQLDialect, 3);
  if (kRefusedByIsql.count(s.Case + "/" + s.Side) != 0) return;

  test::TLiveDatabase by_script(File("_script.fdb"));
  test::TLiveDatabase by_statements(File("_statements.fdb"));
  const std::string text = ReadFile(s.Path());
  const std::string statements = ReportedStatements(s.Path(), errors);
  ExpectSameDatabase(by_script, CreateDatabaseHeader(by_script.Path) + text, by_statements,
                     CreateDatabaseHeader(by_statements.Path) + statements);

  by_script.Conn.SetConnected(true);
  ASSERT_TRUE(by_script.Conn.Connected()) << by_script.LastError();
  ExpectSameNames(ModelNames(*holder.Metadata()), DatabaseNames(by_script));
  by_script.Conn.SetConnected(false);
}

std::string CaseName(const ::testing::TestParamInfo<TCorpusScript>& info) {
  std::string name = info.param.Case + "_" + info.param.Side;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// A script takes about ten seconds here, most of it the start-up of the four
// isql-fb runs that build it twice and extract both: every script of the
// corpus would take most of CI's time, and the corpus runner builds every
// pair with isql-fb already. These checks of the parser's own (the model
// names what the server built; the statements it reports build it again) run
// on the runner's sanitizer sample; QLN_CORPUS_SANITIZER_SAMPLE=1, set when
// the test list is made (the build lists the tests for ctest), takes every
// script.
INSTANTIATE_TEST_SUITE_P(FirebirdPairs, IbCorpusLiveTest, ::testing::ValuesIn(Firebird3Scripts(/*sampled=*/true)),
                         CaseName);
// Without the corpus the suite has no case; the test below says why.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(IbCorpusLiveTest);

TEST(IbCorpusPresenceTest, TheFirebirdCorpusIsBesideTheProject) {
  if (Firebird3Scripts().empty()) {
    if (testing_live::RequireLive()) FAIL() << "no corpus in " << FirebirdPairsDir();
    GTEST_SKIP() << "no corpus in " << FirebirdPairsDir();
  }
  EXPECT_EQ(Firebird3Scripts().size(), 338u);
}

}  // namespace
}  // namespace qln

// The PostgreSQL schema pairs of the shared corpus, every master.sql and
// target.sql: split into statements by the PostgreSQL executor's parser, run
// on a scratch database (what the server refuses is left out), then read by
// the script reader. The schemas, tables, views, sequences, indexes and keys
// of the catalogue are the model's, with the columns in order for every table
// read without a warning, and whatever else the server made is named by a
// warning; functions, triggers, rules and types are the model's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "access/exec/dialect_sql_exec.h"
#include "access/readers/pg_script_live.h"
#include "core/script/statement.h"
#include "rtl/text.h"

namespace qln::test {
namespace {

// The corpus the other corpus tests read (QLN_CORPUS_DIR moves it).
std::filesystem::path PGPairsDir() {
  return std::filesystem::weakly_canonical(std::filesystem::path(testing_live::CorpusDir()) / "postgresql-pairs");
}

std::vector<std::string> CorpusScripts() {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& pair : std::filesystem::directory_iterator(PGPairsDir(), ec)) {
    if (!pair.is_directory()) continue;
    for (const char* side : {"master.sql", "target.sql"})
      if (std::filesystem::exists(pair.path() / side)) files.push_back((pair.path() / side).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Whether `name` stands in the text as a word of its own.
bool NamesWord(const std::string& text, const std::string& name) {
  auto is_word_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    const bool before = at == 0 || !is_word_char(text[at - 1]);
    const bool after = at + name.size() >= text.size() || !is_word_char(text[at + name.size()]);
    if (before && after) return true;
  }
  return false;
}

class PGCorpusLiveTest : public TPGScriptLiveTest, public ::testing::WithParamInterface<std::string> {
 protected:
  // The script's statements as the executor's parser splits them, each run on
  // the test's database; those the server takes.
  std::vector<std::string> Load(const std::string& file) {
    TPGSQLExec exec;
    exec.Name = "Loader";
    exec.OnErrorMessage = [](TObject*, const std::string&) {};
    exec.LoadScript(FileLines(file));
    EXPECT_EQ(exec.MsgManager().ErrCount(), 0) << exec.MsgManager().ErrSummary();
    std::vector<std::string> taken;
    for (int i = 0; i < exec.StatementsCount(); ++i) {
      const std::string text = JoinLines(exec.GetStatement(i)->Text, "\n");
      // Rows of COPY ... FROM stdin need the copy protocol: schemas are what counts here.
      if (StartsWithText(text, "COPY")) continue;
      if (Run(text)) taken.push_back(text);
    }
    return taken;
  }

  // Names the queries give on the test's database.
  std::vector<std::string> Names(const std::vector<std::string>& queries) {
    auto c = Make(TDatabaseType::dbPostgreSQL, db_name_);
    c->SetConnected(true);
    std::vector<std::string> names;
    for (const std::string& sql : queries) {
      auto q = c->CreateQuery();
      q->SetParamCheck(false);
      q->SetSQLText(sql);
      q->Open();
      for (; !q->Eof(); q->Next()) names.push_back(q->Fields()[0].AsString());
    }
    return names;
  }

  static constexpr const char* kNotExtension =
      " and not exists (select 1 from pg_depend e where e.objid = x.oid and e.deptype = 'e')";
  static constexpr const char* kUser = " not in ('pg_catalog', 'information_schema', 'pg_toast')";

  // Functions, triggers, rules, base and composite types the script made, by
  // name: the model's, unless a warning names them (a form the model cannot
  // write back); what extensions made is theirs.
  std::vector<std::string> RoutineObjects() {
    const std::string user = kUser, not_extension = kNotExtension;
    return Names({
        "select x.proname from pg_proc x join pg_namespace n on n.oid = x.pronamespace where x.prokind = 'f' "
        "and n.nspname" +
            user + not_extension,
        "select x.typname from pg_type x join pg_namespace n on n.oid = x.typnamespace where n.nspname" + user +
            " and (x.typtype = 'b' or (x.typtype = 'c' and exists (select 1 from pg_class r "
            "where r.oid = x.typrelid and r.relkind = 'c')))"
            " and not exists (select 1 from pg_type a where a.typarray = x.oid)" +
            not_extension,
        "select x.tgname from pg_trigger x where not x.tgisinternal",
        "select x.rulename from pg_rewrite x join pg_class r on r.oid = x.ev_class join pg_namespace n on "
        "n.oid = r.relnamespace where x.rulename <> '_RETURN' and n.nspname" +
            user,
    });
  }

  // Objects of the kinds the model does not hold that the script made, by
  // name; what extensions made is theirs.
  std::vector<std::string> OtherObjects() {
    const std::string user = kUser, not_extension = kNotExtension;
    return Names({
        "select x.proname from pg_proc x join pg_namespace n on n.oid = x.pronamespace where x.prokind <> 'f' "
        "and n.nspname" +
            user + not_extension,
        "select x.typname from pg_type x join pg_namespace n on n.oid = x.typnamespace where n.nspname" + user +
            " and x.typtype in ('e', 'r')" + not_extension,
        "select x.polname from pg_policy x",
        "select x.extname from pg_extension x where x.extname <> 'plpgsql'",
        "select x.relname from pg_class x join pg_namespace n on n.oid = x.relnamespace where x.relkind in "
        "('m', 'f') and n.nspname" +
            user + not_extension,
        "select x.lanname from pg_language x where x.oid >= 16384" + not_extension,
        "select x.stxname from pg_statistic_ext x",
    });
  }
};

TEST_P(PGCorpusLiveTest, TheCatalogueIsTheModelAndTheRestIsNamedByWarnings) {
  const std::vector<std::string> taken = Load(GetParam());
  std::string script;
  for (const std::string& s : taken) script += s + ";\n";
  const std::string file = Write("taken.sql", script);
  TPGScriptRead read(file);
  ASSERT_TRUE(read.Ok) << read.ErrorSummary();

  std::vector<std::string> warnings;
  for (const TMsgData* m : read.Messages(TMsgType::mt_Wrn)) warnings.push_back(m->Msg);
  // A table a warning names was read only in part (its inheritance, its
  // partitioning): its columns and keys may differ from the server's.
  auto warned = [&](const std::string& line) {
    std::vector<std::string> words;
    for (std::size_t b = 0, e; b < line.size(); b = e + 1) {
      e = line.find(' ', b);
      if (e == std::string::npos) e = line.size();
      words.push_back(line.substr(b, e - b));
    }
    if (words.size() < 2) return false;
    if (words[0] != "column" && words[0] != "pkey" && words[0] != "unique" && words[0] != "fkey" &&
        words[0] != "check")
      return false;
    const std::string table = " of table " + words[1];
    return std::any_of(warnings.begin(), warnings.end(), [&](const std::string& w) {
      return w.find(table + " ") != std::string::npos || w.ends_with(table);
    });
  };
  auto unwarned = [&](std::vector<std::string> lines) {
    std::erase_if(lines, warned);
    return lines;
  };
  const TSchemaLines names_only{.Details = false};
  EXPECT_EQ(unwarned(ModelLines(read.Model(), names_only)), unwarned(Catalogue(names_only)));

  std::set<std::string> held;
  for (const TObjList* list : {&read.Model().Prc, &read.Model().Trg, &read.Model().Rul, &read.Model().Dmn})
    for (TDbObj* obj : *list) held.insert(obj->ObjName());
  for (const std::string& name : RoutineObjects()) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(held.contains(name) || std::any_of(warnings.begin(), warnings.end(), [&](const std::string& w) {
                  return NamesWord(w, name);
                })) << ::testing::PrintToString(warnings);
  }
  for (const std::string& name : OtherObjects()) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [&](const std::string& w) {
      return NamesWord(w, name);
    })) << ::testing::PrintToString(warnings);
  }
}

INSTANTIATE_TEST_SUITE_P(Pairs, PGCorpusLiveTest, ::testing::ValuesIn(CorpusScripts()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           const std::filesystem::path p(info.param);
                           std::string name = p.parent_path().filename().string() + "_" + p.stem().string();
                           std::string out;
                           for (char c : name)
                             if (std::isalnum(static_cast<unsigned char>(c))) out += c;
                           return out;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PGCorpusLiveTest);

TEST(PGCorpusTest, TheCorpusIsThere) {
  if (!CorpusScripts().empty()) return;
  if (testing_live::RequireLive()) FAIL() << PGPairsDir() << " holds no PostgreSQL pairs";
  GTEST_SKIP() << PGPairsDir() << " holds no PostgreSQL pairs";
}

}  // namespace
}  // namespace qln::test

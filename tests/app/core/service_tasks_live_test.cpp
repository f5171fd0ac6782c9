// The service tasks on real databases through the embedded engine: databases
// built by isql-fb, backed up and restored to new files with their schema and
// rows kept, a verbose backup's lines arriving while the file is still being
// written, and validation of a sound file and of one with a damaged data page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "access/drivers/fb_session.h"
#include "access/fib/firebird_corpus_cases.h"
#include "access/fib/isql_database.h"
#include "access/live_env.h"
#include "app/core/service_commands.h"
#include "app/core/scripted_service.h"
#include "app/core/shell_fixture.h"
#include "app/pump_events.h"
#include "rtl/text.h"

namespace qln {
namespace {

namespace fs = std::filesystem;

class ServiceTasksLive : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    if (!test::IsqlInstalled()) GTEST_SKIP() << "isql-fb is not installed";
    dir_ = testing_live::FirebirdDir() + "/" + testing_live::CurrentTestDatabaseName();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    commands = std::make_unique<TServiceCommands>(shell->Context, services_view, service_settings,
                                                  shell->Commands->CheckedAliases);
  }
  void TearDown() override {
    commands.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
    ShellTest::TearDown();
  }

  // An alias of a file of the test, reached through the embedded engine.
  TDBInfoData& FileAlias(const std::string& name) {
    TDBInfoData& data = AddAlias(name);
    data.DbPath = dir_ + "/" + name + ".fdb";
    data.BkpFile = dir_ + "/" + name + ".fbk";
    data.RstFile = data.BkpFile;
    return data;
  }

  // Starts a task and waits for its end; its end line.
  std::string Run(bool (TServiceCommands::*task)(const TDBInfoData*), const TDBInfoData& alias) {
    const std::size_t before = services_view.Lines().size();
    EXPECT_TRUE((commands.get()->*task)(&alias));
    EXPECT_TRUE(test::PumpUntil([&] { return commands->RunningTasks() == 0; }));
    const auto lines = services_view.Lines();
    for (std::size_t i = lines.size(); i-- > before;)
      if (lines[i].find("finished ") != std::string::npos && lines[i].find("> ") == std::string::npos)
        return lines[i];
    return "<no end line>";
  }
  std::string Output() const { return JoinLines(services_view.Lines()); }

  // Builds a database from statements run by isql-fb.
  std::string Build(const std::string& db, const std::string& statements) {
    const std::string script = db + ".sql";
    std::ofstream(script, std::ios::binary) << statements;
    std::string error = test::BuildDatabaseWithIsql(script, db);
    fs::remove(script);
    return error;
  }
  // A database holding table T of `rows` rows, each with a text of `width` characters.
  std::string BuildTable(const std::string& db, int rows, int width) {
    return Build(db, "create table T (ID integer not null primary key, S varchar(100));\n"
                     "set term ^;\n"
                     "execute block as declare i int = 0; begin while (i < " + std::to_string(rows) +
                         ") do begin insert into T values (:i, lpad('', " + std::to_string(width) +
                         ", 'x')); i = i + 1; end end^\n"
                         "set term ;^\ncommit;\n");
  }
  // isql's output of queries on a database.
  std::string Query(const std::string& db, const std::string& sql) {
    std::string output;
    test::IsqlRunScript(db, db + ".query.sql", sql, output);
    fs::remove(db + ".query.sql");
    return output;
  }
  // Backs the database of `source` up and restores it into `restored`.
  void BackupAndRestore(const TDBInfoData& source, TDBInfoData& restored) {
    ASSERT_EQ(Run(&TServiceCommands::DatabaseBackup, source),
              "Backup database: \"" + source.DbPath + "\" finished Successfully.")
        << Output();
    restored.RstFile = source.BkpFile;
    ASSERT_EQ(Run(&TServiceCommands::DatabaseRestore, restored),
              "Restore database: \"" + restored.DbPath + "\" finished Successfully.")
        << Output();
  }

  std::string dir_;
  test::TRecordingServiceView services_view;
  TServiceSettings service_settings;
  std::unique_ptr<TServiceCommands> commands;
};

// ---- The corpus: every sampled master.sql survives a backup and a restore

std::vector<std::string> SampledFirebird3Cases() {
  return test::Firebird3Cases(/*sampled=*/true);
}

class ServiceTasksCorpusLive : public ServiceTasksLive, public ::testing::WithParamInterface<std::string> {};

TEST_P(ServiceTasksCorpusLive, MasterSurvivesBackupAndRestore) {
  TDBInfoData& source = FileAlias("source");
  TDBInfoData& restored = FileAlias("restored");
  const std::string script = testing_live::CorpusDir() + "/firebird-pairs/" + GetParam() + "/master.sql";
  if (const std::string error = test::BuildDatabaseWithIsql(script, source.DbPath); !error.empty())
    GTEST_SKIP() << "isql-fb refuses the script: " << error;
  BackupAndRestore(source, restored);
  std::string error;
  const std::string before = test::MetadataExtract(source.DbPath, error);
  const std::string after = test::MetadataExtract(restored.DbPath, error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(ReplaceAll(before, source.DbPath, ""), ReplaceAll(after, restored.DbPath, ""));
}

INSTANTIATE_TEST_SUITE_P(Sample, ServiceTasksCorpusLive, ::testing::ValuesIn(SampledFirebird3Cases()),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// ---- Rows, streaming and validation

struct TRowsCase {
  std::string Pair;
  std::string Rows;     // statements adding rows
  std::string Queries;  // what must read alike after the restore
};

TEST_F(ServiceTasksLive, RowsOfTwoCorpusPairsSurviveBackupAndRestore) {
  const TRowsCase cases[] = {
      {"Changing/DomainUsedInPKThatsUsedInFK",
       "insert into b values (1); insert into b values (2); insert into b values (3);\n"
       "insert into a values (1); insert into a values (3);\ncommit;\n",
       "select * from b order by i;\nselect * from a order by i;\n"},
      {"Creating/TableWithComputedFields",
       "insert into aaa values (1); insert into zzz values (2);\n"
       "insert into table_cf1 (i) values (7);\n"
       "insert into table_cf2 (i, l) values (5, '  text  '); insert into table_cf2 (i, l) values (null, null);\n"
       "commit;\n",
       "select * from table_cf2 order by i;\nselect * from table_cf1;\n"},
  };
  for (const TRowsCase& c : cases) {
    SCOPED_TRACE(c.Pair);
    const std::string name = ReplaceAll(c.Pair, "/", "_");
    TDBInfoData& source = FileAlias(name);
    TDBInfoData& restored = FileAlias(name + "_restored");
    std::ifstream in(testing_live::CorpusDir() + "/firebird-pairs/" + c.Pair + "/master.sql", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty()) << "no master.sql of " << c.Pair << " in " << testing_live::CorpusDir();
    ASSERT_EQ(Build(source.DbPath, text.str() + "\ncommit;\n" + c.Rows), "");
    BackupAndRestore(source, restored);
    const std::string before = Query(source.DbPath, c.Queries);
    EXPECT_EQ(before.find("Statement failed"), std::string::npos) << before;
    EXPECT_NE(before.find("====="), std::string::npos) << before;  // the rows are there to compare
    EXPECT_EQ(before, Query(restored.DbPath, c.Queries));
  }
}

TEST_F(ServiceTasksLive, VerboseLinesArriveWhileTheBackupIsWritten) {
  TDBInfoData& big = FileAlias("big");
  ASSERT_EQ(BuildTable(big.DbPath, 100000, 100), "");
  std::atomic<std::int64_t> size_at_half{-1};
  const std::string work_file = big.BkpFile + ".part";
  services_view.OnLine = [&](const std::string& line) {
    if (line.find("gbak:50000 records written") != std::string::npos) {
      std::error_code ec;
      const auto size = fs::file_size(work_file, ec);
      size_at_half = ec ? -2 : static_cast<std::int64_t>(size);
    }
  };
  ASSERT_EQ(Run(&TServiceCommands::DatabaseBackup, big), "Backup database: \"" + big.DbPath + "\" finished Successfully.");
  services_view.OnLine = nullptr;
  const auto final_size = static_cast<std::int64_t>(fs::file_size(big.BkpFile));
  EXPECT_GE(size_at_half.load(), 0) << "the line never came while the file was written";
  EXPECT_LT(size_at_half.load(), final_size);
  EXPECT_FALSE(fs::exists(work_file));
}

// The number of a data page of the relation (page type 5, relation id at byte 20).
long DataPageOf(const std::string& file, int relation_id, int page_size) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> page(static_cast<std::size_t>(page_size));
  std::vector<long> pages;
  for (long n = 0; in.read(page.data(), page_size); ++n) {
    const auto relation = static_cast<int>(static_cast<unsigned char>(page[20]) |
                                           (static_cast<unsigned char>(page[21]) << 8));
    if (page[0] == 5 && relation == relation_id) pages.push_back(n);
  }
  return pages.size() > 1 ? pages[1] : -1;
}

TEST_F(ServiceTasksLive, ValidationFindsADamagedDataPage) {
  TDBInfoData& sound = FileAlias("sound");
  ASSERT_EQ(BuildTable(sound.DbPath, 2000, 90), "");
  const std::string count_rows = "select count(*), sum(ID) from T;\n";
  const std::string rows = Query(sound.DbPath, count_rows);
  int relation_id = 0, page_size = 0;
  {
    FbAttachParams p;
    p.Database = sound.DbPath;
    p.UserName = "SYSDBA";
    auto session = FbSession::Attach(p);
    TResultSet rs;
    session->Execute("select rdb$relation_id from rdb$relations where rdb$relation_name = 'T'", {}, rs);
    relation_id = static_cast<int>(rs.Rows.at(0).at(0).AsInteger());
    page_size = session->DatabaseInfo().PageSize;
    session->Close();
  }

  EXPECT_EQ(Run(&TServiceCommands::DatabaseValidate, sound), "Validate database: \"" + sound.DbPath + "\" finished Successfully.");
  EXPECT_NE(Output().find("   [Check DB, Validate DB, Validate Full]"), std::string::npos);

  // A copy with 2,048 bytes of one of the table's data pages overwritten.
  TDBInfoData& damaged = FileAlias("damaged");
  fs::copy_file(sound.DbPath, damaged.DbPath);
  const long page = DataPageOf(damaged.DbPath, relation_id, page_size);
  ASSERT_GE(page, 0);
  {
    std::fstream f(damaged.DbPath, std::ios::binary | std::ios::in | std::ios::out);
    // Records fill a data page from its end: the last 2,048 bytes hold some.
    f.seekp(page * page_size + page_size - 2048);
    const std::string garbage(2048, '\xA5');
    f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  EXPECT_EQ(Run(&TServiceCommands::DatabaseValidate, damaged),
            "-- Validate database: \"" + damaged.DbPath + "\" finished Abnormally!!!");
  std::string gfix;
  test::RunCommand("gfix -v -full -user SYSDBA -password masterkey " +
                       ShellQuoted(testing_live::FirebirdServed(damaged.DbPath)),
                   gfix);
  test::CloseInServer(damaged.DbPath);
  // Which kinds of error the damage makes depends on what the overwritten bytes
  // held; the task shows every count the server's own tool reports.
  std::vector<std::string> counts;
  for (const std::string& line : SplitLines(gfix))
    if (const std::string count = Trim(line); count.starts_with("Number of ")) counts.push_back(count);
  EXPECT_FALSE(counts.empty()) << gfix;
  // The server adds the summary and each count to the service's status one
  // after the other, and a query that reads the status takes and clears it:
  // under load a query between the two gets the summary alone, and the counts
  // never arrive (Firebird 3's own race; asking again finds nothing). A second
  // validation then shows them.
  const auto every_count_shown = [&] {
    return std::ranges::all_of(counts,
                               [&](const std::string& c) { return Output().find(c) != std::string::npos; });
  };
  if (!every_count_shown()) Run(&TServiceCommands::DatabaseValidate, damaged);
  for (const std::string& count : counts)
    EXPECT_NE(Output().find(count), std::string::npos) << count << "\n" << Output();

  // Sweep alone and mend alone on a sound copy change no row.
  for (const std::uint32_t options : {1u << 5, 1u << 4}) {
    SCOPED_TRACE(options);
    service_settings.CurValidateOptions = options;
    EXPECT_EQ(Run(&TServiceCommands::DatabaseValidate, sound),
              "Validate database: \"" + sound.DbPath + "\" finished Successfully.")
        << Output();
    EXPECT_EQ(Query(sound.DbPath, count_rows), rows);
  }
}

}  // namespace
}  // namespace qln

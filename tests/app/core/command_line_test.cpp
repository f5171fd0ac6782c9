/*
 * Checks the command line at three levels. ReadCommandLine turns parameters into plain values and
 * is tested from a table; DequoteParam is tested by itself; TCommandLine is run as a whole against
 * the test shell, whose readers and script runner are doubles reached through hub. In the whole
 * runs a test prepares files, aliases and fill callbacks first, then calls Run, and afterwards
 * looks at the exit status, the prompts, the captured usage text and the result file.
 */
#include "app/core/command_line.h"

#include <cstdio>

#include <QFile>

#include <gtest/gtest.h>

#include "app/core/shell_fixture.h"
#include "core/model/objs.h"

namespace qln {
namespace {

using Params = std::vector<std::string>;

struct ReadCase {
  std::string Name;
  Params In;
  TCommandLineValues Out;
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the parameter in its
// output, so it has to stay in the namespace of ReadCase.
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.Name;
}

class ReadCommandLineTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadCommandLineTest, ReadsTheParametersAsTheGrammarSays) {
  EXPECT_EQ(ReadCommandLine(GetParam().In), GetParam().Out);
}

// The scripts come first, then the aliases, each master before target. Values("", "new.sql", "",
// "Prod", "", true) therefore means a target script, a master alias and an update.
TCommandLineValues Values(std::string master, std::string target, std::string result, std::string master_alias = {},
                          std::string target_alias = {}, bool update = false, bool usage = false) {
  TCommandLineValues v;
  v.MasterScript = std::move(master);
  v.TargetScript = std::move(target);
  v.ResultScript = std::move(result);
  v.MasterAlias = std::move(master_alias);
  v.TargetAlias = std::move(target_alias);
  v.Update = update;
  v.UsageAsked = usage;
  return v;
}

// A slash alone does not make a switch: "/M:x.sql" is one, while "/tdb/x.sql" stays a path.
// Positionals fill the places left free, so after "-m:a.sql" the lone "b.sql" becomes the target.
// The lambda at the end makes each Name part of a test name, so names must be unique and hold
// letters, digits or underscores only.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadCommandLineTest,
    ::testing::Values(
        ReadCase{"PositionalInTurn", {"a.sql", "b.sql", "c.sql"}, Values("a.sql", "b.sql", "c.sql")},
        ReadCase{"AFourthPositionalIsIgnored", {"a.sql", "b.sql", "c.sql", "d.sql"}, Values("a.sql", "b.sql", "c.sql")},
        ReadCase{"AliasScriptAndUpdate", {"-mdb:Prod", "-t:new.sql", "-u"}, Values("", "new.sql", "", "Prod", "", true)},
        ReadCase{"AValueSwitchOfFourCharactersIsIgnored", {"-m:a"}, Values("", "", "")},
        ReadCase{"SlashAndUpperCaseSwitches", {"/M:x.sql", "/T:y.sql", "/R:z.sql", "/U"},
                 Values("x.sql", "y.sql", "z.sql", "", "", true)},
        ReadCase{"AQuotedValueIsDequoted", {R"(-m:"My dir\a.sql")", R"(-tdb:"Test ""db""")"},
                 Values(R"(My dir\a.sql)", "", "", "", R"(Test "db")")},
        ReadCase{"AbsolutePathsArePositional", {"/home/u/a.sql", "/home/u/b.sql", "/home/u/c.sql"},
                 Values("/home/u/a.sql", "/home/u/b.sql", "/home/u/c.sql")},
        ReadCase{"PathsThatLookLikeSwitchesAreNotTaken", {"/tmp/m.sql", "/tdb/x.sql", "/u/t.sql"},
                 Values("/tmp/m.sql", "/tdb/x.sql", "/u/t.sql")},
        ReadCase{"ALaterValueReplacesAnEarlierOne", {"-m:a.sql", "-M:b.sql", "-mdb:X", "/MDB:Y"},
                 Values("b.sql", "", "", "Y")},
        ReadCase{"SwitchesFillBeforePositionals", {"-m:a.sql", "b.sql"}, Values("a.sql", "b.sql", "")},
        ReadCase{"UsageAndUnknownSwitches", {"-?", "/h", "-x", "-q:abc", "-abc:def", "-"},
                 Values("", "", "", "", "", false, true)}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.Name; });

TEST(DequoteParam, RemovesTheQuotesOfAQuotedValueOnly) {
  EXPECT_EQ(DequoteParam(R"("a b")"), "a b");
  EXPECT_EQ(DequoteParam(R"("say ""hi""")"), R"(say "hi")");
  EXPECT_EQ(DequoteParam(R"("a"b)"), "a");  // the value ends at its closing quote
  // Without a closing quote the value runs to the end of the text.
  EXPECT_EQ(DequoteParam(R"("open)"), "open");
  // The value does not begin with a quote, so its inner quotes are kept.
  EXPECT_EQ(DequoteParam(R"(a "b")"), R"(a "b")");
  EXPECT_EQ(DequoteParam(""), "");
}

class CommandLineTest : public test::ShellTest {
 protected:
  // Runs the command line; what it printed for the usage goes to `usage`.
  TCommandLine& Run(Params params) {
    std::FILE* out = std::tmpfile();
    // Assigning here destroys the previous object, so a reference returned by an earlier Run must
    // not be used after the next one. The new object outlives the stream passed to it, which is
    // closed below; from then on only its outcome and exit status are asked for.
    command_line = std::make_unique<TCommandLine>(shell->Context, *shell->Commands, std::move(params), out);
    ran = command_line->CommandLineMode();
    // A stream open for both writing and reading must be repositioned between the two.
    std::rewind(out);
    usage.clear();
    for (int c; (c = std::fgetc(out)) != EOF;) usage += static_cast<char>(c);
    std::fclose(out);
    return *command_line;
  }
  // Creates the file because a missing script is reported and stops the run. The contents matter
  // little: what the models hold is set by the FillMaster and FillTarget callbacks. EXPECT is used
  // since ASSERT does not compile in a function that returns a value.
  std::string Script(const std::string& name, const std::string& text = "-- script") {
    QFile f(PathOf(QString::fromStdString(name)));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
    return PathOf(QString::fromStdString(name)).toStdString();
  }

  std::unique_ptr<TCommandLine> command_line;
  bool ran = false;
  std::string usage;
};

TEST_F(CommandLineTest, TheUsageTextLineByLine) {
  Run({"-?"});
  EXPECT_FALSE(ran);
  EXPECT_EQ(usage,
            "Compare databases.\n"
            "\n"
            "Usage:\n"
            "QUILLON MasterScript.SQL TargetScript.SQL Result.SQL\n"
            "QUILLON -m:MasterScript.SQL -t:TargetScript.SQL -r:\"C:\\Output script\\Result.SQL\"\n"
            "QUILLON -mdb:\"Master database\" -tdb:\"Target database\" -r:Result.SQL -u\n"
            "QUILLON -?\n"
            "\n"
            "Command line switches:\n"
            "-? or -h      - Help\n"
            "-m:FileName   - Master database Script to compare\n"
            "-t:FileName   - Target database Script to compare\n"
            "-mdb:Database - Master database to compare (alias name)\n"
            "-tdb:Database - Target database to compare (alias name)\n"
            "-u            - Update target database after compare\n"
            "-r:FileName   - Result SQL-script filename\n");
  EXPECT_EQ(command_line->ExitStatus(), kExitSuccess);  // the usage was all that was asked
}

TEST_F(CommandLineTest, WithoutBothSidesNothingRuns) {
  // "-m:a" is here because it is ignored as a switch, which leaves no side at all. "-?" together
  // with a file is a bad command, whereas "-?" alone ends in success.
  for (const Params& params : {Params{}, Params{"a.sql"}, Params{"-mdb:Prod"}, Params{"-m:a"}, Params{"-?", "a.sql"}}) {
    SCOPED_TRACE(params.empty() ? "(none)" : params.back());
    const TCommandLine& cl = Run(params);
    EXPECT_FALSE(ran);
    EXPECT_EQ(cl.Outcome(), TCommandLine::TOutcome::NormalStart);
    EXPECT_EQ(cl.ExitStatus(), kExitBadCommand);
  }
  EXPECT_TRUE(hub->ScriptReader.Sides.empty());
}

TEST_F(CommandLineTest, MissingFilesAndAliasesAreEachReportedAndNothingRuns) {
  const std::string target = Script("t.sql");
  const std::string missing = PathOf("none.sql").toStdString();
  const std::string result = PathOf("out.sql").toStdString();
  const TCommandLine& cl = Run({missing, target, result});
  EXPECT_FALSE(ran);
  EXPECT_EQ(cl.Outcome(), TCommandLine::TOutcome::NotFound);
  EXPECT_EQ(cl.ExitStatus(), kExitBadCommand);
  EXPECT_EQ(prompter.Shown(), std::vector<std::string>{"File not found (master script):\n" + missing});
  EXPECT_FALSE(QFile::exists(PathOf("out.sql")));
  EXPECT_TRUE(hub->ScriptReader.Sides.empty());

  // Both unknown aliases are reported, not just the first. Prompts add up over the two runs: one
  // from above and two from here give 3.
  Run({"-mdb:Prod", "-tdb:X", "-r:" + result});
  EXPECT_EQ(command_line->ExitStatus(), kExitBadCommand);
  EXPECT_EQ(prompter.Shown().size(), 3u);
  EXPECT_EQ(prompter.Shown()[1], "Master database (alias): Prod not found.");
  EXPECT_EQ(prompter.Shown()[2], "Target database (alias): X not found.");
  EXPECT_FALSE(QFile::exists(PathOf("out.sql")));
}

TEST_F(CommandLineTest, TwoScriptsCompareIntoTheResultFile) {
  const std::string master = Script("m.sql"), target = Script("t.sql");
  hub->ScriptReader.FillMaster = [](TObjs& m) { test::AddTable(m, "T", {"A", "B"}); };
  hub->ScriptReader.FillTarget = [](TObjs& m) { test::AddTable(m, "T", {"A"}); };
  const TCommandLine& cl = Run({master, target, PathOf("out.sql").toStdString()});
  EXPECT_TRUE(ran);
  EXPECT_EQ(cl.ExitStatus(), kExitSuccess);
  EXPECT_EQ(shell->State.Master.ScriptFiles, master);
  EXPECT_NE(ReadFile(PathOf("out.sql")).find("ALTER TABLE T ADD B"), std::string::npos);
  EXPECT_TRUE(usage.empty());

  // The fill callbacks are still in place, so the reported error alone turns success into
  // kExitRunFailed.
  hub->ScriptReader.Errors = {"broken"};
  EXPECT_EQ(Run({master, target, PathOf("out.sql").toStdString()}).ExitStatus(), kExitRunFailed);
}

TEST_F(CommandLineTest, AMasterScriptWinsOverAMasterAlias) {
  const std::string master = Script("m.sql"), target = Script("t.sql");
  // No alias "Unknown" exists, so the absence of a prompt shows that the alias is not looked up
  // once a script is given.
  Run({"-mdb:Unknown", "-m:" + master, "-t:" + target});
  EXPECT_TRUE(ran);
  EXPECT_TRUE(prompter.Shown().empty());
  EXPECT_TRUE(shell->State.Master.IsScript());
}

TEST_F(CommandLineTest, AnUpdateOfAScriptTargetIsRefused) {
  AddAlias("Prod");
  const std::string target = Script("t.sql");
  // Unlike a missing file, this is refused after the run has begun: ran is true and the status is
  // kExitRunFailed, not kExitBadCommand. Still, no database is read.
  const TCommandLine& cl = Run({"-mdb:Prod", "-t:" + target, "-u"});
  EXPECT_TRUE(ran);
  EXPECT_EQ(cl.ExitStatus(), kExitRunFailed);
  EXPECT_EQ(prompter.Shown(),
            std::vector<std::string>{"Update needs a target database (alias); the target is a script."});
  EXPECT_TRUE(hub->DBReader.Sides.empty());
}

TEST_F(CommandLineTest, AnUpdateRunsOnTheTargetAlias) {
  AddAlias("Prod");
  AddAlias("Test");
  hub->DBReader.FillMaster = [](TObjs& m) { test::AddTable(m, "T", {"A", "B"}); };
  hub->DBReader.FillTarget = [](TObjs& m) { test::AddTable(m, "T", {"A"}); };
  // FillTarget gives T(A) on every read, even after the update, so a repeating batch would meet
  // the same difference again. A single pass makes the expected count of runs 1.
  shell->State.RepeatCompareUpdate = false;
  const TCommandLine& cl = Run({"/MDB:Prod", "/TDB:Test", "/u", "/r:" + PathOf("ran.sql").toStdString()});
  EXPECT_EQ(cl.ExitStatus(), kExitSuccess);
  EXPECT_EQ(hub->SpyExec.Runs, 1);
  EXPECT_EQ(view.ScriptAliases, std::vector<std::string>{"Test"});
  EXPECT_NE(ReadFile(PathOf("ran.sql")).find("ALTER TABLE T ADD B"), std::string::npos);
}

}  // namespace
}  // namespace qln

/*
 * Drives compare, update and metadata extraction through shell->Commands, with test doubles on hub
 * for the readers and the script runner. A test writes its choices to shell->State and sets
 * callbacks that fill the models, then calls a command and looks at the files written, the lines
 * logged in view and the messages kept by prompter. State and callbacks have to be in place before
 * the call, since the command uses them as it runs. BatchTest extends the fixture for repeated
 * passes: the runner's callback changes what the next read of the target returns.
 */
#include "app/core/compare_commands.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "app/core/profile_data.h"
#include "app/core/shell_fixture.h"
#include "core/model/objs.h"
#include "rtl/encoding.h"

namespace qln {
namespace {

using enum TDatabaseType;
using test::AddTable;

class CompareCommandsTest : public test::ShellTest {
 protected:
  // Master T(A, B) against target T(A), from scripts.
  void TwoScripts() {
    // Nothing is read here; the callbacks wait for a command. Column B is the sole difference, so
    // a correct script has to add B to T.
    shell->State.Master = ScriptSide("m.sql");
    shell->State.Target = ScriptSide("t.sql");
    shell->State.UpdateScript = PathOf("result.sql").toStdString();
    hub->ScriptReader.FillMaster = [](TObjs& m) { AddTable(m, "T", {"A", "B"}); };
    hub->ScriptReader.FillTarget = [](TObjs& m) { AddTable(m, "T", {"A"}); };
  }
};

TEST_F(CompareCommandsTest, SetQuillonOptionsRefusesChoicesItCannotRun) {
  AddAlias("Prod");
  AddAlias("Pervasive", dbPervasiveSQL);
  struct Case {
    std::string Name;
    TSideChoice Master, Target;
    bool DBCreateScript = false, DropDbObjects = false;
    std::string Refusal;  // empty: accepted
  };
  // A mode lifts the demand only for the side it does not read. Create mode accepts an empty
  // target script, yet a target chosen as an alias must still name one. A script name of a single
  // blank counts as empty.
  const Case cases[] = {
      {"master without alias", AliasSide(""), ScriptSide("t.sql"), false, false,
       "Master database alias not defined..."},
      {"unknown master alias", AliasSide("Gone"), ScriptSide("t.sql"), false, false,
       "Master database alias not defined..."},
      {"target without alias", ScriptSide("m.sql"), AliasSide(""), false, false,
       "Target database alias not defined..."},
      {"target without alias, create mode", ScriptSide("m.sql"), AliasSide(""), true, false,
       "Target database alias not defined..."},
      {"master script empty", ScriptSide(" "), AliasSide("Prod"), false, false,
       "Master database script not defined..."},
      {"target script empty", AliasSide("Prod"), ScriptSide(""), false, false,
       "Target database script not defined..."},
      {"database of a dialect no reader serves", AliasSide("Pervasive"), ScriptSide("t.sql"), false, false,
       "Extracting metadata from database support only for:\n"
       "Interbase / SybaseASA / MSSQL / MySQL / Oracle / PostgreSQL / DB2 / SybaseASE /\n"
       "MS Access / Custom OLEDB.\n"
       "Please use SQL-Script comparison for other database types."},
      {"drop mode reads no master", ScriptSide(""), AliasSide("Prod"), false, true, ""},
      {"create mode reads no target", ScriptSide("m.sql"), ScriptSide(""), true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Prompts add up over the cases, so each one is measured from the count before it: a refusal
    // adds exactly one and an accepted choice none. The size check below is an ASSERT because
    // back() on an empty vector is undefined.
    const std::size_t shown = prompter.Shown().size();
    shell->State.Master = c.Master;
    shell->State.Target = c.Target;
    shell->State.DBCreateScript = c.DBCreateScript;
    shell->State.DropDbObjects = c.DropDbObjects;
    EXPECT_EQ(shell->Commands->SetQuillonOptions(), c.Refusal.empty());
    const std::vector<std::string> now = prompter.Shown();
    ASSERT_EQ(now.size(), shown + (c.Refusal.empty() ? 0 : 1));
    if (!c.Refusal.empty()) {
      EXPECT_EQ(now.back(), c.Refusal);
    }
  }
}

TEST_F(CompareCommandsTest, SetQuillonOptionsHandsTheChoicesToTheEngine) {
  TDBInfoData& prod = AddAlias("Prod");
  // The two sides get their versions from different places: the target from this alias record, the
  // master script from IBServerVersionItem. The engine follows the target, so it ends with 3.0
  // while the master's model holds 2.5.
  prod.ServerVersion = static_cast<int>(TIBSQLServerVersionType::st_Firebird_30);
  shell->State.Master = ScriptSide("m.sql");
  shell->State.Target = AliasSide("Prod");
  shell->State.IBServerVersionItem = 9;  // the master script's "FireBird 2.5"
  shell->State.GenerateCommit = true;
  shell->State.UpdateDescriptionMode = 2;
  shell->State.MS_CaseSensitiveIdents = true;
  // Has to precede the Table line, which it would otherwise undo. With just that box ticked, the
  // other four types in the expected set are there without a box of their own being ticked.
  shell->State.CheckAllObjects(false);
  shell->State.Cmp.Table = true;
  ASSERT_TRUE(shell->Commands->SetQuillonOptions());
  const TQuillon& engine = hub->Quillon;
  EXPECT_EQ(engine.DatabaseType(), dbInterBase);
  EXPECT_EQ(engine.IBServerOptions().SQLServerVersion, TIBSQLServerVersionType::st_Firebird_30);
  EXPECT_EQ(hub->DBStructure1.Objs()->IBServerOptions().SQLServerVersion, TIBSQLServerVersionType::st_Firebird_25);
  EXPECT_TRUE(engine.IBServerOptions().IBCompareOptions().GenerateCOMMIT);
  EXPECT_EQ(engine.IBServerOptions().IBCompareOptions().UpdateDescriptionMode, TUpdateDescriptionType::udComment);
  EXPECT_TRUE(engine.ASEServerOptions().ASECompareOptions().CaseSensitiveIdentifiers);  // follows MS SQL's box
  using enum TCmpObjType;
  EXPECT_EQ(engine.CompareObjects(), (TCmpObjSetType{coTable, coRule, coDefault, coCtrDefault, coPackage}));
}

// A profile names both databases itself: the "Databases" page may name none,
// and each model takes its dialect and server version from its profile side.
TEST_F(CompareCommandsTest, AProfileRunNeedsNoAliasAndTakesTheProfilesDialects) {
  AddAlias("Prod");
  shell->State.Master = AliasSide("");
  shell->State.Target = AliasSide("Prod");  // a Firebird alias the run must not take
  // Must be ignored as well: the master's model has to come out as Firebird 2.1, the version in
  // the profile.
  shell->State.IBServerVersionItem = 10;
  TProfileData profile;
  profile.MasterDB.SetDatabaseType(dbInterBase);
  profile.MasterDB.InternalServerVersion = static_cast<int>(TIBSQLServerVersionType::st_Firebird_21);
  profile.MasterDB.DatabaseName = "/db/m.fdb";
  profile.TargetDB.SetDatabaseType(dbPostgreSQL);
  profile.TargetDB.InternalServerVersion = 1;
  profile.TargetDB.DatabaseName = "shop";
  hub->DBReader.FillMaster = [](TObjs& m) { AddTable(m, "T", {"A", "B"}); };
  hub->DBReader.FillTarget = [](TObjs& m) { AddTable(m, "T", {"A"}); };

  // What the engine is given before the sides are read.
  hub->fUseProfile = true;
  // Set by hand because SetQuillonOptions is called directly here; CmdProfileExtractMetadata
  // manages the mode itself. Both fields are put back before that command, so it starts from the
  // ordinary mode. The pointer refers to a local object and must not outlive it.
  hub->fProfileData = &profile;
  ASSERT_TRUE(shell->Commands->SetQuillonOptions());
  EXPECT_EQ(hub->DBStructure1.DatabaseType(), dbInterBase);
  EXPECT_EQ(hub->DBStructure1.Objs()->IBServerOptions().SQLServerVersion, TIBSQLServerVersionType::st_Firebird_21);
  EXPECT_EQ(hub->DBStructure2.DatabaseType(), dbPostgreSQL);
  EXPECT_EQ(static_cast<int>(hub->DBStructure2.Objs()->PGSQLServerOptions().SQLServerVersion), 1);
  // Where the dialects differ, the engine takes the target's.
  EXPECT_EQ(hub->Quillon.DatabaseType(), dbPostgreSQL);
  hub->fUseProfile = false;
  hub->fProfileData = nullptr;

  EXPECT_TRUE(shell->Commands->CmdProfileExtractMetadata(profile));
  EXPECT_TRUE(prompter.Shown().empty());
  // The order counts in this comparison: the target's dialect is asked for before the master's.
  EXPECT_EQ(hub->DBAsked, (std::vector<TDatabaseType>{dbPostgreSQL, dbInterBase}));
  // The mode lasts for the run alone.
  EXPECT_FALSE(hub->fUseProfile);
  EXPECT_EQ(hub->fProfileData, nullptr);

  // A side of a dialect no reader serves is refused as on the page, and the
  // mode is cleared all the same.
  profile.MasterDB.SetDatabaseType(dbPervasiveSQL);
  profile.MasterDB.InternalServerVersion = -1;
  EXPECT_FALSE(shell->Commands->CmdProfileExtractMetadata(profile));
  ASSERT_EQ(prompter.Shown().size(), 1u);
  EXPECT_TRUE(prompter.Shown()[0].starts_with("Extracting metadata from database support only for:"));
  EXPECT_FALSE(hub->fUseProfile);
  EXPECT_EQ(hub->fProfileData, nullptr);
}

TEST_F(CompareCommandsTest, CompareSavesTheScriptWholeInTheChosenEncoding) {
  TwoScripts();
  struct Case {
    int Encode;
    TextEncoding Enc;
  };
  // Every round writes to the same result.sql, so the second and third also replace an existing
  // file.
  for (const Case& c : {Case{0, TextEncoding::Windows1252}, Case{2, TextEncoding::Utf16LE},
                        Case{3, TextEncoding::Utf8}}) {
    SCOPED_TRACE(c.Encode);
    shell->State.Encode = c.Encode;
    ASSERT_TRUE(shell->Commands->CmdCompare());
    const std::string bytes = ReadFile(PathOf("result.sql"));
    const std::string_view bom = ByteOrderMark(c.Enc);
    // An encoding without a mark gives an empty one, and then this check passes and decoding
    // starts at byte 0.
    ASSERT_EQ(bytes.substr(0, bom.size()), bom);
    // The search needs decoded text: in UTF-16 each ASCII letter is followed by a zero byte, so
    // the statement would not be found in the raw bytes.
    const std::string text = DecodeText(std::string_view(bytes).substr(bom.size()), c.Enc);
    EXPECT_NE(text.find("ALTER TABLE T ADD B INTEGER;\r\n"), std::string::npos) << text;
    EXPECT_TRUE(view.Logged("Update-script saved to: " + PathOf("result.sql").toStdString()));
    EXPECT_TRUE(view.Logged("Comparing: Need Update Target-DB..."));
    EXPECT_TRUE(view.Logged("< Comparing finished! >"));
  }
  // Written to a new file renamed over the old one: no temporary is left beside it.
  for (const QString& name : QDir(Folder()).entryList(QDir::Files)) EXPECT_FALSE(name.endsWith(".tmp")) << name.toStdString();
  // Compare writes the settings.
  EXPECT_EQ(settings->ReadString("DataBase", "UpdateScript", ""), PathOf("result.sql").toStdString());
}

// The command line's view shows no metadata, so the models' text is not
// written for it (a good share of a large compare's time); the log reads as
// ever, and the one-file-per-object extract still writes its files, whether
// "Show metadata" is on or off.
TEST_F(CompareCommandsTest, NoMetadataTextForAViewThatShowsNoneButTheSeparateFilesAreWritten) {
  TwoScripts();
  // Guards the premise: with a view that shows metadata, the checks for empty text below would not
  // apply.
  ASSERT_FALSE(view.ShowsMetadata());
  ASSERT_TRUE(shell->Commands->CmdCompare());
  EXPECT_TRUE(view.Logged("Showing metadata: "));
  EXPECT_TRUE(hub->DBStructure1.Metadata()->MetaData.empty());
  EXPECT_TRUE(hub->DBStructure2.Metadata()->MetaData.empty());
  for (const bool show : {true, false}) {
    SCOPED_TRACE(show);
    shell->State.ShowMetadata = show;
    // One folder for each setting, so a file written in the first round cannot satisfy the check
    // in the second.
    const QString folder = PathOf(show ? "shown" : "hidden");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(shell->Commands->CmdExtractDbSeparate(folder.toStdString()));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).contains("table_T_body.sql"))
        << QDir(folder).entryList(QDir::Files).join(", ").toStdString();
  }
}

// psql keeps a CR inside a function body or a string literal: a PostgreSQL
// script is saved with LF line breaks.
TEST_F(CompareCommandsTest, APostgreSQLScriptIsSavedWithLFLineBreaks) {
  TwoScripts();
  // Both sides change dialect together, which keeps column B the only difference between them.
  shell->State.Master.DBTypeItem = shell->State.Target.DBTypeItem = DatabaseTypeToComboIndex(dbPostgreSQL);
  // UTF-8 leaves ASCII bytes as they are, so the file can be searched without decoding it.
  shell->State.Encode = 3;
  ASSERT_TRUE(shell->Commands->CmdCompare());
  const std::string text = ReadFile(PathOf("result.sql"));
  EXPECT_NE(text.find(" ADD \"B\" integer;\n"), std::string::npos) << text;
  EXPECT_EQ(text.find('\r'), std::string::npos) << text;
}

TEST_F(CompareCommandsTest, AScriptThatCannotBeWrittenFailsTheCompare) {
  TwoScripts();
  // The folder does not exist, so the comparison itself can succeed and only the saving fails. The
  // command must still return false and log the abnormal end.
  shell->State.UpdateScript = PathOf("no-such-folder/result.sql").toStdString();
  EXPECT_FALSE(shell->Commands->CmdCompare());
  ASSERT_FALSE(view.ErrorLines.empty());
  EXPECT_NE(view.ErrorLines.back().find("Error: Update-script not saved to: " + shell->State.UpdateScript),
            std::string::npos);
  EXPECT_TRUE(view.Logged("!!! < Comparing finished Abnormally... >"));
}

TEST_F(CompareCommandsTest, AFailedOrStoppedReadNeverReplacesTheScript) {
  TwoScripts();
  QFile old(PathOf("result.sql"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("previous script");
  old.close();

  // With this master both sides are T(A). A compare that carried on would find no difference and
  // write its result over the previous script.
  hub->ScriptReader.FillMaster = [](TObjs& m) { AddTable(m, "T", {"A"}); };  // read in part...
  hub->ScriptReader.OnRead = [this] {
    // The newest entry in Sides names the side being read, so the error arises for the master's
    // model only.
    if (hub->ScriptReader.Sides.back() == "DBStructure1") hub->ScriptReader.Errors = {"master.sql: broken"};
  };
  EXPECT_FALSE(shell->Commands->CmdCompare());
  EXPECT_EQ(view.Messages, std::vector<std::string>{"master.sql: broken"});

  // Without this the old error would fail the command by itself, and the stop request would go
  // untested.
  hub->ScriptReader.Errors.clear();
  hub->ScriptReader.OnRead = [] { TerminateRequested = true; };  // ...or stopped
  EXPECT_FALSE(shell->Commands->CmdCompare());
  EXPECT_FALSE(TerminateRequested);  // cleared when the command ends

  EXPECT_EQ(ReadFile(PathOf("result.sql")), "previous script");
  EXPECT_TRUE(view.Logged("!!! < Comparing finished Abnormally... >"));
  EXPECT_FALSE(view.Logged("< Comparing finished! >"));
}

class BatchTest : public CompareCommandsTest {
 protected:
  // A master script T(A, B) and the target alias "Test" holding T(A) until an
  // update has run on it.
  void SetUp() override {
    CompareCommandsTest::SetUp();
    AddAlias("Test");
    shell->State.Master = ScriptSide("m.sql");
    shell->State.Target = AliasSide("Test");
    hub->ScriptReader.FillMaster = [](TObjs& m) { AddTable(m, "T", {"A", "B"}); };
    // Called on each read of the target, so the answer depends on whether the runner has been
    // called: the first pass sees T(A) and needs B, the second sees T(A, B) and needs nothing.
    hub->DBReader.FillTarget = [this](TObjs& m) {
      if (updated)
        AddTable(m, "T", {"A", "B"});
      else
        AddTable(m, "T", {"A"});
    };
    // Plays the part of a database that has taken the script. Without it every pass would find B
    // missing again.
    hub->SpyExec.OnRun = [this] { updated = true; };
  }
  bool updated = false;
};

TEST_F(BatchTest, PassesRepeatUntilTheTargetNeedsNothing) {
  ASSERT_TRUE(shell->Commands->CmdCompareUpdate(PathOf("record.sql").toStdString()));
  EXPECT_EQ(hub->DBReader.Sides.size(), 2u);  // the second pass found nothing to change
  // Counts calls, not changes: the runner is also called in the second pass, which has no
  // difference left to apply.
  EXPECT_EQ(hub->SpyExec.Runs, 2);
  EXPECT_TRUE(view.Logged("Comparing: No differences encountered..."));
  EXPECT_TRUE(shell->Commands->CheckedAliases.empty());  // done with the alias
  // The first pass's script is kept as a record of what ran.
  EXPECT_NE(ReadFile(PathOf("record.sql")).find("ALTER TABLE T ADD B"), std::string::npos);
  // The first 20 characters of the line are left out of the comparison; substr throws if the line
  // is shorter than that.
  EXPECT_EQ(view.SummaryLines.back().substr(20), "## Batch Compare/Update finisted.");
}

TEST_F(BatchTest, OnePassWithoutRepeatAndNoneWithACountOfZero) {
  shell->State.RepeatCompareUpdate = false;
  EXPECT_TRUE(shell->Commands->CmdCompareUpdate());
  EXPECT_EQ(hub->SpyExec.Runs, 1);

  // Zero passes count as success. The run counter stays at 1 from the call above, and the list of
  // checked aliases is emptied even though no pass took place.
  shell->State.RepeatCount = 0;
  EXPECT_TRUE(shell->Commands->CmdCompareUpdate());
  EXPECT_EQ(hub->SpyExec.Runs, 1);
  EXPECT_TRUE(shell->Commands->CheckedAliases.empty());
}

TEST_F(BatchTest, AFailedUpdateFailsTheBatch) {
  hub->SpyExec.Result = false;
  // Repeating is left on, as in the first batch test, so it is this setting that holds the count
  // at one run.
  shell->State.BreakOnError = true;
  EXPECT_FALSE(shell->Commands->CmdCompareUpdate());
  EXPECT_EQ(hub->SpyExec.Runs, 1);  // "Break on error": no further pass
}

TEST_F(BatchTest, AnUpdateNeedsADatabaseAsTheTarget) {
  // Replaces the alias chosen in SetUp. The refusal comes before either side is read, hence the
  // empty list of script reads.
  shell->State.Target = ScriptSide("t.sql");
  EXPECT_FALSE(shell->Commands->CmdCompareUpdate());
  EXPECT_EQ(prompter.Shown(),
            std::vector<std::string>{"Update needs a target database (alias); the target is a script."});
  EXPECT_TRUE(hub->ScriptReader.Sides.empty());
  EXPECT_EQ(hub->SpyExec.Runs, 0);
}

TEST_F(BatchTest, NoRecordNoUpdate) {
  // The record is written before the script runs, so when its folder is missing the batch fails
  // with the target untouched.
  EXPECT_FALSE(shell->Commands->CmdCompareUpdate(PathOf("no-such-folder/record.sql").toStdString()));
  EXPECT_EQ(hub->SpyExec.Runs, 0);
}

}  // namespace
}  // namespace qln

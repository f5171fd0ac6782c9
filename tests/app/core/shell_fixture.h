// The application without its window, for the tests of the engine hub, the
// commands and the command line: a program folder and a settings file of the
// test's own, a view that records what a run shows, a scripted prompter, and an
// engine hub whose readers and InterBase/Firebird executor are spies the test
// fills and answers for.
//
//   ShellTest: shell->State.Master = {kSourceScript, "m.sql"};
//              hub->ScriptReader.FillMaster = [](TObjs& m) { test::AddTable(m, "T", {"A", "B"}); };
//              shell->Commands->CmdCompare();
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QFile>

#include "app/core/alias_tree.h"
#include "app/core/quillon_shell.h"
#include "app/core/run_view.h"
#include "app/core/scripted_prompter.h"
#include "app/core/secret_mask.h"
#include "app/core/settings_store.h"
#include "app/test_home.h"
#include "core/engine/scripted_extract.h"
#include "core/vocabulary/messages.h"
#include "rtl/hooks.h"

namespace qln::test {

// What a run showed.
class TRecordingView final : public TRunView {
 public:
  void AddLogLine(const std::string& line, bool is_error) override {
    LogLines.push_back(line);
    if (is_error) ErrorLines.push_back(line);
  }
  void AddSummaryLine(const std::string& line) override { SummaryLines.push_back(line); }
  void ShowUpdateScript(const std::vector<std::string>& lines, const TCustomSQLExec&) override { Script = lines; }
  void ShowMessages(const TMsgManager& messages) override {
    for (const TMsgData& m : messages.Messages()) Messages.push_back(m.Msg);
  }
  void SelectScriptAlias(const std::string& alias) override { ScriptAliases.push_back(alias); }

  bool Logged(std::string_view text) const {
    for (const std::string& line : LogLines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  std::vector<std::string> LogLines, ErrorLines, SummaryLines, Script, Messages, ScriptAliases;
};

// A reader that fills the master or the target model from code and records
// which side it was asked to read (the holder's name: "DBStructure1" is the
// master, "DBStructure2" the target).
class TSpyReader final : public TScriptedExtract {
 public:
  bool ExtractDatabase() override {
    const std::string side = DBStructure() != nullptr ? DBStructure()->Name : std::string();
    Sides.push_back(side);
    Fill = side == "DBStructure1" ? FillMaster : FillTarget;
    if (OnRead) OnRead();
    return TScriptedExtract::ExtractDatabase();
  }

  std::function<void(TObjs&)> FillMaster, FillTarget;
  std::function<void()> OnRead;  // while reading (a test stops the run here)
  std::vector<std::string> Sides;
};

// An InterBase/Firebird executor that runs nothing: it counts its runs and
// answers as told.
class TSpyExec final : public TIBSQLExec {
 public:
  bool ExecuteScript() override {
    ++Runs;
    if (OnRun) OnRun();
    return Result;
  }
  int Runs = 0;
  bool Result = true;
  std::function<void()> OnRun;
};

// The hub with spies: every script side reads through ScriptReader, every
// database side through DBReader, and InterBase/Firebird scripts run on SpyExec.
class TSpyDataMod final : public TqlnDataMod {
 public:
  explicit TSpyDataMod(const TShellContext& context) : TqlnDataMod(context) {
    WireExtract(ScriptReader);
    WireExtract(DBReader);
  }
  TCustomExtract* GetScriptExtract(TDatabaseType db) override {
    ScriptReader.SetDialect(db);
    return &ScriptReader;
  }
  TCustomExtract* GetDBExtract(TDatabaseType db) override {
    DBAsked.push_back(db);
    DBReader.SetDialect(db);
    return &DBReader;
  }
  TSQLExec* GetSQLExec(TDatabaseType db) override {
    return db == TDatabaseType::dbInterBase ? &SpyExec : TqlnDataMod::GetSQLExec(db);
  }

  TSpyReader ScriptReader;
  TSpyReader DBReader;
  TSpyExec SpyExec;
  std::vector<TDatabaseType> DBAsked;
};

// Makes the spy hub and points `hub` (which must outlive the maker) at it.
inline THubMaker SpyHubMaker(TSpyDataMod*& hub) {
  return [&hub](const TShellContext& context) {
    auto made = std::make_unique<TSpyDataMod>(context);
    hub = made.get();
    return made;
  };
}

class ShellTest : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    TerminateRequested = false;
    settings = std::make_unique<SettingsStore>(PathOf("Quillon.ini"));
    MakeShell(/*spy=*/true);
  }
  void TearDown() override {
    shell.reset();
    settings.reset();
    TerminateRequested = false;
    ProgramFolderTest::TearDown();
  }

  // A shell with the spy hub, or with the program's own hub.
  void MakeShell(bool spy) {
    shell.reset();
    hub = nullptr;
    shell = std::make_unique<TQuillonShell>(*settings, view, secrets, spy ? SpyHubMaker(hub) : THubMaker());
  }

  // An alias at the root of the alias tree.
  TDBInfoData& AddAlias(const std::string& name, TDatabaseType db = TDatabaseType::dbInterBase,
                        const std::string& password = "masterkey") {
    TDBInfoData data;
    data.DbAlias = name;
    data.Caption = name;
    data.ID = static_cast<std::int32_t>(shell->Aliases.Count()) + 1;
    data.SetDatabaseType(db);
    data.DbPath = "/db/" + name + ".fdb";
    data.UserName = "SYSDBA";
    data.Password = password;
    return shell->Aliases.Add(nullptr, data)->Data;
  }

  // A script side named by files that need not exist (the spy reads no file).
  static TSideChoice ScriptSide(const std::string& files) {
    TSideChoice side;
    side.Source = kSourceScript;
    side.ScriptFiles = files;
    return side;
  }
  static TSideChoice AliasSide(const std::string& alias) {
    TSideChoice side;
    side.Alias = alias;
    return side;
  }

  std::string ReadFile(const QString& path) const {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
  }

  ScriptedPrompter prompter;
  TSecretMask secrets;
  TRecordingView view;
  std::unique_ptr<SettingsStore> settings;
  std::unique_ptr<TQuillonShell> shell;
  TSpyDataMod* hub = nullptr;  // not owned: the shell's hub when it is the spy
};

}  // namespace qln::test

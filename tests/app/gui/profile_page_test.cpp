// Profiles in the window: the picker and what each of its commands leaves in
// the profile file, the profile editor's pages and variables, and the
// "Profiles" page's place in the window's settings.
#include <algorithm>
#include <deque>
#include <filesystem>
#include <optional>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "access/drivers/fb_session.h"
#include "access/live_env.h"
#include "app/core/app_paths.h"
#include "app/core/profile_store.h"
#include "app/gui/compare_result_views.h"
#include "app/gui/connection_frame.h"
#include "app/gui/object_tree.h"
#include "app/gui/profile_editor_dlg.h"
#include "app/gui/profile_page.h"
#include "app/gui/profile_picker.h"
#include "app/gui/profile_variables.h"
#include "app/gui/window_fixture.h"

namespace qln::test {
namespace {

using enum TCmpObjType;

// Both database names are derived from the profile's name, so "beta" gives "/db/beta-m.fdb" for
// the master and "/db/beta-t.fdb" for the target. A test can then tell from a path alone which
// profile and which side it came from.
std::unique_ptr<TProfileData> Profile(const std::string& name) {
  auto p = std::make_unique<TProfileData>();
  p->ProfileName = name;
  p->CompareMode = true;
  p->MasterDB.DatabaseName = "/db/" + name + "-m.fdb";
  p->TargetDB.DatabaseName = "/db/" + name + "-t.fdb";
  return p;
}

// OK pressed in a scripted editor: the dialog's own check decides.
bool PressOk(QDialog& dlg) {
  // accept() is virtual, so the dialog's own check runs here and may refuse. The result then stays
  // Rejected, the value a dialog has before it is first accepted, and the caller gets false.
  dlg.accept();
  return dlg.result() == QDialog::Accepted;
}

// Lays out the profile file, drives a picker and reads the file back. WriteProfiles must come
// before MakePicker or MakeWindow, because the picker takes the file's content when it loads.
// Tests that need only the picker use the member made by MakePicker; the others leave it null and
// work with the picker on the window's page.
class ProfilePickerTest : public WindowTest {
 protected:
  // A failed ASSERT leaves only this helper: the calling test goes on with the failure recorded.
  void WriteProfiles(const std::vector<std::string>& names) {
    TProfileList list;
    for (const std::string& name : names) list.Add(name, Profile(name));
    ASSERT_TRUE(TProfileManager().SaveData(list));
  }
  // Reads through a new manager and a new list, so the result is what was stored and not what a
  // picker holds in memory. The names come in the list's own order, not in the order they were
  // added: "alpha" added after "beta" is expected first.
  std::vector<std::string> FileNames() {
    TProfileList list;
    EXPECT_TRUE(TProfileManager().LoadData(list));
    std::vector<std::string> names;
    for (const auto& entry : list) names.push_back(entry.Name);
    return names;
  }
  // Comparing raw bytes also catches a change inside a profile, which FileNames would miss. A file
  // that can't be opened gives an empty array, the same as an empty file.
  QByteArray FileBytes() {
    QFile file(ProgramFile("profile.cfg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // A picker as the page makes it: the handlers first, then the load.
  void MakePicker() {
    picker = std::make_unique<TComboTreeProfile>();
    picker->OnErrorMessage = [](TObject*, const std::string& text) { DefaultShowMessage(text); };
    // EditorAnswer is looked up at each call, so a test can swap it between two commands without
    // making a new picker. With no answer set, the editor counts as cancelled.
    picker->ExecEditor = [this](TvkProfileEditDlg& dlg) { return EditorAnswer ? EditorAnswer(dlg) : false; };
    picker->LoadProfiles();
  }
  std::vector<std::string> PickerNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < picker->Count(); ++i) names.push_back(picker->ProfileName(i).toStdString());
    return names;
  }
  // The picker must go while the base fixture's set-up still stands. Left to the member's
  // destructor, it would outlive the base TearDown.
  void TearDown() override {
    picker.reset();
    WindowTest::TearDown();
  }

  std::unique_ptr<TComboTreeProfile> picker;
  // Plays the user in the profile editor: it fills in the dialog and returns whether it was
  // accepted.
  std::function<bool(TvkProfileEditDlg&)> EditorAnswer;
};

TEST_F(ProfilePickerTest, NewCopyAndEditWriteTheFileAtOnce) {
  WriteProfiles({"beta"});
  MakePicker();
  EditorAnswer = [](TvkProfileEditDlg& dlg) {
    EXPECT_EQ(dlg.EditProfileName->text(), "Profile1");
    EXPECT_TRUE(dlg.cbAllObjects->isChecked());  // a new profile compares every kind
    dlg.EditProfileName->setText("alpha");
    return PressOk(dlg);
  };
  // The command runs to its end inside trigger(), editor answer included, so the checks that
  // follow already see the written file.
  picker->CmdProfileAdd->trigger();
  EXPECT_EQ(picker->Text(), "alpha");
  EXPECT_EQ(FileNames(), (std::vector<std::string>{"alpha", "beta"}));
  EXPECT_FALSE(picker->Modified());

  EditorAnswer = [](TvkProfileEditDlg& dlg) {
    EXPECT_EQ(dlg.EditProfileName->text(), "alpha");  // a copy starts as its template
    // "alpha" was accepted with no database filled in, so its copy has an empty path too. The
    // empty text here is the template's content, not a field the copy dropped.
    EXPECT_EQ(dlg.FrameDB1->EditDbName1FnText->text(), "");
    dlg.EditProfileName->setText("gamma");
    return PressOk(dlg);
  };
  picker->CmdProfileCpy->trigger();
  EXPECT_EQ(FileNames(), (std::vector<std::string>{"alpha", "beta", "gamma"}));

  // The lookup ignores case: "BETA" selects the stored "beta", which the path shown in the editor
  // below confirms.
  ASSERT_TRUE(picker->SelectProfile("BETA"));
  EditorAnswer = [](TvkProfileEditDlg& dlg) {
    EXPECT_EQ(dlg.FrameDB1->EditDbName1FnText->text(), "/db/beta-m.fdb");
    dlg.EditProfileName->setText("delta");
    return PressOk(dlg);
  };
  picker->CmdProfileEdit->trigger();
  EXPECT_EQ(picker->Text(), "delta");
  EXPECT_EQ(FileNames(), (std::vector<std::string>{"alpha", "delta", "gamma"}));
  TProfileList list;
  ASSERT_TRUE(TProfileManager().LoadData(list));
  // The rename keeps the rest of the profile: "delta" still has the path derived from "beta",
  // while "beta" itself is gone from the names.
  EXPECT_EQ(list.Find("delta")->MasterDB.DatabaseName, "/db/beta-m.fdb");
  EXPECT_TRUE(prompter.Shown().empty());
}

// The file keeps one profile of a name: a second one would be lost.
TEST_F(ProfilePickerTest, ANameAnotherProfileHasInAnyCaseIsRefused) {
  WriteProfiles({"prod", "test"});
  const QByteArray before = FileBytes();
  MakePicker();
  struct Case {
    const char* What;
    // A pointer to member, so the table can name a command without a picker; it is resolved
    // against the current picker at the trigger.
    QAction* TComboTreeProfile::*Command;
    // Null leaves the name as the editor shows it, which for a copy is the template's own name.
    const char* Name;
  };
  const Case cases[] = {
      {"rename", &TComboTreeProfile::CmdProfileEdit, "PROD"},
      {"new", &TComboTreeProfile::CmdProfileAdd, "Prod"},
      {"copy keeping the template's name", &TComboTreeProfile::CmdProfileCpy, nullptr},
  };
  // Selected once for all the cases: a refused command must leave "test" current, as the copy case
  // takes it as its template and the rename after the loop edits it.
  ASSERT_TRUE(picker->SelectProfile("test"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const std::size_t shown = prompter.Shown().size();
    bool accepted = true;
    // Captures the loop's locals by reference. That holds because the answer runs only inside the
    // trigger of the same pass, and it is replaced before the next trigger.
    EditorAnswer = [&](TvkProfileEditDlg& dlg) {
      if (c.Name != nullptr) dlg.EditProfileName->setText(c.Name);
      accepted = PressOk(dlg);
      return accepted;
    };
    (picker.get()->*c.Command)->trigger();
    EXPECT_FALSE(accepted);
    ASSERT_EQ(prompter.Shown().size(), shown + 1);
    // The message quotes the name as the other profile has it, not as typed: entering "PROD" or
    // "Prod" must both report "prod". The copy clashes with its own template, "test".
    const std::string clash = c.Name != nullptr ? "prod" : "test";
    EXPECT_NE(prompter.Shown().back().find("\"" + clash + "\""), std::string::npos) << prompter.Shown().back();
    EXPECT_EQ(PickerNames(), (std::vector<std::string>{"prod", "test"}));
    EXPECT_EQ(FileBytes(), before);
  }
  // Its own name in another case is no clash.
  EditorAnswer = [](TvkProfileEditDlg& dlg) {
    dlg.EditProfileName->setText("TEST");
    return PressOk(dlg);
  };
  picker->CmdProfileEdit->trigger();
  // The new spelling is stored, so a change of case alone counts as a real rename.
  EXPECT_EQ(FileNames(), (std::vector<std::string>{"prod", "TEST"}));
}

TEST_F(ProfilePickerTest, DeletingTheOnlyProfileShowsTheEmptyText) {
  WriteProfiles({"only"});
  MakePicker();
  prompter.ConfirmAnswer = false;
  picker->CmdProfileDel->trigger();
  // Comparing the whole list also proves that the question came exactly once and that nothing else
  // was shown.
  ASSERT_EQ(prompter.Shown(), (std::vector<std::string>{"Delete profile: only?"}));
  EXPECT_EQ(picker->Count(), 1);
  prompter.ConfirmAnswer = true;
  picker->CmdProfileDel->trigger();
  EXPECT_EQ(picker->Count(), 0);
  // With no profile left there is no current one, so callers of data() must be ready for null.
  EXPECT_EQ(picker->data(), nullptr);
  EXPECT_EQ(picker->Text(), " < Profile is not specified > ");
  EXPECT_EQ(picker->Box->placeholderText(), " < Profile is not specified > ");
  EXPECT_TRUE(FileNames().empty());
}

// Traces both branches: deleting "b" from a, b, c moves on to "c"; "c" is then the last entry, so
// deleting it falls back to "a".
TEST_F(ProfilePickerTest, DeleteFocusesTheNextProfileElseThePrevious) {
  WriteProfiles({"a", "b", "c"});
  MakePicker();
  prompter.ConfirmAnswer = true;
  ASSERT_TRUE(picker->SelectProfile("b"));
  picker->CmdProfileDel->trigger();
  EXPECT_EQ(picker->Text(), "c");
  picker->CmdProfileDel->trigger();
  EXPECT_EQ(picker->Text(), "a");
  EXPECT_EQ(FileNames(), (std::vector<std::string>{"a"}));
}

TEST_F(ProfilePickerTest, SaveToIniChangesNothing) {
  WriteProfiles({"a", "b"});
  const QByteArray before = FileBytes();
  MakePicker();
  picker->CmdProfileSaveToINI->trigger();
  EXPECT_EQ(FileBytes(), before);
  EXPECT_FALSE(picker->Modified());
  EXPECT_TRUE(prompter.Shown().empty());
}

// A file of a newer version: reported at the first load, never written over,
// and the refused save is reported rather than shown as done.
TEST_F(ProfilePickerTest, ANewerFileIsReportedAtStartAndNeverWrittenOver) {
  QFile file(ProgramFile("profile.cfg"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  const char newer[] = {26, 0, 0, 0, 1, 0, 0, 0, 9, 9, 9};
  // The array comes from a brace list, not a string, so sizeof counts just the bytes listed, with
  // no terminating zero.
  file.write(newer, sizeof newer);
  // QFile buffers its writes; without the close, the reads below could find a short or empty file.
  file.close();
  const QByteArray before = FileBytes();

  MakeWindow();
  auto* page = form->findChild<TProfilePage*>("ProfilePage");
  ASSERT_NE(page, nullptr);
  const std::vector<std::string> at_start = prompter.Shown();
  // The window may show other messages as it starts, so one match anywhere in the list is enough.
  EXPECT_TRUE(std::any_of(at_start.begin(), at_start.end(), [](const std::string& text) {
    return text.find("Unknown version for file: ") != std::string::npos;
  }));
  EXPECT_EQ(page->EditProfile->Count(), 0);
  EXPECT_EQ(page->EditProfile->Text(), " < Profile is not specified > ");

  // The count is taken after the start, so that only a message from the add command can raise it.
  const std::size_t shown = prompter.Shown().size();
  page->EditProfile->ExecEditor = [](TvkProfileEditDlg& dlg) {
    dlg.EditProfileName->setText("fresh");
    return PressOk(dlg);
  };
  page->EditProfile->CmdProfileAdd->trigger();
  EXPECT_GT(prompter.Shown().size(), shown);  // the refusal is reported
  EXPECT_TRUE(page->EditProfile->Modified());  // and the profile not shown as saved
  // The window goes before the bytes are compared, so the check also covers whatever it writes on
  // its way out.
  form.reset();
  EXPECT_EQ(FileBytes(), before);
}

// The picker's handlers reach the store at the first load.
TEST_F(ProfilePickerTest, TheFirstLoadReportsThroughThePickersHandler) {
  QFile file(ProgramFile("profile.cfg"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  const char newer[] = {26, 0, 0, 0, 0, 0, 0, 0};
  file.write(newer, sizeof newer);
  file.close();
  // Declared before the picker, whose handler refers to it, so it is destroyed after the picker.
  std::vector<std::string> reported;
  // Hides the fixture's picker on purpose of the check: this one has a handler that does not end
  // in the prompter, so a report going the default way would show up there.
  TComboTreeProfile picker;
  picker.OnErrorMessage = [&reported](TObject*, const std::string& text) { reported.push_back(text); };
  picker.LoadProfiles();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NE(reported[0].find("Unknown version for file: "), std::string::npos) << reported[0];
  EXPECT_TRUE(prompter.Shown().empty());  // the handler, not the store's default
  EXPECT_EQ(picker.Count(), 0);
}

TEST_F(ProfilePickerTest, TheProfileShownComesBackAfterARestart) {
  WriteProfiles({"a", "b", "c"});
  MakeWindow();
  auto* page = form->findChild<TProfilePage*>("ProfilePage");
  ASSERT_NE(page, nullptr);
  // Nothing has been chosen yet, so the first profile is shown. That makes "c" below a remembered
  // choice and not a default.
  EXPECT_EQ(page->EditProfile->Text(), "a");
  ASSERT_TRUE(page->EditProfile->SelectProfile("c"));
  form.reset();  // the window writes its settings as it goes
  MakeWindow();
  // The earlier pointer died with the first window, so the page must be looked up again.
  page = form->findChild<TProfilePage*>("ProfilePage");
  EXPECT_EQ(page->EditProfile->Text(), "c");
}

// Links and exclusions the object tree records in its profile reach the file
// before the picker moves on, and when the window goes.
TEST_F(ProfilePickerTest, TheTreesChangesToItsProfileAreSavedBeforeAMoveAndAtClose) {
  WriteProfiles({"a", "b"});
  MakeWindow();
  auto* page = form->findChild<TProfilePage*>("ProfilePage");
  // This reference belongs to the window and dangles after form.reset(); the check after the reset
  // therefore reads only the file.
  TCompareTree& tree = form->Results->DBTree->Model()->Tree();
  const auto exclude = [&](const std::string& name) {
    TProfileData* profile = page->EditProfile->data();
    // Needed on each call and not just once: the tree drops its profile when the picker moves, so
    // the second exclusion has to attach "b" anew.
    form->Results->DBTree->Model()->AttachProfile(profile);
    auto item = std::make_unique<TCompCfgItem>();
    item->ItemType = TCompCfgType::cfcExcludeObject;
    item->ObjType = TDbObject::dboTable;
    item->Obj1 = name;
    profile->AddCompCfgItem(std::move(item));
    tree.ProfileModified = true;  // as an exclusion made in the tree leaves it
  };
  const auto stored_items = [&](const std::string& profile) {
    TProfileList list;
    EXPECT_TRUE(TProfileManager().LoadData(list));
    std::vector<std::string> names;
    for (const auto& item : list.Find(profile)->CompCfg) names.push_back(item->Obj1);
    return names;
  };
  exclude("T1");
  ASSERT_TRUE(page->EditProfile->SelectProfile("b"));
  EXPECT_EQ(stored_items("a"), (std::vector<std::string>{"T1"}));
  EXPECT_EQ(tree.ProfileData, nullptr);  // the tree let go of the profile it left
  EXPECT_FALSE(page->EditProfile->Modified());

  exclude("T2");
  // The picker makes no move after "T2", so only the closing window can have brought it to the
  // file.
  form.reset();
  EXPECT_EQ(stored_items("b"), (std::vector<std::string>{"T2"}));
}

// ---- The editor

class ProfileEditorTest : public WindowTest {};

TEST_F(ProfileEditorTest, KindBoxesAndTheStoredSet) {
  TvkProfileEditDlg dlg;
  auto p = Profile("p");
  dlg.SetProfileData(*p);
  EXPECT_TRUE(dlg.cbAllObjects->isChecked());  // the default set is every kind
  auto* role_grant = dlg.findChild<QCheckBox*>("cbRoleGrant");
  ASSERT_NE(role_grant, nullptr);
  // click() acts as the user does: it toggles the box and emits clicked, which setChecked() does
  // not.
  role_grant->click();
  EXPECT_TRUE(dlg.cbAllObjects->isChecked());  // a single box leaves "ALL objects" alone
  const TCmpObjSetType kinds = dlg.ProfileData().CompareObjects;
  EXPECT_FALSE(kinds.Contains(coRoleGrant));
  // These four kinds stay in the set however the boxes stand; with each kind box off, they are
  // exactly what remains.
  for (TCmpObjType always : {coRule, coDefault, coCtrDefault, coPackage}) EXPECT_TRUE(kinds.Contains(always));
  EXPECT_TRUE(kinds.Contains(coUserGrant) && kinds.Contains(coObjGrant));

  dlg.cbAllObjects->click();  // off: every kind box follows
  for (QCheckBox* box : dlg.KindBoxes) EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
  EXPECT_EQ(dlg.CompareObjects(), (TCmpObjSetType{coRule, coDefault, coCtrDefault, coPackage}));
  dlg.cbAllObjects->click();
  for (QCheckBox* box : dlg.KindBoxes) EXPECT_TRUE(box->isChecked()) << box->text().toStdString();
  EXPECT_EQ(dlg.CompareObjects(), TCmpObjSetType::All());

  // A set without the object grants has no box for them: the grants box reads coGrant.
  dlg.SetCompareObjects(TCmpObjSetType::All().Exclude(coObjGrant));
  // Loading a set ticks "ALL objects" only if the set is complete, so one missing kind clears it.
  // Clicking a single kind box, as above, does not touch it.
  EXPECT_FALSE(dlg.cbAllObjects->isChecked());
  EXPECT_TRUE(dlg.findChild<QCheckBox*>("cbGrant")->isChecked());
}

// Each option is set in the profile, loaded into the pages and read back from them. A new profile
// option needs a line on both sides here, or its loss in the editor would go unnoticed.
TEST_F(ProfileEditorTest, WhatThePagesShowIsWhatOkGivesBack) {
  auto p = Profile("p");
  p->ExtractOnlyComparedObjects = false;
  p->IBCompareOptions.UpdateDescriptionMode = TUpdateDescriptionType::udComment;
  p->MSSQLCompareOptions.IgnoreSysName = false;  // no control: passes through
  p->CommitAfterEach = 250;
  p->optEmptyTables = false;
  p->TargetDB.SetDatabaseType(TDatabaseType::dbPostgreSQL);
  p->TargetDB.DatabaseName = "shop";
  auto item = std::make_unique<TCompCfgItem>();
  item->ItemType = TCompCfgType::cfcExcludeObject;
  item->Obj1 = "T";
  p->AddCompCfgItem(std::move(item));

  TvkProfileEditDlg dlg;
  dlg.SetProfileData(*p);
  EXPECT_FALSE(dlg.cbExtractOnlyCmpObjs->isChecked());
  EXPECT_TRUE(dlg.rbUdComment->isChecked());
  EXPECT_EQ(dlg.FrameDB2->DatabaseType(), TDatabaseType::dbPostgreSQL);
  // Read back without pressing OK, so the checks concern what the pages give and not what accept()
  // does.
  const TProfileData& back = dlg.ProfileData();
  EXPECT_FALSE(back.ExtractOnlyComparedObjects);
  EXPECT_EQ(back.IBCompareOptions.UpdateDescriptionMode, TUpdateDescriptionType::udComment);
  EXPECT_FALSE(back.MSSQLCompareOptions.IgnoreSysName);
  EXPECT_EQ(back.CommitAfterEach, 250);
  EXPECT_FALSE(back.optEmptyTables);
  EXPECT_EQ(back.TargetDB.DatabaseName, "shop");
  ASSERT_EQ(back.CompCfg.size(), 1u);  // the tree's items are kept
  EXPECT_EQ(back.CompCfg[0]->Obj1, "T");
  EXPECT_EQ(back.MasterDB.DatabaseName, "/db/p-m.fdb");
}

TEST_F(ProfileEditorTest, ModeAndDialectChooseThePages) {
  TvkProfileEditDlg dlg;
  // Pages that don't apply are hidden, not removed, so count() includes them and the visibility
  // test is what yields the list the user sees.
  const auto tabs = [&dlg] {
    QStringList names;
    for (int i = 0; i < dlg.PageControl->count(); ++i)
      if (dlg.PageControl->isTabVisible(i)) names << dlg.PageControl->tabText(i);
    return names;
  };
  EXPECT_EQ(tabs(), (QStringList{"Master database", "Target database", "Compare options"}));
  dlg.rbPump->click();
  EXPECT_FALSE(dlg.qlnEditMode());
  EXPECT_EQ(tabs(), (QStringList{"Master database", "Target database", "Pump options", "Variables"}));
  EXPECT_EQ(dlg.GroupDialectOptions->title(), "Interbase / Firebird options...");
  // button() looks up by the id given in the group, not by position; the title checked next shows
  // which dialect was chosen.
  dlg.rgDialect->button(4)->click();
  EXPECT_EQ(dlg.GroupDialectOptions->title(), "MS SQL options...");
  // The page is identified through the parent of a box that lies on it, so moving that box into a
  // nested container would break this check.
  EXPECT_EQ(dlg.DialectPages->currentWidget(), dlg.cbMS_UpdColPos->parentWidget());
  // Disabling indexes disables the foreign keys on them.
  dlg.cbDisableFk->setChecked(false);
  dlg.cbDisableIndexes->click();
  EXPECT_TRUE(dlg.cbDisableFk->isChecked());
  EXPECT_TRUE(dlg.Modified);
}

// Drives the variable editor from a queue: each opening takes the front answer, and an empty queue
// means Cancel. Answers must be queued before the VarAdd or VarEdit that uses them, one for each
// time the dialog is expected to open, repeats after a refused name included.
class VariablesTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    dlg = std::make_unique<TvkProfileEditDlg>();
    dlg->ExecVarEditor = [this](TVarEditDlg& var) {
      // Counts each opening, cancelled and repeated ones too.
      ++shown;
      if (answers.empty()) return false;  // Cancel
      // Taken out of the queue before it runs, so the queue is already at the next answer if the
      // dialog opens again.
      auto answer = std::move(answers.front());
      answers.pop_front();
      return answer(var);
    };
  }
  void TearDown() override {
    dlg.reset();
    WindowTest::TearDown();
  }
  // The user's next answer in "Variable...".
  void Answer(const std::string& name, int kind, const std::string& value) {
    // Captures by value, because the answer runs long after the arguments of this call are gone.
    // Kind 0 is a plain value, 1 a query on the master and 2 a query on the target; both query
    // kinds put their text in the SQL field.
    answers.push_back([=](TVarEditDlg& var) {
      var.EditName->setText(QString::fromStdString(name));
      (kind == 0 ? var.rbValue : kind == 1 ? var.rbMasterQuery : var.rbTargetQuery)->click();
      if (kind == 0)
        var.EditValue->setText(QString::fromStdString(value));
      else
        var.EditSQL->setPlainText(QString::fromStdString(value));
      return true;
    });
  }
  // Returns copies, so a result stays as it was while the test goes on changing the dialog.
  std::vector<TVarData> Stored() {
    std::vector<TVarData> vars;
    for (const auto& entry : dlg->ProfileData().VarList) vars.push_back(*entry.Object);
    return vars;
  }

  std::unique_ptr<TvkProfileEditDlg> dlg;
  std::deque<std::function<bool(TVarEditDlg&)>> answers;
  int shown = 0;
};

TEST_F(VariablesTest, AQueryOnTheTargetIsStoredWithItsKindAndText) {
  Answer("LIMIT", 0, "100");
  dlg->VarAdd();
  Answer("LastId", 2, "select max(id) from t");
  dlg->VarAdd();
  const std::vector<TVarData> vars = Stored();
  ASSERT_EQ(vars.size(), 2u);
  // The variables come sorted without regard to case: "LastId" precedes "LIMIT" as a comes before
  // i. A plain byte comparison would put "LIMIT" first, and the order of adding would too.
  EXPECT_EQ(vars[0], (TVarData{"LastId", 2, "select max(id) from t"}));
  EXPECT_EQ(vars[1], (TVarData{"LIMIT", 0, "100"}));
  EXPECT_TRUE(dlg->Modified);
}

TEST_F(VariablesTest, AMissingOrTakenNameOpensTheDialogAgain) {
  Answer("A", 0, "1");
  dlg->VarAdd();
  // Drops the opening that added "A", so the count below is for the second VarAdd alone.
  shown = 0;
  Answer("", 0, "2");   // no name
  Answer("a", 1, "x");  // the name of "A" in another case
  Answer("B", 0, "2");
  dlg->VarAdd();
  // One VarAdd opened the dialog three times: the empty name and the taken one were refused, then
  // "B" went through.
  EXPECT_EQ(shown, 3);
  const std::vector<std::string> messages = prompter.Shown();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "Variable name missing...");
  // The clash is reported with the stored spelling, "A", although "a" was typed.
  EXPECT_NE(messages[1].find("\"A\""), std::string::npos) << messages[1];
  ASSERT_EQ(Stored().size(), 2u);

  // Cancel leaves the grid as it was.
  dlg->VarAdd();
  // The queue is empty by now, so the dialog was cancelled, and only "A" and "B" are stored.
  EXPECT_EQ(Stored().size(), 2u);
}

TEST_F(VariablesTest, EditShowsTheRowAndDeleteAsksFirst) {
  Answer("Q", 1, "select 1");
  dlg->VarAdd();
  // Queued directly and not through Answer, because it has to check what the dialog shows before
  // changing it.
  answers.push_back([](TVarEditDlg& var) {
    EXPECT_EQ(var.EditName->text(), "Q");
    EXPECT_TRUE(var.rbMasterQuery->isChecked());
    EXPECT_EQ(var.EditSQL->toPlainText(), "select 1");
    EXPECT_FALSE(var.EditValue->isEnabled());
    var.EditName->setText("q");  // its own name in another case is no clash
    var.rbValue->click();
    var.EditValue->setText("7");
    return true;
  });
  // The row is made current before the keys are sent to the grid; it is the only one, so row 0 is
  // "Q".
  dlg->VarGrid->setCurrentIndex(dlg->VarsModel->index(0, 0));
  QTest::keyClick(dlg->VarGrid, Qt::Key_Return);
  EXPECT_EQ(Stored(), (std::vector<TVarData>{{"q", 0, "7"}}));

  prompter.ConfirmAnswer = false;
  QTest::keyClick(dlg->VarGrid, Qt::Key_Delete);
  EXPECT_EQ(prompter.Shown().back(), "Delete variable: q?");
  EXPECT_EQ(Stored().size(), 1u);
  prompter.ConfirmAnswer = true;
  QTest::keyClick(dlg->VarGrid, Qt::Key_Delete);
  EXPECT_TRUE(Stored().empty());
  // Without rows, edit and delete do nothing.
  const std::size_t messages = prompter.Shown().size();
  dlg->VarEdit();
  dlg->VarDelete();
  EXPECT_EQ(prompter.Shown().size(), messages);
  // One opening for the add and one for the edit: the VarEdit call on the empty grid opened
  // nothing.
  EXPECT_EQ(shown, 2);
}

// ---- The profile's runs on two Firebird files

class ProfileRunTest : public ProfilePickerTest {
 protected:
  // Creates the file, then attaches to it in a session of its own to run the statements. The path
  // returned goes into the profile as the database name.
  std::string MakeDatabase(const std::string& name, const std::vector<std::string>& ddl) {
    const std::string file = dir_ + "/" + name + ".fdb";
    FbSession::CreateDatabase("create database '" + file + "' user 'SYSDBA'", 3);
    FbAttachParams p;
    p.Database = file;
    p.UserName = "SYSDBA";
    auto fb = FbSession::Attach(p);
    TResultSet rs;
    for (const std::string& statement : ddl) {
      fb->Execute(statement, {}, rs);
      // Firebird carries out schema changes at commit, so each statement is committed before a
      // later one could build on it.
      fb->Commit();
    }
    fb->Close();
    return file;
  }
  // A profile over both files, linking the renamed table and leaving one out.
  void WriteRunProfile() {
    // The folder is named after the running test and emptied first: Firebird refuses to create a
    // database over a file left by an earlier run.
    dir_ = testing_live::FirebirdDir() + "/" + testing_live::CurrentTestDatabaseName();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // The two schemas differ in just what the test looks for: ORDERS2 has a NOTE column that
    // ORDERS lacks, and SECRET exists only in the master.
    const std::string master = MakeDatabase(
        "master", {"create table ORDERS2 (ID integer, NOTE varchar(20))", "create table SECRET (ID integer)"});
    const std::string target = MakeDatabase("target", {"create table ORDERS (ID integer)"});
    auto profile = Profile("run");
    for (auto [side, file] : {std::pair{&profile->MasterDB, master}, std::pair{&profile->TargetDB, target}}) {
      side->SetDatabaseType(TDatabaseType::dbInterBase);
      side->InternalServerVersion = static_cast<int>(TIBSQLServerVersionType::st_Firebird_30);
      side->DatabaseName = file;
      side->UserName = "SYSDBA";
      side->Password = "masterkey";
      side->InternalAuthType = 1;
    }
    auto link = std::make_unique<TCompCfgItem>();
    link->ItemType = TCompCfgType::cfcLinkTable;
    link->ObjType = TDbObject::dboTable;
    // Obj1 holds the master's name and Obj2 the target's.
    link->Obj1 = "ORDERS2";
    link->Obj2 = "ORDERS";
    profile->AddCompCfgItem(std::move(link));
    auto exclusion = std::make_unique<TCompCfgItem>();
    exclusion->ItemType = TCompCfgType::cfcExcludeObject;
    exclusion->ObjType = TDbObject::dboTable;
    exclusion->Obj1 = "SECRET";
    profile->AddCompCfgItem(std::move(exclusion));
    TProfileList list;
    list.Add("run", std::move(profile));
    ASSERT_TRUE(TProfileManager().SaveData(list));
  }
  // The first node, in tree order, whose caption is the text.
  QModelIndex Find(const QAbstractItemModel& model, const QString& text, const QModelIndex& parent = {}) {
    // Depth first: a node is tested before its children, and its whole subtree before the next
    // sibling. With no match the result is an invalid index, so callers must check isValid().
    for (int row = 0; row < model.rowCount(parent); ++row) {
      const QModelIndex index = model.index(row, 0, parent);
      if (index.data().toString() == text) return index;
      if (QModelIndex found = Find(model, text, index); found.isValid()) return found;
    }
    return {};
  }
  std::string dir_;
};

TEST_F(ProfileRunTest, ExtractShowsTheProfilesLinkAndExclusionAndCompareLeavesTheExclusionOut) {
  WriteRunProfile();
  MakeWindow(/*spy=*/false);
  // The "Databases" page names no alias: the profile run needs none.
  auto* page = form->findChild<TProfilePage*>("ProfilePage");
  ASSERT_NE(page, nullptr);
  // The file's only profile is shown from the start, so the test never has to select it.
  ASSERT_EQ(page->EditProfile->Text(), "run");
  form->EditFileNameUpd->setText(PathOf("update.sql"));

  EXPECT_TRUE(RunToEnd(page->CmdProfileExtractMetadata)) << ::testing::PrintToString(prompter.Shown());
  // The streamed part is evaluated only when the check fails, and then the list is not empty, so
  // front() is valid.
  EXPECT_TRUE(prompter.Shown().empty()) << prompter.Shown().front();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(shell->DataMod->fUseProfile);
  TObjectTreeModel& model = *form->Results->DBTree->Model();
  // The tree must hold the picker's own profile object and not a copy, or later links and
  // exclusions made in the tree would miss the profile that gets saved.
  EXPECT_EQ(model.Tree().ProfileData, page->EditProfile->data());
  // Applying the stored link and exclusion is not a change to the profile and must not mark it for
  // saving.
  EXPECT_FALSE(model.Tree().ProfileModified);
  // The link pairs the renamed table; the excluded table is ghosted.
  const QModelIndex orders = Find(model, "ORDERS");
  ASSERT_TRUE(orders.isValid());
  const TCompareTreeNode* node = model.Node(orders);
  ASSERT_NE(node->Obj->RefObj(), nullptr);
  EXPECT_EQ(node->Obj->RefObj()->ObjName(), "ORDERS2");
  EXPECT_FALSE(Find(model, "ORDERS2").isValid());  // one node for the pair
  const QModelIndex secret = Find(model, "SECRET");
  ASSERT_TRUE(secret.isValid());
  // The exclusion does not remove the table from the tree; it only marks the node, so the user can
  // still see it.
  EXPECT_TRUE(secret.data(TObjectTreeModel::ExcludedRole).toBool());

  EXPECT_TRUE(RunToEnd(page->CmdProfileCompareDatabases));
  QFile script(PathOf("update.sql"));
  ASSERT_TRUE(script.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(script.readAll());
  // SECRET is missing from the target, so a comparison without the exclusion would have had to
  // mention it.
  EXPECT_FALSE(text.contains("SECRET")) << text.toStdString();
  EXPECT_TRUE(text.contains("NOTE")) << text.toStdString();  // the linked table gains its column

  // Again on the same models: the statements of the first comparison are let go of first.
  EXPECT_TRUE(RunToEnd(page->CmdProfileCompareDatabases));
  EXPECT_TRUE(form->UpdMemo->text().contains("NOTE"));
}

TEST_F(ProfileRunTest, CompareBeforeAnyExtractionSaysSo) {
  WriteProfiles({"p"});
  MakeWindow();
  auto* page = form->findChild<TProfilePage*>("ProfilePage");
  page->CmdProfileCompareDatabases->trigger();
  // The command stops at a message and starts no run, so the databases named in "p" need not
  // exist.
  ASSERT_EQ(prompter.Shown().size(), 1u);
  EXPECT_NE(prompter.Shown()[0].find("Extract metadata..."), std::string::npos);
  EXPECT_FALSE(form->Running());
}

}  // namespace
}  // namespace qln::test

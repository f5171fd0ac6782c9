#include "app/gui/profile_page.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>

#include "app/core/compare_commands.h"
#include "app/core/quillon_shell.h"
#include "app/gui/compare_result_views.h"
#include "app/gui/main_window.h"
#include "app/gui/object_tree.h"
#include "app/gui/profile_picker.h"
#include "app/gui/update_script_panel.h"
#include "rtl/hooks.h"

namespace qln {

namespace {

constexpr char kExtractFirst[] =
    "Nothing to compare: read the profile's databases with \"Extract metadata...\" first.";

}  // namespace

TProfilePage::TProfilePage(TIBDBForm& form, TQuillonShell& shell) : QObject(&form), form_(form), shell_(shell) {
  setObjectName("ProfilePage");
  auto* page = form.findChild<QWidget*>("TabSheetProfiles");
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Profile:", page));
  EditProfile = new TComboTreeProfile(page);
  row->addWidget(EditProfile, 1);
  auto* bar = new QToolBar(page);
  bar->setObjectName("ToolBarProfiles");
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->addActions({EditProfile->CmdProfileAdd, EditProfile->CmdProfileCpy, EditProfile->CmdProfileEdit,
                   EditProfile->CmdProfileDel, EditProfile->CmdProfileSaveToINI});
  bar->addSeparator();
  CmdProfileExtractMetadata = bar->addAction("Extract metadata...", this, [this] { ExtractMetadata(); });
  CmdProfileExtractMetadata->setObjectName("CmdProfileExtractMetadata");
  CmdProfileCompareDatabases = bar->addAction("Compare databases...", this, [this] { CompareDatabases(); });
  CmdProfileCompareDatabases->setObjectName("CmdProfileCompareDatabases");
  auto* layout = static_cast<QBoxLayout*>(page->layout());
  layout->insertLayout(0, row);
  layout->insertWidget(1, bar);

  // The handlers go first: what the first load reports must reach the user.
  EditProfile->OnErrorMessage = [](TObject*, const std::string& text) {
    LogNextLineProc(text);
    DefaultShowMessage(text);
  };
  EditProfile->OnDebugMessage = [](TObject*, const std::string& text) { LogNextLineProc(text); };
  // Before the picker moves, the tree's changes to the profile it leaves are
  // saved; the tree then holds no profile.
  EditProfile->OnBeforeChange = [this] {
    SaveTreeProfile();
    TreeModel().AttachProfile(nullptr);
  };
  EditProfile->LoadProfiles();
  EditProfile->SelectProfile(form.WindowSettings().CurrentProfile);

  connect(&form, &TIBDBForm::SettingsSaving, this, [this] {
    SaveTreeProfile();
    if (const TProfileData* profile = EditProfile->data())
      form_.WindowSettings().CurrentProfile = profile->ProfileName;
  });
  // Another command's run makes models the profile's links and exclusions do
  // not belong to.
  connect(&form, &TIBDBForm::RunStarted, this, [this] {
    SetLocked(true);
    if (own_run_) return;
    SaveTreeProfile();
    TreeModel().AttachProfile(nullptr);
  });
  connect(&form, &TIBDBForm::RunEnded, this, [this] {
    own_run_ = false;
    SetLocked(false);
  });
}

TObjectTreeModel& TProfilePage::TreeModel() const {
  return *form_.Results->DBTree->Model();
}

void TProfilePage::SetLocked(bool locked) {
  for (QAction* action : {EditProfile->CmdProfileAdd, EditProfile->CmdProfileCpy, EditProfile->CmdProfileEdit,
                          EditProfile->CmdProfileDel, CmdProfileExtractMetadata, CmdProfileCompareDatabases})
    action->setEnabled(!locked);
  EditProfile->Box->setEnabled(!locked);
}

void TProfilePage::SaveTreeProfile() {
  TCompareTree& tree = TreeModel().Tree();
  if (tree.ProfileData == nullptr || !tree.ProfileModified) return;
  // A refused save is reported by the picker's store and the tree's changes
  // stay pending, to be tried again.
  if (EditProfile->SaveProfiles()) tree.ProfileModified = false;
}

void TProfilePage::ExtractMetadata() {
  if (form_.Running()) return;
  SaveTreeProfile();
  TProfileData* profile = EditProfile->data();
  if (profile == nullptr) return;
  TreeModel().AttachProfile(nullptr);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  own_run_ = true;
  TCompareCommands* commands = shell_.Commands.get();
  form_.StartRun([commands, profile] { return commands->CmdProfileExtractMetadata(*profile); },
                 [this, profile](bool ok) {
                   QApplication::restoreOverrideCursor();
                   // The picker is locked during the run: the profile is still its.
                   if (ok && EditProfile->data() == profile) TreeModel().AttachProfile(profile);
                 });
}

void TProfilePage::CompareDatabases() {
  if (form_.Running()) return;
  SaveTreeProfile();
  const TCompareTree& tree = TreeModel().Tree();
  if (tree.ProfileData == nullptr || tree.MasterObjs() == nullptr || tree.TargetObjs() == nullptr) {
    DefaultShowMessage(kExtractFirst);
    return;
  }
  // The comparison frees the statements of the last one: the trees let go first.
  form_.Results->UpdatePanel->Clear();
  own_run_ = true;
  TCompareCommands* commands = shell_.Commands.get();
  const TProfileData* profile = tree.ProfileData;
  form_.StartRun([commands, profile] { return commands->CmdProfileCompareDatabases(*profile); });
}

}  // namespace qln

// The main window's "Profiles" page: the profile picker with its commands,
// and the profile's runs. "Extract metadata..." reads both sides from the
// profile's connections on the run thread and then attaches the profile to the
// object tree, which applies its links and exclusions; "Compare databases..."
// compares those models as the tree left them. Links and exclusions made in the
// tree change the picker's profile, which is saved before the picker moves to
// another profile and whenever the window writes its settings (at Compare and
// at close). The profile shown is the settings' Common/CurrentProfile.
#pragma once

#include <QObject>

class QAction;

namespace qln {

class TComboTreeProfile;
class TIBDBForm;
class TObjectTreeModel;
class TProfileData;
class TQuillonShell;

class TProfilePage final : public QObject {
  Q_OBJECT

 public:
  // Fills the window's "Profiles" page and loads the profiles.
  TProfilePage(TIBDBForm& form, TQuillonShell& shell);

  TComboTreeProfile* EditProfile = nullptr;
  QAction *CmdProfileExtractMetadata, *CmdProfileCompareDatabases;

  // Saves the profiles when the object tree changed its profile.
  void SaveTreeProfile();
  void ExtractMetadata();
  void CompareDatabases();

 private:
  TObjectTreeModel& TreeModel() const;
  void SetLocked(bool locked);

  TIBDBForm& form_;
  TQuillonShell& shell_;
  bool own_run_ = false;  // the run going is one of this page's
};

}  // namespace qln

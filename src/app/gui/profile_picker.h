// The profile picker: a flat drop-down list of the profiles of the profile
// file, by name, with a context menu to create, copy, edit and delete them.
// It holds the only copies of the profiles in memory and writes the whole file
// after every change. A file the store refused to read is never shown as
// saved: the store refuses to write over it, and the picker reports that
// refusal and keeps its changes marked unsaved.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include "app/core/profile_data.h"
#include "core/vocabulary/events.h"

class QAction;
class QComboBox;
class QMenu;

namespace qln {

class TvkProfileEditDlg;

class TComboTreeProfile : public QWidget {
  Q_OBJECT

 public:
  explicit TComboTreeProfile(QWidget* parent = nullptr);
  // Saves the profiles when changes are pending.
  ~TComboTreeProfile() override;

  // Set the handlers before the first LoadProfiles, so that what the first
  // load reports reaches someone. Without one the store shows its message.
  TErrorMessageEvent OnErrorMessage;
  TLogNextLineEvent OnDebugMessage;
  // Runs before the focused profile changes (pending work on it is saved).
  std::function<void()> OnBeforeChange;
  // How the editor is shown: modally, true on OK. Tests script it.
  std::function<bool(TvkProfileEditDlg&)> ExecEditor;

  QString DefDisplayEmpty = " < Profile is not specified > ";
  // Handed to the editor of a new profile; an edited profile's own mode decides.
  bool qlnEditMode = true;

  bool Modified() const { return modified_; }
  void SetModified(bool value);

  // Replaces the profiles by the file's and focuses the first.
  void LoadProfiles();
  // Writes every profile; false (reported by the store) when the file was not
  // written, and the changes then stay pending.
  bool SaveProfiles();

  // The focused profile; null when there is none.
  TProfileData* data() const;
  int Count() const { return static_cast<int>(profiles_.size()); }
  QString ProfileName(int i) const;
  // The text the box shows: the focused profile's name, or DefDisplayEmpty.
  QString Text() const;
  // Focuses the profile of that name (letter case ignored); false, and the
  // focus kept, when there is none.
  bool SelectProfile(const std::string& name);

  // ---- Commands
  void ProfileAdd();
  void ProfileCopy();
  void ProfileEdit();
  void ProfileDelete();
  // Offered for users' habits; it writes nothing.
  void ProfileSaveToINI() {}

  QComboBox* Box;
  QMenu* PopupMenu;
  QAction *CmdProfileAdd, *CmdProfileCpy, *CmdProfileEdit, *CmdProfileDel, *CmdProfileSaveToINI;

 signals:
  // The focused profile changed (by the user or a command).
  void ProfileChanged();
  void ModifiedChanged();

 private:
  // The names of the profiles other than `except`.
  std::vector<std::string> OtherNames(const TProfileData* except) const;
  void AddAndFocus(std::unique_ptr<TProfileData> profile);
  // Refills the box from the profiles and focuses `focus` (-1: none).
  void Refill(int focus);
  void FocusIndex(int index);

  std::vector<std::unique_ptr<TProfileData>> profiles_;  // in the box's order
  int shown_ = -1;  // the profile shown last, to tell a pick of another one
  bool modified_ = false;
  bool refilling_ = false;
};

// Runs the profile editor on a working copy (a template's, or a fresh one);
// the editor refuses a name another profile has. `exec` shows it.
std::unique_ptr<TProfileData> NewProfileDialog(const TProfileData* templ, const std::vector<std::string>& otherNames,
                                               bool editMode, const std::function<bool(TvkProfileEditDlg&)>& exec,
                                               QWidget* parent);
// Edits the profile in the editor; on OK the profile takes the editor's copy.
bool EditProfileDialog(TProfileData& profile, const std::vector<std::string>& otherNames,
                       const std::function<bool(TvkProfileEditDlg&)>& exec, QWidget* parent);

}  // namespace qln

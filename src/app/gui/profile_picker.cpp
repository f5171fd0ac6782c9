/*
 * Holds the loaded profiles in a vector whose order matches the rows of a combo box, so the box's
 * current index finds the profile. Loading goes through a profile manager into private copies, and
 * saving hands the manager fresh copies of the whole vector. The add, copy and edit commands run
 * the editor on a working copy and take its result only on acceptance. Commands that change the
 * vector call OnBeforeChange first, while the old profile still exists, then refill the box,
 * announce the change and save.
 */
#include "app/gui/profile_picker.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>

#include "app/core/profile_store.h"
#include "app/core/prompter.h"
#include "app/core/qt_text.h"
#include "app/gui/connection_frame.h"
#include "app/gui/profile_editor_dlg.h"

namespace qln {

// Without a template the dialog keeps its own initial data. The mode is set before the template is
// shown. A null result means the editor was cancelled.
std::unique_ptr<TProfileData> NewProfileDialog(const TProfileData* templ, const std::vector<std::string>& otherNames,
                                               bool editMode, const std::function<bool(TvkProfileEditDlg&)>& exec,
                                               QWidget* parent) {
  TvkProfileEditDlg dlg(parent);
  dlg.OtherNames = otherNames;
  dlg.SetQlnEditMode(editMode);
  if (templ != nullptr) dlg.SetProfileData(*templ);
  if (!exec(dlg)) return nullptr;
  auto profile = std::make_unique<TProfileData>();
  // ProfileData gives a reference into the dialog, which dies on return, so its content is
  // assigned to a profile the caller owns.
  profile->Assign(dlg.ProfileData());
  return profile;
}

// The result is assigned into the existing object, so pointers to the profile stay valid through
// an edit. On cancel the profile is untouched.
bool EditProfileDialog(TProfileData& profile, const std::vector<std::string>& otherNames,
                       const std::function<bool(TvkProfileEditDlg&)>& exec, QWidget* parent) {
  TvkProfileEditDlg dlg(parent);
  dlg.OtherNames = otherNames;
  dlg.SetProfileData(profile);
  if (!exec(dlg)) return false;
  profile.Assign(dlg.ProfileData());
  return true;
}

TComboTreeProfile::TComboTreeProfile(QWidget* parent) : QWidget(parent) {
  setObjectName("EditProfile");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Box = new QComboBox(this);
  Box->setObjectName("EditProfileBox");
  Box->setMinimumContentsLength(30);
  Box->setPlaceholderText(DefDisplayEmpty);
  layout->addWidget(Box, 1);

  const auto make = [this](const char* name, const QString& caption, auto handler) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  CmdProfileAdd = make("CmdProfileAdd", "New profile...", [this] { ProfileAdd(); });
  CmdProfileCpy = make("CmdProfileCpy", "Copy profile...", [this] { ProfileCopy(); });
  CmdProfileEdit = make("CmdProfileEdit", "Edit profile...", [this] { ProfileEdit(); });
  CmdProfileDel = make("CmdProfileDel", "Delete profile...", [this] { ProfileDelete(); });
  CmdProfileSaveToINI = make("CmdProfileSaveToINI", "Save profile to INI-file...", [this] { ProfileSaveToINI(); });
  PopupMenu = new QMenu(this);
  PopupMenu->addActions({CmdProfileAdd, CmdProfileCpy, CmdProfileEdit, CmdProfileDel});
  PopupMenu->addSeparator();
  PopupMenu->addAction(CmdProfileSaveToINI);
  // The box emits customContextMenuRequested only under this policy.
  Box->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Box, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu->popup(Box->mapToGlobal(at)); });

  ExecEditor = [](TvkProfileEditDlg& dlg) { return dlg.exec() == QDialog::Accepted; };
  // The user's pick: pending work on the profile left is saved (the file
  // takes every profile, so saving after the box moved is the same).
  connect(Box, &QComboBox::activated, this, [this](int index) {
    if (index == shown_) return;  // picked again: no change
    if (OnBeforeChange) OnBeforeChange();
    shown_ = index;
    emit ProfileChanged();
  });
}

TComboTreeProfile::~TComboTreeProfile() {
  if (modified_) SaveProfiles();
}

void TComboTreeProfile::SetModified(bool value) {
  if (modified_ == value) return;
  modified_ = value;
  emit ModifiedChanged();
}

void TComboTreeProfile::LoadProfiles() {
  TProfileList list;
  TProfileManager manager;
  manager.OnErrorMessage = OnErrorMessage;
  manager.OnDebugMessage = OnDebugMessage;
  manager.LoadData(list);
  // Runs before the old profiles are destroyed, because the handler may still be using the one in
  // focus. Pointers obtained from data() earlier are dangling after the clear below.
  if (OnBeforeChange) OnBeforeChange();
  profiles_.clear();
  for (const auto& entry : list) {
    auto copy = std::make_unique<TProfileData>();
    copy->Assign(*entry.Object);
    profiles_.push_back(std::move(copy));
  }
  // An empty list gives focus -1, so data() returns null.
  Refill(profiles_.empty() ? -1 : 0);
}

bool TComboTreeProfile::SaveProfiles() {
  TProfileList list;
  for (const auto& profile : profiles_) {
    auto copy = std::make_unique<TProfileData>();
    copy->Assign(*profile);
    // The name is copied out first: argument evaluation order is not fixed, so reading it from the
    // copy inside the call could come after the move.
    const std::string name = copy->ProfileName;
    list.Add(name, std::move(copy));  // a name there already is not added again
  }
  TProfileManager manager;
  manager.OnErrorMessage = OnErrorMessage;
  manager.OnDebugMessage = OnDebugMessage;
  // A refused file (one that failed to load) is reported by the store; the
  // changes stay pending, never shown as saved.
  const bool saved = manager.SaveData(list);
  // A failed save marks the picker modified even if it was not before; ModifiedChanged is emitted
  // only when the mark flips.
  SetModified(!saved);
  return saved;
}

TProfileData* TComboTreeProfile::data() const {
  const int i = Box->currentIndex();
  return i >= 0 && i < Count() ? profiles_[static_cast<std::size_t>(i)].get() : nullptr;
}

QString TComboTreeProfile::ProfileName(int i) const {
  return i >= 0 && i < Count() ? ToQString(profiles_[static_cast<std::size_t>(i)]->ProfileName) : QString();
}

QString TComboTreeProfile::Text() const {
  return Box->currentIndex() >= 0 ? Box->currentText() : DefDisplayEmpty;
}

// The first match wins. A profile already in focus still gives true, though FocusIndex then emits
// nothing.
bool TComboTreeProfile::SelectProfile(const std::string& name) {
  for (int i = 0; i < Count(); ++i)
    if (CompareNames(profiles_[static_cast<std::size_t>(i)]->ProfileName, name) == 0) {
      FocusIndex(i);
      return true;
    }
  return false;
}

void TComboTreeProfile::FocusIndex(int index) {
  if (index == shown_) return;
  if (OnBeforeChange) OnBeforeChange();
  // Setting the index from code does not emit activated, so the handler for user picks stays
  // silent and this method must update shown_ and emit ProfileChanged itself.
  Box->setCurrentIndex(index);
  shown_ = index;
  emit ProfileChanged();
}

// Callers run OnBeforeChange before they alter the profiles; here it would be too late.
// ProfileChanged is emitted even when the index is the same as before, since another profile may
// now stand at that row.
void TComboTreeProfile::Refill(int focus) {
  Box->setPlaceholderText(DefDisplayEmpty);
  Box->clear();
  for (const auto& profile : profiles_) Box->addItem(ToQString(profile->ProfileName));
  Box->setCurrentIndex(focus);
  shown_ = focus;
  emit ProfileChanged();
}

// Exclusion is by object, not by name: an edited profile may keep its own name, while null
// excludes nothing.
std::vector<std::string> TComboTreeProfile::OtherNames(const TProfileData* except) const {
  std::vector<std::string> names;
  for (const auto& profile : profiles_)
    if (profile.get() != except) names.push_back(profile->ProfileName);
  return names;
}

// The new profile goes last, so Count() - 1 is its row. Existing profiles stay at their addresses,
// as the vector holds pointers.
void TComboTreeProfile::AddAndFocus(std::unique_ptr<TProfileData> profile) {
  if (OnBeforeChange) OnBeforeChange();
  profiles_.push_back(std::move(profile));
  Refill(Count() - 1);
  SaveProfiles();
}

// ---- Commands

void TComboTreeProfile::ProfileAdd() {
  if (auto profile = NewProfileDialog(nullptr, OtherNames(nullptr), qlnEditMode, ExecEditor, this))
    AddAndFocus(std::move(profile));
}

void TComboTreeProfile::ProfileCopy() {
  // The copy starts with its template's name: OK is refused until it has its own.
  if (auto profile = NewProfileDialog(data(), OtherNames(nullptr), qlnEditMode, ExecEditor, this))
    AddAndFocus(std::move(profile));
}

void TComboTreeProfile::ProfileEdit() {
  TProfileData* profile = data();
  if (profile == nullptr) return;
  if (!EditProfileDialog(*profile, OtherNames(profile), ExecEditor, this)) return;
  // The row stays the same, so only its text is renewed, and the signal is emitted directly
  // because FocusIndex would ignore an unchanged index.
  Box->setItemText(Box->currentIndex(), ToQString(profile->ProfileName));
  emit ProfileChanged();
  SaveProfiles();
}

void TComboTreeProfile::ProfileDelete() {
  const TProfileData* profile = data();
  if (profile == nullptr) return;
  // Asked before anything is touched, so a refusal leaves the focus and pending work as they were.
  if (!ConfirmWithUser("Delete profile: " + profile->ProfileName + "?")) return;
  if (OnBeforeChange) OnBeforeChange();
  const int i = Box->currentIndex();
  profiles_.erase(profiles_.begin() + i);
  // The next profile, else the previous one.
  Refill(i < Count() ? i : Count() - 1);
  SaveProfiles();
}

}  // namespace qln

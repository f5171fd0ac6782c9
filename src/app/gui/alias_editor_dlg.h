// The alias editor: an alias's name, its folder, its connection (the frame,
// testing on a connection of the dialog's own) and the backup and restore files
// of the service tasks.
#pragma once

#include <cstdint>
#include <memory>

#include <QDialog>

#include "app/core/db_info_data.h"
#include "app/core/profile_data.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace qln {

class SettingsStore;
class TAliasTree;
class TFrameDBParams;
class TQLNConnection;
class TSecretMask;

// An alias record's connection fields as the frame edits them, and back. The
// record's ID, folder, kind and files are no part of a connection.
TDatabaseData AliasToDatabaseData(const TDBInfoData& alias);
void DatabaseDataToAlias(const TDatabaseData& data, const std::string& aliasName, TDBInfoData& alias);

class TDbInfDlg : public QDialog {
  Q_OBJECT

 public:
  // `aliases`: the tree whose folders the folder box offers (null: the root
  // only). `settings` keeps the dialog's position (null: not kept).
  TDbInfDlg(const TAliasTree* aliases, SettingsStore* settings, TSecretMask* secrets, QWidget* parent = nullptr);
  ~TDbInfDlg() override;

  // The folder chosen: a folder's ID, 0 for the root.
  std::int32_t FolderID() const;
  // 0 chooses the root; an ID no folder has leaves the choice as it is.
  void SetFolderID(std::int32_t id);

  // Shows an alias (connection, name, files, folder).
  void ShowAlias(const TDBInfoData& alias);
  // Writes what the dialog holds into an alias (its ParentID included).
  void StoreAlias(TDBInfoData& alias);

  QLineEdit* EditAlias;
  QComboBox* EditFolder;
  TFrameDBParams* FrameDB;
  QLineEdit* EditBkp;
  QLineEdit* EditRst;

 protected:
  void done(int result) override;

 private:
  // Backup and restore apply to InterBase/Firebird only.
  void DbTypeChanged(TDatabaseType type);

  std::unique_ptr<TQLNConnection> connection_;  // owned: "Test connect" goes on it
  SettingsStore* settings_;                     // not owned
  QList<QWidget*> file_widgets_;                // the two file edits and their labels and buttons
};

}  // namespace qln

/*
 * Edits one alias in a dialog: name, folder, connection and the two service files. ShowAlias turns
 * the record into a TDatabaseData for the connection frame and fills the other fields, and
 * StoreAlias reads everything back into a record the caller supplies. Neither is called from here,
 * so the caller decides whether an accepted dialog changes its record. The frame's database type
 * controls the file rows through DbTypeChanged, and the dialog's placement is read in the
 * constructor and written in done.
 */
#include "app/gui/alias_editor_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "access/connection/connection.h"
#include "app/core/alias_tree.h"
#include "app/core/qt_text.h"
#include "app/core/settings_store.h"
#include "app/core/stored_codes.h"
#include "app/gui/connection_frame.h"
#include "app/gui/edit_with_button.h"

namespace qln {

namespace {

constexpr char kRootFolder[] = "< Root folder... >";
constexpr char kBackupFilter[] = "GBK-files (*.gbk *.GBK);;All Files (*)";
constexpr char kPlacementSection[] = "TDbInfDlg";

}  // namespace

// The counterpart of DatabaseDataToAlias: a connection field added to one must be added to the
// other, or an edit loses it.
TDatabaseData AliasToDatabaseData(const TDBInfoData& a) {
  TDatabaseData d;
  // The two flags run opposite ways: WinLogin 1 becomes authentication type 0, and any other value
  // becomes 1. DatabaseDataToAlias turns 0 back into 1 and the rest into 0.
  d.InternalAuthType = a.WinLogin == 1 ? 0 : 1;
  d.SetDatabaseType(a.DatabaseType());
  d.DatabaseName = a.DbPath;
  d.DatabaseAlias = a.DbAlias;
  d.ConnectionString = a.ConnectionString;
  d.RoleName = a.RoleName;
  d.UserName = a.UserName;
  d.Password = a.Password;
  d.InternalProtocol = a.PtType;
  d.Port = a.Port;
  d.HostName = a.HostName;
  d.ClientLibrary = a.ClientLibrary;
  d.InternalServerVersion = a.ServerVersion;
  d.AllowSystemTables = a.AllowSystemTables;
  d.InclObjsNames = a.InclObjsNames;
  d.ExclObjsNames = a.ExclObjsNames;
  d.db_prefix = a.db_prefix;
  d.DbCharSet = a.DbCharSet;
  return d;
}

// Writes only the connection fields and the name, and leaves the rest of the record as it was. The
// name is taken from aliasName, not from d.DatabaseAlias, and goes into both DbAlias and Caption
// so that the two agree.
void DatabaseDataToAlias(const TDatabaseData& d, const std::string& aliasName, TDBInfoData& a) {
  a.DbPath = d.DatabaseName;
  a.DbAlias = a.Caption = aliasName;
  a.ConnectionString = d.ConnectionString;
  a.RoleName = d.RoleName;
  a.UserName = d.UserName;
  a.Password = d.Password;
  a.SetDatabaseType(d.DatabaseType());
  // The range is tested before the narrowing cast, because a protocol of -1 would otherwise be
  // stored as 255. Values outside 0 to kStoredProtocolMax are stored as 0.
  a.PtType = static_cast<std::uint8_t>(d.InternalProtocol >= 0 && d.InternalProtocol <= kStoredProtocolMax
                                           ? d.InternalProtocol
                                           : 0);
  a.Port = d.Port;
  a.HostName = d.HostName;
  a.WinLogin = d.InternalAuthType == 0 ? 1 : 0;
  a.ClientLibrary = d.ClientLibrary;
  a.ServerVersion = d.InternalServerVersion;
  a.AllowSystemTables = d.AllowSystemTables;
  a.InclObjsNames = d.InclObjsNames;
  a.ExclObjsNames = d.ExclObjsNames;
  a.DbCharSet = d.DbCharSet;
  a.db_prefix = d.db_prefix;
}

TDbInfDlg::TDbInfDlg(const TAliasTree* aliases, SettingsStore* settings, TSecretMask* secrets, QWidget* parent)
    : QDialog(parent), connection_(std::make_unique<TQLNConnection>()), settings_(settings) {
  setObjectName("DbInfDlg");
  setWindowTitle("New alias");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  EditAlias = new QLineEdit(this);
  EditAlias->setObjectName("EditAlias");
  form->addRow("Alias name:", EditAlias);
  EditFolder = new QComboBox(this);
  EditFolder->setObjectName("EditFolder");
  // The folders, each indented under its own, with its ID; the root first.
  EditFolder->addItem(kRootFolder, 0);
  if (aliases != nullptr)
    for (const TAliasNode* node : aliases->PreOrder()) {
      if (!node->Data.IsFolder()) continue;
      int depth = 0;
      // Counts the folder's ancestors; a folder with two of them is indented by four blanks. The
      // item's data is the folder's ID, which FolderID and SetFolderID work with, so the indented
      // text is for display only.
      for (const TAliasNode* p = node->Parent(); p != nullptr; p = p->Parent()) ++depth;
      EditFolder->addItem(QString(depth * 2, ' ') + ToQString(node->Data.Caption), node->Data.ID);
    }
  form->addRow("Folder:", EditFolder);

  FrameDB = new TFrameDBParams(this);
  // The frame works on the dialog's own connection, which therefore has to outlast any test still
  // running; the destructor sees to that.
  FrameDB->SetConnection(connection_.get());
  FrameDB->SetSecretMask(secrets);
  connect(FrameDB, &TFrameDBParams::DatabaseTypeChanged, this, &TDbInfDlg::DbTypeChanged);
  layout->addWidget(FrameDB, 1);

  // The service tasks' files go under the connection.
  auto* files = new QFormLayout;
  layout->addLayout(files);
  // Makes one file row and returns its edit. The label and the row both go into file_widgets_, so
  // DbTypeChanged can enable or disable them together.
  const auto file_row = [this, files](const char* name, const QString& caption) {
    QLineEdit* edit = nullptr;
    QWidget* row = EditWithButton(this, edit, [this](QLineEdit* e) {
      // Both rows share this save dialog, which lets the user name a file that does not exist yet.
      // The overwrite question is turned off because nothing is written here; only the path is
      // taken. A cancelled dialog returns an empty name and leaves the edit alone.
      const QString file = QFileDialog::getSaveFileName(this, "Select backup file", e->text(), kBackupFilter,
                                                        nullptr, QFileDialog::DontConfirmOverwrite);
      if (!file.isEmpty()) e->setText(file);
    });
    edit->setObjectName(name);
    auto* label = new QLabel(caption, this);
    files->addRow(label, row);
    file_widgets_ << label << row;
    return edit;
  };
  EditBkp = file_row("EditBkp", "Backup to file:");
  EditRst = file_row("EditRst", "Restore from file:");

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // Called directly so that the file rows match the type the frame starts with; the signal only
  // covers later changes. It needs both file edits to exist, so it stays below their creation.
  DbTypeChanged(FrameDB->DatabaseType());
  if (settings_ != nullptr) {
    // The fallbacks of -1 and 0 stand for nothing stored: size and position are each applied only
    // when both of their values pass the test, so the dialog otherwise keeps Qt's own placement.
    const int left = settings_->ReadInteger(kPlacementSection, "Left", -1);
    const int top = settings_->ReadInteger(kPlacementSection, "Top", -1);
    const int width = settings_->ReadInteger(kPlacementSection, "Width", 0);
    const int height = settings_->ReadInteger(kPlacementSection, "Height", 0);
    if (width > 0 && height > 0) resize(width, height);
    if (left >= 0 && top >= 0) move(left, top);
  }
  EditAlias->setFocus();
}

// The wait must be in the destructor's body: connection_ is a member and is destroyed right after
// it, while the frame is a child widget that the QDialog base deletes later still.
TDbInfDlg::~TDbInfDlg() {
  // The frame's test goes on the dialog's connection: end it before that goes.
  FrameDB->WaitForTest();
}

// Accept and reject both end here, so the placement is kept after Cancel too. It is read before
// QDialog::done hides the dialog.
void TDbInfDlg::done(int result) {
  if (settings_ != nullptr) {
    settings_->WriteInteger(kPlacementSection, "Left", pos().x());
    settings_->WriteInteger(kPlacementSection, "Top", pos().y());
    settings_->WriteInteger(kPlacementSection, "Width", width());
    settings_->WriteInteger(kPlacementSection, "Height", height());
  }
  QDialog::done(result);
}

std::int32_t TDbInfDlg::FolderID() const {
  return EditFolder->currentIndex() < 0 ? 0 : EditFolder->currentData().toInt();
}

void TDbInfDlg::SetFolderID(std::int32_t id) {
  const int item = EditFolder->findData(id);
  // findData gives -1 for an unknown ID, and passing that on would leave the box with no folder
  // chosen.
  if (item >= 0) EditFolder->setCurrentIndex(item);
}

// Changing to a type other than InterBase also empties both file edits, so a following StoreAlias
// writes empty file names; changing back does not restore them.
void TDbInfDlg::DbTypeChanged(TDatabaseType type) {
  const bool files = type == TDatabaseType::dbInterBase;
  for (QWidget* w : file_widgets_) w->setEnabled(files);
  if (!files) {
    EditBkp->clear();
    EditRst->clear();
  }
}

// The connection goes in first: a type change raised by it could run DbTypeChanged, which would
// clear file names set earlier.
void TDbInfDlg::ShowAlias(const TDBInfoData& alias) {
  FrameDB->SetData(AliasToDatabaseData(alias));
  EditAlias->setText(ToQString(alias.DbAlias));
  EditBkp->setText(ToQString(alias.BkpFile));
  EditRst->setText(ToQString(alias.RstFile));
  SetFolderID(alias.ParentID);
}

// The alias's ID and RecType are not touched, so an edited record keeps its identity and a new one
// needs them set by the caller.
void TDbInfDlg::StoreAlias(TDBInfoData& alias) {
  DatabaseDataToAlias(FrameDB->Data(), EditAlias->text().toStdString(), alias);
  alias.BkpFile = EditBkp->text().toStdString();
  alias.RstFile = EditRst->text().toStdString();
  alias.ParentID = FolderID();
}

}  // namespace qln

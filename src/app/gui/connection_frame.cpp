/*
 * Shows one database connection record in a grid of controls, reads it back from them, and can try
 * the connection from a button. SetData takes a record in, DataToControls spreads it over the
 * controls and RefreshControls then lays the dialect's rules over them; Data goes the other way
 * through ControlsToData. User changes arrive through signal handlers that set Modified, and
 * refreshing_ mutes those handlers while the frame sets controls itself. The test connects on a
 * worker thread and sends its log lines back as queued calls to the frame's own thread, so the
 * frame waits for a running test before it goes away.
 */
#include "app/gui/connection_frame.h"

#include <atomic>
#include <exception>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QThread>
#include <QValidator>

#include "access/connection/connection.h"
#include "app/core/frame_state.h"
#include "app/core/main_state.h"
#include "app/core/qt_text.h"
#include "app/core/secret_mask.h"
#include "app/core/stored_codes.h"
#include "app/gui/dialect_lists.h"
#include "app/gui/edit_with_button.h"

namespace qln {

namespace {

constexpr char kNoConnection[] = "Connection property not assigned.";
// Filters of the file-name edits; a file system that tells letter cases apart
// needs both spellings of each extension.
constexpr char kDatabaseFilter[] =
    "All files (*);;IB/FB databases (*.gdb *.fdb *.ib *.GDB *.FDB *.IB)";
// The second pattern is for libraries with a version after the extension: "libx.so.2" matches
// "*.so.*" but not "*.so".
constexpr char kLibraryFilter[] = "Shared libraries (*.so *.so.*);;All files (*)";

// The port: empty at 0 (the dialect's default port), never a stray "0".
class TPortSpinBox final : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;

 protected:
  // textFromValue and valueFromText must stay a matching pair: 0 shows as empty text and empty
  // text reads as 0, while 3050 shows as "3050" and reads back the same.
  QString textFromValue(int value) const override { return value == 0 ? QString() : QString::number(value); }
  int valueFromText(const QString& text) const override { return text.trimmed().isEmpty() ? 0 : text.toInt(); }
  // Blank text has to be accepted here, since the base class does not treat an empty field as a
  // finished number and the user could not clear the port.
  QValidator::State validate(QString& text, int& pos) const override {
    return text.trimmed().isEmpty() ? QValidator::Acceptable : QSpinBox::validate(text, pos);
  }
};

// Role names are kept in upper case, as the servers fold unquoted names.
class TUpperValidator final : public QValidator {
 public:
  using QValidator::QValidator;
  // The text comes in by reference, so changing it here changes what the edit holds: "sales"
  // becomes "SALES". No input is refused.
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    return Acceptable;
  }
};

// The frame's edits with a button are found by name: the row by `name`, its
// edit by `name` + "Text".
QWidget* EditWithButton(QWidget* parent, const char* name, QLineEdit*& edit, std::function<void(QLineEdit*)> press) {
  // The qualified call reaches the three-argument function of the same name. It fills in `edit`
  // through the reference, so the edit can be named only afterwards.
  QWidget* box = qln::EditWithButton(parent, edit, std::move(press));
  box->setObjectName(name);
  edit->setObjectName(QString(name) + "Text");
  return box;
}

// The dialog starts from the path already in the edit. Cancelling gives an empty name, which
// leaves the edit as it was.
void BrowseFile(QLineEdit* edit, const QString& filter) {
  const QString file = QFileDialog::getOpenFileName(edit, QString(), edit->text(), filter);
  if (!file.isEmpty()) edit->setText(file);
}

// The provider's connection-string editor: a multi-line text, as there is no
// data-link dialog on this platform.
void EditProviderString(QLineEdit* edit) {
  bool ok = false;
  // Each semicolon gets a line break for editing, and the breaks are taken out again on OK:
  // "A=1;B=2" is shown as two lines and comes back as "A=1;B=2". A break typed anywhere else also
  // vanishes, joining the two lines.
  QString text = QInputDialog::getMultiLineText(edit, "Connection string", "Provider connection string:",
                                                edit->text().replace(';', ";\n"), &ok);
  if (ok) edit->setText(text.replace('\n', QString()).trimmed());
}

// Wraps the text in single quotes and doubles those inside it, so o'x is logged as 'o''x' and the
// end of the text stays clear.
QString Quoted(const std::string& text) {
  return "'" + ToQString(text).replace("'", "''") + "'";
}

}  // namespace

TFrameDBParams::TFrameDBParams(QWidget* parent) : QWidget(parent) {
  setObjectName("FrameDBParams");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* group = new QGroupBox(this);
  auto* grid = new QGridLayout(group);
  outer->addWidget(group, 1);
  int row = 0;
  // `row` is captured by reference, so a label lands in the row that is current at the call.
  // Labels must therefore be made before the `row++` that closes their row.
  const auto label = [&](const QString& text, QWidget* buddy, int column = 0) {
    auto* l = new QLabel(text, group);
    l->setBuddy(buddy);
    grid->addWidget(l, row, column);
    return l;
  };
  // Hands back the same pointer type it was given, so creating, naming and storing a control fit
  // in one statement.
  const auto named = [](auto* w, const char* name) {
    w->setObjectName(name);
    return w;
  };

  EditDbType1 = named(new QComboBox(group), "EditDbType1");
  EditDbType1->addItems(DialectItems());
  label("Database type", EditDbType1);
  grid->addWidget(EditDbType1, row, 1);
  EditServerVer = named(new QComboBox(group), "EditServerVer");
  label_server_ver_ = label("Server version", EditServerVer, 2);
  grid->addWidget(EditServerVer, row++, 3);

  EditProtocol1 = named(new QComboBox(group), "EditProtocol1");
  // The position in this list is the protocol number kept in the record: DataToControls sets it as
  // the index and ControlsToData reads it back. Reordering the items would change the meaning of
  // stored records.
  EditProtocol1->addItems({"Local", "TCP/IP", "NamedPipe", "SPX"});
  // Labels and controls are collected together so that RefreshControls can enable or disable the
  // whole host group in one loop.
  host_widgets_ << label("Protocol", EditProtocol1) << EditProtocol1;
  grid->addWidget(EditProtocol1, row, 1);
  EditHostName1 = named(new QLineEdit(group), "EditHostName1");
  host_widgets_ << label("Server name (host)", EditHostName1, 2) << EditHostName1;
  grid->addWidget(EditHostName1, row++, 3);
  EditPort1 = named(new TPortSpinBox(group), "EditPort1");
  EditPort1->setRange(0, 65535);
  host_widgets_ << label("Port", EditPort1) << EditPort1;
  grid->addWidget(EditPort1, row++, 1);

  EditDbName1Fn = EditWithButton(group, "EditDbName1Fn", EditDbName1FnText,
                                 [](QLineEdit* e) { BrowseFile(e, kDatabaseFilter); });
  EditDbName1Edit = named(new QLineEdit(group), "EditDbName1Edit");
  ComboEdit1 = EditWithButton(group, "ComboEdit1", ComboEdit1Text, EditProviderString);
  label_db_name_ = label("Database name", EditDbName1Edit);
  label_db_name_->setObjectName("LabelDbName");
  // The three name editors share one cell of the grid. RefreshControls shows one of them at most,
  // and the hidden ones take no room in the layout.
  auto* names = new QHBoxLayout;
  names->addWidget(EditDbName1Fn);
  names->addWidget(EditDbName1Edit);
  names->addWidget(ComboEdit1);
  grid->addLayout(names, row++, 1, 1, 3);

  cbConnectString = named(new QCheckBox("Connection string", group), "cbConnectString");
  cbConnectString->setToolTip("Build custom\nconnection string");
  grid->addWidget(cbConnectString, row, 0);
  ComboEditADO = EditWithButton(group, "ComboEditADO", ComboEditADOText, EditProviderString);
  grid->addWidget(ComboEditADO, row++, 1, 1, 3);

  EditClientLibrary1 = EditWithButton(group, "EditClientLibrary1", EditClientLibrary1Text,
                                      [](QLineEdit* e) { BrowseFile(e, kLibraryFilter); });
  label_client_library_ = label("Client library", EditClientLibrary1);
  grid->addWidget(EditClientLibrary1, row++, 1, 1, 3);

  grid->addWidget(new QLabel("Authentication:", group), row, 0);
  rbLoginWin1 = named(new QRadioButton("Windows", group), "rbLoginWin1");
  rbLoginSql1 = named(new QRadioButton("SQL server", group), "rbLoginSql1");
  rbLoginSql1->setChecked(true);
  rbLoginWin1->setEnabled(false);
  grid->addWidget(rbLoginWin1, row, 1);
  grid->addWidget(rbLoginSql1, row++, 2);

  EditUserName1 = named(new QLineEdit("SYSDBA", group), "EditUserName1");
  credential_labels_ << label("Username", EditUserName1);
  grid->addWidget(EditUserName1, row, 1);
  EditPassword1 = named(new QLineEdit("plumtrove", group), "EditPassword1");
  EditPassword1->setEchoMode(QLineEdit::Password);
  credential_labels_ << label("Password", EditPassword1, 2);
  grid->addWidget(EditPassword1, row++, 3);
  EditRoleName1 = named(new QLineEdit(group), "EditRoleName1");
  EditRoleName1->setValidator(new TUpperValidator(EditRoleName1));
  credential_labels_ << label("Role", EditRoleName1);
  grid->addWidget(EditRoleName1, row, 1);
  EditDbCharSet = named(new QLineEdit(group), "EditDbCharSet");
  label_charset_ = label("DB charset", EditDbCharSet, 2);
  grid->addWidget(EditDbCharSet, row++, 3);

  EditQuote1 = named(new QComboBox(group), "EditQuote1");
  // The items follow the order of TIdentQuoteType, because the index is cast to and from that
  // type.
  EditQuote1->addItems({"Auto", "None", "'Ident'", "\"Ident\"", "[Ident]"});
  label_quote_ = label("Quote identifiers", EditQuote1);
  grid->addWidget(EditQuote1, row, 1);
  cbSysTables1 = named(new QCheckBox("Allow system tables", group), "cbSysTables1");
  cbSysTables1->setToolTip("Set to \"Checked\"-state\nfor XLS-files (OLE DB)");
  grid->addWidget(cbSysTables1, row++, 2, 1, 2);

  EditInclNames = named(new QPlainTextEdit(group), "EditInclNames");
  EditExclNames = named(new QPlainTextEdit(group), "EditExclNames");
  for (QPlainTextEdit* e : {EditInclNames, EditExclNames}) e->setMaximumHeight(48);
  label("Include objects names", EditInclNames);
  grid->addWidget(EditInclNames, row, 1);
  label("Exclude objects names", EditExclNames, 2);
  grid->addWidget(EditExclNames, row++, 3);
  EditDbPrefix = named(new QLineEdit(group), "EditDbPrefix");
  label("db_prefix", EditDbPrefix);
  grid->addWidget(EditDbPrefix, row, 1);
  BtnTest1 = named(new QPushButton("Test connect", group), "BtnTest1");
  grid->addWidget(BtnTest1, row++, 3);

  LogMemo = named(new QPlainTextEdit(this), "LogMemo");
  LogMemo->setReadOnly(true);
  LogMemo->setMaximumHeight(80);
  outer->addWidget(LogMemo);

  cbConnectString->hide();
  ComboEditADO->hide();

  // Every change marks the frame modified; the dialect, the string box and the
  // login choice also change which controls apply.
  const auto modified = [this] {
    // Only changes that do not come from the frame's own refresh count as modifications.
    if (!refreshing_) Modified = true;
  };
  const auto changed = [this, modified] {
    modified();
    // RefreshControls itself toggles the string box and the login buttons, which land here again;
    // the flag keeps that from becoming a recursion.
    if (!refreshing_) RefreshControls();
  };
  connect(EditDbType1, &QComboBox::currentIndexChanged, this, [this, changed] {
    if (refreshing_) return;
    // The version list is refilled before the rules are applied, so both belong to the newly
    // chosen dialect.
    FillServerVersions(DatabaseType());
    changed();
  });
  connect(cbConnectString, &QCheckBox::toggled, this, changed);
  // One button is enough: radio buttons with the same parent exclude each other, so choosing the
  // Windows login also toggles this one.
  connect(rbLoginSql1, &QRadioButton::toggled, this, changed);
  for (QComboBox* c : {EditServerVer, EditProtocol1, EditQuote1})
    connect(c, &QComboBox::currentIndexChanged, this, modified);
  for (QLineEdit* e : {EditHostName1, EditDbName1FnText, EditDbName1Edit, ComboEdit1Text, ComboEditADOText,
                       EditClientLibrary1Text, EditUserName1, EditPassword1, EditRoleName1, EditDbCharSet,
                       EditDbPrefix})
    connect(e, &QLineEdit::textChanged, this, modified);
  connect(EditPort1, &QSpinBox::valueChanged, this, modified);
  connect(cbSysTables1, &QCheckBox::toggled, this, modified);
  for (QPlainTextEdit* e : {EditInclNames, EditExclNames}) connect(e, &QPlainTextEdit::textChanged, this, modified);
  connect(BtnTest1, &QPushButton::clicked, this, &TFrameDBParams::BtnTest1Click);

  // Comes last, because it fills the version list and runs RefreshControls over controls that must
  // all exist by now. It also sets Modified, so a new frame counts as modified until its owner
  // clears the flag.
  SetDatabaseType(TDatabaseType::dbInterBase);
}

TFrameDBParams::~TFrameDBParams() {
  // The worker's log calls go through this frame, so the thread has to be finished before the
  // frame is destroyed.
  WaitForTest();
}

// ---- Properties

TDatabaseType TFrameDBParams::DatabaseType() const {
  return ComboIndexToDatabaseType(EditDbType1->currentIndex());
}

void TFrameDBParams::SetDatabaseType(TDatabaseType value) {
  {
    // Blocks the list's own handler, which would otherwise do the steps below a second time. The
    // block ends with the inner scope.
    const QSignalBlocker block(EditDbType1);
    EditDbType1->setCurrentIndex(DatabaseTypeToComboIndex(value));
  }
  Modified = true;
  FillServerVersions(DatabaseType());
  RefreshControls();
  // Sent even if the dialect is the same as before. DataToControls gets here before the record's
  // other fields reach the controls, so a receiver must not call Data() at that point: it would
  // write the old field values over the record being shown.
  emit DatabaseTypeChanged(value);
}

int TFrameDBParams::ServerVersion() const {
  return EditServerVer->currentIndex();
}

void TFrameDBParams::SetServerVersion(int value) {
  // A stored ordinal may lie outside the list (Pervasive keeps -1): show no item.
  EditServerVer->setCurrentIndex(value >= 0 && value < EditServerVer->count() ? value : -1);
}

QString TFrameDBParams::EditDbName() const {
  // The two fixed arguments make the answer depend on the dialect alone, not on the string box or
  // the login. SetEditDbName passes the same ones, so it writes the editor that is read here.
  switch (ComputeFrameState(DatabaseType(), false, true).NameEditor) {
    case TFrameNameEditor::fneFile: return EditDbName1FnText->text();
    case TFrameNameEditor::fneConnectString: return ComboEdit1Text->text();
    default: return EditDbName1Edit->text();
  }
}

void TFrameDBParams::SetEditDbName(const QString& value) {
  switch (ComputeFrameState(DatabaseType(), false, true).NameEditor) {
    case TFrameNameEditor::fneFile: EditDbName1FnText->setText(value); break;
    case TFrameNameEditor::fneConnectString: ComboEdit1Text->setText(value); break;
    default: EditDbName1Edit->setText(value);
  }
}

void TFrameDBParams::SetData(const TDatabaseData& value) {
  data_.Assign(value);
  DataToControls();
}

// The reference is to the frame's own record, which changes again with the next SetData, Data or
// built-in test. A caller that needs the values for longer should copy them.
const TDatabaseData& TFrameDBParams::Data() {
  ControlsToData();
  return data_;
}

// ---- Rules

void TFrameDBParams::FillServerVersions(TDatabaseType dialect) {
  // Clearing and refilling the list would otherwise set Modified through its handler; both callers
  // set that flag themselves.
  const QSignalBlocker block(EditServerVer);
  EditServerVer->clear();
  EditServerVer->addItems(ServerVersionItems(dialect));
  EditServerVer->setCurrentIndex(DefaultServerVersionItem(dialect));
}

void TFrameDBParams::RefreshControls() {
  // Must be set before the first control is touched and cleared after the last, as the handlers
  // look at it.
  refreshing_ = true;
  const TDatabaseType dialect = DatabaseType();
  // The state is worked out once, from the controls as they stand, before anything below changes
  // them.
  const TFrameState s = ComputeFrameState(dialect, cbConnectString->isChecked(), rbLoginSql1->isChecked());

  cbConnectString->setVisible(s.ConnectStringBoxShown);
  cbConnectString->setChecked(s.ConnectStringChecked);
  ComboEditADO->setVisible(s.AdoStringShown);
  ComboEditADO->setEnabled(s.AdoStringEnabled);
  EditClientLibrary1->setVisible(s.ClientLibraryShown);
  label_client_library_->setVisible(s.ClientLibraryShown);
  EditClientLibrary1->setEnabled(s.ClientLibraryEnabled);
  label_client_library_->setEnabled(s.ClientLibraryEnabled);

  // The three conditions exclude each other, so one editor shows at most, and none when
  // NameEditorShown is false.
  EditDbName1Fn->setVisible(s.NameEditorShown && s.NameEditor == TFrameNameEditor::fneFile);
  EditDbName1Edit->setVisible(s.NameEditorShown && s.NameEditor == TFrameNameEditor::fnePlain);
  ComboEdit1->setVisible(s.NameEditorShown && s.NameEditor == TFrameNameEditor::fneConnectString);
  label_db_name_->setText(ToQString(s.NameLabel));
  label_db_name_->setEnabled(s.NameLabelEnabled);

  EditServerVer->setEnabled(s.ServerVersionEnabled);
  label_server_ver_->setEnabled(s.ServerVersionEnabled);
  for (QWidget* w : host_widgets_) w->setEnabled(s.HostEnabled);
  // Goes through the stored protocol number, which is also the list index.
  if (s.ProtocolForcedTcp) EditProtocol1->setCurrentIndex(ProtocolToStored(TQLNProtocol::ptTCP));

  rbLoginWin1->setEnabled(s.WindowsLoginEnabled);
  rbLoginSql1->setEnabled(s.SqlLoginEnabled);
  // Any other Login value leaves the user's choice alone.
  if (s.Login == TFrameLogin::flWindows) rbLoginWin1->setChecked(true);
  if (s.Login == TFrameLogin::flSqlServer) rbLoginSql1->setChecked(true);
  for (QLineEdit* e : {EditUserName1, EditPassword1, EditRoleName1}) {
    e->setEnabled(s.CredentialsEnabled);
    // The text is really dropped, not just greyed out, so going back to a dialect or login with
    // credentials does not bring it back.
    if (s.CredentialsEmptied) e->clear();
  }
  for (QWidget* w : credential_labels_) w->setEnabled(s.CredentialsEnabled);

  EditDbCharSet->setEnabled(s.CharSetEnabled);
  label_charset_->setEnabled(s.CharSetEnabled);
  // ControlsToData reads disabled controls too, so a value that does not apply is emptied here to
  // keep it out of the record. The quoting and the system-tables box below are reset for the same
  // reason.
  if (!s.CharSetEnabled) EditDbCharSet->clear();
  EditQuote1->setEnabled(s.QuoteEnabled);
  label_quote_->setEnabled(s.QuoteEnabled);
  if (!s.QuoteEnabled) EditQuote1->setCurrentIndex(static_cast<int>(TIdentQuoteType::iqAutoQuote));
  cbSysTables1->setEnabled(s.SysTablesEnabled);
  if (!s.SysTablesEnabled) cbSysTables1->setChecked(false);
  refreshing_ = false;
}

void TFrameDBParams::DataToControls() {
  const TDatabaseData& d = data_;
  // A custom provider decides its own authentication.
  const bool sql_login = d.DatabaseType() != TDatabaseType::dbCustomOLEDB && d.InternalAuthType != 0;
  // The dialect goes first: it fills the version list that SetServerVersion picks from and decides
  // which editor SetEditDbName writes to.
  SetDatabaseType(d.DatabaseType());
  // Set only now, because the RefreshControls call inside SetDatabaseType clears the flag when it
  // ends.
  refreshing_ = true;
  // The string box still holds its former state, so it is passed as checked; what matters here is
  // whether the dialect offers the box at all.
  const TFrameState s = ComputeFrameState(d.DatabaseType(), true, sql_login);
  // There is no separate flag for the box in what is read here: a non-empty string checks it,
  // provided the dialect shows it.
  const bool use_string = s.ConnectStringBoxShown && !d.ConnectionString.empty();
  cbConnectString->setChecked(use_string);
  ComboEditADOText->setText(use_string ? ToQString(d.ConnectionString) : QString());
  SetServerVersion(d.InternalServerVersion);
  // A number outside the list, such as -1, falls back to item 0, "Local".
  EditProtocol1->setCurrentIndex(d.InternalProtocol >= 0 && d.InternalProtocol <= kStoredProtocolMax
                                     ? d.InternalProtocol
                                     : 0);
  EditPort1->setValue(d.Port);
  SetEditDbName(ToQString(d.DatabaseName));
  EditHostName1->setText(ToQString(d.HostName));
  EditUserName1->setText(ToQString(d.UserName));
  EditPassword1->setText(ToQString(d.Password));
  // Folded like typed input, so a stored "admin" shows as "ADMIN" and is read back that way.
  EditRoleName1->setText(ToQString(d.RoleName).toUpper());
  (sql_login ? rbLoginSql1 : rbLoginWin1)->setChecked(true);
  EditClientLibrary1Text->setText(ToQString(d.ClientLibrary));
  // With five items, a stored 4 selects "[Ident]" and a stored 5 falls back to item 0, "Auto".
  EditQuote1->setCurrentIndex(static_cast<int>(d.IdentQuote) < EditQuote1->count() ? static_cast<int>(d.IdentQuote)
                                                                                    : 0);
  cbSysTables1->setChecked(d.AllowSystemTables);
  EditInclNames->setPlainText(ToQString(d.InclObjsNames));
  EditExclNames->setPlainText(ToQString(d.ExclObjsNames));
  EditDbCharSet->setText(ToQString(d.DbCharSet));
  EditDbPrefix->setText(ToQString(d.db_prefix));
  refreshing_ = false;
  // The dialect's rules win over the record (an InterBase record shows TCP/IP,
  // a MySQL one "Auto" quoting), as they would after each field was typed.
  RefreshControls();
}

// Takes every field from the controls, including hidden and disabled ones, and overwrites the
// record without checking the values.
void TFrameDBParams::ControlsToData() {
  TDatabaseData& d = data_;
  d.SetDatabaseType(DatabaseType());
  d.InternalServerVersion = ServerVersion();
  d.InternalProtocol = EditProtocol1->currentIndex();
  d.DatabaseName = EditDbName().toStdString();
  const QString ado = ComboEditADOText->text();
  // An unchecked box stores an empty string even if text is still in the edit. DataToControls then
  // shows the box unchecked, so the two stay in step.
  d.ConnectionString = cbConnectString->isChecked() && !ado.isEmpty() ? ado.toStdString() : std::string();
  d.HostName = EditHostName1->text().toStdString();
  d.Port = EditPort1->value();
  d.UserName = EditUserName1->text().toStdString();
  d.Password = EditPassword1->text().toStdString();
  d.RoleName = EditRoleName1->text().toStdString();
  // Only 0 and 1 are written, while DataToControls takes any value but 0 as the SQL login: a
  // stored 2 shown as "SQL server" is saved as 1.
  d.InternalAuthType = rbLoginWin1->isChecked() ? 0 : 1;
  d.ClientLibrary = EditClientLibrary1Text->text().toStdString();
  // A list with nothing selected has index -1, which becomes 0 here instead of an invalid quote
  // type.
  d.IdentQuote = static_cast<TIdentQuoteType>(std::max(0, EditQuote1->currentIndex()));
  d.AllowSystemTables = cbSysTables1->isChecked();
  d.InclObjsNames = EditInclNames->toPlainText().toStdString();
  d.ExclObjsNames = EditExclNames->toPlainText().toStdString();
  d.DbCharSet = EditDbCharSet->text().toStdString();
  d.db_prefix = EditDbPrefix->text().toStdString();
}

// ---- Test connect

void TFrameDBParams::Log(const QString& line) {
  // Masking is done here, at the one place where the frame writes to its log, so callers pass
  // their lines unmasked. Without a mask the line is shown as it is.
  const QString shown = secrets_ != nullptr ? ToQString(secrets_->Apply(line.toStdString())) : line;
  LogMemo->appendPlainText(shown);
  // Scrolls to the end so that the newest line stays in view.
  LogMemo->verticalScrollBar()->setValue(LogMemo->verticalScrollBar()->maximum());
}

void TFrameDBParams::BtnTest1Click() {
  if (OnTestConnect) {
    OnTestConnect();
    return;
  }
  if (connection_ == nullptr) {
    Log(kNoConnection);
    return;
  }
  // The method is public, so the disabled button alone would not keep a second test from starting
  // during the first.
  if (Testing()) return;
  BtnTest1->setEnabled(false);
  // The test uses what the controls show now, not the record last set or read.
  ControlsToData();
  // Has to come before the log lines below, since those quote the connection string.
  if (secrets_ != nullptr) secrets_->Add(data_.Password);
  // The worker gets its own copy of the pointer and does not read the member from another thread.
  TQLNConnection* connection = connection_;
  try {
    data_.AssignToConnection(*connection);
    connection->SetConnectionType(DefaultConnectionType(connection->DatabaseType()));
  } catch (const std::exception& e) {
    // No layer serves the dialect: said in the log like any failed test.
    Log("Error: " + QString::fromUtf8(e.what()));
    // Worded like the closing line of a failed run, so both kinds of failure end the same way in
    // the log.
    Log("Connecting to database: " + ToQString(connection->DBConnectionString()) + "... Failed!");
    BtnTest1->setEnabled(true);
    return;
  }
  // Lines of the run thread reach the log through the frame's own thread.
  const auto post = [this](const std::string& line) {
    // The text is converted and copied into the call at once, because the caller's string may be
    // gone by the time the frame's event loop runs it.
    QMetaObject::invokeMethod(this, [this, text = ToQString(line)] { Log(text); }, Qt::QueuedConnection);
  };
  connection->OnErrorMessage = [post](TObject*, const std::string& text) { post(text); };
  connection->OnLogNextLine = [post](TObject*, const std::string& text) { post(text); };
  // Read before the thread starts, so the closing line names the same target without touching the
  // connection again.
  const std::string target = connection->DBConnectionString();
  Log("Attempting to connect to: " + Quoted(target) + "...");

  // Shared by the worker and the finished handler, so the result lives as long as either still
  // holds it. It stays false unless the worker gets all the way through.
  auto passed = std::make_shared<std::atomic<bool>>(false);
  test_thread_ = QThread::create([connection, passed, post] {
    // An exception that left the thread function would end the program, so each one is caught and
    // becomes a log line.
    try {
      connection->SetConnected(true);
      if (connection->Connected()) {
        // Splits the report at line ends of either kind: "A\r\n\r\nB" gives "A", an empty part
        // that is skipped, and "B". The result turns true only after this, so a report that throws
        // counts as a failed test.
        for (const QString& line : ToQString(connection->TestConnectInfo()).split(QRegularExpression("\r?\n")))
          if (!line.isEmpty()) post(line.toStdString());
        *passed = true;
      } else {
        post("Error: Not connected.");
      }
    } catch (const std::exception& e) {
      post(std::string("Error: ") + e.what());
    }
    try {
      // Runs after success and failure alike. It has its own try block, so an error while closing
      // is logged but does not alter the result.
      connection->SetConnected(false);
    } catch (const std::exception& e) {
      post(std::string("Error: ") + e.what());
    }
  });
  // With the frame as context, the handler runs on the frame's thread. It is queued behind the
  // worker's posted lines, so the verdict comes after them in the log.
  connect(test_thread_, &QThread::finished, this, [this, passed, target] {
    Log("Connecting to database: " + ToQString(target) + (*passed ? "... Passed." : "... Failed!"));
    TestEnded(*passed);
  });
  test_thread_->start();
}

void TFrameDBParams::TestEnded(bool) {
  if (connection_ != nullptr) {
    // Both handlers hold a pointer to this frame and must not stay on a connection that may
    // outlive it.
    connection_->OnErrorMessage = nullptr;
    connection_->OnLogNextLine = nullptr;
  }
  // This can run from the thread object's own finished signal, so the object is deleted later by
  // the event loop and not here.
  test_thread_->deleteLater();
  test_thread_ = nullptr;
  BtnTest1->setEnabled(true);
}

void TFrameDBParams::WaitForTest() {
  if (test_thread_ == nullptr) return;
  // Blocks the calling thread for as long as the connect attempt takes. Lines the worker posts
  // meanwhile stay queued until the event loop runs again.
  test_thread_->wait();
  // The finished handler has not run yet: end the test here.
  QThread* thread = test_thread_;
  disconnect(thread, nullptr, this, nullptr);
  TestEnded(false);
}

}  // namespace qln

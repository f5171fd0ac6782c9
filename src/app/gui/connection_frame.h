// The connection-parameters frame: the fields of one database connection
// (dialect, server version, host, database, credentials, quoting, name masks)
// over a record it owns, with a "Test connect" button and its log. It is
// embedded in the alias editor and, twice, in the profile editor.
//
// Which controls apply to a dialect comes from ComputeFrameState; the frame
// only applies that answer after every change that can alter it.
#pragma once

#include <functional>
#include <memory>

#include <QWidget>

#include "app/core/profile_data.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QThread;

namespace qln {

class TQLNConnection;
class TSecretMask;

class TFrameDBParams : public QWidget {
  Q_OBJECT

 public:
  explicit TFrameDBParams(QWidget* parent = nullptr);
  // Waits for a test still connecting: its connection must outlive it.
  ~TFrameDBParams() override;

  // The record the frame edits (its own copy): writing shows it, reading takes
  // what the controls hold.
  void SetData(const TDatabaseData& value);
  const TDatabaseData& Data();

  TDatabaseType DatabaseType() const;
  // Selects the dialect as if the user had, and emits DatabaseTypeChanged.
  void SetDatabaseType(TDatabaseType value);
  // The server-version item; -1 when none is chosen.
  int ServerVersion() const;
  void SetServerVersion(int value);
  // The database-name editor of the current dialect.
  QString EditDbName() const;
  void SetEditDbName(const QString& value);

  // The connection "Test connect" uses (not owned; it must outlive the frame
  // or a test going on it). Null: the test reports that none is set.
  void SetConnection(TQLNConnection* connection) { connection_ = connection; }
  TQLNConnection* Connection() const { return connection_; }
  // Passwords the test log must never show (not owned; may be null).
  void SetSecretMask(TSecretMask* mask) { secrets_ = mask; }
  // Replaces the built-in test when set.
  std::function<void()> OnTestConnect;

  // "Test connect": the built-in test runs the connect on a thread of its own,
  // so the dialog stays live; the button is disabled until it ends.
  void BtnTest1Click();
  bool Testing() const { return test_thread_ != nullptr; }
  // Blocks until a test going on has ended (the log shows its end).
  void WaitForTest();

  // Set by every change of a control; never cleared by the frame.
  bool Modified = false;

  // ---- Controls (also found by object name)
  QComboBox* EditDbType1;
  QComboBox* EditServerVer;
  QComboBox* EditProtocol1;
  QLineEdit* EditHostName1;
  QSpinBox* EditPort1;
  QWidget* EditDbName1Fn;  // file-name edit with its browse button
  QLineEdit* EditDbName1FnText;
  QLineEdit* EditDbName1Edit;
  QWidget* ComboEdit1;  // provider string with its editor button
  QLineEdit* ComboEdit1Text;
  QCheckBox* cbConnectString;
  QWidget* ComboEditADO;
  QLineEdit* ComboEditADOText;
  QWidget* EditClientLibrary1;
  QLineEdit* EditClientLibrary1Text;
  QRadioButton* rbLoginWin1;
  QRadioButton* rbLoginSql1;
  QLineEdit* EditUserName1;
  QLineEdit* EditPassword1;
  QLineEdit* EditRoleName1;
  QLineEdit* EditDbCharSet;
  QComboBox* EditQuote1;
  QCheckBox* cbSysTables1;
  QPlainTextEdit* EditInclNames;
  QPlainTextEdit* EditExclNames;
  QLineEdit* EditDbPrefix;
  QPushButton* BtnTest1;
  QPlainTextEdit* LogMemo;

 signals:
  // The dialect was set through SetDatabaseType (not by the user in the list).
  void DatabaseTypeChanged(qln::TDatabaseType type);

 private:
  void DataToControls();
  void ControlsToData();
  // Fills the server versions for the dialect and chooses its default item.
  void FillServerVersions(TDatabaseType dialect);
  // Applies the dialect's rules to every control.
  void RefreshControls();
  void Log(const QString& line);
  void TestEnded(bool passed);

  TDatabaseData data_;  // the frame's own copy
  TQLNConnection* connection_ = nullptr;  // not owned
  TSecretMask* secrets_ = nullptr;        // not owned
  QThread* test_thread_ = nullptr;        // owned while a test runs
  QLabel* label_db_name_;
  QLabel* label_client_library_;
  QLabel* label_charset_;
  QLabel* label_server_ver_;
  QLabel* label_quote_;
  QList<QWidget*> host_widgets_;        // protocol, host, port and labels
  QList<QWidget*> credential_labels_;
  bool refreshing_ = false;  // controls are being set by the frame itself
};

}  // namespace qln

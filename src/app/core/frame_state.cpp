#include "app/core/frame_state.h"

namespace qln {

namespace {

using enum TDatabaseType;

// Dialects reached through a provider, which may take a whole connection string
// instead of the separate fields.
bool TakesConnectionString(TDatabaseType d) {
  return d == dbSybaseASA || d == dbMSSQL || d == dbSybaseASE || d == dbPervasiveSQL;
}

bool IsProviderString(TDatabaseType d) { return d == dbMSAccess || d == dbCustomOLEDB; }

}  // namespace

TFrameState ComputeFrameState(TDatabaseType dialect, bool connectionStringChecked, bool sqlServerLogin) {
  TFrameState s;
  const bool string_box = TakesConnectionString(dialect);
  const bool provider = IsProviderString(dialect);
  s.ConnectStringBoxShown = string_box;
  s.ConnectStringChecked = string_box && connectionStringChecked;
  const bool checked = s.ConnectStringChecked;

  // Dialects with a string box take the string in ComboEditADO, instead of a
  // client library; the others keep the library edit.
  s.AdoStringShown = string_box;
  s.AdoStringEnabled = string_box && checked;
  s.ClientLibraryShown = !string_box;
  s.ClientLibraryEnabled = dialect == dbInterBase;

  if (dialect == dbInterBase || dialect == dbSybaseASA)
    s.NameEditor = TFrameNameEditor::fneFile;
  else if (provider)
    s.NameEditor = TFrameNameEditor::fneConnectString;
  else
    s.NameEditor = TFrameNameEditor::fnePlain;
  s.NameEditorShown = !checked;
  s.NameLabelEnabled = !checked;
  s.NameLabel = provider ? "Connect. string" : "Database name";

  s.ServerVersionEnabled = !provider;
  s.QuoteEnabled = provider;
  s.SysTablesEnabled = provider;
  s.CharSetEnabled = dialect == dbInterBase || dialect == dbMySQL;
  s.ProtocolForcedTcp = dialect == dbInterBase || dialect == dbMySQL || dialect == dbDB2 || dialect == dbSybaseASE;

  if (dialect == dbMSSQL) {
    s.WindowsLoginEnabled = s.SqlLoginEnabled = true;
    s.Login = TFrameLogin::flKeep;
  } else if (provider) {
    s.WindowsLoginEnabled = s.SqlLoginEnabled = false;
    s.Login = TFrameLogin::flWindows;
  } else {
    s.WindowsLoginEnabled = false;
    s.SqlLoginEnabled = true;
    s.Login = TFrameLogin::flSqlServer;
  }
  const bool sql_login = s.Login == TFrameLogin::flKeep ? sqlServerLogin : s.Login == TFrameLogin::flSqlServer;

  // A provider string or Windows authentication leaves nothing to type in.
  const bool on = !checked;
  s.HostEnabled = on && !provider;
  s.CredentialsEnabled = on && sql_login;
  s.CredentialsEmptied = !s.CredentialsEnabled;
  return s;
}

}  // namespace qln

// What the connection-parameters frame shows for a dialect: which database-name
// editor, which controls are visible, enabled, emptied or forced to a value.
// Kept apart from the widgets so the rules can be read (and tested) as a table;
// the frame only applies the answer.
#pragma once

#include <string_view>

#include "core/vocabulary/types.h"

namespace qln {

// The editor that takes the database name.
enum class TFrameNameEditor : std::uint8_t {
  fneFile = 0,           // file-name edit (InterBase/Firebird, Sybase ASA)
  fnePlain = 1,          // plain edit (the other server dialects)
  fneConnectString = 2,  // provider-string edit (MS Access, custom OLE DB)
};

// How the authentication buttons end up.
enum class TFrameLogin : std::uint8_t {
  flKeep = 0,        // the user's choice stays (MS SQL)
  flWindows = 1,     // "Windows" checked
  flSqlServer = 2,   // "SQL server" checked
};

struct TFrameState {
  TFrameNameEditor NameEditor = TFrameNameEditor::fneFile;
  bool NameEditorShown = true;     // hidden while a provider connection string is used
  bool NameLabelEnabled = true;
  std::string_view NameLabel;      // "Database name" or "Connect. string"
  bool ConnectStringBoxShown = false;
  bool ConnectStringChecked = false;  // forced off where the box is hidden
  bool AdoStringShown = false;     // ComboEditADO (instead of the client library)
  bool AdoStringEnabled = false;
  bool ClientLibraryShown = true;
  bool ClientLibraryEnabled = false;
  bool ServerVersionEnabled = true;
  bool HostEnabled = true;         // protocol, host and port; their values stay
  bool ProtocolForcedTcp = false;  // the protocol list reads "TCP/IP" on every refresh
  bool WindowsLoginEnabled = false;
  bool SqlLoginEnabled = true;
  TFrameLogin Login = TFrameLogin::flSqlServer;
  bool CredentialsEnabled = true;  // user, password, role
  bool CredentialsEmptied = false;
  bool CharSetEnabled = false;     // emptied when not enabled
  bool QuoteEnabled = false;       // set back to "Auto" when not enabled
  bool SysTablesEnabled = false;   // unchecked when not enabled

  bool operator==(const TFrameState&) const = default;
};

// The controls' state for a dialect, whether "Connection string" is checked
// (ignored where the dialect has no such box) and whether "SQL server" is the
// chosen authentication (it matters where the choice is free).
TFrameState ComputeFrameState(TDatabaseType dialect, bool connectionStringChecked, bool sqlServerLogin);

}  // namespace qln

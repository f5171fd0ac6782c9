// The InterBase/Firebird script executor. It reads the parts of a CONNECT
// statement, keeps SET NAMES for the next connect, writes descriptions into
// the system tables where the server allows it (COMMENT ON where it does not),
// restores the connection's connected state after a run, and runs single
// statements of the update-script tree in a transaction it keeps open.
#pragma once

#include <string>
#include <string_view>

#include "access/exec/sql_exec.h"

namespace qln {

class TIBSQLExec : public TSQLExec {
 public:
  TIBSQLExec();
  std::string_view ClassName() const override { return "TIBSQLExec"; }

  // CONNECT 'database' [USER 'user'] [PASSWORD 'password'] [ROLE 'role']:
  // database, user, password and role into the connection options (each
  // emptied first; a part left out stays empty). Doubled quotes inside a
  // literal are one quote, as the script writer doubled them.
  void ParseConnect(const std::string& Str) override;
  // Connects with the executor's options and logs "Connect: "database"".
  void ConnectToDatabase() override;
  // Logs "Disconnect: "database"" and disconnects.
  void DisconnectFromDatabase() override;
  // One statement of the update-script tree on a connected connection: done
  // statements are disabled; each is committed (or rolled back) on its own.
  void ExecuteStatement(TStatement* st) override;
  // SET NAMES sets the character set of the next connect; the rest as the base.
  bool ExecStatement(TStatement& st) override;

 protected:
  bool ExecDescription(TStatement& st) override;

 private:
  // Firebird 3 and later refuse every update of a system table.
  bool RefusesSystemTableUpdates() const;
};

}  // namespace qln

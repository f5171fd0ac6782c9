#include "core/script/plain_sql_exec.h"

#include <string>
#include <utility>

#include "rtl/text.h"

namespace qln {

TPlainSQLExec::TPlainSQLExec(TDatabaseType aDatabaseType) {
  SetDatabaseType(aDatabaseType);
}

TStatement* TPlainSQLExec::AddComment(std::string_view Comment) {
  return Add(Comment, TStatType::stComment, "/*  */", TDbObject::dboUnknown, TDbOperation::odbComment, {},
             {});
}

void TPlainSQLExec::AddReConnect() {
  if (DatabaseType() != TDatabaseType::dbInterBase) return;
  // Older servers show a connection only the metadata committed before it
  // began; Firebird 3 shows committed metadata at once, and its isql knows no
  // RECONNECT: a commit is all the point needs there.
  if (ib_server_options_.SQLServerVersion == TIBSQLServerVersionType::st_Firebird_30) {
    Add_Commit();
    return;
  }
  if (ib_server_options_.IBCompareOptions().UseRECONNECT) {
    Add("RECONNECT", TStatType::stReconnect);
    return;
  }
  std::string connect = ib_server_options_.ConnectDatabaseDef(connection_options_);
  if (!connect.empty()) Add(connect, TStatType::stConnect);
}

void TPlainSQLExec::Add_Commit() {
  // The text ends the statement itself; only a line break follows it, so the
  // rendered script reads "COMMIT WORK;" and not "COMMIT WORK;;".
  if (DatabaseType() == TDatabaseType::dbSybaseASA)
    Add("Commit Work\r\ngo", TStatType::st_Commit, "Commit Work", TDbObject::dboUnknown,
        TDbOperation::odbCommit, {}, kCrLf);
  else
    Add("COMMIT WORK;", TStatType::st_Commit, "COMMIT WORK", TDbObject::dboUnknown, TDbOperation::odbCommit,
        {}, kCrLf);
}

void TPlainSQLExec::Clear() {
  ClearDialectOptions();
  TCustomSQLExec::Clear();
}

namespace {
TSQLExecFactory& Factory() {
  static TSQLExecFactory factory;
  return factory;
}
}  // namespace

void SetSQLExecFactory(TSQLExecFactory factory) {
  Factory() = std::move(factory);
}

std::unique_ptr<TCustomSQLExec> CreateDefaultSQLExec(TDatabaseType aDatabaseType) {
  if (Factory()) {
    if (auto exec = Factory()(aDatabaseType)) return exec;
  }
  return std::make_unique<TPlainSQLExec>(aDatabaseType);
}

}  // namespace qln

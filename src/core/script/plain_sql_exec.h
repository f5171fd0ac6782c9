// The statement list the comparison engine makes for itself when no script
// executor is assigned to it. It collects the update script as statements and
// runs nothing. The access layer brings the real executor (deriving from this
// class, so it keeps these option copies and appending rules) and installs it
// as the factory's product, so the engine never calls up into that layer.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "core/options/dialect_options.h"
#include "core/script/sql_exec.h"

namespace qln {

class TPlainSQLExec : public TCustomSQLExec, public TDialectOptionsHolder<TIBSQLExecOptions> {
 public:
  explicit TPlainSQLExec(TDatabaseType aDatabaseType = TDatabaseType::dbAbstract);

  std::string_view ClassName() const override { return "TPlainSQLExec"; }

  // A comment statement: stComment, object name "/*  */", no terminator. The
  // blank-line comment "\r\n" that closes each group of the script is one too.
  TStatement* AddComment(std::string_view Comment) override;
  // InterBase/Firebird only: "RECONNECT", or the CONNECT text of the options
  // when UseRECONNECT is off (nothing when that is empty); for a Firebird 3
  // target "COMMIT WORK;".
  void AddReConnect() override;
  // "COMMIT WORK;" ("Commit Work\r\ngo" on SQL Anywhere).
  void Add_Commit() override;
  // Clears the nine option copies, then frees the statements.
  void Clear() override;

  // The target's options (ConnectionOptions, IBServerOptions, ... from
  // TDialectOptionsHolder), copied in by the engine before a comparison.
};

// Makes the statement list the engine uses when none is assigned, for the
// engine's dialect (its terminators, reconnect and commit statements depend on
// it). The default makes a TPlainSQLExec; the access layer installs a maker of
// its dialect executors.
using TSQLExecFactory = std::function<std::unique_ptr<TCustomSQLExec>(TDatabaseType aDatabaseType)>;
// An empty function restores the default.
void SetSQLExecFactory(TSQLExecFactory factory);
std::unique_ptr<TCustomSQLExec> CreateDefaultSQLExec(TDatabaseType aDatabaseType = TDatabaseType::dbAbstract);

}  // namespace qln

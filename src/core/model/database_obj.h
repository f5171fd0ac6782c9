// The database itself as a node of the model: its connection and server
// options, and the InterBase/Firebird CREATE DATABASE text made from them. Beside
// it the splitter of an InterBase/Firebird database string into protocol, host
// and file.
#pragma once

#include <string>
#include <string_view>

#include "core/model/db_object.h"
#include "core/options/connection_options.h"
#include "core/options/ib_options.h"
#include "core/vocabulary/types.h"

namespace qln {

class TDataBaseObj : public TDbObj {
 public:
  explicit TDataBaseObj(TCustomObjs* aObjs);

  std::string_view ClassName() const override { return "TDataBaseObj"; }

  // The database name, or "Database" when there is none.
  std::string Caption() const override;
  // On an InterBase/Firebird model: SET NAMES, SET SQL DIALECT, CREATE DATABASE
  // (user and password as string literals) and the server comment; empty on
  // other dialects.
  std::string Def() const override;

  TConnectionOptions& ConnectionOptions() { return connection_options_; }
  const TConnectionOptions& ConnectionOptions() const { return connection_options_; }
  TIBServerOptions& IBServerOptions() { return ib_server_options_; }
  const TIBServerOptions& IBServerOptions() const { return ib_server_options_; }

 private:
  TConnectionOptions connection_options_;
  TIBServerOptions ib_server_options_;
};

struct TIBDatabaseName {
  TQLNProtocol Protocol = TQLNProtocol::ptLocal;
  std::string HostName;
  std::string FileName;
};

// Splits an InterBase/Firebird database string: "host:file" (TCP; a single
// letter before the colon is a drive, so "C:\db\x.fdb" stays local),
// "\\host\file" (named pipe), "host@file" (SPX); anything else is a local file.
TIBDatabaseName SplitIBDatabaseName(std::string_view aDatabaseName);

}  // namespace qln

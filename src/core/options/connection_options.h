// The parameters of one database connection. Every component that talks about a
// database keeps its own copy (model, parsers, connection, executor); values move
// between the copies by Assign.
#pragma once

#include <cstdint>
#include <string>

#include "core/vocabulary/types.h"

namespace qln {

class TConnectionOptions {
 public:
  TConnectionOptions() = default;
  virtual ~TConnectionOptions() = default;
  TConnectionOptions(const TConnectionOptions&) = default;
  TConnectionOptions& operator=(const TConnectionOptions&) = default;

  // Copies all thirteen values.
  virtual void Assign(const TConnectionOptions& source);
  // Empties every value. Note the protocol: a new object asks for TCP, a cleared
  // one for a local connection (what a parameter list without a host means).
  void Clear();

  bool operator==(const TConnectionOptions&) const = default;

  std::string DatabaseName;  // database file, path or name
  std::string UserName;      // user for the connection and the script's CONNECT
  std::string Password;
  std::string RoleName;  // InterBase/Firebird role
  // The live connection's credentials as the application shell keeps them: copied
  // from the three above when an alias is applied, or filled from a login prompt.
  std::string DBUserName;
  std::string DBPassword;
  std::string DBRoleName;
  std::int32_t Port = 0;  // 0: none given
  std::string HostName;
  TQLNProtocol Protocol = TQLNProtocol::ptTCP;
  bool UseWindowsAuthentication = false;
  // A complete access-layer connection string; when set it is used as is instead
  // of one built from the fields above.
  std::string ConnectionString;
  std::string ClientLibrary;  // client library file to load (InterBase/Firebird)
};

}  // namespace qln

// A catalogue read where no server listens: a connection of one dialect and
// access layer to 127.0.0.1 on port 1, with a user and password, read into a
// fresh model. What the reader reported is kept for the test to look at.
#pragma once

#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/connection/connection.h"
#include "access/readers/custom_db_extract.h"
#include "core/extract/db_structure.h"

namespace qln::test {

struct TUnreachableRead {
  static constexpr const char* kPassword = "secret";

  TQLNConnection conn;
  TDBStructure holder;
  std::vector<std::string> errors, log;

  TUnreachableRead(TDatabaseType aDialect, TconnectionType aLayer) {
    RegisterStandardBridges();
    conn.SetDatabaseType(aDialect);
    conn.SetConnectionType(aLayer);
    conn.ConnectionOptions().DatabaseName = "shop";
    conn.ConnectionOptions().HostName = "127.0.0.1";
    conn.ConnectionOptions().Port = 1;  // nothing listens there
    conn.ConnectionOptions().UserName = "sa";
    conn.ConnectionOptions().Password = kPassword;
  }

  // Wires aReader to the connection and the model and runs the read.
  bool Run(TCustomDBExtract& aReader) {
    aReader.SetQLNConnection(&conn);
    aReader.SetDBStructure(&holder);
    aReader.OnErrorMessage = [this](TObject*, const std::string& t) { errors.push_back(t); };
    aReader.OnLogNextLine = [this](TObject*, const std::string& t) { log.push_back(t); };
    const bool read = aReader.ExtractDatabase();
    aReader.SetQLNConnection(nullptr);
    return read;
  }
};

}  // namespace qln::test

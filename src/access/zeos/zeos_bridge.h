// The multi-dialect bridge, registered as "ZEOS": one protocol per dialect, each
// over its own client library (PostgreSQL: libpq, MySQL: the MariaDB client,
// Firebird: the Firebird client, MS SQL and Sybase: ODBC with FreeTDS).
#pragma once

#include <memory>
#include <string>

#include "access/connection/connection.h"
#include "access/drivers/session_database.h"

namespace qln {

class TConnectionZEOS : public TQLNAbstractConnection {
 public:
  TConnectionZEOS();
  std::string_view ClassName() const override { return "TConnectionZEOS"; }
  std::unique_ptr<TQLNDatabase> CreateDatabase() override;
  std::unique_ptr<TQLNQuery> CreateQuery() override;
  // PostgreSQL only: libpq serves each connection on any one thread; the
  // other clients' rules for threads are not relied on.
  bool ConcurrentSessions(TDatabaseType aDialect) const override {
    return aDialect == TDatabaseType::dbPostgreSQL;
  }
};

class TQLNZEOSDatabase : public TSessionDatabase {
 public:
  std::string_view ClassName() const override { return "TQLNZEOSDatabase"; }
  // The protocol name of a dialect ("postgresql", "mysql", ...); "" for none.
  static std::string Protocol(TDatabaseType aDatabaseType);
  // The marking of the protocol's client library, known before connecting so that
  // a query's parameters are scanned by the same literal rules they are sent with.
  TPlaceholderStyle PlaceholderStyle() const override;

 protected:
  std::unique_ptr<SqlSession> OpenSession() override;
};

class TQLNZEOSQuery : public TQLNQuery {
 public:
  std::string_view ClassName() const override { return "TQLNZEOSQuery"; }
};

}  // namespace qln

// A MySQL/MariaDB session over the MariaDB client library. Parameters are sent
// as literals the client library escapes (strings) or as hexadecimal (bytes).
#pragma once

#include <memory>
#include <string>

#include "access/drivers/sql_session.h"

namespace qln {

struct MyConnectParams {
  std::string Host;
  int Port = 0;
  std::string Database;
  std::string UserName;
  std::string Password;
  std::string CharSet;  // the client code page; empty: utf8mb4
};

class MySession final : public SqlSession {
 public:
  static std::unique_ptr<MySession> Connect(const MyConnectParams& params);
  ~MySession() override;

  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override;
  void Execute(const std::string& sql, const std::vector<TQLNValue>& params, TResultSet& result) override;
  TPlaceholderStyle PlaceholderStyle() const override { return TPlaceholderStyle::psQuestionEscaped; }
  // A streamed read (mysql_use_result) on a session of its own, made with this
  // session's parameters and character set; it reads what was committed when
  // it began and lives until it is freed or this session closes.
  std::unique_ptr<TRowCursor> OpenCursor(const std::string& sql,
                                         const std::vector<TQLNValue>& params) override;
  void Close() override;

  struct Impl;  // the client library's objects; opaque outside the session's file

 private:
  friend class MyCursor;
  explicit MySession(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;  // owned
};

}  // namespace qln

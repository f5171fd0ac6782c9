// A stand-in bridge for the servers that cannot run here (MS SQL, Oracle, ASE,
// SQL Anywhere, DB2): registered as "FAKE" for the access layer cnIBO, it
// records what a connection does (connects, transactions, statements with their
// parameter values) and answers statements from a test's script.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "access/connection/connection.h"

namespace qln::test {

inline constexpr TconnectionType kRecordingLayer = TconnectionType::cnIBO;

struct TRecordingServer {
  bool connected = false;
  bool in_transaction = false;
  // The statements run, as sent (parameters marked "?").
  std::vector<std::string> statements;
  // The values each statement ran with, as text ("<null>" for NULL).
  std::vector<std::vector<std::string>> params;
  // Everything in order: "CONNECT", "DISCONNECT", "RECONNECT " + character set,
  // "START TRANSACTION", "COMMIT", "ROLLBACK", and each statement's text.
  std::vector<std::string> events;
  // Answers a statement: fills the result or throws EDatabaseError.
  std::function<void(const std::string& sql, TResultSet& rs)> answer;
  // Refuses connecting with this text when not empty.
  std::string refuse_connect;
};

inline TRecordingServer& Recorder() {
  static TRecordingServer server;
  return server;
}

class TRecordingDatabase : public TQLNDatabase {
 public:
  bool Connected() const override { return Recorder().connected; }
  void SetConnected(bool value) override {
    TRecordingServer& s = Recorder();
    if (value == s.connected) return;
    if (value && !s.refuse_connect.empty()) throw EDatabaseError(s.refuse_connect);
    if (!value && s.in_transaction) Commit();  // a disconnect keeps what ran, as every bridge does
    s.events.push_back(value ? "CONNECT" : "DISCONNECT");
    s.connected = value;
  }
  void StartTransaction() override {
    Recorder().events.push_back("START TRANSACTION");
    Recorder().in_transaction = true;
  }
  void Commit() override {
    Recorder().events.push_back("COMMIT");
    Recorder().in_transaction = false;
  }
  void Rollback() override {
    Recorder().events.push_back("ROLLBACK");
    Recorder().in_transaction = false;
  }
  bool InTransaction() const override { return Recorder().in_transaction; }
  void ReConnect(const std::string& aCharSet) override {
    Recorder().events.push_back("RECONNECT " + aCharSet);
    Recorder().in_transaction = false;
  }
  void Execute(const std::string& sql, const std::vector<TQLNValue>& values, TResultSet& rs) override {
    TRecordingServer& s = Recorder();
    s.statements.push_back(sql);
    s.events.push_back(sql);
    std::vector<std::string> shown;
    for (const TQLNValue& v : values) shown.push_back(v.IsNull() ? "<null>" : v.AsString());
    s.params.push_back(std::move(shown));
    if (s.answer) s.answer(sql, rs);
  }
};

class TRecordingBridge : public TQLNAbstractConnection {
 public:
  TRecordingBridge() { ConnectionType = kRecordingLayer; }
  std::unique_ptr<TQLNDatabase> CreateDatabase() override { return std::make_unique<TRecordingDatabase>(); }
  std::unique_ptr<TQLNQuery> CreateQuery() override { return std::make_unique<TQLNQuery>(); }
};

// A recorded row: column name to value (a column not given reads as NULL),
// and its values.
using TCatalogueRow = std::map<std::string, TQLNValue>;
inline TQLNValue S(std::string v) {
  return TQLNValue::String(std::move(v));
}
inline TQLNValue I(std::int64_t v) {
  return TQLNValue::Integer(v);
}
inline TQLNValue B(bool v) {
  return TQLNValue::Boolean(v);
}

// A result of these columns (as text) and rows.
inline void FillResult(TResultSet& rs, const std::vector<std::string>& columns,
                       const std::vector<TCatalogueRow>& rows) {
  for (const std::string& c : columns) rs.Columns.push_back({c, TFieldKind::fkString});
  for (const TCatalogueRow& row : rows) {
    std::vector<TQLNValue> values;
    for (const std::string& c : columns) {
      const auto v = row.find(c);
      values.push_back(v == row.end() ? TQLNValue::Null() : v->second);
    }
    rs.Rows.push_back(std::move(values));
  }
}

// Registers the bridge (once per process) and starts a fresh recording.
inline void StartRecording() {
  RegisterConnection("FAKE", std::make_unique<TRecordingBridge>());  // refused after the first time
  Recorder() = TRecordingServer{};
}

}  // namespace qln::test

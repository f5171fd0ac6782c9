// One live session of a client library. The database objects of the bridges
// hold one while connected; everything above speaks to it only through this.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "access/connection/connection.h"
#include "access/connection/data_set.h"

namespace qln {

class SqlSession {
 public:
  virtual ~SqlSession() = default;

  // Outside an explicit transaction every statement commits on its own (except
  // Firebird, whose sessions always run in one transaction).
  virtual void StartTransaction() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual bool InTransaction() const = 0;
  // Runs one statement with positional parameters marked as PlaceholderStyle says.
  virtual void Execute(const std::string& sql, const std::vector<TQLNValue>& params, TResultSet& result) = 0;
  virtual TPlaceholderStyle PlaceholderStyle() const { return TPlaceholderStyle::psQuestion; }
  // Opens a statement for a forward-only read; see each session for where its
  // rows are held and what ends the read. Here: run whole, rows from memory.
  virtual std::unique_ptr<TRowCursor> OpenCursor(const std::string& sql,
                                                 const std::vector<TQLNValue>& params) {
    TResultSet rs;
    Execute(sql, params, rs);
    return std::make_unique<TBufferedRowCursor>(std::move(rs));
  }
  // Ends the session. An open transaction is committed first: a disconnect never
  // silently loses statements. Raises EDatabaseError when the commit fails (the
  // session is closed all the same).
  virtual void Close() = 0;
};

}  // namespace qln

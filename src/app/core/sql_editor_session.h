// What the SQL editor page does with a database, without its widgets: its own
// connection to the chosen alias over the access layer its dialect takes, and
// a statement run whole. Connect, Execute and Disconnect run on the window's
// run thread; their log lines come back with the result for the page to show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "access/connection/connection.h"
#include "core/vocabulary/types.h"

namespace qln {

class TDBInfoData;

// The three ways the page reaches a database.
enum class TSqlEditorPath : std::uint8_t { spNone = 0, spFIB = 1, spADO = 2, spZEOS = 3 };
TSqlEditorPath SqlEditorPath(TconnectionType aConnectionType);

// Whether a statement that ran is shown with its rows. SQL Anywhere over ADO
// goes by the text (IsSelectSQL); everywhere else by what the server said the
// statement returned, so an UPDATE is never taken for a query that failed to
// give rows, and a SELECT ... FOR UPDATE still gives its rows.
bool SqlStatementGivesRows(TSqlEditorPath aPath, TDatabaseType aDatabaseType, std::string_view aText,
                           bool aServerGaveRows);

// A duration as "hh:mm:ss.zzz".
std::string FormatDuration(std::int64_t aMilliseconds);

// The text of a string literal copied from program source: "#$D#$A" becomes a
// line break, and a line longer than one character that begins and ends with a
// single quote loses those two quotes.
std::string SqlFromSourceString(std::string_view aText);

struct TSqlRunResult {
  bool Ok = false;
  bool HasRows = false;          // Rows holds the statement's result set
  TResultSet Rows;
  std::vector<std::string> Log;  // the lines for the page's log
  std::string Status;            // for the status bar (an ADO failure); empty otherwise
  std::string RecordCount;       // for LabelRecCnt
};

class TSqlEditorSession {
 public:
  TSqlEditorSession();
  ~TSqlEditorSession();
  TSqlEditorSession(const TSqlEditorSession&) = delete;
  TSqlEditorSession& operator=(const TSqlEditorSession&) = delete;

  // Connects to the alias by the path of its dialect's access layer; false,
  // and disconnected, when that fails. The lines for the log go to aLog.
  bool Connect(const TDBInfoData& aAlias, std::vector<std::string>& aLog);
  void Disconnect(std::vector<std::string>& aLog);
  bool Connected() const;

  // Runs the text as one statement.
  TSqlRunResult Execute(std::string_view aText);

  // The connected alias's dialect and access layer; cleared on disconnect.
  TDatabaseType SqlDatabaseType = TDatabaseType::dbAbstract;
  TconnectionType SQLConnectionType = TconnectionType::cnAbstract;

 private:
  // The end of every connect: the layer's messages, then "Connecting (layer): Ok."
  // or "Connecting (layer)... failed!".
  bool EndConnect(std::string_view layer, std::vector<std::string>& aLog);
  bool ConnectFIB(const TDBInfoData& aAlias, std::vector<std::string>& aLog);
  bool ConnectADO(const TDBInfoData& aAlias, std::vector<std::string>& aLog);
  bool ConnectZEOS(const TDBInfoData& aAlias, std::vector<std::string>& aLog);
  // Moves what the connection reported since the last call to aLog.
  void TakeMessages(std::vector<std::string>& aLog);

  TQLNConnection conn_;
  std::vector<std::string> messages_;  // the connection's error and log lines, not yet taken
};

}  // namespace qln

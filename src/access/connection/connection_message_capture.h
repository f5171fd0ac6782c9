// While alive, a connection's error reports come to the capture instead of
// going to the connection's handler: the component that asked the connection
// for something (an executor running a statement, a reader connecting) reports
// them itself, with what it was doing, or hands them on when all went well.
#pragma once

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "access/connection/connection.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

class TConnectionMessageCapture {
 public:
  explicit TConnectionMessageCapture(TQLNCustomConnection& aConnection)
      : connection_(aConnection), handler_(std::move(aConnection.OnErrorMessage)) {
    connection_.OnErrorMessage = [this](TObject*, const std::string& text) { messages_.push_back(text); };
  }
  ~TConnectionMessageCapture() { connection_.OnErrorMessage = std::move(handler_); }
  TConnectionMessageCapture(const TConnectionMessageCapture&) = delete;
  TConnectionMessageCapture& operator=(const TConnectionMessageCapture&) = delete;

  // The captured texts, one per line.
  std::string Text() const { return JoinLines(messages_); }
  // Hands the captured texts on to the handler they were meant for.
  void Forward() {
    for (const std::string& text : messages_) {
      if (handler_)
        handler_(&connection_, text);
      else
        DefaultShowMessage(text);
    }
    messages_.clear();
  }

 private:
  TQLNCustomConnection& connection_;
  TErrorMessageEvent handler_;
  std::vector<std::string> messages_;
};

// Connects. True when the connection is connected afterwards: what the
// connection reported on the way reaches its handler as usual. Otherwise
// aReasons holds what the connection reported and the text of any exception
// (a statement the dialect runs right after connecting), one per line, for the
// caller to report with what it was doing.
inline bool ConnectCollectingReasons(TQLNCustomConnection& aConnection, std::string& aReasons) {
  TConnectionMessageCapture capture(aConnection);
  std::string failure;
  try {
    aConnection.SetConnected(true);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (aConnection.Connected() && failure.empty()) {
    capture.Forward();
    return true;
  }
  aReasons = capture.Text();
  if (!failure.empty()) aReasons += (aReasons.empty() ? "" : "\r\n") + failure;
  return false;
}

}  // namespace qln

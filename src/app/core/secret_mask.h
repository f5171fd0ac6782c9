// The passwords the program knows (those of the aliases, and any typed at a
// login) kept out of everything it writes for people to read: the log lines on
// standard output and in the log file, and the messages on standard error. A
// component that echoes a statement or a connection text (a CONNECT with its
// PASSWORD clause, a client library's complaint) cannot leak one through here.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qln {

class TSecretMask {
 public:
  // What stands in for a password.
  static constexpr std::string_view kMask = "*****";

  // Remembers a secret; an empty one is ignored. Any thread.
  void Add(std::string_view secret);
  // The text with every standing occurrence of a secret replaced by kMask: one
  // that is not part of a longer word (a letter, digit or "_" on either side),
  // so that a short password does not garble ordinary words. A secret with a
  // single quote is also found in its SQL-literal form (the quote doubled).
  // Any thread.
  std::string Apply(std::string_view text) const;
  // The same, in place, on text's part from `from` on (a log line's text after
  // its stamp, whose digits may well spell a numeric password).
  void ApplyInPlace(std::string& text, std::size_t from = 0) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> secrets_;  // longest first, so a longer secret is masked whole
};

}  // namespace qln

// Conversion between UTF-8, which the program holds, and the character set a
// client session speaks when that is not UTF-8.
#pragma once

#include <string>

namespace qln {

// The text converted between iconv character sets; a character the target cannot
// hold becomes "?". The text unchanged when either name is unknown to iconv.
std::string ConvertText(const std::string& text, const std::string& to, const std::string& from);

// The iconv name of a Firebird character set whose bytes differ from UTF-8, else "".
std::string FirebirdIconvName(const std::string& fb_charset);
// The iconv name of a MySQL character set whose bytes differ from UTF-8, else "".
std::string MySQLIconvName(const std::string& my_charset);

}  // namespace qln

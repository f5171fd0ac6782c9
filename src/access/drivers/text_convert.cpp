/*
 * Converts text through iconv and maps Firebird and MySQL character set names to the names iconv
 * knows. Both lookups ignore case and return an empty string for sets that need no conversion as
 * well as for names they do not recognise, so a caller cannot tell the two apart.
 */
#include "access/drivers/text_convert.h"

#include <iconv.h>

#include <cerrno>

#include "rtl/text.h"

namespace qln {

std::string ConvertText(const std::string& text, const std::string& to, const std::string& from) {
  if (text.empty()) return text;
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return text;
  // Four output bytes for each input byte plus 16, so 10 bytes of text get 56; the unused tail is
  // cut off after the loop.
  std::string out(text.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* dst = out.data();
  std::size_t out_left = out.size();
  while (in_left > 0) {
    // iconv advances both pointers and both counts itself, so after an error the loop goes on from
    // the byte that stopped it.
    if (iconv(cd, &in, &in_left, &dst, &out_left) == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) break;
      // A character the other side cannot hold: skip it, mark it.
      ++in;
      --in_left;
      if (out_left > 0) {
        *dst++ = '?';
        --out_left;
      }
    }
  }
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

std::string FirebirdIconvName(const std::string& fb_charset) {
  std::string cs = AsciiUpper(fb_charset);
  if (cs.empty() || cs == "NONE" || cs == "OCTETS" || cs == "UTF8" || cs == "UNICODE_FSS" || cs == "ASCII")
    return {};
  // Only the prefix is replaced: WIN1251 gives CP1251, and ISO8859_2 gives ISO-8859-2.
  if (StartsWithText(cs, "WIN")) return "CP" + cs.substr(3);
  if (StartsWithText(cs, "ISO8859_")) return "ISO-8859-" + cs.substr(8);
  if (StartsWithText(cs, "DOS")) return "CP" + cs.substr(3);
  if (cs == "KOI8R") return "KOI8-R";
  if (cs == "KOI8U") return "KOI8-U";
  return {};
}

std::string MySQLIconvName(const std::string& my_charset) {
  std::string cs = AsciiLower(my_charset);
  if (cs.empty() || cs == "utf8" || cs == "utf8mb3" || cs == "utf8mb4" || cs == "ascii" || cs == "binary")
    return {};
  if (cs == "latin1") return "CP1252";  // MySQL's latin1 is Windows-1252
  if (cs == "latin2") return "ISO-8859-2";
  if (cs == "greek") return "ISO-8859-7";
  if (cs == "hebrew") return "ISO-8859-8";
  if (cs == "latin5") return "ISO-8859-9";
  if (cs == "latin7") return "ISO-8859-13";
  if (cs == "koi8r") return "KOI8-R";
  if (cs == "koi8u") return "KOI8-U";
  if (cs == "gbk") return "GBK";
  if (cs == "gb2312") return "GB2312";
  if (cs == "big5") return "BIG5";
  if (cs == "sjis") return "SHIFT_JIS";
  if (cs == "ujis") return "EUC-JP";
  if (cs == "euckr") return "EUC-KR";
  // Numbered code pages keep their name in capitals: cp1250 gives CP1250.
  if (StartsWithText(cs, "cp")) return AsciiUpper(cs);
  return {};
}

}  // namespace qln

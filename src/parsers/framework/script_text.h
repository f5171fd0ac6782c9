// The parsers' text representation. A loaded script is held as UTF-16 code units
// so that every position the parsers report (index, line, column) counts the
// same characters for non-ASCII text as for ASCII; what leaves a parser
// (identifiers, strings, statement texts) is UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qln {

// UTF-8 to UTF-16; ill-formed input decodes as U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);
// Appends UTF-16 code units as UTF-8 (same rules as Utf16ToUtf8).
void AppendUtf16(std::string& out, std::u16string_view utf16);

// Script lines joined into one text, each line ended by CR LF (line breaks
// inside a line made CR LF as below); decoded as Utf8ToUtf16 decodes their join.
std::u16string LinesToUtf16(const std::vector<std::string>& lines);

// Every line break (CR LF, a lone LF, a lone CR) becomes CR LF, so rules that
// look for CR LF (the end of a line comment, lines that begin with a word) work
// on files written on any system.
std::u16string NormalizeLineBreaks(std::u16string text);

// The text of script-file bytes: FF FE starts UTF-16LE and FE FF UTF-16BE (an odd
// last byte is dropped), EF BB BF starts UTF-8; the mark is not part of the text.
// Without a mark, bytes that are valid UTF-8 are read as UTF-8, others as
// Windows-1252.
std::u16string DecodeScriptBytes(std::string_view bytes);

// Upper case of ASCII and Latin-1 letters (the letters an identifier can hold),
// independent of the process locale; other characters are returned unchanged.
char16_t UpperChar(char16_t c);
std::string UpperText(std::string_view utf8);

}  // namespace qln

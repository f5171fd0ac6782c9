// Byte encodings of saved and loaded script files. Text inside the program is
// UTF-8; these turn it into and out of the file encodings users choose.
// "ANSI" has no system meaning on Linux: it is Windows-1252 here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qln {

enum class TextEncoding : std::uint8_t { Windows1252 = 0, Utf8 = 1, Utf16LE = 2, Utf16BE = 3, Utf7 = 4 };

// The bytes of a UTF-8 text in an encoding, without a byte-order mark. Characters
// that Windows-1252 cannot hold become '?'; ill-formed UTF-8 input is taken as
// U+FFFD. UTF-7 leaves set D and white space direct, encodes the rest (set O
// included) and always closes a base64 run with "-" at the end of the text, so
// encoded pieces can be appended one after another.
std::string EncodeText(std::string_view utf8, TextEncoding enc);
// The first character of a UTF-8 text that an encoding cannot hold, which
// EncodeText would write as '?': only Windows-1252 lacks characters. nullopt
// when the encoding holds the whole text.
std::optional<char32_t> FirstCharacterNotHeld(std::string_view utf8, TextEncoding enc);
// UTF-8 text of bytes in an encoding (no mark expected; one is not stripped).
// An odd trailing byte of UTF-16 is dropped; invalid input decodes as U+FFFD.
std::string DecodeText(std::string_view bytes, TextEncoding enc);

// Appends a code point as UTF-16 units; one that is no character (a surrogate,
// beyond U+10FFFF) as U+FFFD.
void AppendUtf16Units(std::u16string& units, char32_t cp);

// The byte-order mark of an encoding ("" for those that have none in use).
std::string_view ByteOrderMark(TextEncoding enc);

struct DetectedText {
  TextEncoding Encoding;
  std::size_t BomLength;  // bytes of the mark at the start, 0 when none
};
// Looks at the start of file bytes: EF BB BF is UTF-8, FF FE UTF-16LE, FE FF
// UTF-16BE; without a mark, `fallback`.
DetectedText DetectByteOrderMark(std::string_view bytes, TextEncoding fallback);

// Decodes file bytes by their mark; without one, as `fallback`.
std::string DecodeFileBytes(std::string_view bytes, TextEncoding fallback);
// Decodes the bytes of a script file as editors and this program write them:
// by the mark; without one, well-formed UTF-8 as UTF-8 (the usual text file
// on Linux), anything else as Windows-1252 ("ANSI").
std::string DecodeScriptFileBytes(std::string_view bytes);
// The same, keeping the bytes' own buffer where they are already the text
// (unmarked UTF-8): a large script is not copied.
std::string DecodeOwnedScriptFileBytes(std::string bytes);

// Reads a whole file as bytes; nullopt when it cannot be opened or read (a folder).
std::optional<std::string> ReadFileBytes(const std::string& path);
// Writes bytes to a file through a temporary file in the same folder and a rename,
// so a failed write never leaves a half-written file (nor the temporary). An
// existing file keeps its permissions; a link keeps pointing at the new file.
// False on failure.
bool WriteFileBytesAtomic(const std::string& path, std::string_view bytes);

}  // namespace qln

// The parsers' text representation. A loaded script is read as UTF-16 code
// units so that every position the parsers report (index, line, column) counts
// the same characters for non-ASCII text as for ASCII; what leaves a parser
// (identifiers, strings, statement texts) is UTF-8. A script whose characters
// are all ASCII, as most are, is held one byte per character (TScriptText):
// its code units are its bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qln {

// A character of either kind of script text (TScriptTextView::Visit) as its
// UTF-16 code unit.
constexpr char16_t CodeUnit(char c) noexcept {
  return static_cast<unsigned char>(c);
}
constexpr char16_t CodeUnit(char16_t c) noexcept {
  return c;
}

// A view of script characters as UTF-16 code units, over either ASCII bytes
// or UTF-16 text. Reads like a std::u16string_view (indexing, size, substr,
// find, comparing); a std::u16string_view converts to it.
class TScriptTextView {
 public:
  static constexpr std::size_t npos = std::u16string_view::npos;

  constexpr TScriptTextView() noexcept = default;
  constexpr TScriptTextView(std::u16string_view wide) noexcept : wide_(wide.data()), size_(wide.size()) {}
  constexpr TScriptTextView(const std::u16string& wide) noexcept
      : TScriptTextView(std::u16string_view(wide)) {}
  constexpr TScriptTextView(const char16_t* wide) noexcept : TScriptTextView(std::u16string_view(wide)) {}
  // Bytes that are all ASCII (the caller knows): one code unit each.
  static constexpr TScriptTextView Ascii(std::string_view ascii) noexcept {
    TScriptTextView v;
    v.ascii_ = ascii.data();
    v.size_ = ascii.size();
    return v;
  }

  constexpr std::size_t size() const noexcept { return size_; }
  constexpr bool empty() const noexcept { return size_ == 0; }
  constexpr char16_t operator[](std::size_t i) const noexcept {
    return ascii_ != nullptr ? static_cast<char16_t>(static_cast<unsigned char>(ascii_[i])) : wide_[i];
  }
  constexpr TScriptTextView substr(std::size_t pos, std::size_t count = npos) const {
    if (pos > size_) pos = size_;
    count = std::min(count, size_ - pos);
    TScriptTextView v;
    v.ascii_ = ascii_ != nullptr ? ascii_ + pos : nullptr;
    v.wide_ = ascii_ != nullptr ? nullptr : wide_ + pos;
    v.size_ = count;
    return v;
  }
  std::size_t find(char16_t c, std::size_t from = 0) const noexcept;
  std::size_t find(TScriptTextView text, std::size_t from = 0) const noexcept;

  bool IsAscii() const noexcept { return ascii_ != nullptr; }
  // Calls f with the view's characters as a std::string_view of ASCII bytes or
  // a std::u16string_view, whichever holds them: for loops that run over plain
  // pointers.
  template <class F>
  decltype(auto) Visit(F&& f) const {
    return ascii_ != nullptr ? std::forward<F>(f)(std::string_view(ascii_, size_))
                             : std::forward<F>(f)(std::u16string_view(wide_, size_));
  }

  std::u16string ToUtf16() const;
  std::string ToUtf8() const;
  // Appends the characters as UTF-8 (an unpaired surrogate becomes U+FFFD).
  void AppendUtf8(std::string& out) const;

  friend bool operator==(TScriptTextView a, TScriptTextView b) noexcept;

 private:
  const char* ascii_ = nullptr;     // set: ASCII bytes
  const char16_t* wide_ = nullptr;  // set: UTF-16 units
  std::size_t size_ = 0;
};

// A loaded script's characters, owned: ASCII bytes when every character is
// ASCII, else UTF-16.
class TScriptText {
 public:
  TScriptText() = default;
  // Kept as given; narrowed to bytes when every unit is ASCII.
  explicit TScriptText(std::u16string wide);
  // Bytes that are all ASCII.
  static TScriptText Ascii(std::string ascii) {
    TScriptText t;
    t.ascii_ = std::move(ascii);
    t.is_ascii_ = true;
    return t;
  }

  TScriptTextView View() const noexcept {
    return is_ascii_ ? TScriptTextView::Ascii(ascii_) : TScriptTextView(wide_);
  }
  std::size_t size() const noexcept { return is_ascii_ ? ascii_.size() : wide_.size(); }
  bool IsAscii() const noexcept { return is_ascii_; }
  // Empty, its memory given back.
  void Release() noexcept {
    std::string().swap(ascii_);
    std::u16string().swap(wide_);
    is_ascii_ = true;
  }

 private:
  std::string ascii_;
  std::u16string wide_;
  bool is_ascii_ = true;
};

// Whether every byte is below 0x80.
bool IsAsciiText(std::string_view bytes) noexcept;

// UTF-8 to UTF-16; ill-formed input decodes as U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);
// Appends UTF-16 code units as UTF-8 (same rules as Utf16ToUtf8).
void AppendUtf16(std::string& out, std::u16string_view utf16);

// Script lines joined into one text, each line ended by CR LF (line breaks
// inside a line made CR LF as below); decoded as Utf8ToUtf16 decodes their join.
std::u16string LinesToUtf16(const std::vector<std::string>& lines);
// The same characters as LinesToUtf16, held as bytes when all are ASCII.
TScriptText LinesToScriptText(const std::vector<std::string>& lines);
// The characters of UTF-8 text with every line break made CR LF (as
// NormalizeLineBreaks of Utf8ToUtf16), held as bytes when all are ASCII.
TScriptText Utf8ToScriptText(std::string_view utf8);
// The text of script-file bytes (as DecodeScriptBytes) with every line break
// made CR LF, held as bytes when all are ASCII: the bytes themselves when
// their line breaks are CR LF already.
TScriptText ScriptBytesToScriptText(std::string bytes);

// Every line break (CR LF, a lone LF, a lone CR) becomes CR LF, so rules that
// look for CR LF (the end of a line comment, lines that begin with a word) work
// on files written on any system.
std::u16string NormalizeLineBreaks(std::u16string text);
// The same for ASCII (or any UTF-8) bytes.
std::string NormalizeLineBreaks(std::string_view bytes);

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

// The PostgreSQL scanner: what its lexical rules add to the SQL parser base.
#include <algorithm>
#include <array>
#include <string>
#include <type_traits>

#include "parsers/framework/parser_texts.h"
#include "parsers/framework/script_text.h"
#include "parsers/pg/pg_sql_parser.h"
#include "parsers/pg/pg_symbols.h"
#include "rtl/encoding.h"
#include "rtl/text.h"

namespace qln {

namespace {

constexpr bool IsAsciiLetter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
constexpr bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
// PostgreSQL takes every character above ASCII as a letter of a name.
constexpr bool IsIdentStart(char16_t c) {
  return IsAsciiLetter(c) || c == u'_' || c >= 0x80;
}
constexpr bool IsIdentPart(char16_t c) {
  return IsIdentStart(c) || IsDigit(c) || c == u'$';
}
// IsIdentPart of each ASCII character, looked up by the name scanner's loop.
constexpr auto kAsciiIdentPart = [] {
  std::array<bool, 0x80> part{};
  for (char16_t c = 0; c < 0x80; ++c) part[c] = IsIdentPart(c);
  return part;
}();
// A dollar-quote tag is a name without "$": "$fn$", and "$$" without any.
bool IsTagPart(char16_t c) {
  return IsIdentStart(c) || IsDigit(c);
}
int HexValue(char16_t c) {
  if (IsDigit(c)) return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

void TPGSQLParser::ScanSymbol() {
  SyLine = Line;
  SyCol = PosX();
  SyQuoted = false;
  SyBegPos = ix - 1;
  if (IsTerm()) return;
  const char16_t c = ch;
  if (AtEscapeString()) {
    NextCh();
    ReadEscapeString();
    return;
  }
  if (IsIdentStart(c)) {
    ScanFoldedName();
    return;
  }
  switch (c) {
    case u'$': ScanDollar(); return;
    case u':':
      if (PeekCh() == u'=' || PeekCh() == u':') {
        Sy = PeekCh() == u'=' ? pg_sy::kAssign : pg_sy::kCast;
        SkipChars(2);
        return;
      }
      break;
    case u'.':
      if (PeekCh() == u'.') {
        Sy = pg_sy::kRange;
        SkipChars(2);
        return;
      }
      break;
    case u'\'':
      if (!standard_strings_) {
        ReadEscapeString();
        return;
      }
      break;
    case u'!':
      if (PeekCh() == u'=') break;
      [[fallthrough]];
    case u'~':
    case u'#':
    case u'^':
    case u'?':
    case u'`':
      Sy = pg_sy::kOperator;
      NextCh();
      return;
    case u'|':
      if (PeekCh() == u'|') break;
      Sy = pg_sy::kOperator;
      NextCh();
      return;
    default: break;
  }
  TCustomSQLParser::ScanSymbol();
}

void TPGSQLParser::AfterSymbol() {
  if (Sy == kSyString && StrQuoteCh == u'"') {
    Sy = kSyIdent;
    Ident = StrVal;
    SyQuoted = true;
  }
  TCustomSQLParser::AfterSymbol();
}

void TPGSQLParser::NextSymbol() {
  ReadPlainSymbols(
      [this] {
        const char16_t c = ch;
        if (c >= 0x80) return TPlainSymbol::Other;
        if (IsIdentStart(c)) return AtEscapeString() ? TPlainSymbol::Other : TPlainSymbol::Name;
        return ClassOf(CharClasses, c) == TCharClass::Digit ? TPlainSymbol::Number : TPlainSymbol::Other;
      },
      [this] {
        SyLine = Line;
        SyCol = PosX();
        SyQuoted = false;
      },
      [this] { ScanFoldedName(); });
}

void TPGSQLParser::ScanFoldedName() {
  ReadIdent();
  Sy = FindResWord();
  // A keyword keeps its text as written; any other name is folded, as the
  // server folds it.
  if (Sy == kSyIdent)
    for (char& letter : Ident) letter = AsciiLower(letter);
}

void TPGSQLParser::ReadIdent() {
  // The name is taken from the text at once: it holds no line feed, so reading
  // it character by character would only move on.
  const TScriptTextView text = Text();
  const std::size_t at = static_cast<std::size_t>(ix - 2);  // the index of `ch`
  if (AtEnd() || !IsIdentPart(ch) || at >= text.size() || text[at] != ch) {
    std::u16string word;
    while (!AtEnd() && IsIdentPart(ch)) {
      word.push_back(ch);
      NextCh();
    }
    Ident = Utf16ToUtf8(word);
    return;
  }
  std::size_t end = at + 1;
  char16_t units = ch;  // every unit or-ed: below 0x80 for an ASCII name, nearly every one
  text.Visit([&](auto chars) {
    // Plain pointers: indexing the view asks its width at every character.
    const auto* p = chars.data() + end;
    const auto* const last = chars.data() + chars.size();
    for (; p < last; ++p) {
      const char16_t unit = CodeUnit(*p);
      if (!(unit < 0x80 ? kAsciiIdentPart[unit] : IsIdentPart(unit))) break;
      units |= unit;
    }
    end = static_cast<std::size_t>(p - chars.data());
  });
  // An ASCII text's bytes are the name's UTF-8: copied at once. An ASCII
  // name in a wider text narrows unit by unit.
  const TScriptTextView word = text.substr(at, end - at);
  if (word.IsAscii()) {
    word.Visit([&](auto chars) {
      if constexpr (std::is_same_v<typename decltype(chars)::value_type, char>) Ident.assign(chars);
    });
  } else if (units < 0x80) {
    Ident.resize(word.size());
    for (std::size_t i = 0; i < word.size(); ++i) Ident[i] = static_cast<char>(word[i]);
  } else {
    Ident.clear();
    word.AppendUtf8(Ident);
  }
  SkipRun(static_cast<int>(word.size()));
}

const std::string& TPGSQLParser::GetSymbolName(TSymbol aSy) const {
  static const std::string operator_name = "<operator>";
  if (aSy == pg_sy::kOperator) return operator_name;
  return TCustomSQLParser::GetSymbolName(aSy);
}

void TPGSQLParser::ScanDollar() {
  if (IsDigit(PeekCh())) {
    // $1: a parameter of a function body, never the tag of a string.
    std::u16string name(1, u'$');
    NextCh();
    while (!AtEnd() && IsDigit(ch)) {
      name.push_back(ch);
      NextCh();
    }
    Sy = kSyIdent;
    Ident = Utf16ToUtf8(name);
    return;
  }
  Sy = kSyString;
  StrQuoteCh = u'$';
  StrVal = ReadString();
}

std::string TPGSQLParser::ReadString() {
  if (ch != u'$') return TCustomSQLParser::ReadString();
  const TScriptTextView text = Text();
  const std::size_t open = static_cast<std::size_t>(ix - 2);  // the index of `ch`
  std::size_t end_tag = open + 1;
  if (end_tag < text.size() && text[end_tag] != u'$') {
    if (!IsIdentStart(text[end_tag])) end_tag = text.size();
    while (end_tag < text.size() && IsTagPart(text[end_tag])) ++end_tag;
  }
  if (end_tag >= text.size() || text[end_tag] != u'$') {
    // Neither a parameter nor a tag: a lone "$" is no symbol of the language.
    std::string msg(parser_text::kInvalidChar);
    msg += "\"$\".";
    ErrMsg(msg);
    NextCh();
    Sy = pg_sy::kOperator;
    return {};
  }
  const int beg_line = Line, beg_col = PosX();
  const TScriptTextView tag = text.substr(open, end_tag - open + 1);
  const std::size_t body = open + tag.size();
  std::size_t close = text.find(tag, body);
  const bool closed = close != TScriptTextView::npos;
  if (!closed) close = text.size();
  std::string value = text.substr(body, close - body).ToUtf8();
  // Stepped over character by character, so lines are counted.
  const std::size_t past = closed ? close + tag.size() : text.size();
  while (!AtEnd() && static_cast<std::size_t>(ix - 2) < past) NextCh();
  if (!closed) ErrMsgAt(Unclosed(parser_text::kUnclosedString, beg_line, beg_col), beg_col, beg_line);
  return value;
}

void TPGSQLParser::ReadEscapeString() {
  // With `ch` on the opening quote of E'...' (or of '...' while
  // standard_conforming_strings is off): a backslash escapes the character
  // after it, so E'it\'s' is one string.
  const int beg_line = Line, beg_col = PosX();
  std::u16string out;
  bool closed = false;
  NextCh();
  while (!AtEnd()) {
    if (ch == u'\'') {
      if (PeekCh() == u'\'') {
        out.push_back(u'\'');
        SkipChars(2);
        continue;
      }
      NextCh();
      closed = true;
      break;
    }
    if (ch != u'\\' || ix > TextLength()) {
      out.push_back(ch);
      NextCh();
      continue;
    }
    NextCh();  // onto the escaped character
    const char16_t e = ch;
    switch (e) {
      case u'b':
        out.push_back(8);
        NextCh();
        break;
      case u'f':
        out.push_back(12);
        NextCh();
        break;
      case u'n':
        out.push_back(10);
        NextCh();
        break;
      case u'r':
        out.push_back(13);
        NextCh();
        break;
      case u't':
        out.push_back(9);
        NextCh();
        break;
      case u'x':
      case u'u':
      case u'U': {
        const int digits = e == u'x' ? 2 : e == u'u' ? 4 : 8;
        NextCh();
        char32_t value = 0;
        int n = 0;
        while (n < digits && !AtEnd() && HexValue(ch) >= 0) {
          value = value * 16 + static_cast<char32_t>(HexValue(ch));
          NextCh();
          ++n;
        }
        if (n == 0)
          out.push_back(e);  // "\x" without digits is the letter itself
        else
          AppendUtf16Units(out, value);
        break;
      }
      default:
        if (e >= u'0' && e <= u'7') {
          char32_t value = 0;
          for (int n = 0; n < 3 && !AtEnd() && ch >= u'0' && ch <= u'7'; ++n) {
            value = value * 8 + static_cast<char32_t>(ch - u'0');
            NextCh();
          }
          AppendUtf16Units(out, value & 0xFF);
        } else {
          out.push_back(e);
          NextCh();
        }
        break;
    }
  }
  if (!closed) StringNeverClosed(beg_line, beg_col);
  Sy = kSyString;
  StrQuoteCh = u'\'';
  StrVal = Utf16ToUtf8(out);
}

void TPGSQLParser::StringNeverClosed(int aLine, int aCol) {
  ErrMsgAt(Unclosed(parser_text::kUnclosedString, aLine, aCol), aCol, aLine);
}

bool TPGSQLParser::ReadComment() {
  if (ch == u'/' && PeekCh() == u'*') {
    ReadNestedComment();
  } else if (ch == u'-' && PeekCh() == u'-') {
    ReadLineComment(2, Comment);
  } else {
    return false;
  }
  if (DebugLogOptions.Contains(TDebugLogOption::dlComment)) DoLogNextLine("Comment: " + Comment);
  return true;
}

void TPGSQLParser::ReadNestedComment() {
  const int beg_line = Line, beg_col = PosX();
  std::u16string text;
  int depth = 1;
  bool closed = false;
  SkipChars(2);
  while (!AtEnd()) {
    if (ch == u'*' && PeekCh() == u'/') {
      SkipChars(2);
      if (--depth == 0) {
        closed = true;
        break;
      }
      text += u"*/";
    } else if (ch == u'/' && PeekCh() == u'*') {
      SkipChars(2);
      ++depth;
      text += u"/*";
    } else {
      text.push_back(ch);
      TakeRunAhead(text, u"*/");
      NextCh();
    }
  }
  Comment = Utf16ToUtf8(text);
  if (!closed) ErrMsgAt(Unclosed(parser_text::kUnclosedComment, beg_line, beg_col), beg_col, beg_line);
}

}  // namespace qln

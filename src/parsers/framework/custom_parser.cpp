#include "parsers/framework/custom_parser.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "parsers/framework/parser_texts.h"
#include "parsers/framework/script_text.h"
#include "rtl/encoding.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TDatabaseType;
using enum TMsgType;
using enum TDebugLogOption;

// The names of the base symbols, so that messages can print them.
constexpr TResWordSymb kBaseSymbolNames[] = {
    {"<EOF>", 0},
    {"<Ident>", 1},
    {"<Float value>", 2},
    {"<String value>", 3},
    {"<Integer value>", 4},
    {"<(>", 5},
    {"<)>", 6},
    {"<,>", 7},
    {"<->", 8},
    {"<+>", 9},
    {"<*>", 10},
    {"</>", 11},
    {"<Terminator>", 12},
    {"<;>", 13},
    {"<=>", 14},
    {"<.>", 15},
    {"<:>", 16},
    {"<||>", 17},
    {"\"<\"", 18},
    {"\">\"", 19},
    {"\"<=\"", 20},
    {"\">=\"", 21},
    {"[<>]", 22},
    {"<==>", 23},
    {"<[>", 24},
    {"<]>", 25},
    {"<@>", 26},
    {"\\", 27},
    {"%", 28},
    {"<&>", 29},
};

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
char16_t AsciiUpper16(char16_t c) {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

// What ends a run of a string's plain characters: its quote and, in MySQL,
// the backslash of an escape.
class TStringStops {
 public:
  TStringStops(char16_t quote, bool backslash_escapes) : chars_{quote, u'\\'}, count_(backslash_escapes ? 2 : 1) {}
  TStringStops(const TStringStops&) = delete;
  TStringStops& operator=(const TStringStops&) = delete;
  operator std::u16string_view() const { return {chars_, count_}; }

 private:
  char16_t chars_[2];
  std::size_t count_;
};

// The character a MySQL backslash escape stands for.
char16_t MySqlEscape(char16_t c) {
  switch (c) {
    case u'r': return u'\r';
    case u'n': return u'\n';
    case u't': return u'\t';
    case u'b': return 8;
    case u'z': return 26;
    case u'0': return 0;
    default: return c;
  }
}

// UpperText in place: ASCII letters folded where they stand, and only a name
// beyond ASCII rebuilt (UpperText gives the same for it whatever the case of
// its ASCII letters).
void UpperInPlace(std::string& name) {
  unsigned char beyond_ascii = 0;
  for (char& c : name) {
    beyond_ascii |= static_cast<unsigned char>(c);
    c = AsciiUpper(c);
  }
  if (beyond_ascii >= 0x80) name = UpperText(name);
}

// 32-bit value of plain digits; 0 when they do not fit.
int DigitsValue(std::string_view digits) {
  int value = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return (ec == std::errc() && p == digits.data() + digits.size()) ? value : 0;
}
// 32-bit value of a number without a point. Digits that do not fit, and an
// exponent whose value is no 32-bit integer, give 0: the text stays in StrVal.
int IntegerValue(std::string_view digits) {
  auto e = digits.find_first_of("eE");
  if (e == std::string_view::npos) return DigitsValue(digits);
  double value = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || p != digits.data() + digits.size()) return 0;
  if (value < -2147483648.0 || value > 2147483647.0) return 0;
  return static_cast<int>(value);
}

}  // namespace

const std::string TSymbolName::kNone;

std::string operator+(const std::string& a, const TSymbolName& b) {
  return a + b.Text();
}
std::string operator+(std::string&& a, const TSymbolName& b) {
  return std::move(a) + b.Text();
}
std::string operator+(const char* a, const TSymbolName& b) {
  return a + b.Text();
}

TCustomParser::TCustomParser(TCustomExtract* aExtractor, std::span<const TResWordSymb> aResWords,
                             const TCharClasses& aCharClasses)
    : CharClasses(aCharClasses), extractor_(aExtractor), dialect_res_words_(aResWords) {
  Objs = ModelOfExtractor(aExtractor);
  InitResWords();
  SetTerm(";");
}

TCustomParser::~TCustomParser() = default;

void TCustomParser::InitResWords() {
  res_word_list_.Clear();
  res_word_list_.AddResWords(kBaseSymbolNames);
  res_word_list_.AddResWords(dialect_res_words_);
}

// ---- Entry points ----

bool TCustomParser::ParseFile(const std::string& aFileName, TCustomObjs* aObjs) {
  Objs = AsObjs(aObjs);
  ReleaseLookups();  // a read that ended by an exception may have left another model's
  LoadText(TScriptText());
  lines_count_ = 0;
  std::optional<std::string> bytes = ReadFileBytes(aFileName);
  if (!bytes) {
    ErrMsgAt(std::string(parser_text::kCannotOpenFile) + "\"" + aFileName + "\".", 0, 0);
    return false;
  }
  TScriptText text = ScriptBytesToScriptText(std::move(*bytes));
  bytes.reset();
  lines_count_ =
      static_cast<int>(text.View().Visit([](auto t) { return std::count(t.begin(), t.end(), '\n'); }));
  LoadText(std::move(text));
  DoProgressUpdate();
  DoLogNextLine(std::string(parser_text::kParseFile) + aFileName);
  ParseText();
  ReleaseText();
  return true;
}

void TCustomParser::ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs) {
  Objs = AsObjs(aObjs);
  ReleaseLookups();  // a read that ended by an exception may have left another model's
  // Decoded line by line into the parser's own text, without a joined copy
  // beside it.
  LoadText(LinesToScriptText(aScript));
  lines_count_ = static_cast<int>(aScript.size());
  DoProgressUpdate();
  DoLogNextLine(std::string(parser_text::kParseScript) + script_file_name_);
  ParseText();
  ReleaseText();
}

void TCustomParser::ReleaseText() {
  // The text goes before the links that follow a parse add to the model;
  // positions of the run are not valid after it.
  loaded_.Release();
  text_ = {};
  ch = 0;
  ReleaseLookups();
}

void TCustomParser::ParseText() {
  do {
    NextSymbol();
  } while (Sy != kSyEOF);
}

// ---- Text access ----

void TCustomParser::SetTerm(std::string_view s) {
  term_str_ = s;
  term_ = Utf8ToUtf16(s);
}

void TCustomParser::SetText(std::string_view s) {
  LoadText(Utf8ToScriptText(s));
}

void TCustomParser::LoadText(TScriptText text) {
  loaded_ = std::move(text);
  text_ = loaded_.View();
  ix = 1;
  Line = 1;
  ChPos = 1;
  ch = 0;
  Sy = kSyEOF;
  SyBegPos = 1;
  StBegPos = 1;
  NextCh();
}

TScriptText TCustomParser::TakeText() {
  TScriptText taken = std::move(loaded_);
  loaded_ = {};
  text_ = {};
  return taken;
}

void TCustomParser::PutTextBack(TScriptText aText) {
  loaded_ = std::move(aText);
  // A short text's characters move with it: the view is made again.
  text_ = loaded_.View();
}

std::string TCustomParser::GetText(int from, int count) const {
  if (from < 1) {
    count += from - 1;
    from = 1;
  }
  if (count <= 0 || from > TextLength()) return {};
  std::string out;
  text_.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(count)).AppendUtf8(out);
  return out;
}

// ---- Reporting ----

void TCustomParser::ErrMsg(std::string_view msg) {
  if (!msg_mngr_.IsErr()) DoErrorMessage(std::string(msg) + GetScriptInfo());
  msg_mngr_.AddScriptMsg(msg, script_file_name_, PosX(), PosY(), mt_Err);
}

void TCustomParser::ErrMsgAt(std::string_view msg, int aPosX, int aPosY) {
  // Through ErrMsg, so that a dialect's override (which names the object being
  // re-read) handles these messages too; list entry and event text both carry
  // the given position.
  const int line = Line, ch_pos = ChPos;
  Line = aPosY;
  ChPos = aPosX + 1;
  ErrMsg(msg);
  Line = line;
  ChPos = ch_pos;
}

void TCustomParser::WrnMsg(std::string_view WrnStr) {
  msg_mngr_.AddScriptMsg(WrnStr, script_file_name_, PosX(), PosY(), mt_Wrn);
}

std::string TCustomParser::GetScriptInfo() {
  std::string s(kCrLf);
  s += parser_text::kScript;
  s += script_file_name_;
  s += parser_text::kLine;
  s += std::to_string(Line);
  s += parser_text::kPos;
  s += std::to_string(ChPos);
  s += kCrLf;
  return s;
}

void TCustomParser::DoErrorMessage(const std::string& text) {
  if (OnErrorMessage)
    OnErrorMessage(this, text);
  else
    DefaultShowMessage(std::string(parser_text::kErrorPrefix) + text);
}

void TCustomParser::DoDebugMessage(const std::string& text) {
  if (OnDebugMessage) OnDebugMessage(this, text);
}

std::string TCustomParser::Unclosed(std::string_view what, int aLine, int aCol) const {
  std::string s(what);
  s += parser_text::kUnclosedBegin;
  s += std::to_string(aLine);
  s += parser_text::kUnclosedColumn;
  s += std::to_string(aCol);
  s += parser_text::kUnclosedEnd;
  return s;
}

// ---- Hand-over ----

void TCustomParser::AddStatement(TStatType aTyp, const std::string& aObjName, TDbObject aObjType,
                                 TDbOperation aOperation, const std::string& aOwnName, TObject*& Statement) {
  Statement = nullptr;
  if (!OnAddStatement) return;
  OnAddStatement(this, Trim(GetText(StBegPos, SyBegPos - StBegPos)), aTyp, aObjName, aObjType, aOperation,
                 aOwnName, Statement);
}

void TCustomParser::AddStatementText(const std::string& aText, TStatType aTyp, const std::string& aObjName,
                                     TDbObject aObjType, TDbOperation aOperation, const std::string& aOwnName,
                                     TObject*& Statement) {
  if (!OnAddStatement) return;
  Statement = nullptr;
  OnAddStatement(this, aText, aTyp, aObjName, aObjType, aOperation, aOwnName, Statement);
}

// ---- Symbol reading ----

void TCustomParser::SkipChars(int n) {
  for (int i = 0; i < n; ++i) NextCh();
}

void TCustomParser::NextSymbol() {
  ReadSymbolFrom(ix - 1);
}

void TCustomParser::ReadSymbolFrom(int begin) {
  Sy = kSyEOF;
  // Where the symbol begins unless its rule says otherwise: before the blanks
  // (the terminator's rules keep it there).
  SyBegPos = begin;
  if (AtEnd()) {
    SyBegPos = ix;
    return;
  }
  while (SkipBlanksAndComments()) {
  }
  if (AtEnd()) {
    SyBegPos = ix;
    return;
  }
  const int start = ix;
  SkipBlanks();
  ScanSymbol();
  AfterSymbol();
  if (ix == start && !AtEnd()) {
    // A scanner rule that consumed nothing would hang the statement loop: report
    // it as an error (the run must not count as a success) and skip the character.
    ErrMsg(std::string(parser_text::kParser) + std::string(ClassName()) +
           std::string(parser_text::kDeadlock));
    NextCh();
  }
  if (DebugLogOptions.Contains(dlSymbol)) {
    std::string s = "(" + std::to_string(Line) + "," + std::to_string(ChPos) + ") " + GetSymbolName(Sy) +
                    ": " + std::to_string(Sy);
    if (Sy == kSyIdent) {
      s += " =" + Ident;
    } else if (Sy == kSyInteger) {
      s += " =" + std::to_string(IntVal);
    } else if (Sy == kSyString) {
      std::string q = Utf16ToUtf8(std::u16string_view(&StrQuoteCh, 1));
      s += " =" + q + StrVal + q;
    }
    DoLogNextLine(s);
  }
  SyResWord = TSymbolName(GetSymbolName(Sy));
}

bool TCustomParser::SpacedOperators() const {
  // T-SQL accepts blanks and line breaks inside < =, < > and > =.
  return database_type_ == dbMSSQL || database_type_ == dbSybaseASE;
}

void TCustomParser::ScanOperator(TSymbol single, char16_t second1, TSymbol sy1, char16_t second2,
                                 TSymbol sy2) {
  NextCh();
  if (SpacedOperators() && IsBlankChar(ch)) {
    // Look past the blanks first: when no second character follows, the blanks
    // stay unread, as after any other symbol.
    std::size_t j = static_cast<std::size_t>(ix - 1);
    while (j < text_.size() && (IsBlankChar(text_[j]) || text_[j] == kCtrlZ)) ++j;
    if (j < text_.size() && second1 != 0 && (text_[j] == second1 || (second2 != 0 && text_[j] == second2))) {
      while (static_cast<std::size_t>(ix) < j + 2) NextCh();
    }
  }
  if (second1 != 0 && ch == second1) {
    Sy = sy1;
    NextCh();
  } else if (second2 != 0 && ch == second2) {
    Sy = sy2;
    NextCh();
  } else {
    Sy = single;
  }
}

void TCustomParser::ScanInvalidChar() {
  std::u16string_view shown(&ch, 1);
  char16_t pair[2] = {ch, PeekCh()};
  const bool surrogate_pair = ch >= 0xD800 && ch <= 0xDBFF && pair[1] >= 0xDC00 && pair[1] <= 0xDFFF;
  if (surrogate_pair) shown = std::u16string_view(pair, 2);
  std::string msg(parser_text::kInvalidChar);
  msg += '"';
  AppendUtf16(msg, shown);
  msg += "\".";
  ErrMsg(msg);
  NextCh();
  if (surrogate_pair) NextCh();
}

void TCustomParser::ScanSymbol() {
  using enum TCharClass;
  SyBegPos = ix - 1;
  switch (ClassOf(CharClasses, ch)) {
    case Letter: ScanName(); break;
    case Digit: IntVal = ReadNumber(); break;
    case Dot:
      if (IsDigit(PeekCh())) {
        IntVal = ReadNumber();
      } else {
        Sy = kSyDot;
        NextCh();
      }
      break;
    case Quote:
      Sy = kSyString;
      StrQuoteCh = ch;
      StrVal = ReadString();
      break;
    case LParen: ScanSingle(kSyLParen); break;
    case RParen: ScanSingle(kSyRParen); break;
    case Comma: ScanSingle(kSyComma); break;
    case Minus: ScanSingle(kSyMinus); break;
    case Plus: ScanSingle(kSyPlus); break;
    case Star: ScanSingle(kSyStar); break;
    case Slash: ScanSingle(kSySlash); break;
    case Semicolon: ScanSingle(kSySemicolon); break;
    case Colon: ScanSingle(kSyColon); break;
    case At: ScanSingle(kSyAt); break;
    case LBracket: ScanSingle(kSyLBracket); break;
    case RBracket: ScanSingle(kSyRBracket); break;
    case Backslash: ScanSingle(kSyBackslash); break;
    case Percent: ScanSingle(kSyPercent); break;
    case Ampersand: ScanSingle(kSyAmpersand); break;
    case Less: ScanOperator(kSyLess, u'=', kSyLessEqual, u'>', kSyNotEqual); break;
    case Greater: ScanOperator(kSyGreater, u'=', kSyGreaterEqual, 0, kSyEOF); break;
    case Equal:
      NextCh();
      if (ch == u'=') {
        Sy = kSyDoubleEqual;
        NextCh();
      } else {
        Sy = kSyEqual;
      }
      break;
    case Bang:
      // A "!" without "=" forms no symbol here; dialects that use it scan it themselves.
      if (PeekCh() == u'=') {
        Sy = kSyNotEqual;
        SkipChars(2);
      } else {
        ScanInvalidChar();
      }
      break;
    case Space:
    case Invalid: ScanInvalidChar(); break;
  }
  AfterSymbol();
}

void TCustomParser::ScanName() {
  Sy = kSyIdent;
  ReadIdent();
  Sy = FindResWord();
  if (Sy == kSyIdent) UpperInPlace(Ident);
}

bool TCustomParser::PassBlanksToPlainSymbol() {
  if (DebugLogOptions.Contains(dlSymbol)) return false;
  if (AtBlank()) TCustomParser::SkipBlanksAndComments();
  return term_.empty() || ch != term_[0];
}

TSymbol TCustomParser::PunctuationAt() const {
  switch (ClassOf(CharClasses, ch)) {
    case TCharClass::LParen: return kSyLParen;
    case TCharClass::RParen: return kSyRParen;
    case TCharClass::Comma: return kSyComma;
    default: return kSyEOF;
  }
}

void TCustomParser::SkipBlanks() {
  Ident.clear();
  while (!AtEnd() && IsBlankChar(ch)) NextCh();
}

bool TCustomParser::SkipBlanksAndComments() {
  if (AtEnd() || !IsBlankChar(ch)) return false;
  while (!AtEnd() && IsBlankChar(ch)) NextCh();
  return true;
}

void TCustomParser::ReadIdent() {
  Ident.clear();
  while (ch < 256 && IdentCharSet[ch] && !AtEnd()) {
    const std::size_t at = static_cast<std::size_t>(ix - 2);  // the index of `ch`
    if (ch < 0x80 && ch != u'\n' && at < text_.size() && text_[at] == ch) {
      // A run of ASCII identifier characters is taken at once: no line feed or
      // Ctrl-Z in it, so reading it character by character would only move on.
      const std::size_t end = text_.Visit([&](auto text) {
        // Plain pointers: the name is found, then copied whole.
        const TIdentCharSet& ident = IdentCharSet;
        const auto* const first = text.data() + at;
        const auto* const last = text.data() + text.size();
        const auto* end = first + 1;
        if (ident[u'\n'] || ident[kCtrlZ]) {
          while (end < last && CodeUnit(*end) < 0x80 && ident[CodeUnit(*end)] && CodeUnit(*end) != u'\n' &&
                 CodeUnit(*end) != kCtrlZ)
            ++end;
        } else {
          // Neither is an identifier character (no dialect makes them one): the
          // class test alone ends the run.
          while (end < last && CodeUnit(*end) < 0x80 && ident[CodeUnit(*end)]) ++end;
        }
        const std::size_t held = Ident.size(), count = static_cast<std::size_t>(end - first);
        Ident.resize(held + count);
        if constexpr (std::is_same_v<typename decltype(text)::value_type, char>) {
          std::memcpy(Ident.data() + held, first, count);  // ASCII bytes are the name's UTF-8
        } else {
          // ASCII narrows unit by unit, without AppendUtf16's encoding.
          char* out = Ident.data() + held;
          for (const auto* p = first; p < end; ++p) *out++ = static_cast<char>(*p);
        }
        return static_cast<std::size_t>(end - text.data());
      });
      SkipRun(static_cast<int>(end - at));
      continue;
    }
    if (ch < 0x80) {
      Ident.push_back(static_cast<char>(ch));
    } else {
      AppendUtf16(Ident, std::u16string_view(&ch, 1));
    }
    NextCh();
  }
}

TSymbol TCustomParser::FindResWord() {
  const TSymbol sy = res_word_list_.GetSymbolByWord(Ident);
  return sy == kSyEOF ? kSyIdent : sy;
}

int TCustomParser::ReadNumber() {
  // The digits, one point and an exponent with its sign; "1..5" stops before the
  // two points, so a range reads as integer, "..", integer.
  if (IsDigit(ch)) {
    // Digits followed by no point or exponent, nearly every number of a
    // script, are taken at once.
    const std::size_t from = static_cast<std::size_t>(ix - 1);  // the index after `ch`
    std::size_t end = from;
    while (end < text_.size() && IsDigit(text_[end])) ++end;
    const char16_t next = end < text_.size() ? AsciiUpper16(text_[end]) : 0;
    if (next != u'.' && next != u'E') {
      StrVal.assign(1, static_cast<char>(ch));
      for (std::size_t i = from; i < end; ++i) StrVal.push_back(static_cast<char>(text_[i]));
      Sy = kSyInteger;
      SkipRun(static_cast<int>(end - from) + 1);
      return DigitsValue(StrVal);
    }
  }
  StrVal.clear();
  bool allow_point = true, allow_e = true, allow_sign = false;
  for (;;) {
    const char16_t p = AsciiUpper16(PeekCh());
    const bool allowed = IsDigit(p) || (p == u'.' && allow_point) || (p == u'E' && allow_e) ||
                         ((p == u'+' || p == u'-') && allow_sign);
    if (!allowed || (PeekCh() == u'.' && PeekCh2() == u'.')) break;
    StrVal.push_back(static_cast<char>(ch));
    if (p == u'.') allow_point = false;
    if (p == u'E') {
      allow_sign = true;
      allow_point = false;
      allow_e = false;
    }
    if (p == u'+' || p == u'-') allow_sign = false;
    NextCh();
  }
  StrVal.push_back(static_cast<char>(ch));
  int result = 0;
  if (StrVal.find('.') != std::string::npos) {
    FloatVal = 0;
    std::from_chars(StrVal.data(), StrVal.data() + StrVal.size(), FloatVal);  // "1." and ".5" read as well
    Sy = kSyFloat;
  } else {
    result = IntegerValue(StrVal);
    Sy = kSyInteger;
  }
  NextCh();
  return result;
}

std::string TCustomParser::ReadString() {
  const char16_t q = ch;
  const TStringStops stops(q, database_type_ == dbMySQL);
  const int beg_line = Line, beg_col = PosX();
  scratch_.clear();
  NextCh();
  bool closed = false;
  for (;;) {
    if (ch == q && PeekCh() == q) {
      scratch_.push_back(q);
      SkipChars(2);
    } else if (database_type_ == dbMySQL && ch == u'\\' && ix <= TextLength()) {
      scratch_.push_back(MySqlEscape(PeekCh()));
      SkipChars(2);
    } else if (ch != q && !AtEnd()) {
      scratch_.push_back(ch);
      TakeRunAhead(scratch_, stops);
      NextCh();
    } else {
      closed = ch == q && !AtEnd();
      NextCh();
      break;
    }
  }
  if (!closed) ErrMsgAt(Unclosed(parser_text::kUnclosedString, beg_line, beg_col), beg_col, beg_line);
  return Utf16ToUtf8(scratch_);
}

bool TCustomParser::CopyQuoted(std::u16string& out) {
  // With `ch` on the opening quote; stops with `ch` on the closing quote.
  const char16_t q = ch;
  const TStringStops stops(q, database_type_ == dbMySQL);
  out.push_back(q);
  NextCh();
  while (!AtEnd()) {
    if (ch == q && PeekCh() == q) {
      out.push_back(q);
      out.push_back(q);
      SkipChars(2);
    } else if (database_type_ == dbMySQL && ch == u'\\' && ix <= TextLength()) {
      out.push_back(ch);
      out.push_back(PeekCh());
      SkipChars(2);
    } else if (ch == q) {
      return true;
    } else {
      out.push_back(ch);
      TakeRunAhead(out, stops);
      NextCh();
    }
  }
  return false;
}

bool TCustomParser::CopyComment(std::u16string& out) {
  // With `ch` on the first character of "--" or "/*"; stops with `ch` on the
  // comment's last character, which the caller appends.
  if (ch == u'-') {
    while (ix <= TextLength() && PeekCh() != u'\r' && PeekCh() != u'\n') {
      out.push_back(ch);
      NextCh();
    }
    return true;
  }
  out.push_back(ch);
  NextCh();  // onto the asterisk, which cannot also close the comment
  out.push_back(ch);
  NextCh();
  while (!AtEnd()) {
    if (ch == u'*' && PeekCh() == u'/') {
      out.push_back(ch);
      NextCh();
      return true;
    }
    out.push_back(ch);
    TakeRunAhead(out, u"*");
    NextCh();
  }
  return false;
}

void TCustomParser::ReadExpression(std::string& text) {
  text.clear();
  while (!AtEnd() && (IsBlankChar(ch) || ch == 0)) NextCh();
  if (AtEnd()) return;
  const int beg_line = Line, beg_col = PosX();
  scratch_.clear();
  int depth = 0;
  bool unclosed_inner = false;
  for (;;) {
    if (ch == u'(') {
      ++depth;
    } else if (ch == u')') {
      --depth;
    } else if (depth > 0 && ClassOf(CharClasses, ch) == TCharClass::Quote) {
      // A parenthesis inside a string literal is text, not nesting.
      const int str_line = Line, str_col = PosX();
      if (!CopyQuoted(scratch_)) {
        ErrMsgAt(Unclosed(parser_text::kUnclosedString, str_line, str_col), str_col, str_line);
        unclosed_inner = true;
        break;
      }
    } else if (depth > 0 && ((ch == u'-' && PeekCh() == u'-') || (ch == u'/' && PeekCh() == u'*'))) {
      // So is a quote or a parenthesis inside a comment ("-- don't"): without this
      // the apostrophe would open a string that swallows the rest of the text.
      const int com_line = Line, com_col = PosX();
      if (!CopyComment(scratch_)) {
        ErrMsgAt(Unclosed(parser_text::kUnclosedComment, com_line, com_col), com_col, com_line);
        unclosed_inner = true;
        break;
      }
    }
    scratch_.push_back(ch);
    // A ")" with nothing open is one character, like any other that is no "(":
    // counting on below zero would swallow the rest of the script.
    if (depth <= 0) break;
    NextCh();
    if (AtEnd()) break;
  }
  if (depth > 0 && !unclosed_inner)
    ErrMsgAt(Unclosed(parser_text::kUnclosedExpression, beg_line, beg_col), beg_col, beg_line);
  NextCh();
  text = Utf16ToUtf8(scratch_);
  if (DebugLogOptions.Contains(dlExpr)) DoLogNextLine(std::string(parser_text::kExpression) + text);
}

void TCustomParser::SkipToEOL() {
  while (!AtEnd() && !(PeekCh() == u'\r' && PeekCh2() == u'\n')) NextCh();
  NextCh();
}

bool TCustomParser::IsTerm() {
  // Asked before every symbol: most start with another character than the
  // terminator, and are answered here without the frame the rest needs.
  const std::size_t at = static_cast<std::size_t>(ix - 2);  // index of `ch`; beyond the text while ix < 2
  if (at >= text_.size() || text_[at] != term_[0]) return false;
  return TakeTerm();
}

bool TCustomParser::TakeTerm() {
  if (term_.empty() || AtEnd() || ix < 2) return false;
  const std::size_t at = static_cast<std::size_t>(ix - 2);  // index of `ch`
  if (text_.substr(at, term_.size()) != term_) return false;
  Sy = kSyTerm;
  SkipChars(static_cast<int>(term_.size()));
  return true;
}

const std::string& TCustomParser::GetSymbolName(TSymbol aSy) const {
  return res_word_list_.GetWordBySymbol(aSy);
}

void TCustomParser::ReadBlockComment(std::string& comment) {
  comment.clear();
  const int beg_line = Line, beg_col = PosX();
  NextCh();  // onto the asterisk
  scratch_.clear();
  bool closed = false;
  for (;;) {
    if (PeekCh() == u'*' && PeekCh2() == u'/') {
      closed = true;
      break;
    }
    if (ix > TextLength()) break;
    NextCh();
    scratch_.push_back(ch);
    TakeRunAhead(scratch_, u"*");
  }
  SkipChars(3);
  AppendUtf16(comment, scratch_);
  if (!closed) ErrMsgAt(Unclosed(parser_text::kUnclosedComment, beg_line, beg_col), beg_col, beg_line);
}

void TCustomParser::ReadLineComment(int marker_len, std::string& comment) {
  comment.clear();
  SkipChars(marker_len - 1);  // onto the marker's last character
  // The rest of the line at once: it holds no line feed to count.
  const std::size_t from = std::min(static_cast<std::size_t>(ix - 1), text_.size());
  std::size_t to = text_.find(u'\n', from);
  if (to == TScriptTextView::npos) to = text_.size();
  const TScriptTextView rest = text_.substr(from, to - from);
  if (rest.find(kCtrlZ) == TScriptTextView::npos) {
    rest.AppendUtf8(comment);
  } else {
    scratch_ = rest.ToUtf16();
    std::replace(scratch_.begin(), scratch_.end(), kCtrlZ, u' ');
    AppendUtf16(comment, scratch_);
  }
  SkipRun(static_cast<int>(rest.size()) + 1);
}

// ---- Grammar helpers ----

bool TCustomParser::Check(TSymbol aSy) {
  if (Sy == aSy) return true;
  std::string msg(parser_text::kMissing);
  msg += aSy == kSyTerm ? std::string(parser_text::kMissingTerm) : GetSymbolName(aSy);
  msg += " (";
  msg += GetSymbolName(Sy);
  if (Sy == kSyIdent) msg += ": " + Ident;
  msg += ")";
  ErrMsg(msg);
  return false;
}

void TCustomParser::CheckNext(TSymbol aSy) {
  Check(aSy);
  NextSymbol();
}

void TCustomParser::NextCheck(TSymbol aSy) {
  NextSymbol();
  Check(aSy);
}

bool TCustomParser::IsIdent(std::string_view word) {
  return Sy == kSyIdent && UpperText(Ident) == UpperText(word);
}

void TCustomParser::MustBe(std::string_view word) {
  if (!IsIdent(word)) ErrMsg(std::string(parser_text::kMustBe) + UpperText(word));
}

void TCustomParser::ParsePrecision(int& aPrecision, int& aScale) {
  NextSymbol();
  if (Sy != kSyLParen) {
    aPrecision = 9;
    aScale = 0;
    return;
  }
  NextSymbol();
  if (Check(kSyInteger)) aPrecision = IntVal;
  NextSymbol();
  aScale = 0;
  if (Sy == kSyComma) {
    NextSymbol();
    if (Check(kSyInteger)) aScale = IntVal;
    NextSymbol();
  }
  CheckNext(kSyRParen);
}

std::string TCustomParser::GenComment(std::string_view Comment) const {
  return "/* " + std::string(Comment) + " */";
}

void TCustomParser::SetDatabaseType(TDatabaseType Value) {
  database_type_ = Value;
  SetModelDatabaseType(Value);
}

}  // namespace qln

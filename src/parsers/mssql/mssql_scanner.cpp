// The T-SQL scanner and the readers of multi-part names.
#include <string>

#include "core/model/field.h"
#include "core/model/key_columns.h"
#include "core/model/objs.h"
#include "parsers/framework/parser_texts.h"
#include "parsers/framework/script_text.h"
#include "parsers/mssql/mssql_parser.h"
#include "parsers/mssql/mssql_parser_texts.h"
#include "parsers/mssql/mssql_symbols.h"
#include "rtl/text.h"

namespace qln {

namespace {

using namespace tsql_sy;

bool IsAsciiLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
bool IsHexDigit(char16_t c) {
  return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}
bool IsCyrillic(char16_t c) {
  return c >= 0x410 && c <= 0x44F;
}
char16_t Upper16(char16_t c) {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

constexpr std::u16string_view kConversation = u"CONVERSATION";

}  // namespace

// ---- Characters of names

bool TMSSQLParser::IsNameChar(char16_t c) const {
  if (c < 256) return IdentCharSet[c];
  return traits_.WideLetters && IsCyrillic(c);
}

bool TMSSQLParser::IsNameStart(char16_t c) const {
  if (IsAsciiLetter(c) || c == u'_' || c == u'@' || c == u'$') return true;
  // Multiplication and division signs are no letters.
  if (c >= 192 && c <= 255) return traits_.WideLetters && c != 215 && c != 247;
  return traits_.WideLetters && IsCyrillic(c);
}

void TMSSQLParser::ReadIdent() {
  Ident.clear();
  if (AtEnd() || !IsNameChar(ch)) return;
  // The name stands whole in the text from `ch` on: converted in one piece.
  const TScriptTextView text = Text();
  const std::size_t at = static_cast<std::size_t>(ix - 2);  // the index of `ch`
  std::size_t n = 1;
  while (at + n < text.size() && IsNameChar(text[at + n])) ++n;
  text.substr(at, n).AppendUtf8(Ident);
  // No line break is a name character.
  SkipRun(static_cast<int>(n));
}

// ---- Symbols

bool TMSSQLParser::AtBatchWord() {
  // GO alone at the start of a line, in any case; "GOTO" and "GOOD" are words.
  const TScriptTextView text = Text();
  const std::size_t at = static_cast<std::size_t>(ix - 2);  // the index of `ch`
  if (AtEnd() || at < 2 || text[at - 2] != u'\r' || text[at - 1] != u'\n') return false;
  if (Upper16(ch) != u'G' || Upper16(PeekCh()) != u'O') return false;
  const char16_t after = PeekCh2();
  return after == 0 || after == u'\t' || after == u'\n' || after == u'\r' || after == u' ';
}

bool TMSSQLParser::SkipBlanksBefore(char16_t c) {
  // Some operators take blanks between their two characters; the blanks stay
  // unread when the second character does not follow them.
  if (AtEnd()) return false;
  const TScriptTextView text = Text();
  std::size_t j = static_cast<std::size_t>(ix - 2);  // the index of `ch`
  while (j < text.size() && IsBlank(text[j])) ++j;
  if (j >= text.size() || text[j] != c) return false;
  while (static_cast<std::size_t>(ix - 2) < j) NextCh();
  return true;
}

void TMSSQLParser::NextSymbol() {
  // Past the nesting limit the readers unwind at the end of the batch and
  // must not read into the next one.
  if (too_deep_ && (Sy == kSyTerm || Sy == kSyEOF)) return;
  prev_sy_end_ = sy_end_;
  TCustomSQLParser::NextSymbol();
}

void TMSSQLParser::ScanSymbol() {
  SyBegPos = ix - 1;
  SyLine = Line;
  SyCol = PosX();
  ident_bare_ = false;
  after_pending_ = true;
  if (AtBatchWord()) {
    Sy = kSyTerm;
    SkipChars(2);
    return;
  }
  switch (ch) {
    case u'!': ScanBang(); return;
    case u'#':
      // A temporary table's name; a second "#" belongs to it (##global).
      if (IsNameChar(PeekCh()) && (traits_.TempNameBeforeAnyChar || IsAsciiLetter(PeekCh()) ||
                                   (PeekCh() == u'#' && IsAsciiLetter(PeekCh2())))) {
        ReadIdent();
        Sy = kSyIdent;
        return;
      }
      break;
    case u'N':
    case u'n':
      if (PeekCh() == u'\'') {
        NextCh();
        Sy = kSyString;
        StrQuoteCh = u'\'';
        StrVal = ReadString();
        UnicodeStr = true;
        return;
      }
      break;
    case u'$':
      if (IsDigit(PeekCh())) {  // money: $10
        NextCh();
        IntVal = ReadNumber();
        return;
      }
      break;
    case u'\'': UnicodeStr = false; break;
    case u'*':
      NextCh();
      Sy = SkipBlanksBefore(u'=') ? kStarEqual : kSyStar;
      if (Sy == kStarEqual) NextCh();
      return;
    case u'0':
      if (PeekCh() == u'x' || PeekCh() == u'X') {
        ScanHexLiteral();
        return;
      }
      break;
    case u':':
      NextCh();
      Sy = kSyColon;
      if (ch == u':') {
        Sy = kDoubleColon;
        NextCh();
      }
      return;
    case u'=':
      NextCh();
      Sy = kSyEqual;
      if (SkipBlanksBefore(u'*')) {
        Sy = kEqualStar;
        NextCh();
      } else if (SkipBlanksBefore(u'=')) {
        Sy = kSyDoubleEqual;
        NextCh();
      }
      return;
    case u'[': ScanBracketedName(); return;
    case u'^':
      Sy = kCaret;
      NextCh();
      return;
    case u'{':
      Sy = kLBrace;
      NextCh();
      return;
    case u'}':
      Sy = kRBrace;
      NextCh();
      return;
    case u'~':
      Sy = kTilde;
      NextCh();
      return;
    case u'|':
      if (PeekCh() != u'|') {
        Sy = kBar;
        NextCh();
        return;
      }
      break;
    default: break;
  }
  if (IsNameStart(ch)) {
    ScanWord();
    return;
  }
  TCustomSQLParser::ScanSymbol();
}

void TMSSQLParser::ScanWord() {
  ReadIdent();
  Sy = FindResWord();
  if (Sy == kSyIdent) {
    ident_bare_ = true;
    FoldNameInPlace(Ident);
  }
}

void TMSSQLParser::ScanBracketedName() {
  const int beg_line = Line, beg_col = PosX();
  NextCh();
  std::u16string name;
  bool closed = false;
  while (!AtEnd()) {
    if (ch == u']') {
      // "]]" inside brackets stands for "]", as the server and our own
      // writer quote it.
      if (PeekCh() == u']') {
        name.push_back(u']');
        SkipChars(2);
        continue;
      }
      NextCh();
      closed = true;
      break;
    }
    name.push_back(ch);
    NextCh();
  }
  Sy = kSyIdent;
  Ident.clear();
  AppendUtf16(Ident, name);
  if (!closed) ErrMsgAt(tsql_text::kUnterminatedBracket, beg_col, beg_line);
}

void TMSSQLParser::ScanHexLiteral() {
  // A binary literal is a value like a string; its digits stand in StrVal.
  SkipChars(2);
  std::string digits;
  while (!AtEnd() && IsHexDigit(ch)) {
    digits.push_back(static_cast<char>(ch));
    NextCh();
  }
  Sy = kSyString;
  StrQuoteCh = 0;
  StrVal = std::move(digits);
}

void TMSSQLParser::ScanBang() {
  NextCh();
  if (SkipBlanksBefore(u'=')) {
    Sy = kSyNotEqual;
  } else if (SkipBlanksBefore(u'<')) {
    Sy = kNotLess;
  } else if (SkipBlanksBefore(u'>')) {
    Sy = kNotGreater;
  } else {
    // The "!" is skipped; the character after it is reported.
    std::string msg(parser_text::kInvalidChar);
    msg += '"';
    AppendUtf16(msg, std::u16string_view(&ch, AtEnd() ? 0 : 1));
    msg += "\".";
    ErrMsg(msg);
    Sy = kSyEOF;
    return;
  }
  NextCh();
}

void TMSSQLParser::AfterSymbol() {
  // The framework's scanner calls this, and so does the symbol reader after
  // it: the second call must change nothing.
  if (!after_pending_) return;
  after_pending_ = false;
  // The index of `ch`, the first character after the symbol; at the end of
  // the text the scanner no longer moves `ix`.
  sy_end_ = AtEnd() ? TextLength() + 1 : ix - 1;
  if (Sy == kSyIdent) {
    while (SkipBlanksAndComments()) {
    }
    if (ch == u':' && PeekCh() != u':') {
      Sy = kLabel;
      NextCh();
      return;
    }
    // Only the bare word ends a batch: [GO] and "GO" are names.
    if (ident_bare_ && SameTextAscii(Ident, "GO")) {
      Sy = kSyTerm;
      return;
    }
  }
  if (Sy == kSyString && StrQuoteCh == u'"' && quoted_ident_) {
    Sy = kSyIdent;
    Ident = StrVal;
    return;
  }
  if (Sy == kEnd) {
    while (SkipBlanksAndComments()) {
    }
    const TScriptTextView text = Text();
    const std::size_t at = static_cast<std::size_t>(ix - 2);
    if (AtEnd() || text.size() - at < kConversation.size()) return;
    for (std::size_t k = 0; k < kConversation.size(); ++k)
      if (Upper16(text[at + k]) != kConversation[k]) return;
    const std::size_t after = at + kConversation.size();
    if (after < text.size() && IsNameChar(text[after])) return;
    Sy = kEndConversation;
    SkipChars(static_cast<int>(kConversation.size()));
  }
}

bool TMSSQLParser::ReadComment() {
  if (ch == u'-' && PeekCh() == u'-') {
    ReadLineComment(2, Comment);
    return true;
  }
  if (ch != u'/' || PeekCh() != u'*') return false;
  // Block comments nest: "/* a /* b */ c */" is one comment.
  const int beg_line = Line, beg_col = PosX();
  SkipChars(2);
  std::u16string text;
  int depth = 1;
  while (!AtEnd()) {
    if (ch == u'/' && PeekCh() == u'*') {
      ++depth;
    } else if (ch == u'*' && PeekCh() == u'/') {
      if (--depth == 0) {
        SkipChars(2);
        break;
      }
    } else {
      text.push_back(ch);
      NextCh();
      continue;
    }
    text.push_back(ch);
    text.push_back(PeekCh());
    SkipChars(2);
  }
  Comment.clear();
  AppendUtf16(Comment, text);
  if (depth > 0) ErrMsgAt(Unclosed(parser_text::kUnclosedComment, beg_line, beg_col), beg_col, beg_line);
  return true;
}

// ---- Names

std::string TMSSQLParser::FoldName(std::string_view aName) const {
  return CaseSensitiveNames() ? std::string(aName) : AsciiUpper(aName);
}

void TMSSQLParser::FoldNameInPlace(std::string& aName) const {
  if (!CaseSensitiveNames()) AsciiUpperInPlace(aName);
}

void TMSSQLParser::ReadObjectName(TDbObject aKind, bool aDefaultOwner) {
  IdentRplName.clear();
  IdentDb_Name.clear();
  IdentUsrName.clear();
  IdentObjName.clear();
  IdentFldName.clear();
  // One part: a name, "*", or a template's placeholder "<name, type, value>".
  auto read_part = [this]() -> std::string {
    if (Sy == kSyIdent) {
      std::string part = Ident;
      NextSymbol();
      return part;
    }
    if (Sy == kSyStar) {
      NextSymbol();
      return "*";
    }
    if (Sy == kSyLess) {
      const int begin = SyBegPos;
      NextSymbol();
      int inside = 0;
      while (Sy != kSyGreater && Sy != kSyTerm && !AtTextEnd()) {
        ++inside;
        NextSymbol();
      }
      if (Sy == kSyGreater && inside > 0) {
        std::string part = Trim(GetText(begin, (AtEnd() ? TextLength() + 1 : ix - 1) - begin));
        NextSymbol();
        return part;
      }
    }
    // A "." here is the empty owner of db..object.
    Check(kSyDot);
    return {};
  };
  IdentObjName = read_part();
  for (int dots = 0; dots < 3 && Sy == kSyDot; ++dots) {
    NextSymbol();
    IdentRplName = std::move(IdentDb_Name);
    IdentDb_Name = std::move(IdentUsrName);
    IdentUsrName = std::move(IdentObjName);
    IdentObjName = read_part();
  }
  if (aKind == TDbObject::dboIndex || aKind == TDbObject::dboField) {
    if (Sy == kSyDot) {
      NextSymbol();
      IdentFldName = read_part();
    } else {
      IdentFldName = std::move(IdentObjName);
      IdentObjName = std::move(IdentUsrName);
      IdentUsrName = std::move(IdentDb_Name);
      IdentDb_Name = std::move(IdentRplName);
      IdentRplName.clear();
    }
  }
  if (IdentUsrName.empty() && aDefaultOwner) IdentUsrName = traits_.DefaultOwner;
  if (Objs != nullptr && !CaseSensitiveNames()) {
    for (std::string* part : {&IdentRplName, &IdentDb_Name, &IdentUsrName, &IdentObjName, &IdentFldName})
      AsciiUpperInPlace(*part);
  }
}

void TMSSQLParser::ReadThreePartName(std::string& aDatabase, std::string& aOwner, std::string& aName) {
  aDatabase.clear();
  aOwner.clear();
  aName.clear();
  auto read_part = [this]() -> std::string {
    std::string part;
    if (Sy == kSyIdent) {
      part = Ident;
    } else if (Sy == kSyStar) {
      part = "*";
    } else {
      Check(kSyIdent);
      return part;
    }
    NextSymbol();
    return part;
  };
  aName = read_part();
  for (int dots = 0; dots < 2 && Sy == kSyDot; ++dots) {
    NextSymbol();
    aDatabase = std::move(aOwner);
    aOwner = std::move(aName);
    aName = Sy == kSyDot ? std::string() : read_part();
  }
  FoldNameInPlace(aDatabase);
  FoldNameInPlace(aOwner);
  FoldNameInPlace(aName);
}

void TMSSQLParser::ReadColumnName(std::string& aName, bool& aBracketed) {
  aName.clear();
  aBracketed = false;
  for (int part = 0; part < 3; ++part) {
    if (!Check(kSyIdent)) return;
    aName = Ident;
    aBracketed = !ident_bare_;
    NextSymbol();
    if (Sy != kSyDot) break;
    NextSymbol();
  }
  FoldNameInPlace(aName);
}

void TMSSQLParser::ReadFieldName(TFldData& aColumn) {
  std::string name;
  bool bracketed = false;
  ReadColumnName(name, bracketed);
  aColumn.SetObjName(name);
}

void TMSSQLParser::ReadColumnList(TKeyColumns* aList) {
  const bool parenthesized = Sy == kSyLParen;
  if (parenthesized) NextSymbol();
  for (;;) {
    std::string name;
    bool bracketed = false;
    ReadColumnName(name, bracketed);
    int sort = 0;
    if (Sy == kAsc) {
      sort = 1;
      NextSymbol();
    } else if (Sy == kDesc) {
      sort = 2;
      NextSymbol();
    }
    if (aList != nullptr && !name.empty()) {
      // Only a written order needs a field to carry it: a field (over a
      // kilobyte) for every key and index column weighed more than the keys.
      std::unique_ptr<TFldData> column;
      if (sort != 0) {
        column = std::make_unique<TFldData>(Objs);
        column->SetObjName(name);
        column->IndexSortType = sort;
      }
      aList->Add(name, std::move(column));
    }
    if (Sy != kSyComma) break;
    NextSymbol();
  }
  if (parenthesized) CheckNext(kSyRParen);
}

}  // namespace qln

/*
 * Reads InterBase/Firebird scripts: scanning rules for the dialect, the statement loop, and the
 * handlers for connections, SET, data statements, exceptions, generators and roles. ParseFile and
 * ParseScript reset the run state, let the base parser drive ParseText, and then pass the script's
 * options to the model. ParseText takes one statement at a time; ParseStatement picks a handler by
 * the current symbol, and the handler usually finishes in EndStatement, which reports the
 * statement and reads past its terminator. The scanner and the handlers share ib_server_options_:
 * a dialect, a character set or a server version held there changes how later symbols are read.
 * Handlers copy Ident, StrVal or IntVal before calling NextSymbol, because the next symbol may
 * overwrite them.
 */
#include "parsers/ib/ib_parser.h"

#include <cctype>
#include <string>
#include <vector>

#include "core/keywords/quoting.h"
#include "core/model/exception.h"
#include "core/model/generator.h"
#include "core/model/objs.h"
#include "core/model/role.h"
#include "core/script/statement.h"
#include "parsers/framework/char_classes.h"
#include "parsers/framework/parser_texts.h"
#include "parsers/framework/script_text.h"
#include "parsers/ib/ib_parser_texts.h"
#include "parsers/ib/ib_symbols.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TStatType;
using enum TDbObject;
using enum TDbOperation;
using enum TIBSQLServerVersionType;
using namespace ib_sy;

// Returns 0 to 15 for a hexadecimal digit and -1 for any other character, so callers use the sign
// both as the digit test and as the end of a run of digits.
int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Only a to z change (u'a' is 97 and becomes 65); every other character comes back as it is,
// accented letters included.
char16_t AsciiUpper16(char16_t c) {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

// The words of a statement's text, upper-cased, its quoted strings left out.
std::vector<std::string> UnquotedWords(std::string_view aText) {
  // Inside quotes nothing is collected until the same quote character comes again. A doubled quote
  // closes the string and opens it again at once, so 'it''s' stays out as a whole, and a " inside
  // '...' ends nothing.
  std::vector<std::string> words;
  std::string word;
  char quote = 0;
  for (char c : aText) {
    if (quote != 0) {
      if (c == quote) quote = 0;
      continue;
    }
    // The cast matters: std::isalnum is undefined for a negative char, which a byte above 127 can
    // be.
    const bool word_char = std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
    if (word_char) word += AsciiUpper(c);
    if (!word_char && !word.empty()) {
      words.push_back(word);
      word.clear();
    }
    // Tested after the word is stored, so a quote that directly follows a word still ends it:
    // FILE'x' gives the one word FILE.
    if (c == '\'' || c == '"') quote = c;
  }
  // A word that runs to the end of the text has no separator behind it and is stored here.
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// The DEFAULT CHARACTER SET of a commented-out "CREATE DATABASE 'file' ...".
std::string CommentedDatabaseCharSet(std::string_view aComment) {
  // A cheap test first, so that ordinary comments are not split into words.
  if (!StartsWithText(Trim(aComment), "CREATE")) return {};
  const std::vector<std::string> words = UnquotedWords(aComment);
  if (words.size() < 2 || words[0] != "CREATE" || words[1] != "DATABASE") return {};
  // The search starts behind CREATE DATABASE; the file name is quoted and so is not among the
  // words. For CREATE DATABASE 'a.fdb' DEFAULT CHARACTER SET UTF8 there are six words: i = 2 finds
  // DEFAULT, and words[5], UTF8, is returned. The bound i + 3 keeps a clause cut off after SET
  // from reading past the end.
  for (std::size_t i = 2; i + 3 < words.size(); ++i)
    if (words[i] == "DEFAULT" && (words[i + 1] == "CHARACTER" || words[i + 1] == "CHAR") && words[i + 2] == "SET")
      return words[i + 3];
  return {};
}

}  // namespace

// The reserved words go to the base parser, while the dialect starts at 1, where double-quoted
// text is a string. The two lookups are registered here once, for the parser's whole life, to be
// kept in step with the model's lists.
TIbParser::TIbParser(TCustomExtract* aExtractor)
    : TCustomSQLParser(aExtractor, DialectResWords(TDatabaseType::dbInterBase)) {
  SetDatabaseType(TDatabaseType::dbInterBase);
  ib_server_options_.SQLDialect = 1;
  KeepInStep(table_parts_);
  KeepInStep(grants_by_grantee_, TModelList::mlGnt);
}

TIbParser::~TIbParser() = default;

// ---- Runs

void TIbParser::StartRun() {
  // A run never inherits the terminator or AutoDDL of an earlier one: a file
  // that ended inside SET TERM would make every statement of the next fail.
  SetTerm(";");
  // The handlers rely on TableName and FieldName being empty between runs, since GetScriptInfo
  // adds them to its text when both are set. The server options are left alone here: ParseScript
  // resets the dialect itself, and ParseFile must keep the one it was given.
  AutoDDL = true;
  TableName.clear();
  FieldName.clear();
  primary_keys_model_ = nullptr;  // the model may have changed between runs
}

// Copies the three options a script can state and leaves the model's other server options as they
// are; ParseScript assigns the whole set instead. Without a model it does nothing.
void TIbParser::HandScriptOptionsToModel() {
  if (Objs == nullptr) return;
  TIBServerOptions& model = Objs->IBServerOptions();
  model.SQLDialect = ib_server_options_.SQLDialect;
  model.SetDBCharSet(ib_server_options_.DBCharSet());
  model.IBDatabaseOptions().PageSize = ib_server_options_.IBDatabaseOptions().PageSize;
}

bool TIbParser::ParseFile(const std::string& aFileName, TCustomObjs* aObjs) {
  StartRun();
  // The result is held back so that the options reach the model even when the read returns false.
  const bool read = TCustomSQLParser::ParseFile(aFileName, aObjs);
  HandScriptOptionsToModel();
  return read;
}

void TIbParser::ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs) {
  StartRun();
  // Must come before the base call, because the dialect decides from the first symbol on whether
  // double-quoted text is a name.
  ib_server_options_.SQLDialect = 1;
  TCustomSQLParser::ParseScript(aScript, aObjs);
  if (Objs != nullptr) Objs->IBServerOptions().Assign(ib_server_options_);
}

// ---- Scanning

bool TIbParser::HexLiterals() const {
  const auto v = ib_server_options_.SQLServerVersion;
  return v == st_Firebird_25 || v == st_Firebird_30;
}

// The digit after the x is part of the test, so 0x with no hexadecimal digit behind it is not
// taken as a hexadecimal number. The version is asked last, after the character tests.
bool TIbParser::AtHexInteger() const {
  return ch == u'0' && (PeekCh() == u'x' || PeekCh() == u'X') && HexValue(PeekCh2()) >= 0 && HexLiterals();
}

void TIbParser::NextSymbol() {
  // The first callback sorts the character at hand: Name and Number take the short way, Other goes
  // through the full scanner. Symbols on the short way do not pass ScanSymbol, so the second
  // callback clears sy_quoted_ for them; otherwise a plain name after a quoted one would still
  // count as quoted and IsWord would refuse it.
  ReadPlainSymbols(
      [this] {
        const char16_t c = ch;
        if (c >= 0x80) return TPlainSymbol::Other;
        switch (ClassOf(CharClasses, c)) {
          case TCharClass::Letter:
            // An introducer (_UTF8) and a binary string (x'41') have rules of their own.
            return c == u'_' || AtBinaryString() ? TPlainSymbol::Other : TPlainSymbol::Name;
          case TCharClass::Digit:
            // So has a hexadecimal number (0x1F).
            return AtHexInteger() ? TPlainSymbol::Other : TPlainSymbol::Number;
          default: return TPlainSymbol::Other;
        }
      },
      [this] { sy_quoted_ = false; }, [this] { ScanName(); });
}

void TIbParser::ScanSymbol() {
  sy_quoted_ = false;
  // The terminator is tested before any other rule. After SET TERM ^ ; a ^ ends a statement, and
  // ScanNegatedComparison must not take it as the start of ^=.
  if (IsTerm()) return;
  if (ch == u'_') {
    ScanCharsetIntroducer();
    return;
  }
  if (AtHexInteger()) {
    ScanHexInteger();
    return;
  }
  if (AtBinaryString()) {
    ScanBinaryString();
    return;
  }
  if (ScanNegatedComparison()) return;
  TCustomSQLParser::ScanSymbol();
}

bool TIbParser::ReadComment() {
  // The charset is looked for only when a comment was really read; otherwise Comment could still
  // hold the text of an earlier one.
  if (!TCustomSQLParser::ReadComment()) return false;
  NoteCommentedCharSet();
  return true;
}

void TIbParser::NoteCommentedCharSet() {
  // isql-fb -x cannot write a CREATE DATABASE that runs (the file is the
  // reader's to choose), so it writes one in a comment: the character set it
  // names is the database's, and a script read from the extract keeps it.
  // NONE, its word for a database that names none, is left as a script that
  // names none leaves it.
  if (ib_server_options_.DBCharSet().empty())
    if (const std::string charset = CommentedDatabaseCharSet(Comment); !charset.empty() && charset != "NONE")
      ib_server_options_.SetDBCharSet(charset);
}

void TIbParser::ScanCharsetIntroducer() {
  // _UTF8 'text': the introducer is a symbol of its own, the literal the next.
  SyBegPos = ix - 1;
  ReadIdent();
  Sy = kCharsetIntroducer;
}

void TIbParser::ScanHexInteger() {
  // ix is one past the position of ch, so ix - 1 is the 1-based position where the symbol starts.
  // It has to be taken before any character is consumed.
  SyBegPos = ix - 1;
  SkipChars(2);  // 0x
  StrVal.clear();
  long long value = 0;
  bool fits = true;
  // StrVal collects the digits without the 0x, and value is built beside it: 0x1F gives 1 * 16 +
  // 15 = 31. Once the value passes 32 bits, fits stays false and IntVal becomes 0, while StrVal
  // still has the digits.
  while (!AtEnd() && HexValue(ch) >= 0) {
    StrVal.push_back(static_cast<char>(ch));
    value = value * 16 + HexValue(ch);
    if (value > 0xFFFFFFFFLL) fits = false;
    NextCh();
  }
  // Eight digits are a 32-bit pattern (0xFFFFFFFF is -1), as the server reads them.
  IntVal = fits ? static_cast<int>(static_cast<unsigned int>(value)) : 0;
  Sy = kSyInteger;
}

void TIbParser::ScanBinaryString() {
  SyBegPos = ix - 1;
  // Kept from the start of the literal, because by the time a missing quote is noticed the scanner
  // stands at the end of the text.
  const int beg_line = Line, beg_col = PosX();
  NextCh();  // onto the quote
  NextCh();
  StrVal.clear();
  // high holds the first digit of a pair, or -1 between pairs. For x'4142' the pairs give 4 * 16 +
  // 1 = 65 and 4 * 16 + 2 = 66, so StrVal is AB.
  int high = -1;
  bool closed = false;
  while (!AtEnd()) {
    if (ch == u'\'') {
      closed = true;
      NextCh();
      break;
    }
    // Two digits to a byte; anything that is no digit is left out.
    if (const int v = HexValue(ch); v >= 0) {
      if (high < 0) {
        high = v;
      } else {
        StrVal.push_back(static_cast<char>(high * 16 + v));
        high = -1;
      }
    }
    NextCh();
  }
  // Marking the literal as single-quoted keeps AfterSymbol from turning it into a name in dialect
  // 3, where only double-quoted text becomes an identifier.
  StrQuoteCh = u'\'';
  Sy = kSyString;
  if (!closed) {
    std::string msg(parser_text::kUnclosedString);
    msg += std::string(parser_text::kUnclosedBegin) + std::to_string(beg_line) +
           std::string(parser_text::kUnclosedColumn) + std::to_string(beg_col) +
           std::string(parser_text::kUnclosedEnd);
    ErrMsgAt(msg, beg_col, beg_line);
  }
}

bool TIbParser::ScanNegatedComparison() {
  // ^= ~= != (not equal), ^< ~< !< (not less), ^> ~> !> (not greater).
  if (ch != u'^' && ch != u'~' && ch != u'!') return false;
  // Nothing is consumed until the second character fits, so a lone ^, ~ or ! is left whole for the
  // base scanner. A negated "less" is the same as "greater or equal", hence !< gives
  // kSyGreaterEqual and !> gives kSyLessEqual.
  const char16_t next = PeekCh();
  TSymbol sy = kSyEOF;
  if (next == u'=') sy = kSyNotEqual;
  if (next == u'<') sy = kSyGreaterEqual;
  if (next == u'>') sy = kSyLessEqual;
  if (sy == kSyEOF) return false;
  SyBegPos = ix - 1;
  Sy = sy;
  SkipChars(2);
  return true;
}

void TIbParser::AfterSymbol() {
  // Turns the scanned string into an identifier after the fact, so the rest of the parser sees one
  // kind of name. sy_quoted_ remembers the quotes, which keeps a column called "TERM" from
  // matching the word TERM. An empty "" remains a string.
  if (Sy == kSyString && StrQuoteCh == u'"' && ib_server_options_.SQLDialect == 3 && !StrVal.empty()) {
    Sy = kSyIdent;
    Ident = StrVal;
    sy_quoted_ = true;
  }
}

TSymbol TIbParser::FindResWord() {
  return IBFindResWord(Ident, ib_server_options_.SQLServerVersion);
}

bool TIbParser::IsWord(std::string_view word) const {
  // Accepting both identifiers and keywords lets callers test one spelling for every server
  // version, whether or not that version reserves the word.
  return (Sy == kSyIdent || Sy >= kSyFirstKeyword) && !sy_quoted_ && SameTextAscii(Ident, word);
}

void TIbParser::RecheckQuoted() {
  const TScriptTextView text = Text();
  // SyBegPos counts from 1 and the text view from 0, hence the - 1. The range test guards a
  // position outside the text.
  sy_quoted_ = Sy == kSyIdent && SyBegPos >= 1 && static_cast<std::size_t>(SyBegPos) <= text.size() &&
               text[static_cast<std::size_t>(SyBegPos - 1)] == u'"';
}

bool TIbParser::NextWordIs(std::string_view word) const {
  const TScriptTextView text = Text();
  if (ch == 0 || ix < 2) return false;
  // ix runs two ahead of the zero-based index: with ch on the first character of the text, ix is 2
  // and i is 0.
  std::size_t i = static_cast<std::size_t>(ix - 2);  // the index of `ch`
  while (i < text.size()) {
    if (IsBlankChar(text[i])) {
      ++i;
    } else if (text.substr(i, 2) == u"--") {
      while (i < text.size() && text[i] != u'\n') ++i;
    } else if (text.substr(i, 2) == u"/*") {
      const std::size_t end = text.find(u"*/", i + 2);
      // A block comment that is never closed swallows the rest of the text, so no word is found.
      i = end == std::u16string_view::npos ? text.size() : end + 2;
    } else {
      break;
    }
  }
  if (text.size() - i < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (AsciiUpper16(text[i + k]) != static_cast<char16_t>(AsciiUpper(word[k]))) return false;
  // The word must end here: with SET as the word, SETTINGS does not match because T is an
  // identifier character. The test for 256 comes before the table lookup to keep the index in
  // range.
  const std::size_t after = i + word.size();
  return after >= text.size() || text[after] >= 256 || !IdentCharSet[text[after]];
}

std::string TIbParser::SymbolText() const {
  // ch already stands on the character after the symbol, at position ix - 1. A symbol at 5 to 7
  // leaves ix at 9, so the length is 9 - 1 - 5 = 3.
  return GetText(SyBegPos, ix - 1 - SyBegPos);
}

std::string TIbParser::GetScriptInfo() {
  std::string s = TCustomSQLParser::GetScriptInfo();
  if (!TableName.empty() && !FieldName.empty()) s += " Table:" + TableName + " Field:" + FieldName + " ";
  return s;
}

std::string TIbParser::QuoteIdent(std::string_view aIdent) {
  // Quotes are added only in dialect 3; in dialect 1 the quoted name would be read back as a
  // string.
  if (ib_server_options_.SQLDialect == 3 && IBNeedQuote(aIdent, ib_server_options_.SQLServerVersion))
    return IBQuoteIdent(aIdent, ib_server_options_.SQLServerVersion);
  return std::string(aIdent);
}

// ---- Shared pieces

bool TIbParser::ReadName(std::string& aName) {
  if (!Check(kSyIdent)) return false;
  aName = Ident;
  NextSymbol();
  return true;
}

bool TIbParser::ReadQualifiedName(std::vector<std::string>& aParts) {
  // On failure aParts keeps the parts read so far: for A.B. followed by no name it holds A and B
  // and the result is false.
  aParts.clear();
  std::string part;
  if (!ReadName(part)) return false;
  aParts.push_back(part);
  while (Sy == kSyDot) {
    NextSymbol();
    if (!ReadName(part)) return false;
    aParts.push_back(part);
  }
  return true;
}

void TIbParser::ReadNameList(std::vector<std::string>& aNames) {
  if (!Check(kSyLParen)) return;
  // The first round steps over the "(" and each later one over a comma. Names are added to what
  // aNames already holds; it is not cleared.
  do {
    NextSymbol();
    std::string name;
    if (!ReadName(name)) break;
    aNames.push_back(name);
  } while (Sy == kSyComma);
  CheckNext(kSyRParen);
}

void TIbParser::SkipParenthesised() {
  int depth = 0;
  while (Sy != kSyEOF && Sy != kSyTerm) {
    if (Sy == kSyLParen) ++depth;
    if (Sy == kSyRParen) --depth;
    NextSymbol();
    // The depth is tested after the symbol is read, so the symbol behind the matching ")" is
    // current on return. Without that ")" the terminator or the end of the text stops the loop,
    // and the terminator is left for EndStatement.
    if (depth <= 0) return;
  }
}

void TIbParser::NotModelled(std::string_view aKind, const std::string& aName) {
  WrnMsg(std::string(ib_text::kNotModelled) + std::string(aKind) + " " + aName);
}

void TIbParser::Report(TStatType aTyp, const std::string& aName, TDbObject aKind, TDbOperation aOperation,
                       const std::string& aOwner) {
  // Cleared first so that an object from an earlier statement cannot be taken for this one's.
  fStatement = nullptr;
  AddStatement(aTyp, aName, aKind, aOperation, aOwner, fStatement);
}

void TIbParser::EndStatement(TStatType aTyp, const std::string& aName, TDbObject aKind, TDbOperation aOperation,
                             const std::string& aOwner) {
  if (Sy != kSyTerm) {
    // One error for whatever stands before the terminator, unless the
    // statement already has one that explains it.
    if (!ErrorsInStatement()) Check(kSyTerm);
    SkipUntil({kSyTerm});
  }
  // SkipUntil can also stop at the end of the text; such a statement is cut short and is not
  // reported.
  if (Sy != kSyTerm) return;
  // Reported while the terminator is still the current symbol, since Report takes the statement to
  // end there; only then is the next statement's first symbol read.
  Report(aTyp, aName, aKind, aOperation, aOwner);
  NextSymbol();
}

bool TIbParser::ErrorsInStatement() const {
  const TMsgManager& msgs = MsgManager();
  for (std::size_t i = statement_msgs_; i < msgs.Count(); ++i)
    if (msgs.Messages(i).MsgType == TMsgType::mt_Err) return true;
  return false;
}

// ---- The statement loop

void TIbParser::ParseText() {
  NextSymbol();
  while (Sy != kSyEOF && !TerminateRequested) {
    StBegPos = SyBegPos;
    // Marks where this statement's messages begin. ErrorsInStatement looks only from here on, so
    // an error in an earlier statement does not silence one in this statement.
    statement_msgs_ = MsgManager().Count();
    fStatement = nullptr;
    const int before = ix;
    ParseStatement();
    // No statement may leave the loop where it stood: a grammar gap must not
    // hang a run.
    if (ix == before && Sy != kSyEOF) NextSymbol();
  }
}

void TIbParser::ParseStatement() {
  switch (Sy) {
    case kCreate: ParseCreate(); return;
    case kRecreate: ParseRecreate(); return;
    case kAlter: ParseAlter(); return;
    case kDrop: ParseDrop(); return;
    case kDeclare: ParseDeclare(); return;
    case kSet: ParseSet(); return;
    case kGrant: ParseGrant(); return;
    case kRevoke: ParseRevoke(); return;
    case kCommit: ParseCommit(); return;
    case kInsert: ParseDml(stInsert, odbInsert); return;
    case kUpdate: ParseDml(stUpdate, odbUpdate); return;
    case kDelete: ParseDml(stDelete, odbDelete); return;
    case kSelect:
    case kWith: ParseDml(stSelect, odbUnknown); return;
    case kExecute: ParseExecute(); return;
    case kDescribe: ParseDescribe(); return;
    default: break;
  }
  // These words are compared by text because they can arrive as plain identifiers. A quoted
  // "CONNECT" is a name and falls through to the error. DESCRIBE is handled above as a keyword as
  // well, for when it is scanned as one.
  if (Sy == kSyIdent && !sy_quoted_) {
    if (IsWord("CONNECT")) return ParseConnect(false);
    if (IsWord("RECONNECT")) {
      NextSymbol();
      return EndStatement(stReconnect, {}, dboUnknown, odbUnknown);
    }
    if (IsWord("COMMENT")) return ParseCommentOn();
    if (IsWord("DESCRIBE")) return ParseDescribe();
    if (IsWord("REINSERT")) {
      // REINSERT is read past without a report, so the statement handler is not told of it.
      SkipUntil({kSyTerm});
      if (Sy == kSyTerm) NextSymbol();
      return;
    }
  }
  if (Sy == kSyIdent) {
    ErrMsg(std::string(ib_text::kUnknownStatement) + GetSymbolName(Sy));
  } else {
    ErrMsg(std::string(ib_text::kUnknownDDL) + GetSymbolName(Sy));
  }
  // Steps over one symbol only; the loop then tries the following one as the start of a statement.
  NextSymbol();
}

void TIbParser::ParseCreate() {
  NextSymbol();
  ParseCreateKind();
}

void TIbParser::ParseRecreate() {
  NextSymbol();  // RECREATE
  // The words after RECREATE are read twice: once to learn the kind and name of the object to
  // drop, and again, from this saved place, by ParseCreateKind. sy_quoted_ is saved beside the
  // state and put back by hand after the scanner is restored.
  const TScannerState at_kind = SaveScanner();
  const bool kind_quoted = sy_quoted_;
  const TDbObject kind = ReadKindWords(true);
  if (kind == dboUnknown) {
    ErrMsg(ib_text::kUnknownRecreate);
    SkipUntil({kSyTerm});
    return EndStatement(stStatement, {}, dboUnknown, odbCreate);
  }
  const std::string name = Sy == kSyIdent ? Ident : std::string();
  RestoreScanner(at_kind);
  sy_quoted_ = kind_quoted;
  // The old object must go before ParseCreateKind runs, so that the new one does not meet it in
  // the model. With no name there is nothing to drop, and the second reading deals with the faulty
  // statement.
  if (!name.empty()) DropObject(kind, name);
  ParseCreateKind();
}

void TIbParser::ParseCreateKind() {
  switch (Sy) {
    case kTable: return ParseCreateTable(false);
    case kUnique:
    case kAsc:
    case kDesc:
    case kIndex: return ParseCreateIndex();
    case kDomain: return ParseCreateDomain();
    case kException: return ParseException(false);
    case kGenerator: return ParseGenerator();
    case kView: return ParseView(false);
    case kProcedure: return ParseProcedure(false);
    case kTrigger: return ParseTrigger(TTriggerStatement::tsCreate);
    case kDatabase: return ParseConnect(true);
    case kOr: return ParseCreateOrAlter();
    case kFunction: return ParseNotModelledRoutine(ib_text::kKindFunction, dboFunction, odbCreate);
    default: break;
  }
  const auto version = ib_server_options_.SQLServerVersion;
  // Tested outside the identifier branch, because IsWord also matches ROLE where the server
  // version reserves it.
  if (IsWord("ROLE")) return ParseCreateRole();
  if (Sy == kSyIdent) {
    if (IsWord("SEQUENCE")) return ParseGenerator();
    if (IsWord("PACKAGE")) return ParseNotModelledRoutine(ib_text::kKindPackage, dboPackage, odbCreate);
    // In these versions GLOBAL arrives as a plain identifier, so the version has to be checked
    // here.
    if (IsWord("GLOBAL") && (version == st_Firebird_20 || version == st_Firebird_21 || version == st_Firebird_25))
      return ParseCreateGlobalTemporaryTable();
    ErrMsg(ib_text::kUnknownCreate);
    return;
  }
  // Firebird 3 reserves GLOBAL.
  if (Sy == kGlobal && version == st_Firebird_30) return ParseCreateGlobalTemporaryTable();
  ErrMsg(ib_text::kUnknownCreateKeyword);
}

void TIbParser::ParseCreateGlobalTemporaryTable() {
  NextSymbol();  // GLOBAL
  if (!IsWord("TEMPORARY")) {
    ErrMsg(std::string(ib_text::kTemporaryExpected) + AsciiUpper(Ident) + std::string(ib_text::kFound));
    return;
  }
  NextSymbol();
  if (!Check(kTable)) return;
  ParseCreateTable(true);
}

void TIbParser::ParseCreateOrAlter() {
  // CREATE OR ALTER: the current symbol is OR.
  NextSymbol();
  if (!Check(kAlter)) return;
  NextSymbol();
  switch (Sy) {
    case kProcedure: return ParseProcedure(true);
    case kTrigger: return ParseTrigger(TTriggerStatement::tsCreateOrAlter);
    case kView: return ParseView(true);
    case kException: return ParseException(true);
    case kFunction: return ParseNotModelledRoutine(ib_text::kKindFunction, dboFunction, odbAlter);
    default: break;
  }
  if (IsWord("PACKAGE")) return ParseNotModelledRoutine(ib_text::kKindPackage, dboPackage, odbAlter);
  ErrMsg(ib_text::kUnknownCreateKeyword);
}

void TIbParser::ParseAlter() {
  NextSymbol();
  switch (Sy) {
    case kTable: return ParseAlterTable();
    case kIndex: return ParseAlterIndex();
    case kDomain: return ParseAlterDomain();
    case kException: return ParseException(true);
    case kProcedure: return ParseProcedure(true);
    case kTrigger: return ParseTrigger(TTriggerStatement::tsAlter);
    case kView: return ParseView(true);  // Firebird 3: as CREATE OR ALTER VIEW
    case kDatabase: return ParseAlterDatabase();
    case kFunction: return ParseNotModelledRoutine(ib_text::kKindFunction, dboFunction, odbAlter);
    default: break;
  }
  if (Sy == kSyIdent) {
    if (IsWord("SEQUENCE")) return ParseAlterSequence();
    if (IsWord("PACKAGE")) return ParseNotModelledRoutine(ib_text::kKindPackage, dboPackage, odbAlter);
    ErrMsg(ib_text::kUnknownAlter);
    return;
  }
  ErrMsg(ib_text::kUnknownAlterKeyword);
}

void TIbParser::ParseDeclare() {
  NextSymbol();
  if (Sy == kExternal) {
    NextSymbol();
    // Only DECLARE EXTERNAL FUNCTION goes on to its own handler. When either word is missing,
    // Check records the error and the rest is skipped below.
    if (Check(kFunction)) return ParseExternalFunction();
  } else {
    Check(kExternal);
  }
  SkipUntil({kSyTerm});
  EndStatement(stStatement, {}, dboFunction, odbCreate);
}

// ---- SET

void TIbParser::ParseSet() {
  NextSymbol();
  // No symbol may be read between TERM and ParseSetTerm: the new terminator need not be a valid
  // symbol, so it is taken from ch onward, character by character.
  if (IsWord("TERM")) return ParseSetTerm();
  // The word ahead is looked at without reading it, so another SET SQL statement stays whole for
  // the general case at the end.
  if (IsWord("SQL") && NextWordIs("DIALECT")) return ParseSetSqlDialect();
  if (Sy == kGenerator) return ParseSetGenerator();
  if (Sy == kNames) {
    NextSymbol();
    std::string charset;
    if (Sy == kSyIdent || Sy == kSyString) {
      charset = Sy == kSyString ? StrVal : Ident;
      ib_server_options_.SetDBCharSet(charset);
      // Read back from the options, so the statement is reported with the name as they hold it.
      charset = ib_server_options_.DBCharSet();
      NextSymbol();
    } else {
      Check(kSyIdent);
    }
    return EndStatement(stSetNames, charset, dboUnknown, odbSet);
  }
  if (IsWord("AUTODDL")) {
    NextSymbol();
    if (Sy == kOn || IsWord("OFF")) {
      // Set while ON or OFF is still the current symbol, as the next line replaces Sy.
      AutoDDL = Sy == kOn;
      NextSymbol();
    } else {
      ErrMsg(ib_text::kAutoDDLOnOff);
    }
    return EndStatement(stSet, {}, dboUnknown, odbSet);
  }
  if (IsWord("BLOBFILE")) {
    NextSymbol();
    std::string file;
    if (Check(kSyString)) {
      file = StrVal;
      NextSymbol();
    }
    return EndStatement(stSetBlobFile, file, dboUnknown, odbSet);
  }
  if (Sy == kStatistics) {
    NextSymbol();
    std::string index;
    if (Check(kIndex)) {
      NextSymbol();
      ReadName(index);
    }
    return EndStatement(stStatement, index, dboIndex, odbSet);
  }
  // Any other SET is accepted without checking its words and reported as stSet.
  SkipUntil({kSyTerm});
  EndStatement(stSet, {}, dboUnknown, odbSet);
}

void TIbParser::ParseSetTerm() {
  // The new terminator is read character by character (it may be any run of
  // characters); the old one must follow it, and the new one applies from the
  // symbol after that.
  while (!AtEnd() && IsBlankChar(ch)) NextCh();
  if (ReadComment())
    while (!AtEnd() && IsBlankChar(ch)) NextCh();
  const std::u16string old_term = Utf8ToUtf16(TermStr());
  std::u16string run;
  // The run ends at a blank or at the old terminator's first character, so both SET TERM ^ ; and
  // SET TERM ^; give "^". It follows that a new terminator cannot contain that first character.
  while (!AtEnd() && !IsBlankChar(ch) && (old_term.empty() || ch != old_term.front())) {
    run.push_back(ch);
    NextCh();
  }
  NextCheck(kSyTerm);
  if (Sy != kSyTerm) {
    SkipUntil({kSyTerm});
    if (Sy == kSyTerm) NextSymbol();
    return;
  }
  if (run.empty()) ErrMsg(ib_text::kNoNewTerminator);
  // The symbol after the old terminator is read before SetTerm, so it is still scanned under the
  // old terminator. SET TERM does not go through EndStatement and is therefore not reported as a
  // statement.
  NextSymbol();
  if (!run.empty()) SetTerm(Utf16ToUtf8(run));
}

void TIbParser::ParseSetSqlDialect() {
  NextSymbol();  // DIALECT
  NextSymbol();
  if (Sy == kSyEqual) NextSymbol();
  std::string dialect;
  if (Check(kSyInteger)) {
    dialect = StrVal;
    // AfterSymbol consults this value, so after SET SQL DIALECT 3 a text such as "Abc" is scanned
    // as a name, while before it was a string.
    ib_server_options_.SQLDialect = IntVal;
    NextSymbol();
  }
  EndStatement(stSqlDialect, dialect, dboUnknown, odbSet);
}

void TIbParser::ParseSetGenerator() {
  NextSymbol();
  std::string name;
  // The model changes only when the name, TO and an integer were all read and it holds that
  // generator. An unknown generator is no error here, and the statement is reported either way.
  if (ReadName(name) && Check(kTo)) {
    NextSymbol();
    const std::string value = ReadSignedInteger(*this);
    if (!value.empty()) {
      if (Objs != nullptr)
        if (auto* gnr = dynamic_cast<TGnrData*>(Objs->GetGenerator(name))) gnr->Value = value;
      NextSymbol();
    }
  }
  EndStatement(stStatement, name, dboGenerator, odbAlter);
}

// ---- Databases

void TIbParser::ParseConnect(bool aCreateDatabase) {
  NextSymbol();
  // CONNECT may be followed by DATABASE; for CREATE DATABASE that word was already passed by the
  // line above.
  if (!aCreateDatabase && Sy == kDatabase) NextSymbol();
  std::string file;
  if (Check(kSyString)) {
    file = StrVal;
    NamedConnection().DatabaseName = file;
    DoLogNextLine(std::string(ib_text::kLogDatabaseConnect) + file);
    NextSymbol();
  }
  while (Sy != kSyTerm && Sy != kSyEOF) {
    if (Sy == kPageSize) {
      NextSymbol();
      if (Sy == kSyEqual) NextSymbol();
      if (Check(kSyInteger)) ib_server_options_.IBDatabaseOptions().PageSize = IntVal;
      NextSymbol();
    } else if (Sy == kDefault) {
      NextSymbol();
      if (Check(kChar)) NextSymbol();
      if (Check(kSet)) NextSymbol();
      if (Check(kSyIdent)) {
        ib_server_options_.SetDBCharSet(Ident);
        NextSymbol();
      }
    } else if (IsWord("COLLATION")) {
      NextSymbol();
      NextSymbol();
    } else if (Sy == kUser || Sy == kPassword || IsWord("ROLE")) {
      // Kept because reading the value replaces Sy. ROLE has no symbol to compare with here, as it
      // may be a plain identifier, so it is the last case below.
      const TSymbol what = Sy;
      NextSymbol();
      std::string value;
      if (Sy == kSyString || Sy == kSyIdent) {
        value = Sy == kSyString ? StrVal : Ident;
        NextSymbol();
      } else {
        Check(kSyString);
      }
      if (what == kUser)
        NamedConnection().UserName = value;
      else if (what == kPassword)
        NamedConnection().Password = value;
      else
        NamedConnection().RoleName = value;
    } else {
      ErrMsg(ib_text::kUnknownDBToken);
      // Leaves the rest to EndStatement, which skips to the terminator without a second error
      // because this one is already recorded.
      break;
    }
  }
  if (aCreateDatabase)
    EndStatement(stCreateDb, file, dboUnknown, odbSet);
  else
    EndStatement(stConnect, file, dboUnknown, odbSet);
}

void TIbParser::ParseAlterDatabase() {
  // Firebird 3: reported as it stands; a new default character set is the
  // database's from here on.
  NextSymbol();
  while (Sy != kSyTerm && Sy != kSyEOF) {
    // For SET DEFAULT CHARACTER SET UTF8 the two reads reach CHARACTER and the next two reach
    // UTF8, which becomes the character set. Other clauses are passed over symbol by symbol.
    if (Sy == kSet && NextWordIs("DEFAULT")) {
      NextSymbol();
      NextSymbol();
      if (Sy == kChar && NextWordIs("SET")) {
        NextSymbol();
        NextSymbol();
        if (Sy == kSyIdent) ib_server_options_.SetDBCharSet(Ident);
      }
      // Goes back to the loop test without reading on: the current symbol may already be the
      // terminator, and one more read would run into the next statement.
      continue;
    }
    NextSymbol();
  }
  EndStatement(stStatement, {}, dboDatabase, odbAlter);
}

// ---- Transactions, data, procedures run

void TIbParser::ParseCommit() {
  NextSymbol();
  if (Sy == kWork) NextSymbol();
  EndStatement(st_Commit, {}, dboUnknown, odbCommit);
}

void TIbParser::ParseDml(TStatType aTyp, TDbOperation aOperation) {
  // The statement is skipped to its terminator; the table it writes names it.
  NextSymbol();
  std::string table;
  // UPDATE OR INSERT keeps the stUpdate type it came with; only its extra words are stepped over
  // to reach the table name.
  if (aTyp == stUpdate && Sy == kOr) {  // UPDATE OR INSERT INTO table
    NextSymbol();
    if (Sy == kInsert) NextSymbol();
  }
  if ((aTyp == stInsert || aTyp == stUpdate) && Sy == kInto) NextSymbol();
  if (aTyp == stDelete && Check(kFrom)) NextSymbol();
  // A query, including one that begins with WITH, is reported without a table name.
  if (aTyp != stSelect) ReadName(table);
  SkipUntil({kSyTerm});
  EndStatement(aTyp, table, aTyp == stSelect ? dboUnknown : dboTable, aOperation);
}

void TIbParser::ParseExecute() {
  NextSymbol();
  if (IsWord("BLOCK")) return ParseExecuteBlock();
  std::string name;
  TDbObject kind = dboUnknown;
  if (Sy == kProcedure) {
    NextSymbol();
    kind = dboProcedure;
    // The name is taken only if there is one; unlike ReadName, this records no error when it is
    // missing, and the arguments are skipped unread.
    if (Sy == kSyIdent) name = Ident;
  }
  SkipUntil({kSyTerm});
  EndStatement(stStatement, name, kind, odbUnknown);
}

// ---- Exceptions, generators, roles

void TIbParser::ParseException(bool aAlter) {
  NextSymbol();
  std::string name;
  if (ReadName(name)) {
    if (LogsObjectLines()) DoLogNextLine(std::string(ib_text::kLogException) + name);
    if (Check(kSyString)) {
      // An ALTER, or a CREATE OR ALTER, changes the message of the exception the model holds. When
      // the model has none of that name, a new one is filed, so an update script can be read
      // without its target model.
      TExcData* existing = aAlter && Objs != nullptr ? dynamic_cast<TExcData*>(Objs->GetException(name)) : nullptr;
      if (existing != nullptr) {
        existing->Msg = StrVal;
      } else {
        auto exc = std::make_unique<TExcData>(Objs);
        exc->SetObjName(name);
        exc->Msg = StrVal;
        AddObj(std::move(exc));
      }
      NextSymbol();
    }
  }
  EndStatement(stStatement, name, dboException, odbCreate);
}

void TIbParser::ParseGenerator() {
  // CREATE GENERATOR name, or CREATE SEQUENCE name [START WITH n] [INCREMENT [BY] n].
  NextSymbol();
  std::string name;
  if (ReadName(name)) {
    if (LogsObjectLines()) DoLogNextLine(std::string(ib_text::kLogGenerator) + name);
    auto gnr = std::make_unique<TGnrData>(Objs);
    gnr->SetObjName(name);
    // The options may come in either order. START WITH 10 INCREMENT BY 5 sets StartWith to 10 and
    // IncrementBy to 5; at any other word the loop stops and EndStatement reports the error.
    while (Sy != kSyTerm && Sy != kSyEOF) {
      if (IsWord("START") && NextWordIs("WITH")) {
        gnr->StartWith = ReadSequenceValue();
      } else if (IsWord("INCREMENT")) {
        gnr->IncrementBy = ReadSequenceValue();
      } else {
        break;
      }
    }
    // Filed only after its options are read, since ownership passes to AddObj and gnr is empty
    // afterwards.
    AddObj(std::move(gnr));
  }
  EndStatement(stStatement, name, dboGenerator, odbCreate);
}

void TIbParser::ParseCreateRole() {
  NextSymbol();  // ROLE
  std::string name;
  if (ReadName(name) && Objs != nullptr) {
    auto role = std::make_unique<TRolData>(Objs);
    role->SetObjName(name);
    role->UserType = TUserType::usrRol;
    AddObj(std::move(role));
  }
  EndStatement(stStatement, name, dboRole, odbCreate);
}

void TIbParser::ParseAlterSequence() {
  // ALTER SEQUENCE name [RESTART [WITH n]] [INCREMENT [BY] n]: Firebird 3
  // keeps the value of RESTART WITH as the generator's start value.
  NextSymbol();
  std::string name;
  // A null gnr means the name was missing, there is no model, or the model lacks the generator.
  // The clauses are still read, but their values go nowhere.
  auto* gnr = ReadName(name) && Objs != nullptr ? dynamic_cast<TGnrData*>(Objs->GetGenerator(name)) : nullptr;
  while (Sy != kSyTerm && Sy != kSyEOF) {
    const bool restart = IsWord("RESTART") && NextWordIs("WITH");
    if (restart || IsWord("INCREMENT")) {
      const std::string value = ReadSequenceValue();
      if (gnr != nullptr && !value.empty()) (restart ? gnr->StartWith : gnr->IncrementBy) = value;
    } else {
      // Passes over what has no value to keep, such as a RESTART without WITH.
      NextSymbol();
    }
  }
  EndStatement(stStatement, name, dboGenerator, odbAlter);
}

std::string TIbParser::ReadSequenceValue() {
  // Remembered before the word is passed, because only INCREMENT may leave out its second word.
  // INCREMENT 5 needs one read to reach the 5, while INCREMENT BY 5 and START WITH 5 need two.
  const bool increment = IsWord("INCREMENT");
  NextSymbol();
  if (!increment || Sy == kBy) NextSymbol();  // WITH, or the BY of INCREMENT BY
  std::string value = ReadSignedInteger(*this);
  NextSymbol();
  return value;
}

}  // namespace qln

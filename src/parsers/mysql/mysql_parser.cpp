/*
 * Turns a MySQL script, or the stored text of one object, into model objects and a list of
 * reported statements. ParseText opens the executable comments, then lets ParseStatement choose a
 * reader by the current symbol; statements without a place in the model are passed over as text up
 * to the terminator. A reader starts at the first unread symbol (Sy, Ident, StrVal) and leaves the
 * terminator to the loop. The terminator in force, block_term_ and in_block_ change while a
 * compound block is read. Link_Depend comes last, since it needs the whole schema; ParseObjTxt
 * sends one object through the same readers with ParsedObj set.
 */
#include "parsers/mysql/mysql_parser.h"

#include <string>
#include <string_view>
#include <vector>

#include "core/keywords/mysql_keywords.h"
#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "parsers/framework/parser_texts.h"
#include "parsers/framework/script_text.h"
#include "parsers/mysql/mysql_normal_form.h"
#include "parsers/mysql/mysql_parser_texts.h"
#include "parsers/mysql/mysql_symbols.h"
#include "rtl/encoding.h"
#include "rtl/text.h"

namespace qln {

namespace {

using namespace mysql_sy;
using enum TDbObject;
using enum TDbOperation;
using enum TStatType;

bool IsIdentChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
         c == u'$';
}
bool IsLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
bool IsBlankCh(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}
// Folds ASCII letters alone and one unit to one unit, so indexes into the text stay valid when
// FindTerm compares.
char16_t Upper16(char16_t c) {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

// Steps over the string literal or backquoted name opening at t[i]; answers the
// index after its closing quote (the end of the text when never closed).
std::size_t SkipQuoted(TScriptTextView t, std::size_t i) {
  const char16_t q = t[i];
  for (++i; i < t.size(); ++i) {
    // A backslash escapes in strings but is an ordinary character in a back-quoted name. If it is
    // the last character of the text, i runs past the end, and the return below still gives the
    // text's size.
    if (t[i] == u'\\' && q != u'`') {
      ++i;  // the escaped character, whatever it is
    } else if (t[i] == q) {
      // For 'a''b' at index 0 this gives 3, the second inner quote; the caller's loop then opens a
      // string there and arrives at 6, past the whole literal.
      return i + 1;  // a doubled quote reopens at once, which comes to the same
    }
  }
  return t.size();
}

// Steps over a comment opening at t[i] ("#", "-- ", "/* */"); answers the
// index after it, or i when none opens here.
std::size_t SkipComment(TScriptTextView t, std::size_t i) {
  const auto next = [&](std::size_t k) { return k < t.size() ? t[k] : u'\0'; };
  if (t[i] == u'#' || (t[i] == u'-' && next(i + 1) == u'-')) {
    while (i < t.size() && t[i] != u'\n') ++i;
    // The line break itself is left to the caller, which steps over it as a blank.
    return i;
  }
  if (t[i] == u'/' && next(i + 1) == u'*') {
    const std::size_t end = t.find(u"*/", i + 2);
    return end == std::u16string_view::npos ? t.size() : end + 2;
  }
  return i;
}

// Where the terminator `term` first stands outside strings and comments, from
// index `from`; npos when it never does. Compared upper-cased.
std::size_t FindTerm(TScriptTextView t, std::size_t from, std::u16string_view term) {
  // An empty terminator would match at the first index, so it counts as not found.
  if (term.empty()) return std::u16string_view::npos;
  std::size_t i = from;
  while (i < t.size()) {
    // The terminator is tried before quotes and comments, so one that begins like either of them
    // is still found. In "SELECT ';'; x" the semicolon at index 8 is stepped over with its string
    // and the answer is 10.
    bool match = t.size() - i >= term.size();
    for (std::size_t k = 0; match && k < term.size(); ++k) match = Upper16(t[i + k]) == Upper16(term[k]);
    if (match) return i;
    const char16_t c = t[i];
    if (c == u'\'' || c == u'"' || c == u'`') {
      i = SkipQuoted(t, i);
    } else if (std::size_t after = SkipComment(t, i); after != i) {
      i = after;
    } else {
      ++i;
    }
  }
  return std::u16string_view::npos;
}

}  // namespace

TMySQLParser::TMySQLParser(TCustomExtract* aExtractor)
    : TCustomSQLParser(aExtractor, MySQLResWords), mysql_server_options_(std::make_unique<TMySQLServerOptions>()) {
  SetDatabaseType(TDatabaseType::dbMySQL);
  SetTerm(";");
  KeepInStep(table_parts_);
  KeepInStep(foreign_keys_to_, TModelList::mlCtr);
}

TMySQLParser::~TMySQLParser() = default;

// ---- Scanner

bool TMySQLParser::CaseSensitive() const {
  // Without a model to ask, the parser's own option set decides.
  const TMySQLServerOptions& options = Objs != nullptr ? Objs->MySQLServerOptions() : *mysql_server_options_;
  return options.MySQLCompareOptions().CaseSensitiveIdentifiers;
}

// Brings names to one spelling: when identifiers ignore case, orders and Orders both become
// ORDERS. Names taken from Ident while Sy is a keyword must pass through here, since the scanner
// folds identifiers alone.
std::string TMySQLParser::FoldName(std::string_view aName) const {
  return CaseSensitive() ? std::string(aName) : UpperText(aName);
}

void TMySQLParser::ScanSymbol() {
  // ch is already read and ix stands one past it, both counted from 1: ch is at position ix - 1,
  // which is index ix - 2 in Text(). At the first character ix is 2, SyBegPos 1 and the index 0.
  // The loops below that move the scanner to an index rely on this.
  SyBegPos = ix - 1;
  quoted_ = false;
  // Tested before anything else, so a terminator wins over whatever other symbol its characters
  // could begin.
  if (IsTerm()) return;
  if (ch == u'_' && IsIdentChar(PeekCh())) {
    // A character-set introducer: _utf8mb4'text'.
    NextCh();
    ReadIdent();
    Ident = "_" + Ident;
    Sy = kCharsetIntro;
    return;
  }
  if (IsLetter(ch)) {
    ReadIdent();
    // The keyword is looked up on the letters as written, and Ident is folded just for a plain
    // identifier; a keyword keeps the source's spelling in Ident.
    Sy = FindResWord();
    if (Sy == kSyIdent) Ident = FoldName(Ident);
    return;
  }
  if (ch == u'@') {
    // @var, @@name and the host of user@host read as one name.
    const int beg = SyBegPos;
    NextCh();
    if (AtEnd() || IsBlankCh(ch)) {
      Sy = kSyAt;
      return;
    }
    // The rest is scanned as a symbol of its own and joined on: @'%' gives the name "@%", and @@x
    // goes through here twice and gives "@@x". AfterSymbol is called by hand so that a back-quoted
    // part has become a name before its text is taken.
    ScanSymbol();
    AfterSymbol();
    const std::string text = Sy == kSyString ? StrVal : Ident;
    Sy = kSyIdent;
    Ident = "@" + text;
    // The inner scan moved SyBegPos past the "@"; it is put back so that texts cut from the source
    // include it.
    SyBegPos = beg;
    quoted_ = false;
    return;
  }
  TCustomSQLParser::ScanSymbol();
}

// The base scanner delivers a back-quoted name as a string. It becomes an identifier here without
// a keyword lookup, and quoted_ records that it must not match a keyword in IsIdent either.
void TMySQLParser::AfterSymbol() {
  if (Sy == kSyString && StrQuoteCh == u'`') {
    Sy = kSyIdent;
    Ident = FoldName(StrVal);
    quoted_ = true;
  }
}

bool TMySQLParser::ReadComment() {
  if (ch == u'#') {
    ReadLineComment(1, Comment);
    return true;
  }
  return TCustomSQLParser::ReadComment();
}

void TMySQLParser::ReadIdent() {
  // A terminator such as "$$" may follow a word directly ("END$$"): the word
  // ends there, though "$" is an identifier character.
  const TScriptTextView text = Text();
  const std::u16string term = Utf8ToUtf16(TermStr());
  // Inside a compound block the terminator in force is ";", yet the block's END may be followed
  // directly by the outer one, so both are watched for.
  const std::u16string block_term = Utf8ToUtf16(block_term_);
  const auto term_here = [&](const std::u16string& t) {
    return !t.empty() && ix >= 2 && text.substr(static_cast<std::size_t>(ix - 2), t.size()) == t;
  };
  Ident.clear();
  // The bound on ch keeps the lookup inside IdentCharSet; any character above it ends the word.
  while (!AtEnd() && ch < 256 && IdentCharSet[ch]) {
    if (term_here(term) || term_here(block_term)) break;
    Ident.push_back(static_cast<char>(ch));
    NextCh();
  }
}

// A name in back quotes is no keyword: `view` after CREATE does not start a view.
bool TMySQLParser::IsIdent(std::string_view word) {
  return !quoted_ && TCustomSQLParser::IsIdent(word);
}

// Makes the content of executable comments visible to the scanner by overwriting their opening
// mark, version and closing mark with blanks. The text keeps its length, so positions in messages
// and in texts cut out later still fit the source. It has to run before the first symbol is read.
void TMySQLParser::BlankExecutableComments() {
  std::u16string t = Text().ToUtf16();
  bool changed = false, inside = false;
  std::size_t i = 0;
  const auto at = [&](std::size_t k) { return k < t.size() ? t[k] : u'\0'; };
  while (i < t.size()) {
    const char16_t c = t[i];
    // Literals and quoted names go first, so comment marks inside them are left as they are.
    if (c == u'\'' || c == u'"' || c == u'`') {
      i = SkipQuoted(t, i);
      continue;
    }
    if (inside && c == u'*' && at(i + 1) == u'/') {
      t[i] = t[i + 1] = u' ';
      inside = false;
      i += 2;
      continue;
    }
    // Inside an opened comment no further one is opened: a nested comment falls to SkipComment
    // below and is passed over whole, so its closing mark is not taken for the outer one's.
    if (c == u'/' && at(i + 1) == u'*' && !inside) {
      std::size_t j = i + 2;
      int max_digits = 0;
      if (at(j) == u'!') {
        j += 1;
        max_digits = 5;
      } else if (at(j) == u'M' && at(j + 1) == u'!') {
        j += 2;
        max_digits = 6;
      }
      if (max_digits > 0) {
        int version = 0, digits = 0;
        // A mark without digits leaves version at 0. Reading stops at max_digits, so a digit
        // beyond that belongs to the content.
        while (digits < max_digits && IsDigit(at(j))) {
          version = version * 10 + (at(j) - u'0');
          ++j;
          ++digits;
        }
        // "/*!50700" to "/*!99999" are MySQL 5.7 and newer, whose SQL
        // MariaDB does not run (SRID 4326 and the like).
        const bool mysql_only = max_digits == 5 && version >= 50700;
        if (version <= kExecutableCommentVersion && !mysql_only) {
          // Just the mark and the version are blanked. The scan goes on at j, inside the content,
          // so strings there are respected and the closing mark is found.
          for (std::size_t k = i; k < j; ++k) t[k] = u' ';
          inside = true;
          changed = true;
          i = j;
          continue;
        }
      }
    }
    // Ordinary comments, and executable ones not opened above, are passed over and stay comments
    // for the scanner.
    if (std::size_t after = SkipComment(t, i); after != i) {
      i = after;
      continue;
    }
    ++i;
  }
  if (changed) SetText(Utf16ToUtf8(t));
}

// Returns the source from the current symbol up to the terminator, cut out by position, so
// spelling and inner comments survive. In "SELECT 1; x" at SELECT, start is 0 and end 8, which
// gives "SELECT 1". Afterwards the terminator is the current symbol; at a terminator or the end of
// input the result is empty and nothing moves.
std::string TMySQLParser::ReadBodyToTerm() {
  const TScriptTextView text = Text();
  const std::size_t start = static_cast<std::size_t>(SyBegPos - 1);
  if (Sy == kSyTerm || Sy == kSyEOF) return {};
  std::size_t end = FindTerm(text, start, Utf8ToUtf16(TermStr()));
  // A last statement without a terminator runs to the end of the text.
  if (end == std::u16string_view::npos) end = text.size();
  // Forward to the terminator: the scanner stands past the current symbol.
  while (!AtEnd() && static_cast<std::size_t>(ix - 2) < end) NextCh();
  std::string body = TrimTextLines(GetText(static_cast<int>(start) + 1, static_cast<int>(end - start)));
  NextSymbol();
  return body;
}

// Expects the current symbol to be the opening parenthesis and returns the text through its
// partner, both included. Parentheses in strings and comments do not count: "(a, ')') x" gives
// "(a, ')')". The terminator has no meaning in here.
std::string TMySQLParser::ReadParenText() {
  const TScriptTextView t = Text();
  const std::size_t start = static_cast<std::size_t>(SyBegPos - 1);
  // Kept for the message below: by then the search has run to the end, and the place worth naming
  // is where the parenthesis opened.
  const int beg_line = Line, beg_col = PosX();
  std::size_t i = start;
  int depth = 0;
  while (i < t.size()) {
    const char16_t c = t[i];
    if (c == u'\'' || c == u'"' || c == u'`') {
      i = SkipQuoted(t, i);
      continue;
    }
    if (std::size_t after = SkipComment(t, i); after != i) {
      i = after;
      continue;
    }
    ++i;
    if (c == u'(') ++depth;
    if (c == u')' && --depth == 0) break;
  }
  if (depth > 0) ErrMsg(std::string(parser_text::kUnclosedExpression) + std::string(parser_text::kUnclosedBegin) +
                        std::to_string(beg_line) + std::string(parser_text::kUnclosedColumn) +
                        std::to_string(beg_col) + std::string(parser_text::kUnclosedEnd));
  while (!AtEnd() && static_cast<std::size_t>(ix - 2) < i) NextCh();
  std::string text = GetText(static_cast<int>(start) + 1, static_cast<int>(i - start));
  NextSymbol();
  return text;
}

void TMySQLParser::SkipStatement(TDbObject aKind) {
  // The statement named by what was read of it and the current word.
  const std::string read = Trim(GetText(StBegPos, SyBegPos - StBegPos));
  // For CREATE EVENT e, met at EVENT, read is "CREATE" and word is "EVENT", so the warning names
  // CREATE EVENT. For a keyword symbol the word comes from SyResWord instead of Ident.
  const std::string word = Sy == kSyIdent ? (quoted_ ? "`" + Ident + "`" : Ident) : SyResWord;
  WrnMsg(std::string(mysql_text::kSkippedStatement) + std::to_string(Line) +
         std::string(mysql_text::kSkippedStatementEnd) + (read.empty() ? word : read + " " + word));
  SyBegPos = StBegPos;  // from the statement's start
  ReadBodyToTerm();
  Report(stStatement, {}, aKind, odbUnknown);
}

bool TMySQLParser::SkipSy(TSymbol aSy) {
  if (Sy != aSy) return false;
  NextSymbol();
  return true;
}

bool TMySQLParser::SkipWord(std::string_view aWord) {
  if (!IsIdent(aWord)) return false;
  NextSymbol();
  return true;
}

// Keywords from kInt to kZeroFill may serve as names, except kCharsetIntro, which lies apart from
// them in meaning. The test leans on the order of the symbols: one added within that range becomes
// usable as a name.
bool TMySQLParser::AtName() const {
  return Sy == kSyIdent || (Sy >= kInt && Sy <= kZeroFill && Sy != kCharsetIntro);
}

// Returns the last part of a qualified name: db.t gives t. When no name stands here the error is
// raised and the result is empty; after a trailing dot it is the part read before it.
std::string TMySQLParser::ReadName() {
  std::string name;
  for (;;) {
    if (!AtName()) {
      Check(kSyIdent);
      return name;
    }
    name = Sy == kSyIdent ? Ident : FoldName(Ident);
    NextSymbol();
    if (Sy != kSyDot) return name;
    NextSymbol();
  }
}

void TMySQLParser::Report(TStatType aTyp, const std::string& aName, TDbObject aKind, TDbOperation aOperation) {
  if (in_block_ > 0) return;  // the block is reported whole
  TObject* statement = nullptr;
  AddStatement(aTyp, aName, aKind, aOperation, {}, statement);
}

// ---- Errors

void TMySQLParser::ErrMsg(std::string_view msg) {
  // Without ParsedObj the text is a script and the base class reports. With it, the message is
  // prefixed with the object's kind and name.
  if (ParsedObj == nullptr) {
    TCustomSQLParser::ErrMsg(msg);
    return;
  }
  std::string prefix;
  if (dynamic_cast<TPrcData*>(ParsedObj) != nullptr) {
    prefix = mysql_text::kPrefixProcedure;
  } else if (dynamic_cast<TTrgData*>(ParsedObj) != nullptr) {
    prefix = mysql_text::kPrefixTrigger;
  } else if (dynamic_cast<TViwData*>(ParsedObj) != nullptr) {
    prefix = mysql_text::kPrefixView;
  } else if (dynamic_cast<TIdxData*>(ParsedObj) != nullptr) {
    prefix = mysql_text::kPrefixIndex;
  } else if (auto* ctr = dynamic_cast<TCtrData*>(ParsedObj);
             ctr != nullptr && ctr->ctType() == TConstraintType::ctCheck) {
    prefix = mysql_text::kPrefixCheck;
  } else if (auto* fld = dynamic_cast<TFldData*>(ParsedObj); fld != nullptr && !fld->Body.empty()) {
    prefix = std::string(mysql_text::kPrefixField) + fld->OwnName + "/";
  }
  const std::string text = prefix + ParsedObj->ObjName() + ": " + std::string(msg);
  // Tested before this message is added, so the callback is for the first error, while the log
  // below receives the later ones too.
  if (!MsgManager().IsErr()) DoErrorMessage(text + GetScriptInfo());
  if (!ScriptFileName().empty())
    MsgManager().AddScriptMsg(text, ScriptFileName(), PosX(), PosY(), TMsgType::mt_Err);
  else
    MsgManager().AddObjMsg(text, ParsedObj, PosX(), PosY(), TMsgType::mt_Err);
}

// ---- Model

std::string TMySQLParser::TablePartKey(const TDbObj& aPart) {
  // Folded, so that a table's parts are found whether or not its model's
  // table list compares letter case (RemoveTableKeys picks out the exact
  // name where it does); never empty, so that the parts of a table read with
  // errors into no name are held too.
  const std::optional<std::string_view> table = TableOfPart(aPart);
  return table ? LookupKey({}, AsciiUpper(*table)) : std::string();
}

// Gives a foreign key under the table it points to, so keys referring to a table can be found from
// that table's name. The name is upper-cased as in TablePartKey, and whatever is no foreign key
// gets an empty key.
std::string TMySQLParser::ForeignKeyTargetKey(const TDbObj& aKey) {
  const auto* key = dynamic_cast<const TCtrData*>(&aKey);
  if (key == nullptr || key->ctType() != TConstraintType::ctFKey) return {};
  return LookupKey({}, AsciiUpper(key->RefTblName()));
}

void TMySQLParser::RemoveTableKeys(std::string_view aTable) {
  // Keys, indexes and (as the server drops them with it) triggers.
  if (Objs != nullptr) RemoveObjects(PartsOf(aTable));
}

// ---- Statement loop

void TMySQLParser::ParseText() {
  // Must come before the first NextSymbol, or the scanner would drop the executable comments as
  // plain ones.
  BlankExecutableComments();
  NextSymbol();
  while (Sy != kSyEOF) {
    // SkipStatement goes back to this position for its warning and its skip.
    StBegPos = SyBegPos;
    const int before = SyBegPos;
    ParseStatement();
    if (Sy == kSyTerm) {
      NextSymbol();
    } else if (SyBegPos == before && Sy != kSyEOF) {
      NextSymbol();  // a statement that read nothing must not stall the loop
    }
  }
}

void TMySQLParser::ParseStatement() {
  switch (Sy) {
    case kSyTerm: break;
    case kSet: ParseSetStatement(); break;
    case kCreate: ParseCreate(); break;
    case kDrop: ParseDrop(); break;
    case kInsert: {
      NextSymbol();
      // IGNORE and INTO are both optional. Of the statement just the table is kept; the rows are
      // passed over as text.
      SkipWord("IGNORE");
      SkipSy(kInto);
      const std::string table = ReadName();
      ReadBodyToTerm();
      Report(stInsert, table, dboTable, odbInsert);
      break;
    }
    case kUpdate: {
      NextSymbol();
      const std::string table = ReadName();
      ReadBodyToTerm();
      Report(stUpdate, table, dboTable, odbUpdate);
      break;
    }
    case kDelete: {
      NextSymbol();
      CheckNext(kFrom);
      const std::string table = ReadName();
      ReadBodyToTerm();
      Report(stDelete, table, dboTable, odbDelete);
      break;
    }
    case kUse: {
      NextSymbol();
      const std::string name = ReadName();
      NamedConnection().DatabaseName = name;
      Report(stConnect, name, dboDatabase, odbUnknown);
      break;
    }
    case kAlter:
      NextSymbol();
      if (Sy == kTable) {
        ParseAlterTable();
      } else if (Sy == kDatabase || IsIdent("SCHEMA")) {
        NextSymbol();
        const std::string name = AtName() ? ReadName() : std::string();
        if (Sy != kSyTerm && Sy != kSyEOF) ReadBodyToTerm();  // CHARACTER SET, COLLATE, ...
        Report(stStatement, name, dboDatabase, odbAlter);
      } else if (const TCreatePrefix prefix = ReadCreatePrefix(); IsIdent("VIEW")) {
        // ALTER [ALGORITHM ...] VIEW v AS ...: the view's new definition, as
        // CREATE OR REPLACE VIEW gives it.
        ParseView(nullptr, prefix);
      } else {
        // ReadCreatePrefix may already have used up words here. Nothing is lost, since
        // SkipStatement starts again from StBegPos.
        SkipStatement();
      }
      break;
    case kSyIdent:
      if (IsIdent("RENAME")) {
        NextSymbol();
        if (Sy == kTable)
          ParseRenameTable();
        else
          SkipStatement();  // RENAME USER: nothing of this model
      } else if (IsIdent("COMMIT")) {
        NextSymbol();
        Report(st_Commit, "COMMIT", dboUnknown, odbCommit);
      } else if (IsIdent("LOCK") || IsIdent("UNLOCK")) {
        ReadBodyToTerm();
        Report(stStatement, {}, dboUnknown, odbUnknown);
      } else if (IsIdent("DELIMITER")) {
        ReadDelimiter();
      } else if (IsIdent("BEGIN")) {
        ParseCompoundStatement();
      } else {
        SkipStatement();
      }
      break;
    default:
      if (Sy >= kInt && Sy <= kZeroFill) {
        SkipStatement();
      } else {
        // One symbol is dropped and the loop in ParseText tries again at the next.
        ErrMsg(parser_text::kMissingDDL);
        NextSymbol();
      }
      break;
  }
}

void TMySQLParser::ParseCompoundStatement() {
  // BEGIN NOT ATOMIC ... END, run by the server as one statement: the
  // objects its statements create are read into the model, the block is
  // reported whole.
  const TScriptTextView text = Text();
  const std::size_t start = static_cast<std::size_t>(SyBegPos - 1);
  std::size_t end = FindTerm(text, start, Utf8ToUtf16(TermStr()));
  if (end == std::u16string_view::npos) end = text.size();
  // Where the END closing the block begins.
  std::size_t close = end;
  while (close > start && IsBlankCh(text[close - 1])) --close;
  // The block ends in the three letters of END. In "BEGIN NOT ATOMIC x; END$$" with "$$" in force,
  // end and close are 23 and end_word is 20, where the loop below stops.
  const std::size_t end_word = close >= start + 3 ? close - 3 : start;
  NextSymbol();  // BEGIN
  if (Sy != kNot) {
    // BEGIN [WORK]: a transaction starts.
    if (Sy != kSyTerm && Sy != kSyEOF) ReadBodyToTerm();
    Report(stStatement, {}, dboUnknown, odbUnknown);
    return;
  }
  NextSymbol();
  const std::string outer = TermStr();
  // The outer terminator is remembered before ";" takes its place, so that ReadIdent still splits
  // "END$$". From here in_block_ keeps the inner statements out of the report.
  block_term_ = outer;
  SetTerm(";");
  ++in_block_;
  SkipWord("ATOMIC");
  while (Sy != kSyEOF && static_cast<std::size_t>(SyBegPos - 1) < end_word) {
    const int before = SyBegPos;
    if (IsIdent("DECLARE") || IsIdent("BEGIN") || IsIdent("END")) {
      ReadBodyToTerm();  // handlers and variables of the block itself
    } else {
      ParseStatement();
    }
    if (Sy == kSyTerm) {
      NextSymbol();
    } else if (SyBegPos == before && Sy != kSyEOF) {
      NextSymbol();
    }
  }
  // Undone before the next symbol is read, so that the outer terminator is recognised again, and
  // before Report, which is silent while in_block_ is above 0.
  --in_block_;
  block_term_.clear();
  SetTerm(outer);
  while (!AtEnd() && static_cast<std::size_t>(ix - 2) < end) NextCh();
  NextSymbol();
  Report(stStatement, {}, dboUnknown, odbUnknown);
}

void TMySQLParser::ReadDelimiter() {
  while (!AtEnd() && (ch == u' ' || ch == u'\t')) NextCh();
  // Read character by character, since the new terminator may be made of anything but blanks. With
  // nothing after the word the old one stays.
  std::u16string term;
  while (!AtEnd() && !IsBlankCh(ch)) {
    term.push_back(ch);
    NextCh();
  }
  if (!term.empty()) SetTerm(Utf16ToUtf8(term));
  // Set by hand instead of scanning on: ParseText then reads its next symbol with the new
  // terminator in force.
  Sy = kSyTerm;
}

void TMySQLParser::ParseSetStatement() {
  NextSymbol();
  const auto value = [&](std::string_view error) {
    std::string v;
    if (Sy == kSyString) {
      // StrVal comes without its quotes, so the literal is built again: it's becomes 'it''s'. A
      // bare word is returned as it stands.
      v = "'" + ReplaceAll(StrVal, "'", "''") + "'";
    } else if (AtName()) {
      v = Ident;
    } else {
      ErrMsg(error);
      return v;
    }
    NextSymbol();
    // COLLATE and its value are passed over; the caller gets the character set alone.
    if (Sy == kCollate) {  // SET NAMES x COLLATE y
      NextSymbol();
      NextSymbol();
    }
    return v;
  };
  if (IsIdent("NAMES")) {
    NextSymbol();
    const std::string names = value(mysql_text::kInvalidSetNames);
    if (Objs != nullptr) Objs->MySQLServerOptions().Names = names;
    Report(stSetNames, names, dboUnknown, odbSet);
  } else if (Sy == kChar || IsIdent("CHARSET")) {
    // Noted before the symbol moves on: kChar has to be followed by SET, while CHARSET is complete
    // in itself.
    const bool charset_word = Sy != kChar;
    NextSymbol();
    if (!charset_word) CheckNext(kSet);
    const std::string charset = value(mysql_text::kInvalidSetCharSet);
    if (Objs != nullptr) Objs->MySQLServerOptions().CharSet = charset;
    Report(stCharSet, charset, dboUnknown, odbSet);
  } else if (IsIdent("BLOBFILE")) {
    NextSymbol();
    const std::string file = Sy == kSyString ? StrVal : std::string();
    NextSymbol();
    Report(stSetBlobFile, file, dboUnknown, odbSet);
  } else if (Sy == kSyIdent || Sy == kDefault || IsIdent("GLOBAL") || IsIdent("SESSION")) {
    // SET name = value {, name = value}: sent to the server as written.
    ReadBodyToTerm();
    Report(stStatement, {}, dboUnknown, odbSet);
  } else {
    ErrMsg(mysql_text::kInvalidSet);
    NextSymbol();
  }
}

// Takes the clauses between CREATE or ALTER and the object's kind in any order. ALGORITHM =
// UNDEFINED and SQL SECURITY DEFINER are not recorded, so a view that states them reads like one
// that leaves them out.
TMySQLParser::TCreatePrefix TMySQLParser::ReadCreatePrefix() {
  TCreatePrefix p;
  for (;;) {
    if (Sy == kOr) {
      NextSymbol();
      if (!SkipSy(kReplace)) Check(kReplace);
      p.OrReplace = true;
    } else if (IsIdent("DEFINER")) {
      NextSymbol();
      SkipSy(kSyEqual);
      p.Definer = ReadDefiner();
    } else if (IsIdent("ALGORITHM")) {
      NextSymbol();
      SkipSy(kSyEqual);
      if (!IsIdent("UNDEFINED")) p.Algorithm = UpperText(Ident);
      NextSymbol();
    } else if (Sy == kSql) {
      NextSymbol();
      MustBe("SECURITY");
      NextSymbol();
      if (!IsIdent("DEFINER")) p.SqlSecurity = UpperText(Ident);
      NextSymbol();
    } else {
      return p;
    }
  }
}

std::string TMySQLParser::ReadDefiner() {
  std::string user = Sy == kSyString ? StrVal : Ident;
  if (IsIdent("CURRENT_USER")) {
    NextSymbol();
    if (SkipSy(kSyLParen)) SkipSy(kSyRParen);
    return user;
  }
  NextSymbol();
  // ScanSymbol delivers the host as one identifier beginning with "@". From 'root'@'%' the user is
  // root and Ident is "@%", which gives root@`%`.
  if (Sy == kSyIdent && Ident.starts_with('@')) {
    user += "@`" + Ident.substr(1) + "`";
    NextSymbol();
  }
  return user;
}

void TMySQLParser::ParseCreate() {
  NextSymbol();
  const TCreatePrefix prefix = ReadCreatePrefix();
  if (IsIdent("VIEW")) {
    ParseView(nullptr, prefix);
  } else if (Sy == kDatabase || IsIdent("SCHEMA")) {
    ParseCreateDatabase();
  } else if (IsIdent("TRIGGER")) {
    ParseTrigger(nullptr);
  } else if (IsIdent("PROCEDURE") || IsIdent("FUNCTION")) {
    ParseRoutine(IsIdent("PROCEDURE"));
  } else if (Sy == kIndex) {
    ReadIndex(nullptr, false, false, false);
  } else if (Sy == kUnique || Sy == kFullText || Sy == kSpatial) {
    // Remembered before NextSymbol, since ReadIndex is called when the kind's own word is already
    // past.
    const TSymbol kind = Sy;
    NextSymbol();
    ReadIndex(nullptr, kind == kFullText, kind == kSpatial, kind == kUnique);
  } else if (Sy == kTable || Sy == kTemporary) {
    ParseCreateTable(nullptr);
  } else if (Sy == kSyIdent) {
    // CREATE SEQUENCE, EVENT, USER, ROLE, ...: no kind of this model.
    SkipStatement();
  } else {
    ErrMsg(mysql_text::kInvalidCreate);
    NextSymbol();
  }
}

void TMySQLParser::ParseCreateDatabase() {
  NextSymbol();  // DATABASE or SCHEMA
  if (SkipSy(kIf)) {
    CheckNext(kNot);
    CheckNext(kExists);
  }
  const std::string name = ReadName();
  // [DEFAULT] CHARACTER SET [=] x, COLLATE [=] x, COMMENT [=] 'x': sent as written.
  ReadBodyToTerm();
  Report(stStatement, name, dboDatabase, odbCreate);
}

void TMySQLParser::ParseDrop() {
  NextSymbol();
  SkipSy(kTemporary);
  TDbObject kind = dboUnknown;
  TModelList list = TModelList::mlNone;
  if (Sy == kTable) {
    kind = dboTable;
    list = TModelList::mlTbl;
  } else if (IsIdent("VIEW")) {
    kind = dboView;
    list = TModelList::mlViw;
  } else if (IsIdent("PROCEDURE") || IsIdent("FUNCTION")) {
    kind = dboProcedure;
    list = TModelList::mlPrc;
  } else if (IsIdent("TRIGGER")) {
    kind = dboTrigger;
    list = TModelList::mlTrg;
  } else if (Sy == kIndex) {
    // No list is set for an index: its name is unique just within its table, so it is looked up
    // below as table.name once ON has been read.
    kind = dboIndex;
  } else if (Sy == kDatabase || IsIdent("SCHEMA")) {
    kind = dboDatabase;
  } else if (Sy == kSyIdent) {
    // DROP EVENT, USER, SEQUENCE, ...: nothing of this model.
    SkipStatement();
    return;
  } else {
    ErrMsg(std::string(mysql_text::kInvalidDrop) + (Sy == kSyIdent ? Ident : GetSymbolName(Sy)) + ")");
    NextSymbol();
    return;
  }
  NextSymbol();
  if (SkipSy(kIf)) CheckNext(kExists);
  std::string first;
  for (;;) {
    const std::string name = ReadName();
    // A statement may drop several objects; the report carries the first name alone.
    if (first.empty()) first = name;
    if (kind == dboIndex) {
      // DROP INDEX name ON table
      if (SkipSy(kOn)) {
        const std::string table = ReadName();
        if (Objs != nullptr)
          if (TDbObj* idx = Objs->Idx.Find(table + "." + name)) RemoveObjects({idx});
      }
    } else if (Objs != nullptr && list != TModelList::mlNone && !name.empty()) {
      if (TDbObj* obj = Objs->List(list)->Find(name)) {
        RemoveObjects({obj});
        if (kind == dboTable) RemoveTableKeys(name);
      }
    }
    if (!SkipSy(kSyComma)) break;
  }
  // RESTRICT, CASCADE and the like.
  if (Sy != kSyTerm && Sy != kSyEOF) ReadBodyToTerm();
  Report(stStatement, first, kind, odbDrop);
}

// ---- Dependencies

void TMySQLParser::Link_Depend() {
  // The whole input is read: what the server adds to the schema it is given
  // can be settled now (a key added by a later ALTER TABLE counts too).
  if (Objs != nullptr) MySQLNormalizeModel(*Objs);
  // Runs after the model is normalised, since that step adds indexes and rewrites the view bodies
  // scanned below.
  TCustomSQLParser::Link_Depend();
  if (Objs == nullptr) return;
  // A view is made only after the tables, views and functions it reads: each
  // name its body holds (outside strings and comments) that is one of them is
  // a use. A column named like a table links once too many, which only orders.
  for (TDbObj* view : Objs->Viw) {
    const std::u16string body = Utf8ToUtf16(view->Body);
    std::size_t i = 0;
    while (i < body.size()) {
      const char16_t c = body[i];
      std::size_t next = i + 1;
      std::string word;
      if (c == u'`') {
        next = SkipQuoted(body, i);
        // The name between the quotes: for `ab` at 0, next is 4 and two characters are taken from
        // 1. The condition keeps the length from going below zero for a lone quote at the end.
        word = Utf16ToUtf8(body.substr(i + 1, next >= i + 2 ? next - i - 2 : 0));
      } else if (c == u'\'' || c == u'"') {
        next = SkipQuoted(body, i);
      } else if (std::size_t after = SkipComment(body, i); after != i) {
        next = after;
      } else if (IsIdentChar(c)) {
        while (next < body.size() && IsIdentChar(body[next])) ++next;
        word = Utf16ToUtf8(body.substr(i, next - i));
      }
      if (!word.empty())
        LinkDepend(view, FoldName(word), {TDbObject::dboTable, TDbObject::dboView, TDbObject::dboProcedure});
      i = next;
    }
  }
}

// ---- Stored texts

void TMySQLParser::ParseObjTxt(TDbObj* aObj) {
  // Reads the stored text of one object back into that same object; without text or body there is
  // nothing to do.
  if (aObj == nullptr || (aObj->Text.empty() && aObj->Body.empty())) return;
  SetTerm(";");
  auto* trigger = dynamic_cast<TTrgData*>(aObj);
  if (!aObj->Text.empty()) {
    SetText(aObj->Text);
  } else if (trigger != nullptr) {
    // A bare trigger body holds semicolons of its own, so "$$" is put in force and appended to
    // mark where it ends.
    SetTerm("$$");
    SetText(aObj->Body + "$$");
  } else {
    return;
  }
  BlankExecutableComments();
  // Directs ErrMsg to the object and tells ParseRoutine which routine to fill. It is cleared at
  // the end, or later script errors would be laid to this object.
  ParsedObj = aObj;
  // Set here because tables, views and triggers are read without ParseText, which otherwise sets
  // it.
  StBegPos = 1;
  if (auto* table = dynamic_cast<TTblData*>(aObj)) {
    NextSymbol();
    CheckNext(kCreate);
    if (SkipSy(kOr)) CheckNext(kReplace);
    ParseCreateTable(table);
  } else if (auto* view = dynamic_cast<TViwData*>(aObj)) {
    NextSymbol();
    CheckNext(kCreate);
    const TCreatePrefix prefix = ReadCreatePrefix();
    ParseView(view, prefix);
  } else if (dynamic_cast<TPrcData*>(aObj) != nullptr) {
    ParseText();
  } else if (trigger != nullptr) {
    NextSymbol();
    ParseTrigger(trigger);
  }
  SetTerm("");
  ParsedObj = nullptr;
}

// Packs timing and events into one number: AFTER adds 1, and each event, in the order insert,
// update, delete, puts its code two bits above the previous one. BEFORE INSERT is 2 - 1 = 1, AFTER
// DELETE 1 + 6 - 1 = 6, BEFORE INSERT OR UPDATE 2 + 16 - 1 = 17.
int MySQLTriggerType(const TTrgData& aTrigger) {
  int typ = aTrigger.BefAft == TBefAftType::baAfter ? 1 : 0;
  int k = 0;
  for (auto [event, code] : {std::pair{TInsUpdDelType::iudInsert, 1}, std::pair{TInsUpdDelType::iudUpdate, 2},
                             std::pair{TInsUpdDelType::iudDelete, 3}}) {
    if (!aTrigger.InsUpdDel.Contains(event)) continue;
    typ += code << (2 * k + 1);
    // Counts the events present, not those tested, so a lone DELETE takes the first slot.
    ++k;
  }
  return typ - 1;
}

}  // namespace qln

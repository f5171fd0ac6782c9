// The Oracle parser's scanner, text helpers, statement loop, SQL*Plus
// commands, the catalogue texts (ParseObjText), messages and links.
#include "parsers/oracle/oracle_parser.h"

#include <algorithm>
#include <string>

#include "core/keywords/oracle_keywords.h"
#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/package.h"
#include "core/model/procedure.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "parsers/framework/script_text.h"
#include "parsers/oracle/oracle_parser_texts.h"
#include "parsers/oracle/oracle_symbols.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

namespace {

using namespace ora_sy;
using enum TDbObject;
using enum TDbOperation;
using enum TStatType;

bool IsLineBlank(char16_t c) {
  return c == u' ' || c == u'\t';
}
bool IsLineBreak(char16_t c) {
  return c == u'\r' || c == u'\n';
}
bool IsNameStart(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'"';
}
char16_t Upper16(char16_t c) {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

// Whether the characters of `text` from index `at` on are blanks up to the
// end of their line (or of the text).
bool BlankToLineEnd(TScriptTextView text, std::size_t at) {
  while (at < text.size() && IsLineBlank(text[at])) ++at;
  return at >= text.size() || IsLineBreak(text[at]);
}

// Whether a line holding "/" alone (blanks after it allowed) begins at index
// `at`: the line after the line break at index `at`.
bool SlashLineAt(TScriptTextView text, std::size_t at) {
  std::size_t i = at;
  if (i < text.size() && text[i] == u'\r') ++i;
  if (i < text.size() && text[i] == u'\n') ++i;
  if (i == at || i >= text.size() || text[i] != u'/') return false;
  return BlankToLineEnd(text, i + 1);
}

// The SQL*Plus commands that run to the end of their line.
constexpr std::string_view kLineCommands[] = {
    "ACCEPT",   "APPEND",  "ARCHIVE",   "ATTRIBUTE", "BREAK",    "BTITLE",   "CLEAR",    "COL",
    "COLUMN",   "COMPUTE", "COPY",      "DEFINE",    "DESC",     "DESCRIBE", "DISC",     "DISCONNECT",
    "EXEC",     "EXECUTE", "EXIT",      "HOST",      "PASSWORD", "PAUSE",    "PRINT",    "PROMPT",
    "QUIT",     "RECOVER", "REPFOOTER", "REPHEADER", "RUN",      "SHOW",     "SHUTDOWN", "SPOOL",
    "START",    "STARTUP", "STORE",     "TIMING",    "TTITLE",   "UNDEFINE", "VAR",      "VARIABLE",
    "WHENEVER", "XQUERY",  "SET",
};

// SQL statements that change nothing the model holds, read to their terminator.
constexpr std::string_view kPlainSqlWords[] = {
    "ANALYZE", "AUDIT", "CALL",    "COMMIT", "EXPLAIN",  "FLASHBACK", "LOAD",
    "LOCK",    "MERGE", "NOAUDIT", "PURGE",  "ROLLBACK", "SAVEPOINT", "TRUNCATE",
};

}  // namespace

TOracleParser::TOracleParser(TCustomExtract* aExtractor) : TCustomSQLParser(aExtractor, OracleResWords) {
  SetDatabaseType(TDatabaseType::dbOracle);
  IdentCharSet['#'] = true;
  KeepInStep(table_keys_, TModelList::mlCtr);
  KeepInStep(table_parts_);
  KeepInStep(foreign_keys_by_target_, TModelList::mlCtr);
  KeepInStep(grants_by_text_, TModelList::mlGnt);
  KeepInStep(grants_by_object_, TModelList::mlGnt);
}

TOracleParser::~TOracleParser() = default;

// ---- Scanner

bool TOracleParser::AtLineStart() const {
  const TScriptTextView text = Text();
  const std::size_t at = static_cast<std::size_t>(ix - 2);  // the index of `ch`
  return ix >= 2 && at >= 2 && at <= text.size() && text[at - 1] == u'\n' && text[at - 2] == u'\r';
}

bool TOracleParser::AtTerminatorLine() const {
  if (!AtLineStart()) return false;
  const TScriptTextView text = Text();
  const std::size_t at = static_cast<std::size_t>(ix - 2);
  if (ch == u'/') return at + 1 >= text.size() || text[at + 1] != u'*';
  // A "." ends a statement only alone on its line: ".5" at a line's start is a number.
  return ch == u'.' && BlankToLineEnd(text, at + 1);
}

bool TOracleParser::AtRemark() const {
  const TScriptTextView text = Text();
  const std::size_t at = static_cast<std::size_t>(ix - 2);
  if (ix < 2 || at >= text.size()) return false;
  auto word_at = [&](std::u16string_view word) {
    if (text.size() - at < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
      if (Upper16(text[at + k]) != word[k]) return false;
    const std::size_t after = at + word.size();
    return after >= text.size() || IsLineBlank(text[after]) || IsLineBreak(text[after]);
  };
  return word_at(u"REM") || word_at(u"REMARK");
}

bool TOracleParser::SkipBlanksAndComments() {
  // REM and REMARK at the start of a line comment it out. A word that only
  // begins with the letters (REMARKS VARCHAR2(200) at column 1) is no comment.
  if ((AtLineStart() || ix == 2) && AtRemark()) {
    while (!AtEnd() && !IsLineBreak(ch)) NextCh();
    return true;
  }
  return TCustomSQLParser::SkipBlanksAndComments();
}

void TOracleParser::ScanSymbol() {
  SyQuoted = false;
  NameParts.clear();
  NamePartsQuoted.clear();
  if (AtTerminatorLine()) {
    // The symbol begins where the blanks before it did, so a statement cut at
    // it carries no trailing blank line.
    Sy = kSyTerm;
    NextCh();
    return;
  }
  TCustomSQLParser::ScanSymbol();
  if (Sy == kSyString && StrQuoteCh == u'"') {
    Sy = kSyIdent;
    Ident = StrVal;
    SyQuoted = true;
    JoinDottedName(true);
  } else if (Sy == kSyIdent) {
    JoinDottedName(false);
  } else if (Sy >= kSyFirstKeyword) {
    // A keyword standing for a name is one part, upper-cased.
    NameParts.assign(1, AsciiUpper(Ident));
    NamePartsQuoted.assign(1, false);
  }
}

void TOracleParser::JoinDottedName(bool aFirstQuoted) {
  // A chain is joined part by part; a part written in double quotes and
  // followed by another is left out, so "HR"."EMP" is EMP and hr."Emp" is
  // HR.Emp. A point not followed by a name is left for the next symbol.
  NameParts.assign(1, Ident);
  NamePartsQuoted.assign(1, aFirstQuoted);
  for (;;) {
    const TScriptTextView text = Text();
    std::size_t i = static_cast<std::size_t>(ix - 2);
    if (ix < 2 || i >= text.size()) break;
    while (i < text.size() && text[i] == u' ') ++i;
    if (i >= text.size() || text[i] != u'.') break;
    std::size_t j = i + 1;
    while (j < text.size() && text[j] == u' ') ++j;
    if (j >= text.size() || !IsNameStart(text[j])) break;
    while (static_cast<std::size_t>(ix - 2) < j) NextCh();
    if (ch == u'"') {
      NameParts.push_back(ReadString());
      NamePartsQuoted.push_back(true);
    } else {
      ReadIdent();
      NameParts.push_back(UpperText(Ident));
      NamePartsQuoted.push_back(false);
    }
  }
  Ident = ChainName(NameParts, NamePartsQuoted);
  SyQuoted = NamePartsQuoted.back();
}

std::string TOracleParser::ChainName(const std::vector<std::string>& aParts, const std::vector<bool>& aQuoted,
                                     std::size_t aCount) {
  const std::size_t n = std::min(aCount, aParts.size());
  std::string name;
  for (std::size_t k = 0; k < n; ++k) {
    const bool last = k + 1 == n;
    // A quoted part followed by another is the owner of what follows.
    if (aQuoted[k] && !last) continue;
    name += (name.empty() ? "" : ".") + aParts[k];
  }
  return name;
}

bool TOracleParser::Check(TSymbol aSy) {
  if (aSy == kSyTerm && Sy == kSySlash) return true;
  return TCustomSQLParser::Check(aSy);
}

// ---- Text helpers

std::string TOracleParser::ReadTextUntil(bool aAtSemicolon) {
  // SQL*Plus looks for these lines without reading what stands in them, and
  // so does this copy.
  std::u16string out;
  while (!AtEnd()) {
    const TScriptTextView text = Text();
    const std::size_t at = static_cast<std::size_t>(ix - 2);
    if (aAtSemicolon && ch == u';' && BlankToLineEnd(text, at + 1)) break;
    if (IsLineBreak(ch) && SlashLineAt(text, at)) break;
    out.push_back(ch);
    NextCh();
  }
  return Utf16ToUtf8(out);
}

std::string TOracleParser::ReadToLineEnd() {
  std::u16string out;
  while (!AtEnd() && !IsLineBreak(ch)) {
    out.push_back(ch);
    NextCh();
  }
  return Utf16ToUtf8(out);
}

void TOracleParser::SkipStatement() {
  SkipUntil({kSyEOF, kSyTerm});
}

void TOracleParser::SkipUnheld(std::string_view aWhat, int aLine, bool aBlock) {
  WrnMsg(std::string(ora_text::kNotHeld) + std::string(aWhat) + std::string(ora_text::kAtLine) +
         std::to_string(aLine) + std::string(ora_text::kAtLineEnd));
  if (aBlock) {
    ReadTextUntil(false);
    NextSymbol();
  } else {
    SkipStatement();
  }
}

std::string TOracleParser::Word() const {
  if (Sy == kSyIdent) return Ident;
  if (Sy >= kSyFirstKeyword) return AsciiUpper(Ident);
  return {};
}

bool TOracleParser::IsWord(std::string_view aWord) const {
  return (Sy == kSyIdent || Sy >= kSyFirstKeyword) && !SyQuoted && SameTextAscii(Ident, aWord);
}

bool TOracleParser::SkipWord(std::string_view aWord) {
  if (!IsWord(aWord)) return false;
  NextSymbol();
  return true;
}

bool TOracleParser::SkipSy(TSymbol aSy) {
  if (Sy != aSy) return false;
  NextSymbol();
  return true;
}

bool TOracleParser::AtName() const {
  return Sy == kSyIdent || Sy >= kSyFirstKeyword;
}

std::string TOracleParser::ReadName() {
  if (!AtName()) {
    Check(kSyIdent);
    return {};
  }
  std::string name = Word();
  NextSymbol();
  return name;
}

void TOracleParser::ReadObjectName() {
  IdentSchName.clear();
  IdentObjName.clear();
  auto part = [this]() -> std::string {
    if (AtName()) return ReadName();
    if (Sy == kSyStar) {
      NextSymbol();
      return "*";
    }
    Check(kSyDot);
    return {};
  };
  IdentObjName = part();
  // The scanner joins dotted names; a point is left only before a part that
  // is no name.
  if (Sy == kSyDot) {
    IdentSchName = IdentObjName;
    NextSymbol();
    IdentObjName = part();
  }
}

void TOracleParser::Report(TStatType aTyp, std::string_view aName, TDbObject aKind, TDbOperation aOperation) {
  stType = aTyp;
  stObjName = aName;
  stDbObj = aKind;
  stDbOper = aOperation;
}

void SplitDottedName(std::string_view aName, std::string& aPrefix, std::string& aMiddle, std::string& aLast) {
  aPrefix.clear();
  aMiddle.clear();
  aLast.clear();
  const std::size_t first = aName.find('.');
  if (first == std::string_view::npos) {
    aLast = aName;
    return;
  }
  const std::size_t second = aName.find('.', first + 1);
  if (second == std::string_view::npos) {
    aMiddle = aName.substr(0, first);
    aLast = aName.substr(first + 1);
    return;
  }
  aPrefix = aName.substr(0, first);
  aMiddle = aName.substr(first + 1, second - first - 1);
  aLast = aName.substr(second + 1);
}

// ---- Statement loop

void TOracleParser::ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs) {
  TCustomSQLParser::ParseScript(aScript, aObjs);
  Link_Depend();
}

void TOracleParser::ParseText() {
  NextSymbol();
  while (Sy != kSyEOF) {
    StBegPos = SyBegPos;
    stType = stStatement;
    stObjName.clear();
    stOwnName.clear();
    stDbObj = dboUnknown;
    stDbOper = odbUnknown;
    line_text_.clear();
    if (TerminateRequested) break;
    const int errors = MsgManager().ErrCount();
    switch (ParseStatement()) {
      case TStatementEnd::Comment: break;
      case TStatementEnd::Line:
        AddStatementText(line_text_, stType, stObjName, stDbObj, stDbOper, stOwnName, fStatement);
        break;
      case TStatementEnd::Terminated:
        if (!AtStatementEnd()) {
          // What the statement's reader left: after an error, the rest of
          // the statement; else a clause the model does not hold, named.
          const int from = SyBegPos, line = Line;
          const bool block = stType == stProcedure || stType == stTrigger || stType == stExecuteBlock;
          if (block) {
            ReadTextUntil(false);
            NextSymbol();
          } else {
            SkipStatement();
          }
          if (MsgManager().ErrCount() == errors) {
            const std::vector<std::string> lines = SplitLines(GetTextFrom(from));
            WrnMsg(std::string(ora_text::kNotHeldClause) +
                   (lines.empty() ? std::string() : Trim(lines.front())) + std::string(ora_text::kAtLine) +
                   std::to_string(line) + std::string(ora_text::kAtLineEnd));
          }
        }
        AddStatement(stType, stObjName, stDbObj, stDbOper, stOwnName, fStatement);
        break;
    }
    while (Sy == kSyTerm) NextSymbol();
  }
}

TOracleParser::TStatementEnd TOracleParser::EndAtLine() {
  // The command is its line, without a ";" SQL*Plus takes after it.
  ReadToLineEnd();
  std::string text = Trim(GetText(StBegPos, ix - 1 - StBegPos));
  if (!text.empty() && text.back() == ';') text = TrimRight(text.substr(0, text.size() - 1));
  line_text_ = text;
  NextSymbol();
  return TStatementEnd::Line;
}

TOracleParser::TStatementEnd TOracleParser::ParseStatement() {
  using enum TStatementEnd;
  switch (Sy) {
    case kSyTerm: return Terminated;  // a terminator at the start of the text: an empty statement
    case kSyAt: return EndAtLine();   // @script, @@script
    case kAlter: ParseAlter(); return Terminated;
    case kComment: ParseComment(); return Terminated;
    case kConnect: ParseConnect(); return EndAtLine();
    case kCreate: ParseCreate(); return Terminated;
    case kDelete:
      NextSymbol();
      SkipSy(kFrom);
      Report(stDelete, Word(), dboTable, odbDelete);
      SkipStatement();
      return Terminated;
    case kDrop: ParseDrop(); return Terminated;
    case kGrant: ParseGrant(); return Terminated;
    case kInsert:
      NextSymbol();
      // INSERT ALL / FIRST into several tables names no one table.
      if (SkipSy(kInto))
        Report(stInsert, Word(), dboTable, odbInsert);
      else
        Report(stInsert, {}, dboUnknown, odbInsert);
      SkipStatement();
      return Terminated;
    case kRevoke: ParseRevoke(); return Terminated;
    case kRename: ParseRename(); return Terminated;
    case kSelect:
    case kWith:
      stType = stSelect;
      SkipStatement();
      return Terminated;
    case kUpdate:
      NextSymbol();
      Report(stUpdate, Word(), dboTable, odbUpdate);
      SkipStatement();
      return Terminated;
    case kSet:
    case kWhenever:
    case kDesc:
    case kColumn:
    case kStart:
    case kSyIdent: return ParseSqlPlusCommand();
    default:
      ErrMsg(std::string(ora_text::kUnknownDdl) + GetSymbolName(Sy));
      SkipStatement();
      return Terminated;
  }
}

TOracleParser::TStatementEnd TOracleParser::ParseSqlPlusCommand() {
  const std::string word = SyQuoted ? std::string() : Word();
  if (word == "REM" || word == "REMARK") {
    // A comment line that does not begin at column 1.
    ReadToLineEnd();
    NextSymbol();
    return TStatementEnd::Comment;
  }
  if (word == "DECLARE" || word == "BEGIN") {
    // An anonymous block runs to its "/" line, whatever ";" it holds.
    stType = stExecuteBlock;
    ReadTextUntil(false);
    NextSymbol();
    return TStatementEnd::Terminated;
  }
  for (std::string_view sql : kPlainSqlWords) {
    // Statements that change no schema the model holds.
    if (word != sql) continue;
    SkipStatement();
    return TStatementEnd::Terminated;
  }
  for (std::string_view command : kLineCommands)
    if (word == command) return EndAtLine();
  ErrMsg(std::string(ora_text::kUnknownStatement) + GetSymbolName(Sy));
  SkipStatement();
  return TStatementEnd::Terminated;
}

// ---- CONNECT

void TOracleParser::ParseConnect() {
  // CONNECT user[/password][@service] [AS SYSDBA], read as the characters of
  // its line: a password is no symbol. The line's end is the caller's.
  stType = stConnect;
  auto skip_blanks = [this] {
    while (!AtEnd() && IsLineBlank(ch)) NextCh();
  };
  auto read_until = [this](std::u16string_view stops) {
    std::u16string out;
    while (!AtEnd() && ch != 0 && !IsLineBreak(ch) && stops.find(ch) == std::u16string_view::npos) {
      out.push_back(ch);
      NextCh();
    }
    return Utf16ToUtf8(out);
  };
  skip_blanks();
  std::string user;
  if (ch == u'"') {
    user = ReadString();
  } else {
    user = UpperText(read_until(u" \t/;@"));
  }
  if (!user.empty()) {
    stObjName = user;
    NamedConnection().UserName = user;
  }
  skip_blanks();
  if (ch != u'/') return;  // no password: the server asks for it, the executor keeps its own
  NextCh();
  skip_blanks();
  // A connect identifier after "@" stays part of the password, as the
  // executor hands it on.
  stOwnName = read_until(u" \t/;\\");
  if (!user.empty()) NamedConnection().Password = stOwnName;
}

// ---- Errors, catalogue texts and links

void TOracleParser::ErrMsg(std::string_view msg) {
  if (ParsedObj == nullptr) {
    TCustomSQLParser::ErrMsg(msg);
    return;
  }
  std::string prefix;
  if (dynamic_cast<TPrcData*>(ParsedObj) != nullptr) {
    prefix = ora_text::kPrefixProcedure;
  } else if (dynamic_cast<TTrgData*>(ParsedObj) != nullptr) {
    prefix = ora_text::kPrefixTrigger;
  } else if (dynamic_cast<TViwData*>(ParsedObj) != nullptr) {
    prefix = ora_text::kPrefixView;
  } else if (dynamic_cast<TIdxData*>(ParsedObj) != nullptr) {
    prefix = ora_text::kPrefixIndex;
  } else if (auto* ctr = dynamic_cast<TCtrData*>(ParsedObj);
             ctr != nullptr && ctr->ctType() == TConstraintType::ctCheck) {
    prefix = ora_text::kPrefixCheck;
  } else if (auto* fld = dynamic_cast<TFldData*>(ParsedObj); fld != nullptr && !fld->Body.empty()) {
    prefix = std::string(ora_text::kPrefixField) + fld->OwnName + "/";
  } else if (dynamic_cast<TTblData*>(ParsedObj) != nullptr) {
    prefix = ora_text::kPrefixTable;
  } else if (dynamic_cast<TDmnData*>(ParsedObj) != nullptr) {
    prefix = ora_text::kPrefixType;
  } else if (dynamic_cast<TPkgData*>(ParsedObj) != nullptr) {
    prefix = ora_text::kPrefixPackage;
  }
  prefix += ParsedObj->ObjName() + ": ";
  const std::string text = prefix + std::string(msg);
  if (!MsgManager().IsErr()) DoErrorMessage(text + GetScriptInfo());
  if (!ScriptFileName().empty())
    MsgManager().AddScriptMsg(text, ScriptFileName(), PosX(), PosY(), TMsgType::mt_Err);
  else
    MsgManager().AddObjMsg(text, ParsedObj, PosX(), PosY(), TMsgType::mt_Err);
}

namespace {

// A package's text as the server writes it: the header, then, on a
// line of its own, CREATE OR REPLACE [EDITIONABLE | NONEDITIONABLE] PACKAGE
// BODY. The index of that line's first character, npos when there is none.
std::size_t PackageBodyLine(std::string_view text) {
  std::size_t line = 0;
  while (line < text.size()) {
    std::size_t end = text.find('\n', line);
    if (end == std::string_view::npos) end = text.size();
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = line; i < end && words.size() < 6; ++i) {
      const char c = text[i];
      if (c == ' ' || c == '\t' || c == '\r') {
        if (!word.empty()) words.push_back(AsciiUpper(word));
        word.clear();
      } else {
        word.push_back(c);
      }
    }
    if (!word.empty()) words.push_back(AsciiUpper(word));
    if (line > 0 && words.size() >= 4 && words[0] == "CREATE") {
      std::size_t k = 1;
      if (words[k] == "OR" && k + 1 < words.size() && words[k + 1] == "REPLACE") k += 2;
      while (k < words.size() && (words[k] == "EDITIONABLE" || words[k] == "NONEDITIONABLE")) ++k;
      if (k + 1 < words.size() && words[k] == "PACKAGE" && words[k + 1] == "BODY") return line;
    }
    line = end + 1;
  }
  return std::string_view::npos;
}

// A trigger's text as the server writes it ends with the ALTER TRIGGER that
// enables or disables it: cut before that line.
std::string CutAlterTrigger(const std::string& text) {
  std::size_t at = 0;
  while ((at = text.find('\n', at)) != std::string::npos) {
    ++at;
    std::size_t k = at;
    while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
    if (StartsWithText(std::string_view(text).substr(k), "ALTER TRIGGER ")) return Trim(text.substr(0, at));
  }
  return Trim(text);
}

}  // namespace

void TOracleParser::ParseObjText(TDbObj* aObj) {
  if (aObj == nullptr) return;
  ParsedObj = aObj;
  const bool readable =
      dynamic_cast<TPkgData*>(aObj) != nullptr || dynamic_cast<TTrgData*>(aObj) != nullptr ||
      dynamic_cast<TDmnData*>(aObj) != nullptr || dynamic_cast<TTblData*>(aObj) != nullptr ||
      dynamic_cast<TPrcData*>(aObj) != nullptr || dynamic_cast<TViwData*>(aObj) != nullptr;
  if (Trim(aObj->Text).empty()) {
    // Only the text gives a table its columns, a view its query, a routine
    // its body: without it the object would compare as empty and the
    // comparison would drop what it has.
    if (readable) {
      SetText("");
      ErrMsg(ora_text::kEmptyText);
    }
    ParsedObj = nullptr;
    return;
  }
  auto load = [this](const std::string& t) {
    SetText(Trim(t) + "\r\n/\r\n");
    NextSymbol();
    StBegPos = SyBegPos;
  };
  bool or_replace = false, force = false;
  auto create_head = [&] {
    CheckNext(kCreate);
    ReadCreatePrefix(or_replace, force);
  };
  if (auto* pkg = dynamic_cast<TPkgData*>(aObj)) {
    const std::size_t body = PackageBodyLine(aObj->Text);
    load(aObj->Text.substr(0, body));
    create_head();
    ParsePackage(pkg);
    if (body != std::string::npos) {
      load(aObj->Text.substr(body));
      create_head();
      ParsePackage(pkg);
    }
  } else if (auto* trg = dynamic_cast<TTrgData*>(aObj)) {
    load(CutAlterTrigger(aObj->Text));
    create_head();
    ParseCreateTrigger(trg);
  } else if (auto* dmn = dynamic_cast<TDmnData*>(aObj)) {
    load(aObj->Text);
    create_head();
    ParseCreateType(dmn);
  } else if (auto* tbl = dynamic_cast<TTblData*>(aObj)) {
    load(aObj->Text);
    CheckNext(kCreate);
    bool temporary = false;
    if (SkipWord("GLOBAL")) {
      MustBe("TEMPORARY");
      NextSymbol();
      temporary = true;
    }
    ParseCreateTable(tbl, temporary);
  } else if (auto* prc = dynamic_cast<TPrcData*>(aObj)) {
    load(aObj->Text);
    ParseCreateProcedure(prc, IsWord("FUNCTION"));
  } else if (auto* viw = dynamic_cast<TViwData*>(aObj)) {
    load(aObj->Text);
    create_head();
    ParseCreateView(force, viw);
  } else {
    load(aObj->Text);
  }
  ParsedObj = nullptr;
}

void TOracleParser::Link_Depend() {
  TCustomSQLParser::Link_Depend();
  if (Objs == nullptr) return;
  const TDbObjectKinds types{dboDomain};
  for (TDbObj* obj : Objs->Dmn) {
    auto* type = dynamic_cast<TDmnData*>(obj);
    if (type == nullptr) continue;
    if (!type->UnderType.empty()) LinkDepend(type, type->UnderType, types);
    for (const auto& attr : type->OracleObjFlds)
      if (!attr->DomainName.empty()) LinkDepend(type, attr->DomainName, types);
    if (type->fData != nullptr && !type->fData->DomainName.empty())
      LinkDepend(type, type->fData->DomainName, types);
  }
  for (TDbObj* obj : Objs->Tbl) {
    auto* table = dynamic_cast<TTblData*>(obj);
    if (table == nullptr) continue;
    if (!table->OfType.empty()) LinkDepend(table, table->OfType, types);
    for (const auto& fld : table->Flds)
      if (!fld->DomainName.empty()) LinkDepend(fld.get(), fld->DomainName, types);
  }
}

}  // namespace qln

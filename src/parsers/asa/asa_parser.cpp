// The SQL Anywhere parser's scanner, body reader, names, statement loop, the
// statements that are no object definitions, catalogue texts and links.
#include "parsers/asa/asa_parser.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/model/constraint.h"
#include "core/model/event.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/publication.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "core/options/asa_options.h"
#include "parsers/asa/asa_parser_texts.h"
#include "parsers/framework/parser_texts.h"
#include "parsers/asa/asa_symbols.h"
#include "rtl/text.h"

namespace qln {

namespace {

using namespace asa_sy;
using enum TDbObject;
using enum TDbOperation;
using enum TStatType;

bool IsWordStart(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'#' || c == u'$' ||
         c == u'@';
}
bool IsWordChar(char16_t c) {
  return IsWordStart(c) || (c >= u'0' && c <= u'9');
}
char16_t Upper16(char16_t c) {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

// The word of the text at index i, upper-cased (ASCII); empty when none starts there.
std::string WordAt(TScriptTextView text, std::size_t i) {
  std::string w;
  if (i >= text.size() || !IsWordStart(text[i])) return w;
  if (i > 0 && IsWordChar(text[i - 1])) return w;
  while (i < text.size() && IsWordChar(text[i])) w.push_back(static_cast<char>(Upper16(text[i++])));
  return w;
}

// Index after the blanks and line breaks from i.
std::size_t SkipSpace(TScriptTextView text, std::size_t i) {
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n'))
    ++i;
  return i;
}

struct TTypeName {
  std::string_view Name;
  TDBFieldType Type;
};

constexpr TTypeName kTypeNames[] = {
    {"bigint", TDBFieldType::iftBigInt},
    {"binary", TDBFieldType::iftBinary},
    {"bit", TDBFieldType::iftBit},
    {"char", TDBFieldType::iftChar},
    {"date", TDBFieldType::iftDate},
    {"datetime", TDBFieldType::iftDateTime},
    {"decimal", TDBFieldType::iftDecimal},
    {"double", TDBFieldType::iftDouble},
    {"float", TDBFieldType::iftFloat},
    {"image", TDBFieldType::iftImage},
    {"int", TDBFieldType::iftInteger},
    {"integer", TDBFieldType::iftInteger},
    {"long binary", TDBFieldType::iftLongBinary},
    {"long varchar", TDBFieldType::iftLongVarchar},
    {"money", TDBFieldType::iftMoney},
    {"nchar", TDBFieldType::iftNChar},
    {"ntext", TDBFieldType::iftNText},
    {"numeric", TDBFieldType::iftNumeric},
    {"nvarchar", TDBFieldType::iftNVarChar},
    {"real", TDBFieldType::iftReal},
    {"smalldatetime", TDBFieldType::iftSmallDateTime},
    {"smallint", TDBFieldType::iftSmallInt},
    {"smallmoney", TDBFieldType::iftSmallMoney},
    {"sql_variant", TDBFieldType::iftSqlVariant},
    {"sysname", TDBFieldType::iftSysName},
    {"text", TDBFieldType::iftText},
    {"time", TDBFieldType::iftTime},
    {"timestamp", TDBFieldType::iftTimeStamp},
    {"tinyint", TDBFieldType::iftTinyInt},
    {"uniqueidentifier", TDBFieldType::iftUniqueIdent},
    {"varbinary", TDBFieldType::iftVarBinary},
    {"varchar", TDBFieldType::iftVarchar},
};

}  // namespace

std::string ASAQualifiedName(std::string_view aOwner, std::string_view aName) {
  return (aOwner.empty() ? std::string("DBA") : std::string(aOwner)) + "." + std::string(aName);
}

TDBFieldType ASATypeByName(std::string_view aName) {
  for (const TTypeName& t : kTypeNames)
    if (t.Name == aName) return t.Type;
  return TDBFieldType::iftUnknown;
}

TASAParser::TASAParser(TCustomExtract* aExtractor) : TCustomSQLParser(aExtractor, ASAResWords) {
  SetDatabaseType(TDatabaseType::dbSybaseASA);
  IdentCharSet['#'] = IdentCharSet['$'] = IdentCharSet['@'] = IdentCharSet['_'] = true;
  // The GO line is recognised by IsTerm; ";" stays a symbol of its own.
  SetTerm("\r\nGO");
  KeepInStep(table_parts_);
  KeepInStep(constraints_by_table_, TModelList::mlCtr);
  KeepInStep(foreign_keys_to_, TModelList::mlCtr);
}

TASAParser::~TASAParser() = default;

// ---- Scanner

bool TASAParser::GoLineAt(std::size_t aAt) const {
  const TScriptTextView text = Text();
  if (aAt + 2 > text.size()) return false;
  if (aAt > 0 && text[aAt - 1] != u'\n') return false;
  if (Upper16(text[aAt]) != u'G' || Upper16(text[aAt + 1]) != u'O') return false;
  if (aAt + 2 == text.size()) return true;
  const char16_t after = text[aAt + 2];
  return after == 0 || after == u' ' || after == u'\t' || after == u'\r' || after == u'\n';
}

bool TASAParser::IsTerm() {
  if (AtEnd() || ix < 2) return false;
  if (!GoLineAt(static_cast<std::size_t>(ix - 2))) return false;
  Sy = kSyTerm;
  sy_start_ = ix - 1;
  SkipChars(2);
  return true;
}

void TASAParser::ScanSymbol() {
  sy_quoted_ = false;
  if (IsTerm()) return;
  if (IsWordStart(ch)) {
    // Names keep their case. The symbol's start stays where the blanks and
    // comments before it began, so a statement's text carries them.
    sy_start_ = ix - 1;
    ReadIdent();
    const TSymbol sy = ResWordList().GetSymbolByWord(AsciiUpper(Ident));
    Sy = sy == kSyEOF ? kSyIdent : sy;
    return;
  }
  TCustomSQLParser::ScanSymbol();
  sy_start_ = SyBegPos;
}

void TASAParser::AfterSymbol() {
  if (Sy == kSyString && StrQuoteCh == u'"') {
    Sy = kSyIdent;
    Ident = StrVal;
    sy_quoted_ = true;
  }
  TCustomSQLParser::AfterSymbol();
}

bool TASAParser::ReadComment() {
  if (ch == u'%') {
    ReadLineComment(1, Comment);
  } else if (ch == u'/' && PeekCh() == u'/') {
    ReadLineComment(2, Comment);
    return true;
  } else {
    return TCustomSQLParser::ReadComment();
  }
  if (DebugLogOptions.Contains(TDebugLogOption::dlComment))
    DoLogNextLine(std::string(asa_text::kLogComment) + Comment);
  return true;
}

bool TASAParser::SkipBlanksAndComments() {
  if (ReadComment()) return true;
  return TCustomSQLParser::SkipBlanksAndComments();
}

void TASAParser::SkipUntil(std::initializer_list<TSymbol> aSymbols) {
  auto in_set = [&] { return std::find(aSymbols.begin(), aSymbols.end(), Sy) != aSymbols.end(); };
  do {
    NextSymbol();
  } while (!in_set() && Sy != kSyEOF);
}

void TASAParser::MoveTo(std::size_t aAt) {
  while (!AtEnd() && static_cast<std::size_t>(ix - 2) < aAt) NextCh();
}

std::size_t TASAParser::BodyEnd(std::size_t aFrom, std::size_t& aTooDeep) const {
  aTooDeep = std::u16string_view::npos;
  const TScriptTextView text = Text();
  std::size_t i = SkipSpace(text, aFrom);
  if (WordAt(text, i) == "AS") i = SkipSpace(text, i + 2);
  const bool block = WordAt(text, i) == "BEGIN";
  int depth = 0;
  while (i < text.size()) {
    if (GoLineAt(i)) return i;
    const char16_t c = text[i];
    const char16_t next = i + 1 < text.size() ? text[i + 1] : 0;
    if (c == u'\'' || c == u'"') {
      // A quoted text (doubled quotes inside) ends nothing.
      ++i;
      while (i < text.size()) {
        if (text[i] == c) {
          if (i + 1 < text.size() && text[i + 1] == c) {
            i += 2;
            continue;
          }
          break;
        }
        ++i;
      }
      ++i;
      continue;
    }
    if ((c == u'-' && next == u'-') || (c == u'/' && next == u'/') || c == u'%') {
      while (i < text.size() && text[i] != u'\r' && text[i] != u'\n') ++i;
      continue;
    }
    if (c == u'/' && next == u'*') {
      i += 2;
      while (i + 1 < text.size() && !(text[i] == u'*' && text[i + 1] == u'/')) ++i;
      i += 2;
      continue;
    }
    if (block && IsWordStart(c) && (i == 0 || !IsWordChar(text[i - 1]))) {
      const std::string word = WordAt(text, i);
      const std::size_t after = i + word.size();
      if (word == "BEGIN") {
        // BEGIN TRAN[SACTION] opens a transaction, no block.
        const std::string then = WordAt(text, SkipSpace(text, after));
        if (then != "TRAN" && then != "TRANSACTION") ++depth;
      } else if (word == "CASE") {
        ++depth;
      }
      if (depth > parser_text::kNestingLimit && aTooDeep == std::u16string_view::npos) aTooDeep = i;
      if (word == "END") {
        const std::string then = WordAt(text, SkipSpace(text, after));
        if (then != "IF" && then != "LOOP" && then != "FOR") {
          --depth;
          if (depth <= 0) {
            // END CASE closes the CASE with both words.
            if (then == "CASE") return SkipSpace(text, after) + 4;
            return after;
          }
        }
      }
      i = after;
      continue;
    }
    ++i;
  }
  return text.size();
}

std::string TASAParser::ReadParenText() {
  const TScriptTextView text = Text();
  const std::size_t from = static_cast<std::size_t>(sy_start_ - 1);
  std::size_t i = from;
  int depth = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    if (c == u'\'' || c == u'"') {
      ++i;
      while (i < text.size() && text[i] != c) ++i;
    } else if (c == u'(') {
      ++depth;
    } else if (c == u')') {
      if (--depth == 0) break;
    }
    ++i;
  }
  const std::size_t end = std::min(i + 1, text.size());
  std::string out = GetText(sy_start_, static_cast<int>(end - from));
  MoveTo(end);
  NextSymbol();
  return out;
}

std::optional<std::string> TASAParser::ReadBodyText() {
  const std::size_t from = static_cast<std::size_t>(sy_start_ - 1);
  std::size_t too_deep = 0;
  const std::size_t end = BodyEnd(from, too_deep);
  std::string body = Trim(GetText(sy_start_, static_cast<int>(end - from)));
  const bool refused = too_deep != std::u16string_view::npos;
  if (refused) {
    MoveTo(too_deep);  // for the message's line and column
    ErrMsg(parser_text::kNestingTooDeep);
  }
  MoveTo(end);
  NextSymbol();
  if (refused) return std::nullopt;
  if (!body.empty() && body.back() == ';') body = Trim(body.substr(0, body.size() - 1));
  return TrimTextLines(body);
}

std::string TASAParser::Word() const {
  if (Sy == kSyIdent || Sy >= kSyFirstKeyword) return Ident;
  return {};
}

bool TASAParser::IsWord(std::string_view aWord) const {
  return (Sy == kSyIdent || Sy >= kSyFirstKeyword) && !sy_quoted_ && SameTextAscii(Ident, aWord);
}

bool TASAParser::SkipWord(std::string_view aWord) {
  if (!IsWord(aWord)) return false;
  NextSymbol();
  return true;
}

bool TASAParser::SkipSy(TSymbol aSy) {
  if (Sy != aSy) return false;
  NextSymbol();
  return true;
}

bool TASAParser::AtName() const {
  return Sy == kSyIdent || Sy >= kSyFirstKeyword;
}

bool TASAParser::AtStatementEnd() const {
  return Sy == kSyTerm || Sy == kSyEOF || Sy == kSySemicolon;
}

void TASAParser::SkipStatement() {
  while (!AtStatementEnd()) NextSymbol();
}

void TASAParser::SkipUnheld(std::string_view aWhat, int aLine) {
  WrnMsg(std::string(asa_text::kNotHeld) + std::string(aWhat) + std::string(asa_text::kAtLine) +
         std::to_string(aLine) + std::string(asa_text::kAtLineEnd));
  SkipStatement();
}

void TASAParser::EndStatement() {
  SkipSy(kSySemicolon);
  SkipSy(kSyTerm);
}

// ---- Names

std::string TASAParser::ReadNamePart() {
  std::string part;
  if (AtName()) {
    part = Ident;
  } else if (Sy == kSyLBracket) {
    NextSymbol();
    part = Word();
    NextCheck(kSyRBracket);
  } else if (Sy == kSyStar) {
    part = "*";
  } else if (Sy == kSyLess) {
    const int from = sy_start_;
    while (Sy != kSyGreater && Sy != kSyEOF) NextSymbol();
    Check(kSyGreater);
    part = GetText(from, ix - 1 - from);
  } else {
    Check(kSyDot);
    return {};
  }
  NextSymbol();
  return part;
}

void TASAParser::ReadObjectName(bool aThreePart) {
  IdentUsrName.clear();
  IdentObjName.clear();
  IdentFldName.clear();
  IdentObjName = ReadNamePart();
  if (Sy == kSyDot) {
    NextSymbol();
    IdentUsrName = IdentObjName;
    IdentObjName = ReadNamePart();
  }
  if (!aThreePart) return;
  if (Sy == kSyDot) {
    NextSymbol();
    IdentFldName = ReadNamePart();
  } else {
    IdentFldName = IdentObjName;
    IdentObjName = IdentUsrName;
    IdentUsrName.clear();
  }
}

std::string TASAParser::ReadQualifiedName(bool aUseDefault) {
  fOwnUser.clear();
  auto part = [this]() -> std::string {
    std::string text;
    if (AtName()) {
      text = Ident;
    } else if (Sy == kSyString) {
      text = StrVal;
    } else {
      ErrMsg(asa_text::kMustBeIdent);
      return {};
    }
    NextSymbol();
    return text;
  };
  std::string name = part();
  if (Sy == kSyDot) {
    NextSymbol();
    fOwnUser = name;
    name = part();
    if (Sy == kSyDot) {
      NextSymbol();
      name = part();
    }
  }
  if (aUseDefault && fOwnUser.empty()) fOwnUser = "DBA";
  return name;
}

TTblData* TASAParser::FindTable(std::string_view aName) const {
  return Objs != nullptr ? dynamic_cast<TTblData*>(Objs->GetTable(aName)) : nullptr;
}

// ---- Statement loop

void TASAParser::ParseText() {
  NextSymbol();
  while (Sy != kSyEOF) {
    StBegPos = SyBegPos;
    stType = stStatement;
    stObjName.clear();
    stOwnName.clear();
    stDbObj = dboUnknown;
    stDbOper = odbUnknown;
    or_replace_ = false;
    const int errors = MsgManager().ErrCount();
    if (Sy == kSyTerm || Sy == kSySemicolon) {
      // An empty batch or a stray ";".
      NextSymbol();
      continue;
    }
    switch (Sy) {
      case kAlter: ParseAlter(); break;
      case kBegin:
        // A compound statement runs to its END, whatever ";" it holds.
        ReadBodyText();
        break;
      case kIf:
        // An IF statement holds ";" in its branches: it runs to the GO line.
        while (Sy != kSyTerm && Sy != kSyEOF) NextSymbol();
        break;
      case kMessage:
      case kCall:
      case kSelect:
        if (Sy == kSelect) stType = stSelect;
        SkipStatement();
        break;
      case kComment: ParseComment(); break;
      case kCommit:
        stType = st_Commit;
        NextSymbol();
        if (Sy == kWork || Sy == kTran) NextSymbol();
        break;
      case kConnect: ParseConnect(); break;
      case kCreate: ParseCreate(); break;
      case kDelete:
        stType = stDelete;
        stDbOper = odbDelete;
        SkipStatement();
        break;
      case kDrop: ParseDrop(); break;
      case kGrant: ParseGrant(); break;
      case kInsert:
        stType = stInsert;
        stDbOper = odbInsert;
        SkipStatement();
        break;
      case kSet: ParseSet(); break;
      case kSetuser:
        NextSymbol();
        if (Sy == kWith) {
          NextCheck(kOption);
          NextSymbol();
        }
        ReadObjectName();
        break;
      case kUpdate:
        stType = stUpdate;
        stDbOper = odbUpdate;
        SkipStatement();
        break;
      default:
        if (IsWord("USE")) {
          stDbObj = dboDatabase;
          NextSymbol();
          if (Sy == kSyString) {
            stObjName = StrVal;
            NextSymbol();
          } else {
            ReadObjectName();
            stObjName = IdentObjName;
          }
        } else if (IsWord("INPUT") || IsWord("PARAMETERS") || IsWord("EXIT") || IsWord("OUTPUT")) {
          SkipStatement();
        } else {
          ErrMsg(std::string(asa_text::kUnknownDdl) + GetSymbolName(Sy));
        }
        break;
    }
    // After an error the rest of the statement goes with it, to its ";" or GO line.
    if (MsgManager().ErrCount() != errors) SkipStatement();
    AddStatement(stType, stObjName, stDbObj, stDbOper, stOwnName, fStatement);
    EndStatement();
  }
}

// ---- CONNECT, SET, GRANT, COMMENT

void TASAParser::ParseConnect() {
  NextSymbol();
  if (Sy == kUsing) {
    NextCheck(kSyString);
    NextSymbol();
    return;
  }
  if (Sy == kTo) {
    NextSymbol();
    NextSymbol();
  }
  if (IsWord("DATABASE")) {
    NextSymbol();
    NextSymbol();
  }
  if (Sy == kAs) {
    NextSymbol();
    NextSymbol();
  }
  if (Sy == kUser) NextSymbol();
  if (AtStatementEnd()) return;
  NextSymbol();  // the user
  CheckNext(kIdentified);
  CheckNext(kBy);
  NextSymbol();  // the password
}

void TASAParser::ParseSet() {
  CheckNext(kSet);
  stType = stSet;
  SkipSy(kTemporary);
  if (Sy != kOption) {
    SkipStatement();
    return;
  }
  NextSymbol();
  // [user.]option
  std::string option = Word();
  NextSymbol();
  if (Sy == kSyDot) {
    NextSymbol();
    option = Word();
    NextSymbol();
  }
  if (Sy != kSyEqual) {
    SkipStatement();
    return;
  }
  NextSymbol();
  if (Objs != nullptr) {
    TASADatabaseOptions& options = Objs->ASAServerOptions().ASADatabaseOptions();
    if (SameTextAscii(option, "STATISTICS") && Sy == kSyInteger) options.Statistics = IntVal;
    if (SameTextAscii(option, "DATE_ORDER") && Sy == kSyString) options.Date_Order = StrVal;
  }
  SkipStatement();
}

void TASAParser::ParseGrant() {
  CheckNext(kGrant);
  if (Sy == kConnect) {
    NextCheck(kTo);
    NextCheck(kSyIdent);
    NextSymbol();
    if (Sy == kIdentified) {
      NextCheck(kBy);
      NextSymbol();
      if (Sy == kEncrypted) NextCheck(kSyString);
      NextSymbol();
    }
    return;
  }
  if (Sy == kGroup || Sy == kRemote || Sy == kResource || Sy == kMembership || IsWord("DBA") ||
      IsWord("SCHEDULE")) {
    // Authorities and group memberships: nothing the model holds.
    SkipStatement();
    return;
  }
  if (Sy == kAll) {
    // GRANT ALL [PRIVILEGES] ON ... TO ...: nothing recorded.
    SkipStatement();
    return;
  }
  if (Sy == kAlter || Sy == kDelete || Sy == kExecute || Sy == kInsert || Sy == kReferences ||
      Sy == kSelect || Sy == kUpdate) {
    TGrantPrivilegeSet privileges;
    for (;;) {
      using enum TGrantPrivilege;
      switch (Sy) {
        case kAll: privileges.Include(gntAll); break;
        case kAlter: privileges.Include(gntAlter); break;
        case kDelete: privileges.Include(gntDelete); break;
        case kExecute: privileges.Include(gntExecute); break;
        case kInsert: privileges.Include(gntInsert); break;
        case kReferences: privileges.Include(gntReferences); break;
        case kSelect: privileges.Include(gntSelect); break;
        case kUpdate: privileges.Include(gntUpdate); break;
        default: break;
      }
      NextSymbol();
      SkipSy(kPrivileges);
      if (Sy == kSyLParen) ParseColumnList(nullptr);
      if (Sy != kSyComma) break;
      NextSymbol();
    }
    CheckNext(kOn);
    SkipSy(kTable);
    ReadObjectName();
    if (Objs != nullptr) {
      if (auto* t = dynamic_cast<TTblData*>(Objs->GetTable(IdentObjName))) t->Grant = privileges;
      if (auto* v = dynamic_cast<TViwData*>(Objs->GetView(IdentObjName))) v->Grant = privileges;
    }
    SkipStatement();
    return;
  }
  ErrMsg(asa_text::kUnknownGrant);
}

void TASAParser::ParseComment() {
  stType = stDescription;
  CheckNext(kComment);
  bool preserve = false;
  if (Sy == kTo) {
    NextSymbol();
    MustBe("PRESERVE");
    NextSymbol();
    MustBe("FORMAT");
    NextSymbol();
    preserve = true;
  }
  CheckNext(kOn);
  TDbObj* obj = nullptr;
  if (Sy == kUser || IsWord("EVENT")) {
    NextSymbol();
    ReadObjectName();
  } else if (IsWord("COLUMN")) {
    NextSymbol();
    ReadObjectName(true);
    if (TTblData* t = FindTable(IdentObjName)) obj = t->FindFld(IdentFldName);
  } else if (Sy == kTable || Sy == kProcedure || Sy == kView || IsWord("FUNCTION")) {
    const TSymbol kind = Sy;
    NextSymbol();
    ReadObjectName();
    if (Objs != nullptr)
      obj = kind == kTable  ? Objs->GetTable(IdentObjName)
            : kind == kView ? Objs->GetView(IdentObjName)
                            : Objs->GetProcedure(IdentObjName);
  } else if (Sy == kTrigger) {
    NextSymbol();
    ReadObjectName(true);
    if (Objs != nullptr) obj = Objs->GetTrigger(IdentFldName);
  } else if (Sy == kIndex) {
    NextSymbol();
    ReadObjectName(true);
    if (Objs != nullptr) obj = Objs->GetIndex(IdentFldName);
  } else {
    ErrMsg(asa_text::kUnknownComment);
    return;
  }
  Check(kIs);
  if (preserve) {
    SkipStatement();
    return;
  }
  NextSymbol();
  if (Sy == kSyString) {
    if (obj != nullptr) obj->Description = StrVal;
    NextSymbol();
  } else if (Sy == kNull) {
    if (obj != nullptr) obj->Description.clear();
    NextSymbol();
  } else {
    Check(kSyString);
  }
}

// ---- CREATE, ALTER, DROP

void TASAParser::ReplaceHeld(TObjList& aList, std::string_view aKey) {
  if (TDbObj* held = aList.Find(aKey)) RemoveObject(held);
}

void TASAParser::ParseCreate() {
  stDbOper = odbCreate;
  const int line = Line;
  CheckNext(kCreate);
  if (Sy == kOr) {
    NextSymbol();
    MustBe("REPLACE");
    NextSymbol();
    or_replace_ = true;
  }
  if (IsWord("GLOBAL") || Sy == kTemporary || IsWord("LOCAL")) {
    SkipWord("GLOBAL");
    SkipWord("LOCAL");
    Check(kTemporary);
    NextCheck(kTable);
    NextSymbol();
    stDbObj = dboTable;
    ParseCreateTable(true);
    return;
  }
  if (Sy == kTable) {
    NextSymbol();
    stDbObj = dboTable;
    ParseCreateTable(false);
    return;
  }
  // [UNIQUE] [[NON]CLUSTERED] [UNIQUE] INDEX
  bool unique = false;
  bool index_words = false;
  for (;;) {
    if (Sy == kUnique) {
      unique = true;
    } else if (IsWord("CLUSTERED") || IsWord("NONCLUSTERED")) {
    } else {
      break;
    }
    index_words = true;
    NextSymbol();
  }
  if (Sy == kIndex || index_words) {
    stDbObj = dboIndex;
    ParseCreateIndex(unique);
    return;
  }
  if (IsWord("FUNCTION") || Sy == kProcedure) {
    const bool procedure = Sy == kProcedure;
    stDbObj = procedure ? dboProcedure : dboFunction;
    NextSymbol();
    ParseProcedure(nullptr, procedure, false);
    if (procedure) stType = stProcedure;
    return;
  }
  if (Sy == kView) {
    stDbObj = dboView;
    ParseCreateView(nullptr);
    return;
  }
  if (Sy == kTrigger) {
    stDbObj = dboTrigger;
    NextSymbol();
    ParseTrigger(nullptr);
    stType = stTrigger;
    return;
  }
  if (Sy == kPublication) {
    ParseCreatePublication();
    return;
  }
  if (Sy == kRemote) {
    NextSymbol();
    SkipSy(kMessage);
    MustBe("TYPE");
    NextCheck(kSyIdent);
    NextSymbol();
    MustBe("ADDRESS");
    NextCheck(kSyString);
    NextSymbol();
    return;
  }
  if (IsWord("DATABASE")) {
    stType = stCreateDb;
    SkipStatement();
    return;
  }
  if (Sy == kVariable) {
    NextSymbol();
    ReadObjectName();
    TFldData scratch(Objs);
    ParseDataType(scratch);
    return;
  }
  if (IsWord("DATATYPE") || IsWord("DOMAIN")) {
    ParseCreateDomain();
    return;
  }
  if (IsWord("EVENT")) {
    ParseCreateEvent();
    return;
  }
  if (AtName()) {
    SkipUnheld("CREATE " + AsciiUpper(Word()), line);
    return;
  }
  ErrMsg(asa_text::kUnknownCreate);
}

void TASAParser::ParseAlter() {
  stDbOper = odbAlter;
  const int line = Line;
  NextSymbol();
  if (Sy == kTable) {
    ParseAlterTable();
  } else if (Sy == kProcedure || IsWord("FUNCTION")) {
    const bool procedure = Sy == kProcedure;
    NextSymbol();
    ParseProcedure(nullptr, procedure, true);
  } else if (IsWord("EVENT")) {
    ParseAlterEvent();
  } else if (AtName()) {
    SkipUnheld("ALTER " + AsciiUpper(Word()), line);
  } else {
    ErrMsg(asa_text::kUnknownAlter);
  }
}

void TASAParser::ParseDrop() {
  stDbOper = odbDrop;
  const int line = Line;
  CheckNext(kDrop);
  // The list the dropped kind lives in; VARIABLE and DBSPACE hold nothing of the model.
  TModelList home = TModelList::mlTbl;
  bool held = true;
  if (Sy == kTable) {
    home = TModelList::mlTbl;
  } else if (Sy == kView) {
    home = TModelList::mlViw;
  } else if (Sy == kProcedure || IsWord("FUNCTION")) {
    home = TModelList::mlPrc;
  } else if (Sy == kTrigger) {
    home = TModelList::mlTrg;
  } else if (Sy == kIndex) {
    home = TModelList::mlIdx;
  } else if (Sy == kPublication) {
    home = TModelList::mlPbl;
  } else if (IsWord("DATATYPE") || IsWord("DOMAIN")) {
    home = TModelList::mlDmn;
  } else if (IsWord("EVENT")) {
    home = TModelList::mlEvt;
  } else if (Sy == kVariable || Sy == kDbspace) {
    held = false;
  } else if (AtName()) {
    SkipUnheld("DROP " + AsciiUpper(Word()), line);
    return;
  } else {
    ErrMsg(std::string(asa_text::kUnknownDrop) + GetSymbolName(Sy));
    return;
  }
  NextSymbol();
  if (Sy == kIf) {
    NextSymbol();
    MustBe("EXISTS");
    NextSymbol();
  }
  // An index is named [owner.]table.index, a trigger [owner.]table.trigger.
  const bool in_table = held && (home == TModelList::mlIdx || home == TModelList::mlTrg);
  std::string name;
  if (Sy == kSyString) {
    // DROP VIEW IF EXISTS 'owner.name'
    const std::string text = StrVal;
    NextSymbol();
    const std::size_t dot = text.rfind('.');
    name = dot == std::string::npos ? text : text.substr(dot + 1);
  } else {
    ReadObjectName(in_table);
    name = in_table ? IdentFldName : IdentObjName;
  }
  stObjName = name;
  if (!held || Objs == nullptr) return;
  if (TObjList* list = Objs->List(home)) RemoveObject(list->Find(name));
}

std::string TASAParser::TablePartKey(const TDbObj& aPart) {
  // Never empty, so that the parts of a table read with errors into no name
  // are held too.
  const std::optional<std::string_view> table = TableOfPart(aPart);
  return table ? LookupKey({}, *table) : std::string();
}

std::string TASAParser::FoldedTableKey(const TDbObj& aConstraint) {
  const std::optional<std::string_view> table = TableOfPart(aConstraint);
  return table ? LookupKey({}, AsciiUpper(*table)) : std::string();
}

std::string TASAParser::FoldedReferencedTableKey(const TDbObj& aConstraint) {
  const auto* key = dynamic_cast<const TCtrData*>(&aConstraint);
  if (key == nullptr || key->ctType() != TConstraintType::ctFKey) return {};
  return LookupKey({}, AsciiUpper(key->RefTblName()));
}

void TASAParser::RemoveObject(TDbObj* aObj) {
  if (Objs == nullptr || aObj == nullptr) return;
  std::vector<TDbObj*> gone;
  if (aObj->HomeList() == TModelList::mlTbl) gone = table_parts_.Of(*Objs, LookupKey({}, aObj->ObjName()));
  gone.push_back(aObj);
  RemoveObjects(gone);
}

// ---- Errors, catalogue texts and links

void TASAParser::ErrMsg(std::string_view msg) {
  if (ParsedObj == nullptr) {
    TCustomSQLParser::ErrMsg(msg);
    return;
  }
  std::string prefix;
  if (dynamic_cast<TPrcData*>(ParsedObj) != nullptr) {
    prefix = asa_text::kPrefixProcedure;
  } else if (dynamic_cast<TTrgData*>(ParsedObj) != nullptr) {
    prefix = asa_text::kPrefixTrigger;
  } else if (dynamic_cast<TViwData*>(ParsedObj) != nullptr) {
    prefix = asa_text::kPrefixView;
  } else if (dynamic_cast<TIdxData*>(ParsedObj) != nullptr) {
    prefix = asa_text::kPrefixIndex;
  } else if (auto* ctr = dynamic_cast<TCtrData*>(ParsedObj);
             ctr != nullptr && ctr->ctType() == TConstraintType::ctCheck) {
    prefix = asa_text::kPrefixCheck;
  } else if (auto* fld = dynamic_cast<TFldData*>(ParsedObj); fld != nullptr && !fld->Body.empty()) {
    prefix = std::string(asa_text::kPrefixField) + fld->OwnName + "/";
  }
  const std::string text = prefix + ParsedObj->ObjName() + ": " + std::string(msg);
  if (!MsgManager().IsErr()) DoErrorMessage(text + GetScriptInfo());
  if (!ScriptFileName().empty())
    MsgManager().AddScriptMsg(text, ScriptFileName(), PosX(), PosY(), TMsgType::mt_Err);
  else
    MsgManager().AddObjMsg(text, ParsedObj, PosX(), PosY(), TMsgType::mt_Err);
}

void TASAParser::ParseObjText(TDbObj* aObj) {
  if (aObj == nullptr || aObj->Text.empty()) return;
  ParsedObj = aObj;
  SetText(aObj->Text);
  NextSymbol();
  StBegPos = SyBegPos;
  if (auto* prc = dynamic_cast<TPrcData*>(aObj)) {
    CheckNext(kCreate);
    if (Sy == kOr) {
      NextSymbol();
      NextSymbol();
    }
    if (Sy == kProcedure) {
      prc->Func = false;
    } else if (IsWord("FUNCTION")) {
      prc->Func = true;
    } else {
      ErrMsg(asa_text::kMustBeProcFunc);
      ParsedObj = nullptr;
      return;
    }
    NextSymbol();
    ParseProcedure(prc, !prc->Func, false);
  } else if (auto* trg = dynamic_cast<TTrgData*>(aObj)) {
    CheckNext(kCreate);
    CheckNext(kTrigger);
    ParseTrigger(trg);
  } else if (auto* viw = dynamic_cast<TViwData*>(aObj)) {
    CheckNext(kCreate);
    ParseCreateView(viw);
  }
  ParsedObj = nullptr;
}

void TASAParser::LinkPublicationDepends() {
  if (Objs == nullptr) return;
  for (TDbObj* obj : Objs->Pbl) {
    auto* pbl = dynamic_cast<TPblData*>(obj);
    if (pbl == nullptr) continue;
    for (const auto& [key, article] : pbl->Articles()) {
      auto* table = FindTable(article->TblName);
      if (table == nullptr) continue;
      AddDepend(pbl, table);
      for (const auto& fld : article->Flds)
        if (TFldData* column = table->FindFld(fld.Name)) AddDepend(pbl, column);
    }
  }
}

void TASAParser::Link_Depend() {
  LinkPublicationDepends();
  TCustomSQLParser::Link_Depend();
}

}  // namespace qln

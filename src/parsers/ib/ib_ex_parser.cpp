// Entry points, error reporting and the shared helpers of the body parser.
#include "parsers/ib/ib_ex_parser.h"

#include <string>
#include <utility>

#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "parsers/ib/ib_parser_texts.h"
#include "parsers/ib/ib_symbols.h"
#include "rtl/text.h"

namespace qln {

using enum TModelList;

TIbExParser::TIbExParser(TCustomExtract* aExtractor) : TIbParser(aExtractor) {
  UpdateProgress = true;
}

TIbExParser::~TIbExParser() = default;

// ---- Entry points

void TIbExParser::ParseObjBody(TDbObj* aObj) {
  if (aObj == nullptr) return ErrMsg(ib_text::kNoBodyObject);
  std::string text, default_text;
  bool known = true;
  switch (aObj->HomeList()) {
    case mlPrc:
    case mlTrg:
    case mlViw:
    case mlIdx: text = aObj->Body; break;
    case mlCtr:
      known = static_cast<TCtrData*>(aObj)->ctType() == TConstraintType::ctCheck;
      text = aObj->Body;
      break;
    case mlDmn:
      if (const TFldData* data = static_cast<TDmnData*>(aObj)->fData.get()) {
        text = data->CheckDef();
        default_text = data->FDefValue;
      }
      break;
    default:
      known = aObj->IsFieldObj();
      text = aObj->Body;
      break;
  }
  if (!known) {
    return ErrMsg(std::string(ib_text::kBodyNotImplementedBegin) + std::string(aObj->ClassName()) +
                  std::string(ib_text::kBodyNotImplementedEnd));
  }
  for (const std::string* part : {&text, &default_text}) {
    if (part->empty()) continue;
    SetTerm("^");
    SetText(*part);
    NextSymbol();
    semicolon_ends_ = false;
    ParseObjTxt(aObj);
    too_deep_ = false;
    nesting_ = 0;
  }
}

void TIbExParser::ParseObjTxt(TDbObj* aObj) {
  // Called where the text has been read to its end: nothing to parse.
  if (aObj == nullptr || Sy == kSyEOF) return;
  // A body met inside another (EXECUTE BLOCK) leaves the enclosing body's
  // variables and error prefix as they were.
  TDbObj* const enclosing = std::exchange(ParsedObj, aObj);
  std::vector<std::string> enclosing_variables = std::exchange(LocalVariables, {});
  switch (aObj->HomeList()) {
    case mlTrg:
      if (IsKey("AS")) NextSymbol();
      ParseDeclarations(aObj);
      ParseBlock(aObj);
      break;
    case mlPrc:
      ParseDeclarations(aObj);
      ParseBlock(aObj);
      break;
    case mlViw: ParseQueryExpression(aObj); break;
    case mlDmn:
      // A catalogue stores the words with the texts: "CHECK (VALUE > 0)", "DEFAULT 0".
      if (!SkipWord("CHECK")) SkipWord("DEFAULT");
      ParseCondition(aObj);
      break;
    case mlIdx:
    case mlCtr:
    default: {
      std::string table;
      if (aObj->HomeList() == mlIdx || aObj->HomeList() == mlCtr) {
        table = aObj->TableNameOf();
      } else if (aObj->IsFieldObj()) {
        table = aObj->FieldOwnerName();
      } else {
        break;
      }
      // Every unqualified name of the expression is a column of the table.
      TSelectScope scope = PushSelectContext();
      scope->AddSource(table);
      scope->SecondPass = true;
      Expect(kSyLParen);
      ParseCondition(aObj);
      Expect(kSyRParen);
      break;
    }
  }
  ParsedObj = enclosing;
  LocalVariables = std::move(enclosing_variables);
}

void TIbExParser::ReadObjBody(TDbObj* aObj, int aBegPos) {
  if (aBegPos == -1) aBegPos = ix - 1;
  if (ParsedObj == nullptr && WaitsForItsTable(*aObj)) return WaitForTable(aObj, aBegPos);
  ParseBodyInScript(aObj);
  aObj->Body = BodyTextFrom(*aObj, aBegPos);
}

void TIbExParser::ParseBodyInScript(TDbObj* aObj) {
  if (!aObj->IsFieldObj()) NextSymbol();
  const bool outermost = ParsedObj == nullptr;
  // With ";" as the script's terminator the semicolons of a body separate its
  // statements; the body's end is then the first ";" outside it.
  const std::string term = TermStr();
  const bool swapped = term == ";";
  if (swapped) {
    SetTerm("^");
    // The current symbol was read under ";": read as a separator it is 13.
    if (Sy == kSyTerm) Sy = kSySemicolon;
  }
  const bool semicolon_ends = std::exchange(semicolon_ends_, swapped || semicolon_ends_);
  const int errors_before = MsgManager().ErrCount();
  ParseObjTxt(aObj);
  // A body read with errors is still stored whole: up to its statement's end.
  const TModelList home = aObj->HomeList();
  if (outermost && (home == mlPrc || home == mlTrg || home == mlViw) &&
      MsgManager().ErrCount() > errors_before)
    SkipRestOfBody();
  semicolon_ends_ = semicolon_ends;
  if (swapped) {
    SetTerm(term);
    if (Sy == kSySemicolon) Sy = kSyTerm;
  }
  if (outermost) {
    too_deep_ = false;
    nesting_ = 0;
  }
}

void TIbExParser::ReadDefaultValue(TDbObj* aObj, std::string& aText) {
  if (Sy != kSyLParen) return TIbParser::ReadDefaultValue(aObj, aText);
  const int begin = SyBegPos;
  NextSymbol();
  ParseCondition(aObj);
  // From the "(" through its ")".
  aText = Sy == kSyRParen ? GetText(begin, ix - 1 - begin) : GetTextFrom(begin);
  Expect(kSyRParen);
}

// ---- Errors

void TIbExParser::ErrMsg(std::string_view msg) {
  if (too_deep_) return;  // the rest of the body is skipped unread
  if (ParsedObj == nullptr) return TIbParser::ErrMsg(msg);
  std::string prefix;
  const std::string& name = ParsedObj->ObjName();
  switch (ParsedObj->HomeList()) {
    case mlPrc: prefix = std::string(ib_text::kPrefixProcedure) + name + ": "; break;
    case mlTrg: prefix = std::string(ib_text::kPrefixTrigger) + name + ": "; break;
    case mlViw: prefix = std::string(ib_text::kPrefixView) + name + ": "; break;
    case mlIdx: prefix = std::string(ib_text::kPrefixIndex) + name + ": "; break;
    case mlCtr:
      if (static_cast<TCtrData*>(ParsedObj)->ctType() == TConstraintType::ctCheck) {
        prefix = std::string(ib_text::kPrefixCheck) + name + ": ";
        break;
      }
      [[fallthrough]];
    default:
      // A column read from a catalogue carries its body; in a script the body
      // is stored only after it is read.
      if (ParsedObj->IsFieldObj() && !ParsedObj->Body.empty())
        prefix = std::string(ib_text::kPrefixField) + ParsedObj->FieldOwnerName() + "/" + name + ": ";
      else
        prefix = name + ": ";
      break;
  }
  const std::string text = prefix + std::string(msg);
  if (!MsgManager().IsErr()) DoErrorMessage(text + GetScriptInfo());
  if (!ScriptFileName().empty())
    MsgManager().AddScriptMsg(text, ScriptFileName(), PosX(), PosY(), TMsgType::mt_Err);
  else
    MsgManager().AddObjMsg(text, ParsedObj, PosX(), PosY(), TMsgType::mt_Err);
}

// ---- Nesting

bool TIbExParser::EnterNesting() {
  if (too_deep_) return false;
  if (nesting_ >= kMaxNesting) {
    ErrMsg(ib_text::kNestingTooDeep);
    SkipRestOfBody();
    too_deep_ = true;
    return false;
  }
  ++nesting_;
  return true;
}

void TIbExParser::NextSymbol() {
  if (!too_deep_) TIbParser::NextSymbol();
}

bool TIbExParser::Stopped() const {
  return too_deep_ || Sy == kSyEOF || Sy == kSyTerm;
}

void TIbExParser::SkipRestOfBody() {
  while (Sy != kSyEOF && Sy != kSyTerm && !(semicolon_ends_ && Sy == kSySemicolon)) NextSymbol();
}

// ---- Small helpers

bool TIbExParser::IsKey(std::string_view word) const {
  return Sy >= kSyFirstKeyword && IsWord(word);
}

bool TIbExParser::SkipWord(std::string_view word) {
  if (!IsWord(word)) return false;
  NextSymbol();
  return true;
}

void TIbExParser::Expect(TSymbol aSy) {
  if (Sy != aSy && !(aSy >= kSyFirstKeyword && IsWord(GetSymbolName(aSy)))) Check(aSy);
  NextSymbol();
}

void TIbExParser::MustBeWord(std::string_view word) {
  if (!IsWord(word)) ErrMsg(std::string("Must be: ") + AsciiUpper(word));
}

bool TIbExParser::VersionIn(TIBVersionSet aSet) const {
  return aSet.Contains(IBServerOptions().SQLServerVersion);
}

bool TIbExParser::VersionFrom(TIBSQLServerVersionType aVersion) const {
  return static_cast<int>(IBServerOptions().SQLServerVersion) >= static_cast<int>(aVersion);
}

bool TIbExParser::ParenFollows() const {
  const TScriptTextView text = Text();
  if (ch == 0 || ix < 2) return false;
  std::size_t i = static_cast<std::size_t>(ix - 2);  // the index of `ch`
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n'))
    ++i;
  return i < text.size() && text[i] == u'(';
}

bool TIbExParser::ReadIdent(std::string& aName) {
  aName.clear();
  if (!Check(kSyIdent)) return false;
  aName = Ident;
  NextSymbol();
  return true;
}

bool TIbExParser::ReadRoutineName(std::string& aName) {
  if (!ReadIdent(aName)) return false;
  if (Sy != kSyDot) return true;
  NextSymbol();
  std::string member;
  ReadIdent(member);
  return false;
}

}  // namespace qln

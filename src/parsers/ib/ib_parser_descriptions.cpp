// Descriptions: DESCRIBE (InterBase) and COMMENT ON (Firebird). Each sets the
// description of the object it names when the model holds it, and is reported
// as a description statement carrying the text.
#include <string>
#include <vector>

#include "core/model/db_object.h"
#include "core/model/objs.h"
#include "core/model/role.h"
#include "core/script/statement.h"
#include "parsers/ib/ib_parser.h"
#include "parsers/ib/ib_parser_texts.h"
#include "parsers/ib/ib_symbols.h"

namespace qln {

namespace {

using enum TStatType;
using enum TDbObject;
using enum TDbOperation;
using namespace ib_sy;

struct TDescribedKind {
  TSymbol Sy;              // the kind's keyword, or
  std::string_view Word;   // the kind's word where it is a plain name
  TDbObject Kind;
  TModelList List;
};

// The kinds DESCRIBE and COMMENT ON share, named by one word.
constexpr TDescribedKind kSimpleKinds[] = {
    {kDomain, {}, dboDomain, TModelList::mlDmn},         {kException, {}, dboException, TModelList::mlExc},
    {kGenerator, {}, dboGenerator, TModelList::mlGnr},   {kIndex, {}, dboIndex, TModelList::mlIdx},
    {kProcedure, {}, dboProcedure, TModelList::mlPrc},   {kTable, {}, dboTable, TModelList::mlTbl},
    {kTrigger, {}, dboTrigger, TModelList::mlTrg},       {kView, {}, dboView, TModelList::mlViw},
    {kFunction, {}, dboFunction, TModelList::mlUdf},     {kSyEOF, "SEQUENCE", dboGenerator, TModelList::mlGnr},
    {kSyEOF, "ROLE", dboRole, TModelList::mlRol},
};

}  // namespace

void TIbParser::ParseDescribe() {
  NextSymbol();
  const TDescribedKind* simple = nullptr;
  for (const TDescribedKind& k : kSimpleKinds)
    if ((k.Sy != kSyEOF && Sy == k.Sy) || (!k.Word.empty() && IsWord(k.Word))) simple = &k;
  TDbObject kind = dboUnknown;
  std::string name, owner;
  TDbObj* described = nullptr;
  if (simple != nullptr) {
    kind = simple->Kind;
    NextSymbol();
    ReadName(name);
    if (Objs != nullptr) described = Objs->List(simple->List)->Find(name);
  } else if (IsWord("FIELD")) {
    // FIELD column TABLE table, FIELD column VIEW view
    kind = dboField;
    NextSymbol();
    ReadName(name);
    const bool view = Sy == kView;
    if (Sy == kTable || view) {
      NextSymbol();
      ReadName(owner);
      if (Objs != nullptr)
        described = view ? Objs->GetViewField(owner, name) : Objs->GetTableField(owner, name);
    } else {
      Check(kTable);
    }
  } else if (Sy == kParameter) {
    // PARAMETER name PROCEDURE procedure
    kind = dboParam;
    NextSymbol();
    ReadName(name);
    if (Check(kProcedure)) {
      NextSymbol();
      ReadName(owner);
      if (Objs != nullptr) described = Objs->GetProcParam(owner, name);
    }
  } else {
    ErrMsg(ib_text::kUnknownDescribe);
    SkipUntil({kSyTerm});
    return EndStatement(stDescription, {}, dboUnknown, odbDescription);
  }
  std::string text;
  bool text_read = false;  // a statement without its text changes no description
  if (Check(kSyString)) {
    text = StrVal;
    text_read = true;
    NextSymbol();
  }
  if (described != nullptr && text_read) described->Description = text;
  EndStatement(stDescription, name, kind, odbDescription, owner);
  if (auto* st = dynamic_cast<TStatement*>(fStatement)) st->Description = text;
}

void TIbParser::ParseCommentOn() {
  NextSymbol();  // COMMENT
  if (Check(kOn)) NextSymbol();
  TDbObject kind = dboUnknown;
  std::string name, owner;
  TDbObj* described = nullptr;
  const TDescribedKind* simple = nullptr;
  for (const TDescribedKind& k : kSimpleKinds)
    if ((k.Sy != kSyEOF && Sy == k.Sy) || (!k.Word.empty() && IsWord(k.Word))) simple = &k;
  std::vector<std::string> parts;
  // PROCEDURE PARAMETER and FUNCTION PARAMETER (Firebird 3, and what isql-fb
  // writes for every procedure parameter) name a parameter as PARAMETER does.
  const bool routine_parameter = (Sy == kProcedure || Sy == kFunction) && NextWordIs("PARAMETER");
  const bool function_parameter = routine_parameter && Sy == kFunction;
  if (routine_parameter) NextSymbol();
  if (Sy == kExternal) {
    NextSymbol();
    if (Check(kFunction)) NextSymbol();
    kind = dboFunction;
    ReadName(name);
    if (Objs != nullptr) described = Objs->GetFunction(name);
  } else if (simple != nullptr && !routine_parameter) {
    kind = simple->Kind;
    NextSymbol();
    ReadQualifiedName(parts);
    // A packaged routine (package.routine) is no object of the model, nor is
    // a PSQL function (Firebird 3), which the external function list lacks.
    name = parts.empty() ? std::string() : parts.back();
    // A role's key carries its kind ("Role: R"), so roles are looked up by name.
    if (parts.size() == 1 && Objs != nullptr)
      described = kind == dboRole ? static_cast<TDbObj*>(Objs->GetRole(name)) : Objs->List(simple->List)->Find(name);
  } else if (IsWord("COLUMN")) {
    kind = dboField;
    NextSymbol();
    if (ReadQualifiedName(parts) && parts.size() == 2) {
      owner = parts[0];
      name = parts[1];
      if (Objs != nullptr) {
        described = Objs->GetTableField(owner, name);
        if (described == nullptr) described = Objs->GetViewField(owner, name);
      }
    }
  } else if (Sy == kParameter) {
    // PARAMETER procedure.parameter; package.routine.parameter names a
    // packaged routine's. A PSQL function's parameters are no part of the model.
    kind = dboParam;
    NextSymbol();
    if (ReadQualifiedName(parts) && parts.size() >= 2) {
      owner = parts[parts.size() - 2];
      name = parts.back();
      if (parts.size() == 2 && !function_parameter && Objs != nullptr)
        described = Objs->GetProcParam(owner, name);
    }
  } else if (Sy == kDatabase) {
    kind = dboDatabase;
    NextSymbol();
  } else if (IsWord("PACKAGE") || IsWord("COLLATION") || IsWord("FILTER") || IsWord("MAPPING") ||
             Sy == kUser || Sy == kChar) {
    // Firebird 3 objects the model has no kind for: the comment sets nothing.
    if (IsWord("PACKAGE")) kind = dboPackage;
    if (Sy == kChar) NextSymbol();  // CHARACTER SET
    NextSymbol();
    ReadName(name);
  } else {
    ErrMsg(ib_text::kUnknownComment);
    SkipUntil({kSyTerm});
    return EndStatement(stDescription, {}, dboUnknown, odbDescription);
  }
  std::string text;
  bool text_read = false;  // a statement without a valid text changes no description
  if (Check(kIs)) {
    NextSymbol();
    if (Sy == kSyString) {
      text = StrVal;
      text_read = true;
      NextSymbol();
    } else if (Sy == kNull) {
      text_read = true;
      NextSymbol();
    } else {
      ErrMsg(ib_text::kInvalidCommentText);
    }
  }
  if (text_read) {
    if (described != nullptr) described->Description = text;
    if (kind == dboDatabase && Objs != nullptr) Objs->DBDescription = text;
  }
  EndStatement(stDescription, name, kind, odbDescription, owner);
  if (auto* st = dynamic_cast<TStatement*>(fStatement)) st->Description = text;
}

}  // namespace qln

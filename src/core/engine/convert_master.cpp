// The conversion of the master model into the target's dialect, run when the
// two sides were read in different dialects: the choice of the conversion, the
// compare set each target keeps, and what the conversions share. The
// conversions themselves are in convert_master_<dialect>.cpp.
#include "core/engine/convert_master.h"

#include <string>
#include <utility>

#include "core/engine/quillon.h"
#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "core/vocabulary/dialect_text.h"
#include "rtl/text.h"

namespace qln {

using enum TDatabaseType;
using enum TDBFieldType;

namespace {

using enum TCmpObjType;

// The kinds each target cannot be given from another dialect: bodies of
// routines, triggers and (but on MS SQL) views are never translated, and the
// kinds the target dialect does not have go too.
struct TConversionCompareSet {
  TDatabaseType Target;
  TCmpObjSetType Removed;
};

constexpr TConversionCompareSet kRemovedKinds[] = {
    {dbInterBase, {coFunction, coView, coProcedure, coTrigger, coGrant, coDefault, coCtrDefault}},
    {dbMySQL,
     {coDomain, coFunction, coGenerator, coException, coView, coProcedure, coTrigger, coRole, coGrant}},
    {dbMSSQL,
     {coFunction, coGenerator, coException, coProcedure, coTrigger, coGrant, coRoleGrant, coUserGrant,
      coObjGrant}},
    {dbSybaseASA, {coFunction, coGenerator, coException, coView, coProcedure, coTrigger, coGrant}},
    {dbPostgreSQL,
     {coFunction, coGenerator, coException, coView, coProcedure, coTrigger, coRole, coGrant, coRoleGrant,
      coUserGrant, coObjGrant}},
};

bool IsUnicodeCharSet(std::string_view name) {
  const std::string upper = AsciiUpper(Trim(name));
  return upper == "UNICODE_FSS" || upper == "UTF8";
}

// The position of the ")" that closes the "(" the text begins with; npos when
// none does.
std::size_t ClosingParen(std::string_view text) {
  int depth = 0;
  char quote = '\0';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != '\0') {
      // A doubled quote closes and opens again: the literal goes on.
      if (c == quote) quote = '\0';
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

// ---- Choosing the conversion

void TQuillon::ConvertMaster() {
  TCustomObjs* master = MasterObjs();
  TCustomObjs* target = TargetObjs();
  if (master == nullptr || target == nullptr) return;
  const TDatabaseType from = master->DatabaseType();
  const TDatabaseType to = target->DatabaseType();
  // A side that was never read has no dialect, and nothing to convert.
  if (from == to || from == dbAbstract || to == dbAbstract) return;
  switch (to) {
    case dbInterBase: ConvertMasterToIB(); return;
    case dbMySQL: ConvertMasterToMySQL(); return;
    case dbMSSQL: ConvertMasterToMSSQL(); return;
    case dbSybaseASA: ConvertMasterToASA(); return;
    case dbPostgreSQL: ConvertMasterToPGSQL(); return;
    default: break;
  }
  // The master stays as read; going on would write its DDL into a script for
  // a server of another dialect.
  const std::string text = "TQuillon.ConvertMaster(): the master (" + std::string(ToString(from)) +
                           ") cannot be compared with the target (" + std::string(ToString(to)) +
                           "): a model is not converted into the target's dialect.";
  msg_mngr_.AddMsg(text, TMsgType::mt_Err);
  DoErrorMessage(text);
}

void TQuillon::BeginConversion(std::string_view log_line, TDatabaseType target) {
  DoLogNextLine(std::string(log_line));
  for (const TConversionCompareSet& row : kRemovedKinds)
    if (row.Target == target) SetCompareObjects(CompareObjects() - row.Removed);
  // The models' own sets decide what their objects write (descriptions, the
  // constraint kinds): the rest of the run sees one set.
  for (TCustomObjs* model : {MasterObjs(), TargetObjs()})
    if (model != nullptr) model->CompareObjects = CompareObjects();
}

void TQuillon::ConversionWarning(std::string text) {
  DoLogNextLine("Warning: " + text);
  WrnScript().Add(text);
  conversion_warnings_.push_back(std::move(text));
}

// ---- Shared helpers

TTblData* FindTable(const TCustomObjs& model, std::string_view schema, std::string_view name) {
  if (name.empty()) return nullptr;
  TDbObj* found = schema.empty() ? nullptr : model.Tbl.Find(JoinSchemaName(schema, name));
  if (found == nullptr) found = model.Tbl.Find(name);
  return dynamic_cast<TTblData*>(found);
}

TFldData* FindColumn(const TTblData& table, std::string_view name) {
  if (TFldData* exact = table.FindFld(name)) return exact;
  for (const auto& f : table.Flds)
    if (SameTextAscii(f->ObjName(), name)) return f.get();
  return nullptr;
}

bool EnclosedInParens(std::string_view text) {
  return text.size() >= 2 && text.front() == '(' && ClosingParen(text) == text.size() - 1;
}

std::string StripEnclosingParens(std::string_view text) {
  std::string s = Trim(text);
  while (EnclosedInParens(s)) s = Trim(std::string_view(s).substr(1, s.size() - 2));
  return s;
}

bool HoldsUnicodeText(const TFldData& f, TDatabaseType from, std::string_view db_char_set) {
  if (!Trim(f.CharSet).empty()) return IsUnicodeCharSet(f.CharSet);
  return from == dbInterBase && IsUnicodeCharSet(db_char_set);
}

void MakeStored(TFldData& f) {
  f.Body.clear();
  f.SetSourceColumns({});
  f.Persisted = false;
  // A generation expression is in the master's dialect too; an identity
  // keeps its Generated mark (ALWAYS or BY DEFAULT).
  f.SetGeneratedAs({});
  if (!f.Identity) f.Generated = '\0';
}

void KeepPrecisionOfExactNumbers(TFldData& f) {
  if (f.FieldType == iftNumeric || f.FieldType == iftDecimal) return;
  f.Precision = 0;
  f.Scale = 0;
}

void PlaceInSchema(TCustomObjs& model, std::string_view schema) {
  for (const TObjList* list : {&model.Dmn, &model.Tbl, &model.Idx, &model.Ctr})
    for (TDbObj* obj : *list)
      if (obj->Schema().empty()) obj->SetSchema(schema);
  ForEachOfKind<TTblData>(model.Tbl, [schema](TTblData& t) {
    for (const auto& f : t.Flds)
      if (!f->DomainName.empty() && f->DomainSchema().empty()) f->SetDomainSchema(schema);
  });
}

void WithoutCascades(TCtrData& fk) {
  using enum TUDAction;
  if (fk.OnDelete == udaNull || fk.OnDelete == udaCascade) fk.OnDelete = udaNoAction;
  if (fk.OnUpdate == udaCascade) fk.OnUpdate = udaNoAction;
}

std::string SystemTypeName(const TFldData& f) {
  if (f.FieldType == iftInteger) return "INT";
  std::string s(DBFieldTypeName(f.FieldType));
  switch (f.FieldType) {
    case iftVarchar:
    case iftChar:
    case iftNVarChar:
    case iftNChar:
    case iftVarBinary:
    case iftBinary:
      // Without its length the server gives the type one character.
      if (f.CharLength == -1)
        s += "(MAX)";
      else if (f.CharLength > 0)
        s += "(" + std::to_string(f.CharLength) + ")";
      break;
    case iftNumeric:
    case iftDecimal:
      // Without them the server's default precision and scale would cut the values.
      if (f.Precision > 0) s += "(" + std::to_string(f.Precision) + "," + std::to_string(f.Scale) + ")";
      break;
    default: break;
  }
  return s;
}

}  // namespace qln

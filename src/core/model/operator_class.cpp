/*
 * Builds the PostgreSQL text that creates and drops an operator class, along with the keys that
 * identify the class and its members. TOpcData::Def writes the fixed head and then joins the texts
 * its operator and function members give for themselves. The members hold a plain pointer back to
 * their class, which supplies the schema for their keys and, for functions, the quoting.
 */
#include "core/model/operator_class.h"

#include "core/model/operator.h"
#include "core/vocabulary/dialect_text.h"
#include "rtl/text.h"

namespace qln {

namespace {

std::string_view OrNone(const std::string& type) {
  return type.empty() ? std::string_view("NONE") : std::string_view(type);
}

std::string OwnerSchema(const TOpcData* owner) {
  return owner != nullptr ? owner->Schema() : std::string();
}

}  // namespace

// ---- TOpcOprData

std::string TOpcOprData::ParamDef() const {
  // With one operand missing the list is still written: an empty lArg and an rArg of "int4" give "
  // (NONE, int4)".
  if (lArg.empty() && rArg.empty()) return {};
  return " (" + std::string(OrNone(lArg)) + ", " + std::string(OrNone(rArg)) + ")";
}

std::string TOpcOprData::Def() const {
  return "OPERATOR " + std::to_string(Number) + " " + ObjName + ParamDef();
}

std::string TOpcOprData::ObjKeyDef() const {
  return JoinSchemaName(OwnerSchema(owner_), ObjName) + ParamDef();
}

// ---- TOpcFncData

std::string TOpcFncData::ParamDef() const {
  std::string s = "(";
  for (std::size_t i = 0; i < Params.size(); ++i) s += (i == 0 ? "" : ", ") + Params[i];
  return s + ")";
}

std::string TOpcFncData::Def() const {
  // Quoting needs a model object to ask, so a function without an owner keeps its name as stored.
  const std::string name = owner_ != nullptr ? PGQuoteNameText(*owner_, ObjName) : ObjName;
  return "FUNCTION " + std::to_string(Number) + " " + name + ParamDef();
}

std::string TOpcFncData::ObjKeyDef() const {
  return JoinSchemaName(OwnerSchema(owner_), ObjName) + ParamDef();
}

// ---- TOpcData

TOpcData::TOpcData(TCustomObjs* aObjs) : TDbObj(aObjs) {
  ObjType = TDbObject::dboOperatorClass;
}

TOpcData::~TOpcData() = default;

TOpcOprData& TOpcData::AddOperator(int number, std::string_view name, std::string_view left,
                                   std::string_view right) {
  // The list holds pointers, so the returned reference stays valid when later additions make the
  // vector grow.
  Opr.push_back(std::make_unique<TOpcOprData>(this));
  TOpcOprData& m = *Opr.back();
  m.Number = number;
  m.ObjName = name;
  m.lArg = left;
  m.rArg = right;
  return m;
}

TOpcFncData& TOpcData::AddFunction(int number, std::string_view name, std::vector<std::string> params) {
  Fnc.push_back(std::make_unique<TOpcFncData>(this));
  TOpcFncData& m = *Fnc.back();
  m.Number = number;
  m.ObjName = name;
  m.Params = std::move(params);
  return m;
}

std::string TOpcData::ObjKeyDef() const {
  return ObjName() + "(" + IdxMethod + ")";
}

std::string TOpcData::Def() const {
  std::string s = "CREATE OPERATOR CLASS " + SchemaPrefixed(*this, QuoteIdent(ObjName())) +
                  (DefOpClass ? " DEFAULT" : "") + " FOR TYPE " + PGQuoteNameText(*this, ForType) +
                  " USING " + IdxMethod + " AS" + std::string(kCrLf);
  std::string items;
  // Operators, functions and storage share one comma-separated list, so the separator depends on
  // whether any item came before, whatever its kind.
  auto item = [&items](const std::string& text) {
    items += (items.empty() ? "" : "," + std::string(kCrLf)) + text;
  };
  for (const auto& m : Opr) item(m->Def());
  for (const auto& m : Fnc) item(m->Def());
  if (!Storage.empty()) item("STORAGE " + Storage);
  return s + items;
}

std::string TOpcData::DropDef() const {
  // The index method is part of the statement because the same class name may exist for several
  // methods.
  return "DROP OPERATOR CLASS " + SchemaPrefixed(*this, QuoteIdent(ObjName())) + " USING " + IdxMethod;
}

}  // namespace qln

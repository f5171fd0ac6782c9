#include "core/model/operator.h"

#include "core/vocabulary/dialect_text.h"
#include "rtl/text.h"

namespace qln {

std::string SchemaPrefixed(const TDbObj& obj, std::string_view name_text) {
  if (obj.Schema().empty()) return std::string(name_text);
  return obj.QuoteIdent(obj.Schema()) + "." + std::string(name_text);
}

std::string PGQuoteNameText(const TDbObj& obj, std::string_view text) {
  if (text.find_first_of("\" ([") != std::string_view::npos) return std::string(text);
  std::string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    out += obj.QuoteIdent(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) return out;
    out += '.';
    start = dot + 1;
  }
}

namespace {

// The implementing function as the text names it. A name without a schema is
// qualified by the schema of the model's function it links to: a script runs
// with whatever search path its session has, and the function may live in the
// operator's schema, outside it.
std::string FunctionRef(const TOprData& op, const std::string& name) {
  if (name.find('.') == std::string::npos) {
    for (const auto& link : op.UseOf()) {
      const TDbObj* fn = link->Obj;
      if (fn != nullptr && fn->HomeList() == TModelList::mlPrc && fn->ObjName() == name && !fn->Schema().empty())
        return PGQuoteNameText(op, fn->Schema() + "." + name);
    }
  }
  return PGQuoteNameText(op, name);
}

}  // namespace

TOprData::TOprData(TCustomObjs* aObjs) : TDbObj(aObjs) {
  ObjType = TDbObject::dboOperator;
}

TOprData::~TOprData() = default;

std::string TOprData::ParamDef() const {
  return "(" + (LeftArg.empty() ? std::string("NONE") : LeftArg) + ", " +
         (RightArg.empty() ? std::string("NONE") : RightArg) + ")";
}

std::string TOprData::ObjKeyDef() const {
  return JoinSchemaName(Schema(), ObjName()) + " " + ParamDef();
}

std::string TOprData::Def() const {
  // An operator's symbol cannot be quoted; its schema and function can.
  std::string s = "CREATE OPERATOR " + SchemaPrefixed(*this, ObjName()) + "(" + std::string(kCrLf) +
                  "PROCEDURE = " + FunctionRef(*this, Proc);
  auto option = [&s](std::string_view text) { s += "," + std::string(kCrLf) + std::string(text); };
  auto option_value = [&option](std::string_view word, const std::string& value) {
    if (!value.empty()) option(std::string(word) + " = " + value);
  };
  option_value("LEFTARG", LeftArg);
  option_value("RIGHTARG", RightArg);
  option_value("COMMUTATOR", Commutator);
  option_value("NEGATOR", Negator);
  option_value("RESTRICT", Restrict);
  option_value("JOIN", Join);
  if (Hashes) option("HASHES");
  if (Merges) option("MERGES");
  option_value("SORT1", Sort1);
  option_value("SORT2", Sort2);
  option_value("LTCMP", LtCmp);
  option_value("GTCMP", GtCmp);
  return s + ")";
}

std::string TOprData::DropDef() const {
  return "DROP OPERATOR " + SchemaPrefixed(*this, ObjName()) + ParamDef();
}

void TOprData::DoBeforeDrop() {
  TDbObj::DoBeforeDrop();
  for (const auto& link : UseIn()) {
    TDbObj* user = link->Obj;
    if (!link->Active || user == nullptr || user->HomeList() != TModelList::mlOpc) continue;
    // A class left out of the comparison is never touched.
    if (user->ObjCreated() && !user->CompExclude) user->DropDependDef();
    link->Active = false;
  }
}

}  // namespace qln

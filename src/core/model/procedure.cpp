/*
 * Writes the SQL text of stored routines for each database dialect and prepares dependent objects
 * before a routine is created or dropped. ParamDef supplies the parameter and return clauses to
 * Header, which adds the name, options and body; DefWithBody and AlterDef put the verb in front.
 * EmptyBody supplies a stub body for EmptyDef, AlterEmptyDef and AssignEmptyBody, the last of
 * which also changes the model and marks the master's routine. The Returns and Params lists drive
 * both the text and, on PostgreSQL, the object key.
 */
#include "core/model/procedure.h"

#include <cstddef>
#include <utility>

#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/model/view.h"
#include "core/script/sql_exec.h"
#include "core/vocabulary/dialect_text.h"
#include "rtl/text.h"

namespace qln {

using enum TDatabaseType;

namespace {

// The items joined by ",\r\n", each written by `item`.
template <typename F>
std::string JoinFields(const std::vector<std::unique_ptr<TFldData>>& fields, F item) {
  // An empty list gives an empty string; callers that write the parentheses themselves then get
  // "()".
  std::string s;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) s += "," + kLineBreak;
    s += item(*fields[i]);
  }
  return s;
}

// The mode word of a parameter; `variadic` where the dialect knows VARIADIC.
std::string ModeWord(TParamInOutType mode, bool variadic) {
  // Each word carries its own trailing blank, so a mode without a word leaves no stray space
  // before the parameter name.
  switch (mode) {
    case TParamInOutType::ioIn: return "IN ";
    case TParamInOutType::ioOut: return "OUT ";
    case TParamInOutType::ioInout: return "INOUT ";
    case TParamInOutType::ioVariadic: return variadic ? "VARIADIC " : "";
    default: return {};
  }
}

std::string ASAModeWord(TParamInOutType mode) {
  switch (mode) {
    case TParamInOutType::ioIn: return "In ";
    case TParamInOutType::ioOut: return "Out ";
    case TParamInOutType::ioInout: return "InOut ";
    default: return {};
  }
}

// The MySQL characteristic lines, in the order the server documents them.
constexpr std::pair<TMySQLProcOptions, const char*> kMySQLOptionLines[] = {
    {TMySQLProcOptions::mpLanguageSql, "     LANGUAGE SQL"},
    {TMySQLProcOptions::mpDeterministic, "     DETERMINISTIC"},
    {TMySQLProcOptions::mpNotDeterministic, "     NOT DETERMINISTIC"},
    {TMySQLProcOptions::mpNoSql, "     NO SQL"},
    {TMySQLProcOptions::mpReadsSqlData, "     READS SQL DATA"},
    {TMySQLProcOptions::mpModifiesSqlData, "     MODIFIES SQL DATA"},
    {TMySQLProcOptions::mpSqlSecurityDefiner, "     SQL SECURITY DEFINER"},
    {TMySQLProcOptions::mpSqlSecurityInvoker, "     SQL SECURITY INVOKER"},
};

// PostgreSQL: the body between dollar quotes whose tag ends it where it
// ends: "$$", or "$_$", "$__$" ... when the body holds the shorter tag (or
// ends in "$", which would close "$$" early).
std::string DollarQuoted(std::string_view body) {
  // The tag grows until its first occurrence in body plus tag is exactly at the end of the body.
  // For the body "a$", "$$" is found at 1 instead of 2, so the tag becomes "$_$", which is found
  // at 2 and accepted. The loop ends because a finite body cannot hold ever longer tags.
  std::string tag = "$$";
  while ((std::string(body) + tag).find(tag) != body.size()) tag.insert(1, "_");
  return tag + std::string(body) + tag;
}

}  // namespace

TPrcData::TPrcData(TCustomObjs* aObjs) : TDbObj(aObjs) {
  ObjType = TDbObject::dboProcedure;
}

TPrcData::~TPrcData() {
  // The parameters go while the routine is still whole: each one detaches its
  // links from objects that may ask the routine about its parameters.
  ClearParams();
}

void TPrcData::SetRestoreBody(bool value) {
  // The flag is kept equal on this routine and its counterpart. The counterpart's field is written
  // directly, since going through its setter could bounce between the two without end.
  restore_body_ = value;
  if (auto* other = dynamic_cast<TPrcData*>(RefObj())) other->restore_body_ = value;
}

bool TPrcData::HasReturnsTable() const {
  // A table result is recorded either by the flag or by a first return value of table type; the
  // empty test must precede front().
  return ReturnsTable || (!Returns.empty() && Returns.front()->FieldType == TDBFieldType::iftTable);
}

TFldData* TPrcData::AddParam(std::unique_ptr<TFldData> param) {
  return AppendOwnedField(Params, *this, std::move(param));
}

TFldData* TPrcData::AddReturn(std::unique_ptr<TFldData> ret) {
  return AppendOwnedField(Returns, *this, std::move(ret));
}

// Popping one field at a time shortens the list as it goes, so code that walks the list while a
// field is being destroyed does not meet those destroyed earlier.
void TPrcData::ClearParams() {
  while (!Returns.empty()) Returns.pop_back();
  while (!Params.empty()) Params.pop_back();
}

// Although the method is const, the callback gets modifiable fields. It must not add or remove
// parameters or returns, as that would invalidate the running iteration.
void TPrcData::ForEachParam(const std::function<void(TDbObj&)>& fn) const {
  for (const auto& p : Params) fn(*p);
  for (const auto& r : Returns) fn(*r);
}

TDbObj* TPrcData::FindParam(std::string_view name) const {
  // Parameters are searched first, so a parameter hides a return value of the same name.
  for (const auto& p : Params)
    if (p->ObjName() == name) return p.get();
  for (const auto& r : Returns)
    if (r->ObjName() == name) return r.get();
  return nullptr;
}

// ---- Texts

std::string TPrcData::ParamDef(bool ReturnsDef) const {
  // ReturnsDef matters only for PostgreSQL and MySQL, where false stops after the parameter list;
  // DropDef relies on that. The other dialects write their return clause regardless.
  const TDatabaseType db = DatabaseType();
  std::string s;
  switch (db) {
    case dbSybaseASA:
      s = "(" +
          JoinFields(Params,
                     [this](const TFldData& p) {
                       return ASAModeWord(p.InOut) + QuoteIdent(p.ObjName()) + " " + p.FieldTypeDef();
                     }) +
          ")" + kLineBreak;
      // A function has a single return type, taken from the first entry, while a procedure lists
      // all entries as the columns of its result set.
      if (!Returns.empty()) {
        if (Func)
          s += "RETURNS " + Returns.front()->FieldTypeDef();
        else
          s += " Result(" +
               JoinFields(
                   Returns,
                   [this](const TFldData& r) { return QuoteIdent(r.ObjName()) + " " + r.FieldTypeDef(); }) +
               ")" + kLineBreak;
      }
      return s;
    case dbPostgreSQL:
    case dbMySQL: {
      const bool pg = db == dbPostgreSQL;
      s = "(" +
          JoinFields(Params,
                     [this, pg](const TFldData& p) {
                       std::string item = ModeWord(p.InOut, pg);
                       // A parameter may have no name, in which case just its mode and type are
                       // written.
                       if (!p.ObjName().empty()) item += QuoteIdent(p.ObjName()) + " ";
                       return item + p.FieldTypeDef();
                     }) +
          ")";
      if (!ReturnsDef) return s;
      // On PostgreSQL the return type held as text wins over the Returns list: RetValue "int4"
      // with RetSetOf set gives "RETURNS SETOF int4".
      if (pg && !RetValue.empty())
        s += kLineBreak + "RETURNS " + (RetSetOf ? "SETOF " : "") + RetValue;
      else if (!Returns.empty())
        s += kLineBreak + "RETURNS " + (pg && RetSetOf ? "SETOF " : "") + Returns.front()->FieldTypeDef();
      return s;
    }
    case dbMSSQL:
    case dbSybaseASE: {
      // Functions and external routines need parentheses even when they have no parameters; an
      // ordinary procedure lists its parameters bare.
      const bool parens = Func || !Language.empty();
      s = " " + std::string(parens ? "(" : "") +
          JoinFields(Params, [](const TFldData& p) { return p.Def(); }) + (parens ? ")" : "") + kLineBreak;
      if (ReturnsTable)
        s += " RETURNS TABLE" + kLineBreak;
      else if (Returns.size() == 1)
        s += " RETURNS " + Returns.front()->Def() + kLineBreak;
      return s;
    }
    default:
      // Here an empty list is left out together with its parentheses.
      if (!Params.empty())
        s += "(" + JoinFields(Params, [](const TFldData& p) { return p.Def(); }) + ")" + kLineBreak;
      if (!Returns.empty())
        s += " RETURNS(" + JoinFields(Returns, [](const TFldData& r) { return r.Def(); }) + ")" + kLineBreak;
      return s;
  }
}

std::string TPrcData::MSSQLBodyPart(std::string_view body) const {
  std::string s;
  if (!Language.empty()) {
    // An external routine: its clauses, no body.
    if (ModifiesSqlData) s += "  modifies sql data" + kLineBreak;
    if (ProcStrict) s += "  returns null on null input" + kLineBreak;
    if (DynamicResultSets > 0) s += "  dynamic result sets " + std::to_string(DynamicResultSets) + kLineBreak;
    if (Deterministic) s += "  deterministic" + kLineBreak;
    if (Exportable) s += "  exportable" + kLineBreak;
    // The optional clauses above each end their own line, so language, parameter style and
    // external name can follow in fixed order whichever of them were written.
    s += "  language " + Language + kLineBreak;
    s += "  parameter style " + ParameterStyle + kLineBreak;
    s += "  external name " + DBQuotedStr(ExternalName, DatabaseType());
    return s;
  }
  // The WITH options belong between the parameters and AS, so they must be added before the body.
  if (!ProcOption.empty()) s += " WITH " + ProcOption + kLineBreak;
  // A stored body begins with its own AS; the empty body has none.
  if (body == EmptyBody())
    s += " AS " + Trim(body);
  else
    s += " " + std::string(body);
  return s;
}

std::string TPrcData::Header(std::string_view body) const {
  const TDatabaseType db = DatabaseType();
  // The result starts at the routine's kind and carries no verb, which lets the same text follow
  // CREATE, CREATE OR REPLACE or ALTER.
  switch (db) {
    case dbInterBase:
      return "PROCEDURE " + QuoteIdent(ObjName()) + ParamDef(true) + " AS" + kLineBreak + std::string(body);
    case dbSybaseASA: return KindWord() + ObjFullName() + ParamDef(true) + std::string(body);
    case dbMySQL: {
      std::string s = KindWord() + ObjFullName() + ParamDef(true) + kLineBreak;
      // MySQL takes the comment and the characteristics between the parameter list and the body,
      // so they cannot be appended after it.
      if (!Description.empty()) s += "     COMMENT " + DBQuotedStr(Description, dbMySQL) + kLineBreak;
      for (const auto& [option, line] : kMySQLOptionLines)
        if (MySqlOptions.Contains(option)) s += line + kLineBreak;
      return s + std::string(body);
    }
    case dbMSSQL:
    case dbSybaseASE: {
      std::string s = KindWord() + ObjFullName();
      // Zero means the procedure has no group number; a number of 2 gives "name;2".
      if (Number != 0) s += ";" + std::to_string(Number);
      return s + ParamDef(true) + MSSQLBodyPart(body);
    }
    // ParamDef is not used for Oracle: whatever follows the name has to come from the body text.
    case dbOracle: return KindWord() + ObjName() + kLineBreak + std::string(body);
    case dbPostgreSQL: {
      std::string s = KindWord();
      if (!Schema().empty()) s += QuoteIdent(Schema()) + ".";
      s += QuoteIdent(ObjName()) + ParamDef(true);
      // An empty body stands for a function compiled into a library, which PostgreSQL names by
      // object file and link symbol instead of source text.
      if (!body.empty())
        s += kLineBreak + "AS " + DollarQuoted(body);
      else
        s += kLineBreak + "AS " + DBQuotedStr(ObjFile, dbPostgreSQL) + ", " +
             DBQuotedStr(LinkSymbol, dbPostgreSQL);
      if (!Language.empty()) s += kLineBreak + "LANGUAGE " + DBQuotedStr(Language, dbPostgreSQL);
      if (!Volatile.empty()) s += " " + Volatile;
      if (ProcStrict) s += " STRICT";
      return s;
    }
    default: return {};
  }
}

std::string TPrcData::DefWithBody(std::string_view body) const {
  // Dialects are listed one by one because Header returns nothing for the others, and a lone verb
  // would be left as the statement.
  switch (DatabaseType()) {
    case dbInterBase:
    case dbSybaseASA:
    case dbMySQL:
    case dbPostgreSQL: return "CREATE " + Header(body);
    case dbOracle: return "CREATE OR REPLACE " + Header(body);
    case dbMSSQL:
    case dbSybaseASE:
      // Without a body the statement as the source wrote it.
      if (!body.empty() || !Language.empty()) return "CREATE " + Header(body);
      return Text;
    default: return {};
  }
}

std::string TPrcData::AlterDef() {
  switch (DatabaseType()) {
    case dbInterBase:
    case dbSybaseASA:
    case dbMySQL: return "ALTER " + Header(Body);
    case dbOracle: return "CREATE OR REPLACE " + Header(Body);
    case dbPostgreSQL:
      // On PostgreSQL this call does more than build text: it also sets the executor's current
      // schema, when there is an executor, before the statement is returned.
      if (TCustomSQLExec* exec = SQLExec()) exec->SetCurrentSchema(Schema());
      // PostgreSQL's ALTER FUNCTION cannot change a body, so the routine is replaced under the
      // same name and argument types.
      return "CREATE OR REPLACE " + Header(Body);
    case dbMSSQL:
    case dbSybaseASE:
      // A body read from the server is the whole CREATE statement.
      if (AsciiUpper(Left(Body, 6)) == "CREATE") return "ALTER" + SubStr(Body, 6);
      return "ALTER " + Header(Body);
    default: return TDbObj::AlterDef();
  }
}

std::string TPrcData::DropDef() const {
  // An object left out of the comparison yields an empty text instead of a statement.
  if (CompExclude) return {};
  const TDatabaseType db = DatabaseType();
  std::string s = Func ? "DROP FUNCTION " : "DROP PROCEDURE ";
  if (db == dbMySQL) s += " IF EXISTS ";
  switch (db) {
    case dbSybaseASA: return s + QuoteIdent(OwnUser()) + "." + QuoteIdent(ObjName());
    // PostgreSQL allows overloads, so the parameter list is needed to pick the right one; the
    // RETURNS clause is not allowed here.
    case dbPostgreSQL: return s + QuoteIdent(Schema()) + "." + QuoteIdent(ObjName()) + ParamDef(false);
    case dbOracle:
    case dbMSSQL:
      if (!Schema().empty()) s += QuoteIdent(Schema()) + ".";
      return s + QuoteIdent(ObjName());
    default: return s + QuoteIdent(ObjName());
  }
}

std::string TPrcData::ObjKeyDef() const {
  switch (DatabaseType()) {
    case dbPostgreSQL: {
      // Overloads are separate objects, so the parameter types are part of the key. Function f in
      // schema s with types INTEGER and text gets "s.f(integer, text)". Parameter names and modes
      // are left out, so renaming a parameter keeps the key.
      std::string key = Schema().empty() ? ObjName() : Schema() + "." + ObjName();
      std::string types;
      for (const auto& p : Params) {
        if (!types.empty()) types += ", ";
        types += AsciiLower(p->FieldTypeDef());
      }
      return key + "(" + types + ")";
    }
    case dbMSSQL:
      // Procedures of one group share a name, and the number keeps their keys apart.
      if (Number != 0) return TDbObj::ObjKeyDef() + ";" + std::to_string(Number);
      return TDbObj::ObjKeyDef();
    default: return TDbObj::ObjKeyDef();
  }
}

// ---- Empty bodies

std::string TPrcData::EmptyBody() const {
  // AssignEmptyBody and MSSQLBodyPart recognise a stub by comparing it with this exact text,
  // blanks included. Bodies stored earlier stop matching if the wording changes.
  switch (DatabaseType()) {
    case dbMSSQL:
    case dbSybaseASE:
      // The stub has to fit the kind of result. An inline table function must return a query, so
      // this is tested before the kinds that use a begin and end block.
      if (ReturnsTable) return "Return (select 0 as Result)";
      if (Returns.size() == 1) {
        if (Returns.front()->FieldType == TDBFieldType::iftTable) return "begin Return end";
        // The general stub's 0 has no implicit conversion to a unique identifier, so NULL is
        // returned instead.
        if (Returns.front()->FieldType == TDBFieldType::iftUniqueIdent) return "begin Return Null end";
      }
      return "begin Return 0 end";
    case dbSybaseASA: return " begin Return end";
    case dbMySQL: return " BEGIN END";
    case dbOracle: return Returns.empty() ? " BEGIN EXIT; END;" : " BEGIN SUSPEND; END;";
    // In InterBase, SUSPEND hands a row to the caller, so a procedure with output values can still
    // be selected from; without outputs EXIT is enough.
    default: return Returns.empty() ? " BEGIN EXIT; END" : " BEGIN SUSPEND; END";
  }
}

std::string TPrcData::EmptyDef() const {
  if (CompExclude) return {};
  const TDatabaseType db = DatabaseType();
  // The stub keeps the real parameters, so callers can be compiled against it before the full body
  // is in place.
  const std::string params = ParamDef(true);
  const std::string body = EmptyBody();
  if (Func) {
    if (db == dbMSSQL || db == dbSybaseASE)
      return "CREATE FUNCTION " + ObjFullName() + params + "as" + kLineBreak + body;
    if (db == dbSybaseASA)
      return "CREATE FUNCTION " + QuoteIdent(OwnUser()) + "." + QuoteIdent(ObjName()) + params +
             "returns integer as" + kLineBreak + body;
    return "CREATE FUNCTION " + QuoteIdent(ObjName()) + params + kLineBreak + "AS" + kLineBreak + body;
  }
  const std::string create = db == dbOracle ? "CREATE OR REPLACE PROCEDURE " : "CREATE PROCEDURE ";
  switch (db) {
    case dbSybaseASA:
      return create + QuoteIdent(OwnUser()) + "." + QuoteIdent(ObjName()) + params + "as" + kLineBreak + body;
    case dbMySQL: return create + ObjFullName() + params + kLineBreak + body;
    default: return create + ObjFullName() + params + " AS" + kLineBreak + body;
  }
}

std::string TPrcData::AlterEmptyDef() const {
  // This only builds text: the stored body, the links and the master's flag stay as they are, and
  // CompExclude is not consulted.
  return std::string(Func ? "ALTER FUNCTION " : "ALTER PROCEDURE ") + ObjFullName() + ParamDef(true) + " AS" +
         kLineBreak + EmptyBody();
}

void TPrcData::AssignEmptyBody(bool GenSQL) {
  // Comparing with the stub makes a repeated call harmless: the second one returns here and adds
  // no further statement.
  if (CompExclude || !ObjCreated() || Body == EmptyBody()) return;
  // The body must be replaced before AlterDef and Def run below, as AlterDef reads it from the
  // object.
  Body = EmptyBody();
  // An empty body uses nothing.
  for (const auto& link : UseOf()) link->Active = false;
  // The master's routine of the same key is marked so that the body removed here is known to need
  // restoring; SetRestoreBody passes the mark on to its counterpart.
  if (TCustomObjs* master = Objs() != nullptr ? Objs()->ObjsMaster() : nullptr)
    if (auto* restore = dynamic_cast<TPrcData*>(master->Prc.Find(ObjKeyDef()))) restore->SetRestoreBody(true);
  // Without GenSQL the model is already changed at this point, but no statement is added and the
  // current definition is not updated.
  if (!GenSQL) return;
  AddStatement(AlterDef(), TStatType::stProcedure, ObjName(), TDbObject::dboProcedure,
               TDbOperation::odbEmpty);
  // Taken after the change, so the recorded definition describes the emptied routine.
  SetCurrentDefinition(Def());
}

// ---- Dependency walk

void TPrcData::DoBeforeCreate() {
  TDbObj::DoBeforeCreate();
  // By index: creating a view adds statements, never links.
  for (std::size_t i = 0; i < UseOf().size(); ++i)
    if (TDbObj* view = UseOf()[i]->Obj; view != nullptr && view->HomeList() == TModelList::mlViw)
      PrepareUsedView(*this, *view, "procedure");
}

void TPrcData::DoBeforeDrop() {
  TDbObj::DoBeforeDrop();
  // A computed column that calls the routine cannot outlive it.
  for (std::size_t i = 0; i < UseIn().size(); ++i) {
    TDependObj& link = *UseIn()[i];
    TDbObj* user = link.Obj;
    // Links switched off earlier, for instance by AssignEmptyBody or a previous pass, need no
    // work.
    if (!link.Active || user == nullptr) continue;
    // The link may lead to the column itself; a non-empty Body is what marks it as computed.
    if (user->IsFieldObj() && !user->Body.empty()) {
      user->DropDependDef();
      link.Active = false;
    } else if (user->HomeList() == TModelList::mlTbl && !link.ObjField.empty()) {
      // The link may instead lead to the table and name the column in ObjField. Only a computed
      // column is dropped, yet the link is switched off even if the column is plain or not found.
      if (TDbObj* column = user->FindField(link.ObjField); column != nullptr && !column->Body.empty())
        column->DropDependDef();
      link.Active = false;
    }
  }
}

// ---- TMemberPrcData

TMemberPrcData::TMemberPrcData(TCustomObjs* aObjs) : TPrcData(aObjs) {}

TMemberPrcData::~TMemberPrcData() = default;

// A member is one indented entry of a type's declaration, so there is no CREATE and no schema. The
// parameters come from ParamText as stored, not from ParamDef, and RETURN is written only for a
// function with a known return value.
std::string TMemberPrcData::Def() const {
  std::string s =
      "   " + ProcDirective.Def() + "MEMBER " + (Func ? "FUNCTION " : "PROCEDURE ") + ObjName() + ParamText;
  if (Func && !Returns.empty()) s += " RETURN " + Returns.front()->Def();
  return s;
}

}  // namespace qln

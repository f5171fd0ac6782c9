/*
 * Writes the CREATE and DROP text of a schema's named data types in each dialect, and brings the
 * objects linked to a type into the right order around it. DefNamed picks the form by dialect and
 * hands Oracle types and PostgreSQL CREATE TYPE options to builders of their own; the data type
 * itself is written by the field the domain owns. The steps before a create or drop walk the
 * dependency links and switch some of them off once handled, so a later walk passes over those.
 */
#include "core/model/domain.h"

#include <cstddef>

#include "core/model/field_types.h"
#include "core/model/objs.h"
#include "core/vocabulary/dialect_text.h"
#include "rtl/text.h"

namespace qln {

using enum TDatabaseType;

// ---- TPGTypeOptions

TPGTypeOptions::TPGTypeOptions(TDmnData* owner) : dmnData(owner) {}

TPGTypeOptions::~TPGTypeOptions() = default;

std::string TPGTypeOptions::Def() const {
  // Attributes decide the form: as soon as there is one, the type is written as composite and the
  // options below are ignored.
  if (!Flds.empty()) {
    std::string s = " AS (\r\n";
    for (std::size_t i = 0; i < Flds.size(); ++i) s += (i > 0 ? ",\r\n" : "") + Flds[i]->Def();
    return s + ")";
  }
  std::string s;
  // Every option ends with the same three characters, comma, CR and LF, which the removal at the
  // end relies on. An option added with another ending would be cut in the wrong place.
  auto option = [&s](std::string_view text) { s += std::string(text) + ",\r\n"; };
  auto named = [&option](std::string_view word, const std::string& value) {
    if (!value.empty()) option(std::string(word) + " = " + value);
  };
  named("INPUT", Input);
  named("OUTPUT", Output);
  named("RECEIVE", Receive);
  named("SEND", Send);
  named("ANALYZE", Analyze);
  // Zero is a given length and is written out; only a negative value such as the initial -1 leaves
  // the option away.
  if (InternalLength >= 0) option("INTERNALLENGTH = " + std::to_string(InternalLength));
  if (ExternalLength >= 0) option("EXTERNALLENGTH = " + std::to_string(ExternalLength));
  if (PassedByValue) option("PASSEDBYVALUE");
  if (Alignment != TDBFieldType::iftUnknown) option("ALIGNMENT = " + AsciiLower(DBFieldTypeName(Alignment)));
  named("STORAGE", Storage);
  // The default goes out as it is stored and must already be valid SQL, whereas the delimiter is
  // turned into a literal here.
  named("DEFAULT", Default);
  if (Element != nullptr) option("ELEMENT = " + Element->Def());
  if (!Delimiter.empty()) option("DELIMITER = " + DBQuotedStr(Delimiter, dbPostgreSQL));
  // The last option's ",\r\n" goes; a type without options keeps an empty list.
  const std::size_t separator = 3;
  Delete(s, s.size() >= separator ? s.size() - separator : 0, separator);
  return "(\r\n" + s + ")";
}

// ---- TDmnData

TDmnData::TDmnData(TCustomObjs* aObjs) : TDbObj(aObjs), fData(std::make_unique<TFldData>(aObjs)) {
  ObjType = TDbObject::dboDomain;
  fData->OwnObj = this;
}

TDmnData::~TDmnData() = default;

// Visits the data type first, then the attribute lists in the order given. Member routines and
// PGOptions.Element are not visited. The callback may change the fields although this method is
// const, since constness does not pass through the owning pointers.
void TDmnData::ForEachField(const std::function<void(TDbObj&)>& fn) const {
  fn(*fData);
  // The lists are taken by address because vectors of unique_ptr can't be copied into the braced
  // list.
  for (const auto* list : {&OracleObjFlds, &Attribute, &PGOptions.Flds})
    for (const auto& f : *list) fn(*f);
}

std::string TDmnData::TypeDef() const {
  const TDatabaseType db = DatabaseType();
  // These two dialects use the stored system type and not the field's own text: varchar(20) on a
  // nullable domain gives varchar(20) NULL.
  if (db == dbMSSQL || db == dbSybaseASE) return SysDataType + (fData->Nullable ? " NULL" : " NOT NULL");
  return fData->TypeDef();
}

// The domain's own name goes through ObjFullName(); another name is put together from the same
// schema and the name given, so a temporary copy lands beside the original.
std::string TDmnData::DefNamed(std::string_view name) const {
  // The name qualified by the schema where the dialect has schemas.
  const std::string full_name = name == ObjName()  ? ObjFullName()
                                : Schema().empty() ? QuoteIdent(name)
                                                   : QuoteIdent(Schema()) + "." + QuoteIdent(name);
  const TDatabaseType db = DatabaseType();
  switch (db) {
    case dbMSSQL:
    case dbSybaseASE:
      if (MSSQLType)
        return "CREATE TYPE " + (Schema().empty() ? std::string() : QuoteIdent(Schema()) + ".") +
               QuoteIdent(name) + " FROM " + fData->TypeDef();
      // Type and nullability are string arguments of the procedure, not SQL syntax, so a nullable
      // varchar(20) named phone becomes EXEC sp_addtype N'phone', N'varchar(20)', N'NULL'.
      if (!XmlSchemaCollection())
        return "EXEC sp_addtype N" + DBQuotedStr(name, db) + ", N" + DBQuotedStr(SysDataType, db) + ", N" +
               DBQuotedStr(fData->Nullable ? "NULL" : "NOT NULL", db);
      // Only XML schema collections get this far, so SysDataType itself supplies the keywords
      // after CREATE, and Body holds the schema text.
      return "CREATE " + SysDataType + " " + full_name + " AS N" + DBQuotedStr(Body, dbMSSQL);
    case dbOracle: return OracleTypeDef(name);
    case dbPostgreSQL:
      if (PGOptions.PGType) return "CREATE TYPE " + full_name + PGOptions.Def();
      // The readers name the domain's field after the domain: only its type follows the name.
      return "CREATE DOMAIN " + full_name + " " + fData->TypeDef();
    case dbInterBase: return "CREATE DOMAIN " + QuoteIdent(name) + " AS " + fData->Def();
    default: return "CREATE DOMAIN " + QuoteIdent(name) + " " + fData->Def();
  }
}

std::string TDmnData::OracleAttributeList(const std::vector<std::unique_ptr<TFldData>>& list) const {
  if (list.empty()) return {};
  std::string s = "  (";
  // The separator goes before each attribute but the first, which lines the later ones up under it
  // after the opening parenthesis.
  for (std::size_t i = 0; i < list.size(); ++i) s += (i > 0 ? ",\r\n   " : "") + list[i]->Def();
  // Member routines follow the attributes of the type itself inside the same
  // parentheses; their list closes them.
  if (!MemberPrcs.empty() && &list != &Attribute) return s + ",\r\n";
  return s + ")";
}

std::string TDmnData::OracleMemberList() const {
  if (MemberPrcs.empty()) return {};
  std::string s;
  for (std::size_t i = 0; i < MemberPrcs.size(); ++i) s += (i > 0 ? ",\r\n" : "") + MemberPrcs[i]->Def();
  return s + ")";
}

std::string TDmnData::OracleTypeDef(std::string_view name) const {
  using enum TOracleDataType;
  std::string s = "CREATE OR REPLACE TYPE " + std::string(name);
  if (!TimeStamp.empty() || !OID.empty()) {
    s += "\r\n";
    if (!TimeStamp.empty()) s += "   TIMESTAMP " + DBQuotedStr(TimeStamp, dbOracle);
    if (!OID.empty()) s += " OID " + DBQuotedStr(OID, dbOracle);
    s += "\r\n";
  }
  if (!UnderType.empty())
    s += " UNDER " + UnderType + "\r\n" + OracleAttributeList(OracleObjFlds) + OracleMemberList();
  else
    s += OracleType == odIsTable ? " IS " : " AS ";
  // An OracleType outside these cases adds nothing, which leaves a subtype of type odUnknown with
  // just what the UNDER branch wrote.
  switch (OracleType) {
    case odObject: s += "OBJECT\r\n" + OracleAttributeList(OracleObjFlds) + OracleMemberList(); break;
    case odVArray: s += "VARRAY(" + std::to_string(OracleVArray) + ") OF " + fData->Def(); break;
    case odAsTable:
    case odIsTable: s += "TABLE OF " + fData->Def(); break;
    default: break;
  }
  if (const std::string directives = TypeDirective.Def(); !directives.empty()) s += "\r\n   " + directives;
  if (!Attribute.empty()) {
    // The semicolon ends the CREATE, so the result holds two statements. OracleAttributeList
    // recognises this list by its address and closes the parenthesis even when the type has member
    // routines.
    s += ";\r\n\r\nALTER TYPE " + std::string(name) + " ADD ATTRIBUTE\r\n" + OracleAttributeList(Attribute);
    if (AttrCascade) s += "\r\n   CASCADE";
  }
  return s;
}

std::string TDmnData::DropDef() const {
  const TDatabaseType db = DatabaseType();
  switch (db) {
    case dbOracle: return "DROP TYPE " + ObjName();
    case dbSybaseASE: return "exec sp_droptype " + DBQuotedStr(ObjName(), db);
    case dbPostgreSQL: return (PGOptions.PGType ? "DROP TYPE " : "DROP DOMAIN ") + ObjFullName();
    case dbMSSQL:
      // The version asked is that of the domain's own Objs(). MS SQL 2000 has no DROP TYPE and
      // needs the procedure, which takes the name as a string.
      if (Objs() != nullptr &&
          Objs()->MSSQLServerOptions().SQLServerVersion == TMSSQLServerVersionType::st_MSSQL2000)
        return "exec sp_droptype " + DBQuotedStr(ObjName(), db);
      if (XmlSchemaCollection()) return "DROP " + SysDataType + " " + ObjFullName();
      return "DROP TYPE " + ObjFullName();
    default: return TDbObj::DropDef();
  }
}

void TDmnData::DoBeforeCreate() {
  TDbObj::DoBeforeCreate();
  // By index: creating a domain adds statements, never links.
  for (std::size_t i = 0; i < UseOf().size(); ++i) {
    TDependObj& link = *UseOf()[i];
    // Only links to other domains count here. A link that is inactive has been dealt with or is
    // not wanted and is passed over.
    if (!link.Active || link.Obj == nullptr || link.Obj->HomeList() != TModelList::mlDmn) continue;
    link.Obj->CreateDependDef();
    // Switched off so that a further pass over the links does not create the same domain again.
    link.Active = false;
  }
}

void TDmnData::DoBeforeDrop() {
  TDbObj::DoBeforeDrop();
  // May be null; links to table columns are then passed over, as their columns are looked up in
  // the target.
  TCustomObjs* target = Objs() != nullptr ? Objs()->ObjsTarget() : nullptr;
  for (std::size_t i = 0; i < UseIn().size(); ++i) {
    TDependObj& link = *UseIn()[i];
    TDbObj* user = link.Obj;
    if (!link.Active || user == nullptr) continue;
    // Dependent domains and views are dropped whole and their links switched off. For columns only
    // DoBeforeDrop() runs, which clears away what depends on them, and their links stay active.
    const TModelList home = user->HomeList();
    if (home == TModelList::mlDmn || home == TModelList::mlViw) {
      user->DropDependDef();
      link.Active = false;
    } else if (home == TModelList::mlTbl && !link.ObjField.empty()) {
      // The column of the target's table: what depends on it goes first.
      if (TDbObj* table = target != nullptr ? target->Tbl.Find(user->ObjKeyDef()) : nullptr)
        if (TDbObj* column = table->FindField(link.ObjField)) column->DoBeforeDrop();
    } else if (user->IsFieldObj()) {
      user->DoBeforeDrop();
    }
  }
}

}  // namespace qln

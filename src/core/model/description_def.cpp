// The description statements of the dialects live in a file of their own: one
// implementation for every kind, choosing the statement by dialect and by the
// kind of object (and, on InterBase/Firebird, by the description mode).
#include <string>
#include <string_view>

#include "core/model/db_object.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/vocabulary/dialect_text.h"

namespace qln {

namespace {

using enum TDatabaseType;
using enum TModelList;
using enum TUpdateDescriptionType;

// Separates the head of a statement from its description literal. Being a string_view, it is
// wrapped in std::string wherever it is appended, because before C++26 the library has no
// operator+ for a string and a string_view.
constexpr std::string_view kCrLfText = "\r\n";

// The plain string literal (quotes doubled), as the system tables take it.
std::string Str(std::string_view text) {
  return DBQuotedStr(text, dbInterBase);
}

// What a column, parameter or return value belongs to.
enum class TFieldOwner { None, Table, View, Routine };

// An owner from any list but these three counts as None, the same as no owner at all. A result
// other than None therefore proves that FieldOwner() is not null; MSSQLLevels and PGDescription
// dereference the owner on the strength of that.
TFieldOwner OwnerKind(const TDbObj& field) {
  const TDbObj* owner = field.FieldOwner();
  if (owner == nullptr) return TFieldOwner::None;
  switch (owner->HomeList()) {
    case mlTbl: return TFieldOwner::Table;
    case mlViw: return TFieldOwner::View;
    case mlPrc: return TFieldOwner::Routine;
    default: return TFieldOwner::None;
  }
}

// The cast yields null for a null pointer as well as for an object that is no TPrcData, so callers
// test the result and need no check of the kind beforehand. IsFunction answers false in both
// cases.
const TPrcData* AsRoutine(const TDbObj* obj) {
  return dynamic_cast<const TPrcData*>(obj);
}

bool IsFunction(const TDbObj* obj) {
  const TPrcData* routine = AsRoutine(obj);
  return routine != nullptr && routine->Func;
}

// ---- InterBase/Firebird

struct TIBForm {
  // The search key: IBDescription takes the first row whose List equals the object's HomeList(),
  // so a second row for the same list would not be reached.
  TModelList List;
  std::string_view Table;     // system table of the udSysTables update
  std::string_view KeyField;  // its name column
  std::string_view Describe;  // udDescribe head
  std::string_view Comment;   // udComment head
};

// Columns and parameters have no row, since their statements also need the owner's name;
// IBFieldDescription writes those. Tables and views share RDB$RELATIONS and differ only in the two
// heads. Each head ends with a space because the quoted name is appended to it directly.
constexpr TIBForm kIBForms[] = {
    {mlDmn, "RDB$FIELDS", "RDB$FIELD_NAME", "DESCRIBE DOMAIN ", "COMMENT ON DOMAIN "},
    {mlTbl, "RDB$RELATIONS", "RDB$RELATION_NAME", "DESCRIBE TABLE ", "COMMENT ON TABLE "},
    {mlViw, "RDB$RELATIONS", "RDB$RELATION_NAME", "DESCRIBE VIEW ", "COMMENT ON VIEW "},
    {mlPrc, "RDB$PROCEDURES", "RDB$PROCEDURE_NAME", "DESCRIBE PROCEDURE ", "COMMENT ON PROCEDURE "},
    {mlTrg, "RDB$TRIGGERS", "RDB$TRIGGER_NAME", "DESCRIBE TRIGGER ", "COMMENT ON TRIGGER "},
    {mlExc, "RDB$EXCEPTIONS", "RDB$EXCEPTION_NAME", "DESCRIBE EXCEPTION ", "COMMENT ON EXCEPTION "},
    {mlIdx, "RDB$INDICES", "RDB$INDEX_NAME", "DESCRIBE INDEX ", "COMMENT ON INDEX "},
    {mlUdf, "RDB$FUNCTIONS", "RDB$FUNCTION_NAME", "DESCRIBE FUNCTION ", "COMMENT ON EXTERNAL FUNCTION "},
    {mlGnr, "RDB$GENERATORS", "RDB$GENERATOR_NAME", "DESCRIBE GENERATOR ", "COMMENT ON GENERATOR "},
    {mlRol, "RDB$ROLES", "RDB$ROLE_NAME", "DESCRIBE ROLE ", "COMMENT ON ROLE "},
};

// Returns an unfinished statement that ends in a line break, so the caller goes on with WHERE.
// Without that condition the update would overwrite the description of every row in the system
// table. For RDB$TRIGGERS and the text abc, the first line is UPDATE RDB$TRIGGERS SET
// RDB$DESCRIPTION = and the second is 'abc'; the condition becomes the third.
std::string SysTableUpdate(std::string_view table, std::string_view description) {
  return "UPDATE " + std::string(table) + " SET RDB$DESCRIPTION = " + std::string(kCrLfText) +
         Str(description) + std::string(kCrLfText);
}

// The mode the statement is written in. Firebird 3 refuses every write to
// its system tables, so a Firebird 3 target gets the COMMENT statement in
// place of the update; the statement runs on the target, so it is the
// target's version that counts (the executor decides the same way).
TUpdateDescriptionType IBMode(const TDbObj& obj) {
  TUpdateDescriptionType mode = obj.UpdateDescriptionMode();
  // Only udSysTables is ever replaced: an object set to DESCRIBE or COMMENT keeps its mode on any
  // version. Without Objs() there is no target to ask, so the mode stands as well.
  if (mode != udSysTables || obj.Objs() == nullptr) return mode;
  const TCustomObjs& target = obj.Objs()->ScriptTarget();
  // Either sign is enough: the server version set in the target's options, or the major version of
  // its on-disk structure, which is 12 from Firebird 3 on. An older version in the options
  // together with structure 12 still gives udComment.
  if (target.IBServerOptions().SQLServerVersion == TIBSQLServerVersionType::st_Firebird_30 ||
      obj.Objs()->ODSMajorVersionOfTarget() >= 12)
    return udComment;
  return mode;
}

// Names are written in two ways. The system tables store them as data, so the update compares them
// as string literals through Str, while DESCRIBE and COMMENT refer to the objects themselves and
// need QuoteIdent.
std::string IBFieldDescription(const TDbObj& f, TUpdateDescriptionType mode) {
  const TFieldOwner owner = OwnerKind(f);
  if (owner == TFieldOwner::None) return {};
  const std::string& d = f.Description;
  const std::string own = f.FieldOwnerName();
  const bool routine = owner == TFieldOwner::Routine;
  switch (mode) {
    case udSysTables:
      if (routine)
        return SysTableUpdate("RDB$PROCEDURE_PARAMETERS", d) + "WHERE RDB$PROCEDURE_NAME = " + Str(own) +
               " AND RDB$PARAMETER_NAME = " + Str(f.ObjName());
      // Columns of tables and of views are both rows of RDB$RELATION_FIELDS, so the update needs
      // no test for a view, unlike DESCRIBE FIELD below.
      return SysTableUpdate("RDB$RELATION_FIELDS", d) + "WHERE RDB$RELATION_NAME = " + Str(own) +
             " AND RDB$FIELD_NAME = " + Str(f.ObjName());
    // DESCRIBE puts the parameter or column first and its owner after it, led by a word for the
    // owner's kind. COMMENT ON has the opposite order, owner, dot, name, and tells only parameters
    // from columns.
    case udDescribe:
      if (routine)
        return "DESCRIBE PARAMETER " + f.QuoteIdent(f.ObjName()) + " PROCEDURE " + f.QuoteIdent(own) +
               std::string(kCrLfText) + Str(d);
      return "DESCRIBE FIELD " + f.QuoteIdent(f.ObjName()) +
             (owner == TFieldOwner::View ? " VIEW " : " TABLE ") + f.QuoteIdent(own) +
             std::string(kCrLfText) + Str(d);
    case udComment:
      return std::string(routine ? "COMMENT ON PARAMETER " : "COMMENT ON COLUMN ") + f.QuoteIdent(own) + "." +
             f.QuoteIdent(f.ObjName()) + " IS" + std::string(kCrLfText) + Str(d);
  }
  return {};
}

std::string IBDescription(const TDbObj& obj) {
  // The mode is settled once, before fields branch off, so that columns, parameters and whole
  // objects follow the same Firebird 3 rule.
  const TUpdateDescriptionType mode = IBMode(obj);
  if (obj.IsFieldObj()) return IBFieldDescription(obj, mode);
  const std::string& d = obj.Description;
  // A matching row returns from inside the switch. A kind without a row, such as mlSch, runs out
  // of the loop: in udSysTables mode it gets an SQL comment, in the other modes an empty string.
  // The latter also holds when IBMode has turned udSysTables into udComment.
  for (const TIBForm& form : kIBForms) {
    if (form.List != obj.HomeList()) continue;
    switch (mode) {
      case udSysTables:
        return SysTableUpdate(form.Table, d) + "WHERE " + std::string(form.KeyField) + " = " +
               Str(obj.ObjName());
      case udDescribe:
        return std::string(form.Describe) + obj.QuoteIdent(obj.ObjName()) + std::string(kCrLfText) + Str(d);
      case udComment:
        return std::string(form.Comment) + obj.QuoteIdent(obj.ObjName()) + " IS" + std::string(kCrLfText) +
               Str(d);
    }
  }
  // No system table holds it: the description stays a comment of the script.
  return mode == udSysTables ? obj.GenComment(CommentSafe(d)) : std::string();
}

// ---- SQL Anywhere and Oracle: COMMENT ON with the word of the object's kind

std::string_view CommentWord(const TDbObj& obj, TDatabaseType db) {
  using enum TDbObject;
  // The choice goes by ObjType here, not by HomeList() as in IBDescription. An empty word means
  // that the kind has no statement, and both callers must test for it before they build the text.
  switch (obj.ObjType) {
    case dboTable: return "TABLE";
    // Functions and procedures share one ObjType, so the routine's Func flag picks the word.
    case dboProcedure: return IsFunction(&obj) ? "FUNCTION" : "PROCEDURE";
    case dboTrigger: return "TRIGGER";
    case dboIndex: return "INDEX";
    // Oracle object, VARRAY and table types are held as domains in this model, hence the different
    // word for the same kind.
    case dboDomain: return db == dbOracle ? "TYPE" : "DOMAIN";
    case dboView: return "VIEW";
    case dboGenerator: return "SEQUENCE";
    case dboRole: return "ROLE";
    case dboPackage: return "PACKAGE";
    default: return {};
  }
}

std::string ASADescription(const TDbObj& obj) {
  const std::string& d = obj.Description;
  // Both conditions are needed: a field with an empty owner name could not be qualified, so it
  // goes on to CommentWord like any other object.
  if (obj.IsFieldObj() && !obj.FieldOwnerName().empty())
    return "COMMENT ON COLUMN " + obj.QuoteIdent(obj.FieldOwnerName()) + "." + obj.QuoteIdent(obj.ObjName()) +
           " IS" + std::string(kCrLfText) + DBQuotedStr(d, dbSybaseASA);
  const std::string_view word = CommentWord(obj, dbSybaseASA);
  if (word.empty()) return {};
  return "COMMENT ON " + std::string(word) + " " + obj.QuoteIdent(obj.ObjName()) + " IS" +
         std::string(kCrLfText) + Str(d);
}

std::string OracleDescription(const TDbObj& obj) {
  const std::string& d = obj.Description;
  const std::string tail = " IS" + std::string(kCrLfText);
  // The owner's name, preceded by its schema when it has one.
  auto owner_ref = [&obj](const TDbObj* owner, const std::string& own_name) {
    // With a schema, the name comes from the owner object; otherwise the given own_name is used,
    // which also covers a null owner.
    if (owner != nullptr && !owner->Schema().empty())
      return obj.QuoteIdent(owner->Schema()) + "." + obj.QuoteIdent(owner->ObjName());
    return obj.QuoteIdent(own_name);
  };
  if (obj.IsFieldObj() && !obj.FieldOwnerName().empty()) {
    const TDbObj* owner = obj.FieldOwner();
    std::string table = obj.QuoteIdent(obj.FieldOwnerName());
    // With schema HR, table EMP and column ID the statement names HR.EMP.ID, each part quoted
    // separately. Without an owner object or a schema it names EMP.ID.
    if (owner != nullptr && !owner->Schema().empty()) table = obj.QuoteIdent(owner->Schema()) + "." + table;
    return "COMMENT ON COLUMN " + table + "." + obj.QuoteIdent(obj.ObjName()) + tail +
           DBQuotedStr(d, dbOracle);
  }
  if (obj.HomeList() == mlTrg && !obj.FieldOwnerName().empty())
    return "COMMENT ON TRIGGER " + owner_ref(obj.FieldOwner(), obj.FieldOwnerName()) + "." +
           obj.QuoteIdent(obj.ObjName()) + tail + DBQuotedStr(d, dbOracle);
  const std::string_view word = CommentWord(obj, dbOracle);
  // The result for a kind without a word is an SQL comment, not an empty string as in the other
  // dialects, so a caller can't tell from emptiness that an Oracle kind is not covered.
  if (word.empty()) return "/* COMMENT ON... */";
  return "COMMENT ON " + std::string(word) + " " + obj.ObjFullName() + tail + Str(d);
}

// ---- MS SQL: extended properties

struct TLevel {
  std::string Type;
  std::string Name;
};

// Level 0, 1 and 2 of the object; an empty level 0 means the object has none.
void MSSQLLevels(const TDbObj& obj, TLevel (&level)[3]) {
  const std::string& n = obj.ObjName();
  // Fills levels 0 and 1 only. Level 2 stays as the caller passed it, so the array has to arrive
  // empty, or a table or view would inherit a stale third level.
  auto in_schema = [&level](const std::string& schema, std::string_view type, const std::string& name) {
    level[0] = {"SCHEMA", schema};
    level[1] = {std::string(type), name};
  };
  if (obj.IsFieldObj()) {
    const TDbObj* owner = obj.FieldOwner();
    switch (OwnerKind(obj)) {
      case TFieldOwner::Table: in_schema(owner->Schema(), "TABLE", owner->ObjName()); break;
      case TFieldOwner::View: in_schema(owner->Schema(), "VIEW", owner->ObjName()); break;
      case TFieldOwner::Routine:
        in_schema(owner->Schema(), IsFunction(owner) ? "FUNCTION" : "PROCEDURE", owner->ObjName());
        level[2] = {"PARAMETER", n};
        return;
      case TFieldOwner::None: return;
    }
    // Shared by tables and views; parameters have returned above with their own type. Column Id of
    // table dbo.Orders ends up as SCHEMA dbo, TABLE Orders, COLUMN Id.
    level[2] = {"COLUMN", n};
    return;
  }
  switch (obj.HomeList()) {
    case mlSch: level[0] = {"SCHEMA", n}; break;
    case mlDmn: {
      const auto* domain = dynamic_cast<const TDmnData*>(&obj);
      in_schema(obj.Schema(),
                domain != nullptr && domain->XmlSchemaCollection() ? "XML SCHEMA COLLECTION" : "TYPE", n);
      break;
    }
    case mlTbl: in_schema(obj.Schema(), "TABLE", n); break;
    case mlViw: in_schema(obj.Schema(), "VIEW", n); break;
    case mlPrc: in_schema(obj.Schema(), IsFunction(&obj) ? "FUNCTION" : "PROCEDURE", n); break;
    case mlTrg:
      // A trigger without a schema goes to level 0 by itself, the place SQL Server gives to
      // triggers on the database. One with a schema hangs under its table.
      if (obj.Schema().empty()) {
        level[0] = {"TRIGGER", n};
      } else {
        in_schema(obj.Schema(), "TABLE", obj.FieldOwnerName());
        level[2] = {"TRIGGER", n};
      }
      break;
    case mlIdx: {
      const std::string table = obj.TableNameOf();
      // SQL Server allows indexes on views, and level 1 has to state the right type for the parent
      // to be found. Views are looked up by schema, dot and name, such as dbo.Totals; a parent
      // that is not among them counts as a table.
      const bool on_view =
          obj.Objs() != nullptr && obj.Objs()->Viw.Find(obj.Schema() + "." + table) != nullptr;
      in_schema(obj.Schema(), on_view ? "VIEW" : "TABLE", table);
      level[2] = {"INDEX", n};
      break;
    }
    default: break;
  }
}

std::string MSSQLDescription(const TDbObj& obj) {
  if (obj.Objs() == nullptr) return {};
  const TCustomObjs& target = obj.Objs()->ScriptTarget();
  // The SCHEMA level that MSSQLLevels writes came with MS SQL 2005, so a 2000 target gets no
  // statement.
  if (target.MSSQLServerOptions().SQLServerVersion == TMSSQLServerVersionType::st_MSSQL2000) return {};
  TLevel level[3];
  MSSQLLevels(obj, level);
  // An empty type means a kind without levels, an empty name an object whose schema is not set.
  // Neither can be addressed, so no call is written.
  if (level[0].Type.empty() || level[0].Name.empty()) return {};
  auto lit = [](std::string_view text) { return DBQuotedStr(text, dbMSSQL); };
  // Databases kept at the compatibility of MS SQL 2005 or older know the
  // procedure under dbo only.
  const int compatibility = target.MSSQLServerOptions().MSSQLDatabaseOptions().CompatibilityLevel;
  // A level of 0 takes the sys form like the newer ones: 90 gives dbo, while 100 and 0 give sys.
  std::string s = compatibility != 0 && compatibility <= 90 ? "exec dbo.sp_addextendedproperty "
                                                            : "exec sys.sp_addextendedproperty ";
  s += "@name=N" + lit("MS_Description") + ", @value=N" + lit(obj.Description);
  // Levels are filled from the front, so the first empty type ends the list: a schema writes one
  // pair, a table two, a column three. The N stands outside the quoted text and makes it a Unicode
  // literal.
  for (int i = 0; i < 3 && !level[i].Type.empty(); ++i) {
    const std::string no = std::to_string(i);
    s += ", @level" + no + "type=N" + lit(level[i].Type) + ", @level" + no + "name=N" + lit(level[i].Name);
  }
  return s;
}

// ---- PostgreSQL

std::string PGDescription(const TDbObj& obj) {
  auto q = [&obj](const std::string& name) { return obj.QuoteIdent(name); };
  // The schema and a dot, or nothing without a schema.
  auto qualifier = [&q](const std::string& schema) {
    return schema.empty() ? std::string() : q(schema) + ".";
  };
  std::string word;
  // Stays empty for kinds that their full name identifies; the common line after the switch then
  // fills it in. Columns, constraints, functions and triggers need more than that and build it
  // themselves.
  std::string target;
  if (obj.IsFieldObj()) {
    // Columns of views and parameters of routines get no statement here.
    if (OwnerKind(obj) != TFieldOwner::Table) return {};
    word = "COLUMN";
    target = qualifier(obj.FieldOwner()->Schema()) + q(obj.FieldOwnerName()) + "." + q(obj.ObjName());
  } else {
    switch (obj.HomeList()) {
      case mlDmn: word = "DOMAIN"; break;
      case mlTbl: word = "TABLE"; break;
      case mlViw: word = "VIEW"; break;
      case mlCtr:
        word = "CONSTRAINT";
        // PostgreSQL keeps constraint names unique per table only, so the table is part of the
        // address. The schema qualifies the table, not the constraint.
        target = q(obj.ObjName()) + " ON " + qualifier(obj.Schema()) + q(obj.TableNameOf());
        break;
      case mlIdx: word = "INDEX"; break;
      case mlPrc:
        // A function is named by its argument list; the result type is no part of it.
        word = "FUNCTION";
        // If the object is no TPrcData, the target stays empty and the full name is used, without
        // an argument list.
        if (const TPrcData* routine = AsRoutine(&obj))
          target = qualifier(obj.Schema()) + q(obj.ObjName()) + routine->ParamDef(false);
        break;
      case mlGnr: word = "SEQUENCE"; break;
      case mlSch: word = "SCHEMA"; break;
      case mlTrg: {
        const TDbObj* owner = obj.FieldOwner();
        word = "TRIGGER";
        // A PostgreSQL trigger has no schema of its own, so the one written is that of the owning
        // table, and it stands before the table's name. Without an owner object the table goes
        // unqualified.
        target = q(obj.ObjName()) + " ON " + qualifier(owner != nullptr ? owner->Schema() : std::string()) +
                 q(obj.FieldOwnerName());
        break;
      }
      default: return {};
    }
    if (target.empty()) target = obj.ObjFullName();
  }
  return "COMMENT ON " + word + " " + target + " IS " + DBQuotedStr(obj.Description, dbPostgreSQL);
}

// ---- MySQL: the comment is part of the table's or column's definition

std::string MySQLDescription(const TDbObj& obj) {
  const std::string literal = DBQuotedStr(obj.Description, dbMySQL);
  if (obj.HomeList() == mlTbl)
    return "ALTER TABLE " + obj.QuoteIdent(obj.ObjName()) + " COMMENT = " + literal;
  // What is neither a table nor a table's column ends here with an empty string. The cast is
  // needed besides the owner test because OwnName and MySQLFldTypeDef are reached through
  // TFldData.
  const auto* column = dynamic_cast<const TFldData*>(&obj);
  if (column == nullptr || OwnerKind(obj) != TFieldOwner::Table) return {};
  // MODIFY COLUMN replaces the whole definition, and attributes left out of it are lost. The
  // statement therefore restates the column's type, and the comment is handed to MySQLFldTypeDef
  // to become part of that text.
  return "ALTER TABLE " + obj.QuoteIdent(column->OwnName) + " MODIFY COLUMN " +
         obj.QuoteIdent(obj.ObjName()) + " " + column->MySQLFldTypeDef(" COMMENT " + literal);
}

}  // namespace

// An empty result means there is nothing to run: the object is excluded, descriptions are not
// among the compared items, or the dialect or kind has no statement. An empty Description is not
// filtered out here, so the dialect's function still runs for it.
std::string TDbObj::DescriptionDef() const {
  if (CompExclude || !CompareObjects().Contains(TCmpObjType::coDescription)) return {};
  switch (DatabaseType()) {
    case dbInterBase: return IBDescription(*this);
    case dbSybaseASA: return ASADescription(*this);
    case dbOracle: return OracleDescription(*this);
    case dbMSSQL: return MSSQLDescription(*this);
    case dbPostgreSQL: return PGDescription(*this);
    case dbMySQL: return MySQLDescription(*this);
    default: return {};
  }
}

}  // namespace qln

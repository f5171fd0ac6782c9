#include "core/model/constraint.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "core/model/compare_run.h"
#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/options/ib_options.h"
#include "core/script/sql_exec.h"
#include "core/script/statement.h"
#include "core/vocabulary/dialect_text.h"
#include "rtl/text.h"

namespace qln {

using enum TDatabaseType;
using enum TConstraintType;

namespace {

std::string_view ActionWord(TUDAction action) {
  switch (action) {
    case TUDAction::udaRestrict: return "RESTRICT";
    case TUDAction::udaCascade: return "CASCADE";
    case TUDAction::udaDefault: return "SET DEFAULT";
    case TUDAction::udaNull: return "SET NULL";
    case TUDAction::udaNoAction: break;
  }
  return {};
}

bool IsUpperHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

bool IsTableColumn(const TDbObj* obj) {
  return obj != nullptr && obj->IsFieldObj() && obj->FieldOwner() != nullptr &&
         obj->FieldOwner()->HomeList() == TModelList::mlTbl;
}

}  // namespace

bool ConstraintKindCompared(TConstraintType type, TCmpObjSetType compare) {
  using enum TCmpObjType;
  switch (type) {
    case ctPKey: return compare.Contains(coPrimaryKey);
    case ctUnique: return compare.Contains(coUnique);
    case ctFKey: return compare.Contains(coForeignKey);
    case ctCheck:
    case ctDefault:
    case ctNotNull: return compare.Contains(coCheck);
    case ctKey:
    case ctReferences: return true;
  }
  return true;
}

TCtrData::TCtrData(TCustomObjs* aObjs) : TDbObj(aObjs) {
  SetctType(ctFKey);
  ObjType = TDbObject::dboConstraint;
}

TCtrData::~TCtrData() = default;

void TCtrData::SetctType(TConstraintType value) {
  ct_type_ = value;
  switch (value) {
    case ctPKey: ObjType = TDbObject::dboPKey; break;
    case ctUnique: ObjType = TDbObject::dboUnique; break;
    case ctFKey: ObjType = TDbObject::dboFKey; break;
    case ctCheck: ObjType = TDbObject::dboCheck; break;
    case ctDefault: ObjType = TDbObject::dboCtrDefault; break;
    case ctReferences: ObjType = TDbObject::dboReferences; break;
    case ctKey:
    case ctNotNull: break;
  }
}

std::string TCtrData::StoredName(std::string_view value) const {
  const TCustomObjs* model = Objs();
  if (model != nullptr && model->DatabaseType() == dbMSSQL &&
      !model->MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers)
    return AsciiUpper(value);
  return std::string(value);
}

void TCtrData::SetTblName(std::string_view value) {
  tbl_name_ = StoredName(value);
}

void TCtrData::SetRefTblName(std::string_view value) {
  ref_tbl_name_ = StoredName(value);
}

void TCtrData::SetRefSchema(std::string_view value) {
  ref_schema_ = StoredName(value);
}

// ---- Server-generated names

bool TCtrData::MSSQLCheckSysName() {
  std::string_view prefix;
  switch (ct_type_) {
    case ctPKey: prefix = "PK__"; break;
    case ctUnique: prefix = "UQ__"; break;
    case ctFKey: prefix = "FK__"; break;
    case ctDefault: prefix = "DF__"; break;
    default: return false;
  }
  const std::string& name = ObjName();
  constexpr std::size_t kSuffix = 10;  // "__" and eight hexadecimal digits
  // The prefix and the suffix are two parts of the name, not one "__" shared.
  if (name.size() < prefix.size() + kSuffix || !name.starts_with(prefix)) return false;
  const std::string_view suffix = std::string_view(name).substr(name.size() - kSuffix);
  if (!suffix.starts_with("__")) return false;
  for (char c : suffix.substr(2))
    if (!IsUpperHexDigit(c)) return false;
  SysName = name;
  SetObjName("");
  return true;
}

bool TCtrData::PGSQLIsSysName() const {
  std::string candidate = tbl_name_ + "_";
  switch (ct_type_) {
    case ctPKey: candidate += "pkey"; break;
    case ctFKey:
      for (const auto& c : Flds) candidate += c.Name + "_";
      candidate += "fkey";
      break;
    case ctCheck: candidate += "check"; break;
    default: break;
  }
  return !ObjName().empty() && ObjName() == candidate;
}

bool TCtrData::DB2IsSysName() const {
  return ObjName().size() == 18 && ObjName().starts_with("SQL");
}

bool TCtrData::CheckSysName() {
  bool generated = false;
  switch (DatabaseType()) {
    case dbPostgreSQL: generated = PGSQLIsSysName(); break;
    case dbDB2: generated = DB2IsSysName(); break;
    default: return false;
  }
  if (!generated) return false;
  SysName = ObjName();
  SetObjName("");
  return true;
}

// ---- Texts

void TCtrData::AppendQuoted(std::string& out, std::string_view ident, bool plain) const {
  if (plain)
    out += ident;
  else
    out += QuoteIdent(ident);
}

void TCtrData::AppendQualified(std::string& out, std::string_view qualifier, std::string_view name,
                               bool plain) const {
  if (!qualifier.empty()) {
    AppendQuoted(out, qualifier, plain);
    out += '.';
  }
  AppendQuoted(out, name, plain);
}

void TCtrData::AppendColumns(std::string& out, const TKeyColumns& cols, bool plain) const {
  const std::size_t start = out.size();
  for (const auto& c : cols) {
    if (out.size() != start) out += ", ";
    AppendQuoted(out, c.Name, plain);
  }
}

void TCtrData::AppendColumnList(std::string& out, const TKeyColumns& cols, bool plain) const {
  out += '(';
  AppendColumns(out, cols, plain);
  out += ')';
}

std::string TCtrData::ColumnsSeq(const TKeyColumns& cols, bool plain) const {
  std::string s;
  AppendColumns(s, cols, plain);
  return s;
}

std::string TCtrData::FieldsSeq() const {
  return ColumnsSeq(Flds, false);
}

std::string TCtrData::RefFldsSeq() const {
  return ColumnsSeq(RefFlds, false);
}

void TCtrData::AppendUsingIndex(std::string& out, bool plain) const {
  if (UsingIndex.empty()) return;
  switch (DatabaseType()) {
    case dbInterBase:
      out += kCrLf;
      out += UsingDescIndex ? "USING DESC INDEX " : "USING INDEX ";
      AppendQuoted(out, UsingIndex, plain);
      return;
    case dbMySQL: return;
    default:
      out += ' ';
      out += UsingIndex;
      return;
  }
}

void TCtrData::AppendReferencedTableRef(std::string& out, bool plain) const {
  // The qualifier of the referenced table, if the dialect writes one.
  std::string_view qualifier;
  switch (DatabaseType()) {
    case dbSybaseASA: qualifier = RefUser; break;
    case dbMSSQL: qualifier = ref_schema_.str(); break;
    // The referenced table lives in its own schema when one is known, else in
    // the constraint's.
    case dbPostgreSQL: qualifier = ref_schema_.empty() ? Schema() : ref_schema_.str(); break;
    case dbOracle: qualifier = Schema(); break;
    default: break;
  }
  AppendQualified(out, qualifier, ref_tbl_name_.str(), plain);
}

void TCtrData::AppendAlterTableRef(std::string& out, bool plain) const {
  std::string_view qualifier;
  switch (DatabaseType()) {
    case dbSybaseASA: qualifier = OwnUser(); break;
    case dbOracle:
    case dbMSSQL:
    case dbPostgreSQL: qualifier = Schema(); break;
    default: break;
  }
  AppendQualified(out, qualifier, tbl_name_, plain);
}

std::string TCtrData::AlterTableRef(bool plain) const {
  std::string s;
  AppendAlterTableRef(s, plain);
  return s;
}

std::string TCtrData::AlterTablePrefix() const {
  return "ALTER TABLE " + AlterTableRef(false);
}

bool TCtrData::AppendClause(std::string& out, bool ForField, bool plain) const {
  const std::size_t start = out.size();
  const TDatabaseType db = DatabaseType();
  if (!ObjName().empty()) {
    out += "CONSTRAINT ";
    AppendQuoted(out, ObjName(), plain);
    out += ' ';
  }
  const std::size_t body = out.size();
  switch (ct_type_) {
    case ctFKey: {
      out += "FOREIGN KEY ";
      if (db == dbSybaseASA && !FkRoleName.empty()) {
        AppendQuoted(out, FkRoleName, plain);
        out += ' ';
      }
      AppendColumnList(out, Flds, plain);
      out += " REFERENCES ";
      AppendReferencedTableRef(out, plain);
      if (!RefFlds.Empty()) {
        out += ' ';
        AppendColumnList(out, RefFlds, plain);
      }
      // Databases of on-disk structure 8 and older take no referential actions;
      // 0 (not read) counts as a newer one.
      const int ods = Objs() != nullptr ? Objs()->ODSMajorVersionOfTarget() : 0;
      if (!(db == dbInterBase && ods >= 1 && ods <= 8)) {
        // InterBase/Firebird has no RESTRICT rule; its default rule (stored
        // as RESTRICT) is the same check, so a restricting key (read from
        // another dialect) takes no clause.
        auto written = [db](TUDAction action) {
          return action != TUDAction::udaNoAction && !(db == dbInterBase && action == TUDAction::udaRestrict);
        };
        if (written(OnUpdate)) {
          out += " ON UPDATE ";
          out += ActionWord(OnUpdate);
        }
        if (written(OnDelete)) {
          out += " ON DELETE ";
          out += ActionWord(OnDelete);
        }
      }
      if (NotForReplication) out += " NOT FOR REPLICATION";
      AppendUsingIndex(out, plain);
      if (CheckOnCommit) out += " CHECK ON COMMIT";
      break;
    }
    case ctCheck:
      out += "CHECK";
      if (NotForReplication) out += " NOT FOR REPLICATION";
      out += Body;
      break;
    case ctPKey:
      out += "PRIMARY KEY ";
      if (db == dbSybaseASA && Clustered) out += "CLUSTERED ";
      if (db == dbMSSQL && !Clustered) out += "NONCLUSTERED ";
      AppendColumnList(out, Flds, plain);
      AppendUsingIndex(out, plain);
      break;
    case ctUnique:
      out += "UNIQUE ";
      if (db == dbMSSQL && Clustered) out += "CLUSTERED ";
      if (db == dbMySQL && !UsingIndex.empty()) {
        AppendQuoted(out, UsingIndex, plain);
        out += ' ';
      }
      AppendColumnList(out, Flds, plain);
      AppendUsingIndex(out, plain);
      break;
    case ctReferences:
      out += "REFERENCES ";
      AppendQuoted(out, ref_tbl_name_.str(), plain);
      if (!RefFlds.Empty()) AppendColumnList(out, RefFlds, plain);
      break;
    case ctDefault:
      if (db != dbMSSQL && db != dbSybaseASE) break;  // the T-SQL servers alone name a default
      out += "DEFAULT ";
      out += Body;
      if (!Flds.Empty() && !(ForField && Flds.Count() == 1)) {
        out += " FOR ";
        AppendColumns(out, Flds, plain);
      }
      break;
    case ctKey:
    case ctNotNull: break;
  }
  // A kind the dialect has no clause for: "CONSTRAINT name" alone is no DDL.
  if (out.size() == body) {
    out.resize(start);
    return false;
  }
  if (DeferrableInitiallyDeferred) {
    out += kCrLf;
    out += "DEFERRABLE INITIALLY DEFERRED";
  }
  if (std::string attrs = TblSpace.Def(); !attrs.empty()) {
    out += kCrLf;
    out += attrs;
  }
  return true;
}

std::string TCtrData::ClauseText(bool ForField, bool plain) const {
  std::string s;
  AppendClause(s, ForField, plain);
  return s;
}

std::string TCtrData::ConstraintDef(bool ForField) const {
  return ClauseText(ForField, false);
}

std::size_t TCtrData::DefTextSizeHint() const {
  // The fixed words of the longest clauses, and every name once with its quotes.
  std::size_t size = 96 + tbl_name_.size() + Schema().size() + ObjName().size() + ref_tbl_name_.str().size() +
                     ref_schema_.str().size() + Body.size();
  for (const auto& c : Flds) size += c.Name.size() + 4;
  for (const auto& c : RefFlds) size += c.Name.size() + 4;
  return size;
}

std::string TCtrData::DefText(bool plain) const {
  std::string s;
  if (DatabaseType() == dbOracle && ct_type_ == ctNotNull) {
    if (Flds.Empty()) return {};
    s.reserve(DefTextSizeHint());
    s += "ALTER TABLE ";
    AppendAlterTableRef(s, plain);
    s += " MODIFY (";
    AppendQuoted(s, Flds[0].Name, plain);
    if (!ObjName().empty()) {
      s += " CONSTRAINT ";
      AppendQuoted(s, ObjName(), plain);
    }
    s += " NOT NULL)";
    return s;
  }
  s.reserve(DefTextSizeHint());
  s += "ALTER TABLE ";
  AppendAlterTableRef(s, plain);
  s += " ADD ";
  if (!AppendClause(s, false, plain)) return {};
  return s;
}

std::string TCtrData::Def() const {
  return DefText(false);
}

std::string TCtrData::Caption() const {
  if (!ObjName().empty()) return ObjName();
  if (!SysName.empty()) return SysName;
  return Def();
}

std::string TCtrData::ObjKeyDef() const {
  // A MySQL check's name is its table's own (CREATE TABLE ... LIKE copies it).
  if (!ObjName().empty() && ct_type_ == ctCheck && DatabaseType() == dbMySQL) return TblName() + "." + ObjName();
  if (!ObjName().empty()) return TDbObj::ObjKeyDef();
  // InterBase/Firebird: names as they stand, so that a name quoted on one side
  // only (by the server versions' keyword lists) still pairs.
  return DefText(DatabaseType() == dbInterBase);
}

std::string TCtrData::DropDef() const {
  const TDatabaseType db = DatabaseType();
  const std::string prefix = AlterTablePrefix();
  const std::string& name = ObjName().empty() ? SysName : ObjName();
  const std::string comment = "/* drop constraint: " + CommentSafe(Def()) + " */" + std::string(kCrLf);

  if (db == dbMySQL) {
    switch (ct_type_) {
      case ctPKey: return prefix + " DROP PRIMARY KEY";
      case ctUnique:
        if (!ObjName().empty()) return prefix + " DROP CONSTRAINT " + QuoteIdent(ObjName());
        if (!UsingIndex.empty()) return prefix + " DROP KEY " + QuoteIdent(UsingIndex);
        // MySQL has no DROP UNIQUE: without a name the key cannot be named.
        return comment;
      case ctFKey:
        if (name.empty()) return comment;
        return prefix + " DROP FOREIGN KEY " + QuoteIdent(name);
      default:
        if (name.empty()) return comment;
        return prefix + " DROP CONSTRAINT " + QuoteIdent(name);
    }
  }
  if (!name.empty()) return prefix + " DROP CONSTRAINT " + QuoteIdent(name);

  if (db == dbSybaseASA) {
    switch (ct_type_) {
      case ctPKey: return comment + prefix + " DROP PRIMARY KEY";
      case ctUnique: return comment + prefix + " DROP UNIQUE(" + FieldsSeq() + ")";
      case ctFKey:
        return comment + prefix + " DROP FOREIGN KEY " +
               QuoteIdent(FkRoleName.empty() ? ref_tbl_name_ : FkRoleName);
      case ctCheck: return comment + prefix + " DROP CHECK";
      default: return comment;
    }
  }
  if (db == dbInterBase) {
    if (std::string block = IBDropByDefinition(); !block.empty()) return comment + block;
    // Servers without EXECUTE BLOCK: a primary key is the table's only one, so
    // its catalogue row can be named by the table.
    if (ct_type_ == ctPKey)
      return comment + "Delete from Rdb$Relation_Constraints" + std::string(kCrLf) +
             "where Rdb$Relation_Name = " + DBQuotedStr(tbl_name_, dbInterBase) + std::string(kCrLf) +
             "and Rdb$Constraint_Type = " + DBQuotedStr("PRIMARY KEY", dbInterBase);
  }
  return comment;
}

std::string TCtrData::IBDropByDefinition() const {
  using enum TIBSQLServerVersionType;
  const TIBServerOptions* ib = IBserverOptions();
  if (ib == nullptr) return {};
  const TIBSQLServerVersionType v = ib->SQLServerVersion;
  // EXECUTE BLOCK came with Firebird 2.0; a check has no index to know it by.
  if (v != st_Firebird_20 && v != st_Firebird_21 && v != st_Firebird_25 && v != st_Firebird_30) return {};
  std::string_view kind;
  switch (ct_type_) {
    case ctPKey: kind = "PRIMARY KEY"; break;
    case ctUnique: kind = "UNIQUE"; break;
    case ctFKey: kind = "FOREIGN KEY"; break;
    default: return {};
  }
  if (Flds.Empty()) return {};
  auto lit = [](std::string_view text) { return DBQuotedStr(text, dbInterBase); };
  const std::string crlf(kCrLf);
  // The conditions that an index has exactly these columns, in this order.
  auto segments = [&](std::string_view index, const TKeyColumns& cols, std::string_view indent) {
    std::string s = std::string(indent) + "AND (SELECT COUNT(*) FROM RDB$INDEX_SEGMENTS S WHERE S.RDB$INDEX_NAME = " +
                    std::string(index) + ") = " + std::to_string(cols.Count());
    for (int i = 0; i < cols.Count(); ++i)
      s += crlf + std::string(indent) + "AND EXISTS (SELECT 1 FROM RDB$INDEX_SEGMENTS S WHERE S.RDB$INDEX_NAME = " +
           std::string(index) + " AND S.RDB$FIELD_NAME = " + lit(cols[static_cast<std::size_t>(i)].Name) +
           " AND S.RDB$FIELD_POSITION = " + std::to_string(i) + ")";
    return s;
  };
  std::string s = "EXECUTE BLOCK AS" + crlf +
                  "DECLARE VARIABLE CONSTRAINT_NAME VARCHAR(31) CHARACTER SET UNICODE_FSS;" + crlf + "BEGIN" +
                  crlf + "  CONSTRAINT_NAME = (SELECT FIRST 1 TRIM(RC.RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS RC" + crlf +
                  "  WHERE RC.RDB$RELATION_NAME = " + lit(tbl_name_) + " AND RC.RDB$CONSTRAINT_TYPE = " + lit(kind) +
                  crlf + segments("RC.RDB$INDEX_NAME", Flds, "    ");
  if (ct_type_ == ctFKey) {
    // The index a foreign key's index points at is the referenced key's.
    s += crlf + "    AND EXISTS (SELECT 1 FROM RDB$INDICES I JOIN RDB$INDICES R ON R.RDB$INDEX_NAME = " +
         "I.RDB$FOREIGN_KEY" + crlf + "      WHERE I.RDB$INDEX_NAME = RC.RDB$INDEX_NAME AND R.RDB$RELATION_NAME = " +
         lit(ref_tbl_name_);
    if (!RefFlds.Empty()) s += crlf + segments("R.RDB$INDEX_NAME", RefFlds, "      ");
    s += ")";
  }
  // In SQL dialect 3 the name read from the catalogue is written quoted: it
  // may hold what a plain name cannot.
  const bool quoted = ib->SQLDialect == 3;
  // Assigned, not selected INTO :name: a colon would read as a parameter to
  // a client that prepares the text.
  s += ");" + crlf + "  IF (CONSTRAINT_NAME IS NOT NULL) THEN" + crlf +
       "    EXECUTE STATEMENT " +
       lit("ALTER TABLE " + QuoteIdent(tbl_name_) + " DROP CONSTRAINT " + (quoted ? "\"" : "")) +
       " || CONSTRAINT_NAME" + (quoted ? " || '\"'" : "") + ";" + crlf + "END";
  return s;
}

// ---- Dependency walk

void TCtrData::DoBeforeCreate() {
  // By index: creating a table adds statements, never links.
  for (std::size_t i = 0; i < UseOf().size(); ++i) {
    TDbObj* used = UseOf()[i]->Obj;
    if (used == nullptr || used == this) continue;
    if (used->HomeList() == TModelList::mlTbl || IsTableColumn(used)) used->CreateDependDef();
  }
}

namespace {

// MySQL refuses to drop a primary key that keys the table's AUTO_INCREMENT
// column ("there can be only one auto column and it must be defined as a
// key"). When the script drops every column of the key, or the table, the
// server takes the key along with them, so the key needs no statement.
bool MySQLKeyGoesWithItsColumns(const TCtrData& key) {
  if (key.DatabaseType() != dbMySQL || key.ctType() != TConstraintType::ctPKey || key.Objs() == nullptr) return false;
  const auto* table = dynamic_cast<const TTblData*>(key.Objs()->Tbl.Find(key.TblName()));
  if (table == nullptr) return false;
  bool auto_increment = false;
  for (const auto& col : key.Flds)
    if (const TFldData* f = table->FindFld(col.Name); f != nullptr && f->AutoInc) auto_increment = true;
  if (!auto_increment) return false;
  const TCustomObjs* master = key.Objs()->ObjsMaster();
  const TDbObj* master_table = table->RefObj();
  if (master_table == nullptr && master != nullptr) master_table = master->Tbl.Find(table->ObjKeyDef());
  const auto* kept = dynamic_cast<const TTblData*>(master_table);
  if (kept == nullptr) return master != nullptr;  // the table goes
  for (const auto& col : key.Flds)
    if (kept->FindFld(col.Name) != nullptr) return false;
  return true;
}

// MySQL: the master's primary key of the table of a target primary key that
// keys a kept AUTO_INCREMENT column, when the script is still to add it. The
// server refuses the drop alone (the column would have no key), so the new
// key drops the old one in its own ALTER TABLE; nil otherwise.
TCtrData* MySQLReplacingPrimaryKey(const TCtrData& key) {
  if (key.DatabaseType() != dbMySQL || key.ctType() != TConstraintType::ctPKey || key.Objs() == nullptr) return nullptr;
  TCustomObjs* master = key.Objs()->ObjsMaster();
  const auto* table = dynamic_cast<const TTblData*>(key.Objs()->Tbl.Find(key.TblName()));
  if (master == nullptr || master == key.Objs() || table == nullptr) return nullptr;
  const TDbObj* master_table = table->RefObj();
  if (master_table == nullptr) master_table = master->Tbl.Find(table->ObjKeyDef());
  const auto* kept = dynamic_cast<const TTblData*>(master_table);
  if (kept == nullptr) return nullptr;
  bool auto_increment = false;
  for (const auto& col : key.Flds) {
    const TFldData* f = table->FindFld(col.Name);
    const TFldData* m = kept->FindFld(col.Name);
    if (f != nullptr && f->AutoInc && m != nullptr && m->AutoInc) auto_increment = true;
  }
  if (!auto_increment) return nullptr;
  for (TDbObj* obj : master->Ctr) {
    auto* c = dynamic_cast<TCtrData*>(obj);
    if (c != nullptr && c->ctType() == TConstraintType::ctPKey && !c->CompExclude && !c->ObjCreated() &&
        !c->Def().empty() && master->Tbl.Find(c->TblName()) == master_table)
      return c;
  }
  return nullptr;
}

}  // namespace

std::string TCtrData::CreateDef() {
  std::string s = TDbObj::CreateDef();
  if (drops_primary_key_ && !s.empty()) {
    const std::string head = AlterTablePrefix() + " ADD ";
    if (s.starts_with(head)) s = AlterTablePrefix() + " DROP PRIMARY KEY, ADD " + s.substr(head.size());
  }
  return s;
}

void TCtrData::DoDropDependDef() {
  if (!ObjCreated()) return;
  if (MySQLKeyGoesWithItsColumns(*this)) {
    DoBeforeDrop();  // the foreign keys that reference it go first all the same
    SetObjCreated(false);
    if (TCompareRun* run = Objs() != nullptr ? Objs()->Run() : nullptr) run->Dropped(*this);
    return;
  }
  if (TCtrData* replacing = MySQLReplacingPrimaryKey(*this)) {
    DoBeforeDrop();
    SetObjCreated(false);
    replacing->drops_primary_key_ = true;
    if (TCompareRun* run = Objs() != nullptr ? Objs()->Run() : nullptr) run->Dropped(*this);
    return;
  }
  // A key the dialect can name in no statement (unnamed, without the server's
  // name, and no way to find that name at run time) stays: marking it dropped
  // would let a second one be added beside it, which the server refuses for a
  // primary key and takes silently for the others. A kind the dialect writes
  // nothing for (an empty definition) is no key of the database.
  if (const std::string def = Def(); !def.empty() && DDLStatementType(DropDef()) == TStatType::stComment) {
    TStatement* comment = nullptr;
    if (TCustomSQLExec* exec = SQLExec())
      comment =
          exec->AddComment(GenComment("Not dropped (no statement can name this key): " + CommentSafe(def)));
    if (TCompareRun* run = Objs() != nullptr ? Objs()->Run() : nullptr) {
      run->Warn("Key not dropped, no statement can name it: " + def, comment);
      run->KeptKey(*this);
    }
    return;
  }
  TDbObj::DoDropDependDef();
}

void TCtrData::DoBeforeDrop() {
  if (ct_type_ != ctPKey && ct_type_ != ctUnique) return;
  // The server drops no key that a foreign key still references.
  if (DatabaseType() == dbInterBase)
    if (TCustomSQLExec* exec = SQLExec()) exec->AddReConnect();
  for (std::size_t i = 0; i < UseIn().size(); ++i) {
    auto* user = dynamic_cast<TCtrData*>(UseIn()[i]->Obj);
    if (user != nullptr && user != this && user->ct_type_ == ctFKey) user->DropDependDef();
  }
}

TMySQLInlineKey::TKind TCtrData::InlineKind() const {
  switch (ct_type_) {
    case ctPKey: return TKind::ikPrimaryKey;
    case ctUnique: return TKind::ikUnique;
    default: return TKind::ikNone;
  }
}

}  // namespace qln

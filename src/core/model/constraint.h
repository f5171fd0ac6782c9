// A table constraint: primary, unique and foreign keys, checks, MS SQL and ASE
// default constraints, Oracle NOT NULL constraints and SQL Anywhere column
// references. Each writes its own ADD and DROP statements in every dialect.
//
// A constraint whose name the server generated has that name moved to SysName
// and its ObjName cleared (the reader or parser calls the check that fits its
// dialect). Such a constraint pairs with the other side by its definition text,
// since the generated name differs from database to database.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/model/db_object.h"
#include "core/model/key_columns.h"
#include "core/model/table.h"
#include "core/vocabulary/option_records.h"
#include "rtl/enum_set.h"

namespace qln {

enum class TConstraintType : std::uint8_t {
  ctPKey = 0,
  ctUnique = 1,
  ctFKey = 2,
  ctCheck = 3,
  ctKey = 4,
  ctDefault = 5,
  ctNotNull = 6,
  ctReferences = 7,
};
inline constexpr unsigned kConstraintTypeCount = 8;
using TConstraintTypeSet = EnumSet<TConstraintType, kConstraintTypeCount>;

// Referential actions of a foreign key.
enum class TUDAction : std::uint8_t {
  udaNoAction = 0,
  udaRestrict = 1,
  udaCascade = 2,
  udaDefault = 3,
  udaNull = 4,
};

// The MATCH option of a foreign key (carried, not written).
enum class TMatchAction : std::uint8_t { maSimple = 0, maFull = 1, maPartial = 2 };

class TCtrData : public TDbObj, public TMySQLInlineKey {
 public:
  // A foreign key until the reader sets the kind.
  explicit TCtrData(TCustomObjs* aObjs);
  ~TCtrData() override;

  std::string_view ClassName() const override { return "TCtrData"; }
  TModelList HomeList() const override { return TModelList::mlCtr; }
  std::string TableNameOf() const override { return tbl_name_; }

  // ---- Kind. Setting it sets the object kind (dboPKey, dboUnique, ...);
  // ctKey and ctNotNull leave the object kind as it is.
  TConstraintType ctType() const { return ct_type_; }
  void SetctType(TConstraintType value);

  // ---- Tables. On an MS SQL model without case-sensitive identifiers the
  // names are stored upper-cased, as the server compares them.
  const std::string& TblName() const { return tbl_name_; }
  void SetTblName(std::string_view value);
  const std::string& RefTblName() const { return ref_tbl_name_.str(); }
  void SetRefTblName(std::string_view value);
  const std::string& RefSchema() const { return ref_schema_.str(); }  // MS SQL
  void SetRefSchema(std::string_view value);

  TTableSpace TblSpace;        // Oracle physical attributes of the key's index
  TKeyColumns Flds;            // constrained columns in order
  TKeyColumns RefFlds;         // referenced columns in order
  TIndexOptions IndexOptions;  // MS SQL (carried, not written)
  // Each dialect's own texts, empty in most constraints.
  TCompactString RefUser;     // SQL Anywhere owner of the referenced table
  TCompactString FkRoleName;  // SQL Anywhere foreign-key role name
  // InterBase/Firebird: the index of USING INDEX; MySQL: the index name of a
  // unique key; elsewhere the USING INDEX clause text as read.
  TCompactString UsingIndex;
  TCompactString FileGroup;                     // carried, not written
  std::int32_t FillFactor = 0;                  // carried, not written
  TMatchAction Match = TMatchAction::maSimple;  // carried, not written
  TUDAction OnUpdate = TUDAction::udaNoAction;
  TUDAction OnDelete = TUDAction::udaNoAction;
  bool UsingDescIndex = false;  // InterBase/Firebird USING DESC INDEX
  bool CheckOnCommit = false;   // SQL Anywhere
  bool Clustered = false;
  bool WithCheck = false;          // MS SQL (carried, not written)
  bool WithNoCheck = false;        // MS SQL (carried, not written)
  bool NotForReplication = false;  // MS SQL
  bool DeferrableInitiallyDeferred = false;

  // ---- Server-generated names. Each moves a generated name to SysName, clears
  // the name and answers True; any other name stays.
  // "PK__", "UQ__", "FK__" or "DF__" by kind, ending in "__" and eight
  // upper-case hexadecimal digits.
  bool MSSQLCheckSysName();
  bool ASECheckSysName() { return MSSQLCheckSysName(); }
  // PostgreSQL (table_pkey, table_col1_col2_fkey, table_check) and DB2
  // (18 characters beginning with SQL); nothing in other dialects.
  bool CheckSysName();
  bool PGSQLIsSysName() const;
  bool DB2IsSysName() const;

  // ---- Texts
  // The quoted constrained / referenced columns joined by ", ".
  std::string FieldsSeq() const;
  std::string RefFldsSeq() const;
  // The constraint clause; ForField when it is written inline after a column.
  std::string ConstraintDef(bool ForField) const;
  // The name, else the generated name, else the definition.
  std::string Caption() const override;
  // A named constraint pairs by name; an unnamed one by its definition.
  std::string ObjKeyDef() const override;
  // ALTER TABLE ... ADD the constraint; empty when the dialect has no clause
  // for the kind.
  std::string Def() const override;
  std::string DropDef() const override;
  // Def, on MySQL headed by DROP PRIMARY KEY when the key takes the place of
  // one whose drop was left to it (see DoDropDependDef).
  std::string CreateDef() override;

  // ---- Dependency walk
  // The tables and table columns the constraint uses come first.
  void DoBeforeCreate() override;
  // Keys: the foreign keys that reference them go first.
  void DoBeforeDrop() override;

 protected:
  // A key no statement can drop is kept (see constraint.cpp); otherwise the
  // walk of every object.
  void DoDropDependDef() override;

 public:

  // ---- MySQL keys written inside CREATE TABLE
  TKind InlineKind() const override;
  std::string InlineFieldsSeq() const override { return FieldsSeq(); }

 private:
  // The texts, with names quoted by the model's dialect, or written as they
  // stand (plain) for the pairing key of InterBase/Firebird.
  // Each text is written into one string: the Append* forms add to `out`.
  void AppendQuoted(std::string& out, std::string_view ident, bool plain) const;
  // "qualifier.name", or the name alone without a qualifier.
  void AppendQualified(std::string& out, std::string_view qualifier, std::string_view name, bool plain) const;
  std::string ColumnsSeq(const TKeyColumns& cols, bool plain) const;
  void AppendColumns(std::string& out, const TKeyColumns& cols, bool plain) const;
  // The same in parentheses.
  void AppendColumnList(std::string& out, const TKeyColumns& cols, bool plain) const;
  std::string ClauseText(bool ForField, bool plain) const;
  // False, with nothing added, for a kind the dialect has no clause for.
  bool AppendClause(std::string& out, bool ForField, bool plain) const;
  std::string DefText(bool plain) const;
  void AppendUsingIndex(std::string& out, bool plain) const;
  void AppendReferencedTableRef(std::string& out, bool plain) const;
  std::string AlterTableRef(bool plain) const;
  void AppendAlterTableRef(std::string& out, bool plain) const;
  // A first guess at the length of DefText, to grow its string once.
  std::size_t DefTextSizeHint() const;
  std::string AlterTablePrefix() const;
  std::string StoredName(std::string_view value) const;
  // InterBase/Firebird from 2.0 on: an EXECUTE BLOCK that finds an unnamed
  // key's server name in RDB$RELATION_CONSTRAINTS by its table, kind, index
  // segments (and referenced table and columns) and drops it by that name;
  // empty where that cannot be done (older servers, checks).
  std::string IBDropByDefinition() const;

  // Next to the public flags above, so they share their eight bytes.
  TConstraintType ct_type_ = TConstraintType::ctFKey;
  // MySQL: the master primary key drops the target's in its own statement.
  bool drops_primary_key_ = false;
  std::string tbl_name_;
  TCompactString ref_tbl_name_;  // foreign keys only
  TCompactString ref_schema_;
};

// The compare-set switch that governs a constraint kind (ctKey and
// ctReferences have none: they are always compared).
bool ConstraintKindCompared(TConstraintType type, TCmpObjSetType compare);

}  // namespace qln

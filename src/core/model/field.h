// A typed item of a schema: a table or view column, a routine parameter or
// return value, the data type of a domain or user type, the return value of an
// external function. It keeps the type in dialect-neutral form (TDBFieldType
// plus lengths, precision, scale and per-dialect attributes) and writes it back
// as the type text and column definition of its model's dialect, and writes the
// ALTER TABLE statements that add or drop one column.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/db_object.h"
#include "core/model/field_types.h"
#include "core/vocabulary/server_versions.h"
#include "core/vocabulary/types.h"

namespace qln {

// One array dimension.
struct TDbArrayBound {
  std::int32_t Lower = 0;
  std::int32_t Upper = 0;
  bool operator==(const TDbArrayBound&) const = default;
};

class TFldData : public TDbObj {
 public:
  // aObjs: the model (may be nil for a free field). Nullable, kind dboField,
  // PositionTarget -1, Logged -1 and Compact -1.
  explicit TFldData(TCustomObjs* aObjs);
  ~TFldData() override;

  std::string_view ClassName() const override { return "TFldData"; }

  // ---- The stored default. Reading turns a double-quoted text into a
  // single-quoted literal (inner single quotes doubled); writing stores as given.
  std::string DefValue() const;
  void SetDefValue(std::string_view value) { FDefValue = value; }
  std::string FDefValue;  // the default as stored

  // ---- The data type
  TDBFieldType FieldType = TDBFieldType::iftUnknown;
  // InterBase/Firebird: the storage type behind a NUMERIC or DECIMAL.
  TDBFieldType NumericFieldType = TDBFieldType::iftUnknown;
  std::int32_t FieldLength = 0;  // bytes
  std::int32_t CharLength = 0;   // characters; -1 means MAX
  std::int32_t FldType = 0;      // the catalogue's own type code
  // Numeric precision and scale; Precision is also the fractional-seconds
  // precision of time types and the leading precision of Oracle intervals.
  std::int32_t Precision = 0;
  std::int32_t Scale = 0;
  bool Nullable = true;
  std::int32_t Position = 0;         // in the owner's list as read
  std::int32_t PositionTarget = -1;  // of the counterpart column; -1 when none
  std::int32_t DBPosition = 0;       // as stored in the catalogue
  bool Unsigned = false;             // MySQL
  bool ZeroFill = false;             // MySQL
  bool Binary = false;               // MySQL
  bool AutoInc = false;              // MySQL
  bool Exists = false;               // the counterpart table has a column of this name
  bool Compare = false;              // found unchanged by the table pre-pass
  std::string DomainName;            // domain or user type the item is based on
  std::string DomainSchema;          // its schema (MS SQL)
  std::string OwnName;               // owning table, view or routine
  TDbObj* OwnObj = nullptr;          // not owned: the owner; nil for a free-standing field
  std::string CharSet;               // empty when it is the default
  std::int32_t CharSetID = 0;
  // A computed column: the columns of its own table its expression reads, as
  // the parser that read the expression names them. The engine links the
  // column to them (structural_links.h), so a change of one of them takes the
  // computed column down first and builds it again after.
  std::vector<std::string> SourceColumns;
  std::string CheckDef;   // inline CHECK text (domains), with its parentheses
  std::string CtrName;    // name of that check constraint
  std::string Collation;  // empty when it is the default
  std::int32_t CollationID = 0;
  std::int32_t BlobSubType = 0;  // InterBase/Firebird; 1 = text
  std::string BlobSubTypeIdent;  // sub-type given by name
  std::int32_t BlobSegSize = 0;
  bool TypeOf = false;    // InterBase/Firebird TYPE OF reference
  std::string TypeOfTbl;  // TYPE OF COLUMN table
  std::string TypeOfFld;  // TYPE OF COLUMN column
  std::vector<TDbArrayBound> ArrayBounds;
  TParamInOutType InOut = TParamInOutType::ioUnknown;
  bool FncByValue = false;  // external-function argument passing
  bool FncByDescriptor = false;
  std::int32_t FncParameter = 0;        // an external function returns its n-th parameter when not 0
  std::int32_t IndexSortType = 0;       // index column: 1 ascending, 2 descending
  std::vector<std::string> EnumValues;  // MySQL ENUM and SET members
  bool Identity = false;
  std::int32_t IdentitySeed = 0;
  std::int32_t IdentityIncrement = 0;
  // The identity sequence options, owned; nil until a reader or parser that
  // knows them sets them (DB2 writes them after AS IDENTITY).
  std::unique_ptr<TGnrData> SeqData;
  char Generated = '\0';           // DB2: 'A' always, 'D' by default; '\0' or ' ' none
  std::string GeneratedAs;         // DB2 generation expression
  bool NotForReplication = false;  // MS SQL
  bool RowGuidCol = false;         // MS SQL
  std::string RuleName;            // bound rule (MS SQL, ASE)
  bool Persisted = false;          // MS SQL persisted computed column
  std::string XmlBody;             // MS SQL XML schema clause, written after "XML"
  bool RefToType = false;          // Oracle REF to an object type
  bool WithTimeZone = false;       // Oracle TIMESTAMP options
  bool WithLocalTimeZone = false;
  std::string KeyName;  // MySQL inline KEY on this column (carried, not rendered)
  // Table definition of a table-valued return (MS SQL, ASE), owned.
  std::unique_ptr<TTblData> tblData;
  std::int32_t Logged = -1;  // DB2 LOB options: -1 not given, 0 NOT, 1 given
  std::int32_t Compact = -1;
  bool ForBitData = false;   // DB2 FOR BIT DATA
  bool JavaLang = false;     // ASE column typed by a java.lang class
  std::string JavaLangType;  // that class

  // ---- Catalogue helpers
  // RDB$FIELD_TYPE to type in this model's SQL dialect (3 without a model).
  TDBFieldType FldTypeFromIbType(int IbType) const;
  // Stores character set and collation, dropping what the defaults give anyway.
  void GetCharsetCollation(int aCharsetID, std::string_view aCharsetName, int aCollationID,
                           std::string_view aCollationName);

  // ---- Questions
  bool Computed() const { return !Body.empty(); }
  // VARCHAR, CHAR, NCHAR, CSTRING, text BLOB, or a domain of such a type.
  bool IsCharType() const;
  // For iftDomain, the domain of this model named DomainName; else nil.
  TDbObj* DmnData() const;
  // The data type of that domain (TDbObj::DataTypeField); nil without one.
  const TFldData* DmnFldData() const;
  // The character set in force: empty unless a character type; CharSet, else
  // the domain's, else (InterBase/Firebird) the database character set.
  std::string DefaultCharSet() const;
  // The owner is a routine (procedure or function), an external function, a domain.
  bool RoutineOwner() const;
  bool UdfOwner() const;
  bool DomainOwner() const;
  // The owner is a routine with a LANGUAGE clause (parameters carry in/out words).
  bool InLanguageRoutine() const;
  // True when the number of dimensions or any bound differs.
  bool ArrayBoundsDiff(const TFldData& fData) const;

  // ---- Copies
  // Name and definition; kind, schema, NumericFieldType, PositionTarget,
  // Unsigned, ZeroFill, owner, ArrayBounds, EnumValues, SeqData and tblData stay.
  void Assign(const TFldData& fData);
  // The data type only.
  void AssignDataType(const TFldData& fData);

  // ---- Texts
  // The bare type text, used for comparison and by the InterBase/Firebird column text.
  std::string FieldTypeDef() const;
  // The column text after the name in the model's dialect.
  std::string TypeDef() const;
  std::string IBFldTypeDef() const;
  std::string ASAFldTypeDef() const;
  std::string MySQLFldTypeDef() const;
  std::string OracleFldTypeDef() const;
  std::string MSSQLFldTypeDef() const;
  std::string PGSQLFldTypeDef() const;
  std::string DB2FldTypeDef() const;
  std::string ASEFldTypeDef() const;

  // ---- TDbObj
  std::string Caption() const override { return ObjName(); }
  // Name and TypeDef, as inside CREATE TABLE, a routine header or ALTER TABLE ADD.
  std::string Def() const override;
  // ALTER TABLE ... ADD this column, the table named as the other database
  // names it; on MS SQL a NOT NULL column carries its default constraint inline
  // and marks it created. Not const, like every CreateDef: it moves the
  // statement list's schema.
  std::string CreateDef() override;
  // ALTER TABLE ... DROP this column.
  std::string DropDef() const override;
  void DoBeforeDrop() override;
  void DoAfterDrop() override;
  void DoBeforeCreate() override;

  // InterBase/Firebird: the value a NOT NULL column added to a table that may
  // hold rows gives the rows it finds: its default, else its domain's, else
  // its type's zero or empty value; empty for a type that has none (arrays).
  std::string FillValue() const;

  bool IsFieldObj() const override { return true; }

  // PostgreSQL: the sequences and functions this column's default calls
  // (its links to them), created before the column when the target lacks
  // them, ahead of their own passes.
  void CreateDefaultSources();
  // PostgreSQL: a function this column's default calls is about to be
  // dropped. The table goes first when the script drops it anyway; else the
  // default does, and the alter pass writes the master's default again.
  void LeaveDroppedFunction();

  // The table of ALTER TABLE statements on this column, named as the other
  // database names it: schema-qualified on Oracle, MS SQL and PostgreSQL,
  // owner-qualified on SQL Anywhere (when the table has an owner).
  std::string AlterTableRef() const;

 protected:
  // An InterBase/Firebird NOT NULL column added to a table the target has is
  // added nullable, its rows filled (FillValue), and then made NOT NULL: the
  // server refuses the column otherwise when the table has rows.
  void DoCreateDependDef() override;

 public:
  TDbObj* FieldOwner() const override { return OwnObj; }
  std::string FieldOwnerName() const override { return OwnName; }

 private:
  // The SQL dialect of the model's InterBase/Firebird options (3 without a model).
  int SQLDialect() const;
  // The database character set of the model (empty without a model).
  std::string DBCharSet() const;
};

// Appends a column, parameter or return value to its owner's list: the owner
// becomes its OwnObj, and its OwnName unless one is set. Nil for nil.
TFldData* AppendOwnedField(std::vector<std::unique_ptr<TFldData>>& list, TDbObj& owner,
                           std::unique_ptr<TFldData> fld);

// The statement that makes an InterBase/Firebird column NOT NULL or nullable:
// ALTER COLUMN on Firebird 3, which refuses writes to the system tables; the
// column's row of RDB$RELATION_FIELDS before it. The names come quoted for
// the statement and plain for the system-table literals.
std::string IBNullabilityDef(TIBSQLServerVersionType version, std::string_view quoted_table,
                             std::string_view quoted_column, std::string_view table, std::string_view column,
                             bool nullable);

}  // namespace qln

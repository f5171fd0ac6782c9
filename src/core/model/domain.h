// A named data type of a schema: an InterBase/Firebird domain, an MS SQL or
// ASE user data type, alias type or XML schema collection, an Oracle object,
// VARRAY or nested-table type, a PostgreSQL domain, base type or composite
// type. The data type itself is a TFldData the domain owns; columns based on
// the domain find its type and default there (DataTypeField).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/db_object.h"
#include "core/model/field.h"
#include "core/vocabulary/option_records.h"
#include "core/vocabulary/types.h"

namespace qln {

// The options of a PostgreSQL CREATE TYPE.
class TPGTypeOptions {
 public:
  explicit TPGTypeOptions(TDmnData* owner);
  ~TPGTypeOptions();
  TPGTypeOptions(const TPGTypeOptions&) = delete;
  TPGTypeOptions& operator=(const TPGTypeOptions&) = delete;

  TDmnData* dmnData;    // not owned: the domain these options belong to
  bool PGType = false;  // a type (CREATE TYPE); false: a domain
  // Support functions; empty: not given.
  std::string Input, Output, Receive, Send, Analyze;
  std::int32_t InternalLength = -1;  // -1: not given
  std::int32_t ExternalLength = -1;  // -1: not given
  bool PassedByValue = false;
  TDBFieldType Alignment = TDBFieldType::iftInt4;  // iftUnknown: not given
  std::string Storage = "plain";                   // empty: not given
  std::string Default;
  TFldData* Element = nullptr;  // not owned: element type of an array type
  std::string Delimiter;
  // Attributes of a composite type, in order; owned.
  std::vector<std::unique_ptr<TFldData>> Flds;

  // What follows the type's name: " AS (attributes)" for a composite type,
  // else "(\r\n" + the given options, one a line + ")".
  std::string Def() const;
};

class TDmnData : public TDbObj {
 public:
  // The data type (fData) belongs to the domain; the lists start empty.
  explicit TDmnData(TCustomObjs* aObjs);
  ~TDmnData() override;

  std::string_view ClassName() const override { return "TDmnData"; }
  TModelList HomeList() const override { return TModelList::mlDmn; }

  // The data type: type, lengths, character set, collation, default,
  // nullability, check (CheckDef, with its name in CtrName), blob attributes.
  // Its OwnObj is the domain. Owned.
  std::unique_ptr<TFldData> fData;
  std::string SysDataType;  // MS SQL and ASE: the system type, or "XML SCHEMA COLLECTION"
  TOracleDataType OracleType = TOracleDataType::odUnknown;
  std::int32_t OracleVArray = 0;  // size limit of a VARRAY
  // Oracle: attributes of an object type or subtype, in order; owned.
  std::vector<std::unique_ptr<TFldData>> OracleObjFlds;
  // Oracle: member routines; each writes itself through its Def. Owned.
  std::vector<std::unique_ptr<TDbObj>> MemberPrcs;
  // Oracle: attributes added by ALTER TYPE ... ADD ATTRIBUTE; owned.
  std::vector<std::unique_ptr<TFldData>> Attribute;
  bool AttrCascade = false;  // that ALTER TYPE ends with CASCADE
  std::string TimeStamp;     // Oracle TIMESTAMP clause
  std::string OID;           // Oracle OID clause
  std::string UnderType;     // Oracle: the supertype of a subtype
  TTypeDirective TypeDirective;
  TPGTypeOptions PGOptions{this};
  bool MSSQLType = false;  // an MS SQL alias type (CREATE TYPE ... FROM)

  bool XmlSchemaCollection() const { return SysDataType == "XML SCHEMA COLLECTION"; }

  // The domain as a column's type: on MS SQL and ASE the system type with
  // NULL or NOT NULL, elsewhere the data type's column text.
  std::string TypeDef() const;

  std::string Caption() const override { return ObjName(); }
  std::string Def() const override { return DefNamed(ObjName()); }
  // The CREATE text under another name, the domain keeping its own: the
  // temporary domain an old server copies a check or a default from.
  std::string DefNamed(std::string_view name) const;
  std::string DropDef() const override;

  // Domains this one is based on are created before it.
  void DoBeforeCreate() override;
  // Domains and views based on this one go first; the columns based on it
  // take apart what depends on them (computed columns, indexes, keys).
  void DoBeforeDrop() override;

  TFldData* DataTypeField() const override { return fData.get(); }
  // The data type and the attribute fields, for the walks over all fields.
  void ForEachField(const std::function<void(TDbObj&)>& fn) const override;

 private:
  // The Oracle CREATE TYPE text.
  std::string OracleTypeDef(std::string_view name) const;
  // "  (" + attributes ... ")" of an Oracle attribute list.
  std::string OracleAttributeList(const std::vector<std::unique_ptr<TFldData>>& list) const;
  std::string OracleMemberList() const;
};

}  // namespace qln

// How the InterBase/Firebird catalogue reader turns RDB$ values into model
// values: stored defaults, the precision and scale of scaled integers, the
// trigger type codes, and the object-type and privilege codes of grants. Each
// rule takes plain values, so it is the same whether the row came from a live
// server or from recorded rows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/model/constraint.h"
#include "core/vocabulary/types.h"

namespace qln {

class TFldData;
class TTblData;
class TTrgData;

// A stored default (RDB$DEFAULT_SOURCE) as the model keeps it: block comments
// removed (quoted literals copied whole, comment markers inside them too), the
// text trimmed, a leading "DEFAULT " (any case) or else a leading "=" removed,
// and trimmed again. "DEFAULT 'abc'" gives 'abc'; "= 5" gives 5.
std::string CleanDefaultSource(std::string_view aSource);

// A stored source text (a routine's or trigger's body, a view's select) as the
// model keeps it: CR LF line breaks, trimmed.
std::string StoredSourceText(std::string_view aSource);
// A domain's check (RDB$VALIDATION_SOURCE) as the model keeps it: the
// condition in its parentheses, without a leading CONSTRAINT and CHECK.
std::string DomainCheckText(std::string_view aSource);
// A check constraint's condition from its trigger's source ("CHECK (...)").
std::string CheckConstraintText(std::string_view aSource);
// A view's select (RDB$VIEW_SOURCE): the server keeps WITH CHECK OPTION as
// "WITH CHECK", which the model writes whole.
std::string ViewBody(std::string_view aSource);
// RDB$RELATION_TYPE: global temporary tables and what they do on commit.
void ApplyRelationType(TTblData& aTable, std::string_view aRelationType);

// The numeric columns of a type row, each null when the catalogue gives none.
struct TIbNumericValues {
  int FieldType = 0;                 // RDB$FIELD_TYPE
  int SubType = 0;                   // RDB$FIELD_SUB_TYPE (null counts as 0)
  std::optional<int> Precision;      // RDB$FIELD_PRECISION; none when the catalogue has no such column
  int Scale = 0;                     // RDB$FIELD_SCALE (null counts as 0)
};

// NUMERIC and DECIMAL from the integer they are stored in. With a stored
// precision, sub-type 1 gives iftNumeric and 2 iftDecimal (the storage type in
// NumericFieldType, the precision cut to what the storage type holds, the
// scale made positive). A negative scale without either (an older catalogue,
// or sub-type 0) gives the storage type's full precision, and for sub-type 0
// iftNumeric. The 64-bit integer is a storage type from ODS 10 on.
// aFld.FieldType must already hold the plain type of FieldType.
void SetNumericPrecision(TFldData& aFld, const TIbNumericValues& aValues, bool aOdsGe10);

// RDB$TRIGGER_TYPE: database triggers ("DATABASE" and the event) and the
// single-event codes set the trigger's owner or timing; every other code
// (several events) is carried by Typ alone.
void ApplyIbTriggerType(TTrgData& aTrg, int aTypeCode);
// A trigger on DDL statements (Firebird 3): not a table, view or database
// trigger, and the model has no kind for it.
bool IsIbDdlTriggerType(std::int64_t aTypeCode);

// A key's or check's name: one the server generated ("INTEG_" + a number) is
// kept in SysName and the constraint is left unnamed, as it pairs by its
// definition with the other side.
void ApplyIbConstraintName(TCtrData& aConstraint, const std::string& aName);
// The index behind a key, as USING [DESC] INDEX: named unless it is the one
// the server would make anyway (the constraint's own name, ascending); an
// index the server named (RDB$...) gives nothing.
void ApplyIbUsingIndex(TCtrData& aConstraint, const std::string& aIndexName, int aIndexType);
// RDB$UPDATE_RULE / RDB$DELETE_RULE; RESTRICT and NO ACTION are udaNoAction.
TUDAction IbReferentialAction(std::string_view aRule);

// RDB$USER_TYPE and RDB$OBJECT_TYPE of a privilege row as model kinds.
TDbObject IbObjectTypeToDbObject(int aCode);
// The privilege of an RDB$PRIVILEGE letter (S, I, U, D, R, X); any other
// letter (M, a role membership, among them) gives the empty set.
TGrantPrivilegeSet IbPrivilegeToSet(std::string_view aPrivilege);

}  // namespace qln

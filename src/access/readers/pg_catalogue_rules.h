// How rows of the PostgreSQL catalogue become model values, apart from any
// query, so that a script read by the PostgreSQL parser and the catalogue of
// the database it built give the same model.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/vocabulary/types.h"

namespace qln {

class TFldData;
class TGnrData;
enum class TUDAction : std::uint8_t;

namespace pg_catalogue {

// The type of a column, domain or attribute as the catalogue describes it.
struct TPGTypeRow {
  std::string Text;          // format_type(type, NULL): "integer[]", "character varying", "app.money"
  std::int64_t ElemOid = 0;  // the type itself, or the element type of an array
  std::int32_t Typmod = -1;  // the modifier the column or domain gives it; -1: none
  std::string ElemSchema;    // the element type's schema and name
  std::string ElemName;
};

// Fills FieldType, ArrayBounds, DomainName, CharLength, Precision and Scale as
// the PostgreSQL parser reads the same type written by pg_dump: one array
// dimension per "[]", a type of a user schema as schema.name, the built-in
// names through the type map, any other built-in by its name.
void PGFieldType(TFldData& aFld, const TPGTypeRow& aType);

// The same for the catalogue of a server older than 10, which gives the type
// as format_type's text with the length, precision and scale of the
// information_schema functions. Only the character types take the length and
// only numeric the precision and scale; any other name is a user type, named
// without its quotes (schema.name when qualified).
void PGFieldType(TFldData& aFld, std::string_view aTypeText, int aCharLength, int aPrecision, int aScale);

// A column default as the catalogue gives it (pg_get_expr), as the model keeps
// it: trimmed, NULL as no default, the server's forms of today's date and time
// and of the empty string made plain.
std::string ColumnDefault(std::string_view aStored);

// The serial rule: an integer or bigint column whose default is nextval of the
// sequence the column owns (aOwnedSequence, as regclass writes it) becomes
// serial or bigserial, and its default goes. False when the rule does not apply.
bool CheckSerial(TFldData& aFld, std::string_view aOwnedSequence);

// The serial rule of an older catalogue, which records no owner of a serial's
// sequence before 8.x: an integer or bigint column whose default is nextval
// of any sequence becomes serial or bigserial, and its default goes.
bool CheckSerial(TFldData& aFld);

// The action of a foreign key from its catalogue code (confupdtype,
// confdeltype): a, r, c, n, d; empty or unknown: no action.
TUDAction ReferentialAction(std::string_view aCode);

// The mode of a parameter from proargmodes' code: i, o, b; any other leaves
// it unknown.
TParamInOutType ParamMode(std::string_view aCode);

// The text of a check, as pg_get_constraintdef gives it, without the leading
// "CHECK " and the trailing options (NOT VALID, NO INHERIT): "((a > 0))".
std::string CheckBody(std::string_view aConstraintDef);

// The values of a sequence as the catalogue stores them, into the model as the
// parser keeps a created sequence: no minimum of 1, no maximum of 2^63-1, the
// cache through its setter. Values are 64-bit, passed as text.
struct TPGSequenceValues {
  std::string Start, Increment, Min, Max, Cache;
  bool Cycle = false;
};
void ApplySequenceValues(TGnrData& aSeq, const TPGSequenceValues& aValues);

// ---- Pieces of the catalogue queries
// The schemas of the user, for the namespace alias n: not the system's own,
// not another session's temporary ones.
inline constexpr std::string_view kUserSchema = "n.nspname !~ '^pg_' and n.nspname <> 'information_schema'";
// The condition that an object (of the catalogue aCatalog, id aOid) is not
// part of an extension: the extension's script makes it, not the user. With
// aNorMadeWithAnother, nor made by the server with another object (a range
// type's constructor functions): the other object's statement makes it.
std::string NotInExtension(std::string_view aCatalog, std::string_view aOid, bool aNorMadeWithAnother = false);

}  // namespace pg_catalogue
}  // namespace qln

// What the conversions of a master model into the target's dialect share
// (convert_master*.cpp): walking the kind lists, finding the table and the
// columns a key names once names have changed, the parentheses around a
// default, the character sets that hold Unicode and the system type text of a
// domain.
#pragma once

#include <string>
#include <string_view>

#include "core/model/obj_list.h"
#include "core/vocabulary/types.h"

namespace qln {

class TCtrData;
class TCustomObjs;
class TFldData;
class TTblData;

// Visits the objects of a kind list that are of class T, in list order.
template <class T, class F>
void ForEachOfKind(const TObjList& list, F&& fn) {
  for (TDbObj* obj : list)
    if (auto* typed = dynamic_cast<T*>(obj)) fn(*typed);
}

// The table a key or an index names, by the keys the table list holds now:
// schema and name where the dialect keys by both, else the name alone. Nil
// when the model has no such table.
TTblData* FindTable(const TCustomObjs& model, std::string_view schema, std::string_view name);

// A column of the table by its exact name, else by its name in another ASCII
// letter case: a reader of a case-insensitive dialect may spell a key's
// columns otherwise than the columns themselves.
TFldData* FindColumn(const TTblData& table, std::string_view name);

// The text begins with "(" and the ")" that closes it ends the text.
// Parentheses inside quotes do not count.
bool EnclosedInParens(std::string_view text);

// The text without the parentheses that enclose all of it, pair by pair, and
// without the blanks inside them: "((0))" gives "0", while "(1)+(2)" is no
// enclosed text and stays. Parentheses inside quotes do not count.
std::string StripEnclosingParens(std::string_view text);

// A character column or text BLOB that holds Unicode: its character set is
// UNICODE_FSS or UTF8, or, read from InterBase/Firebird without a character
// set of its own, the database's is. `db_char_set` is the master database's.
bool HoldsUnicodeText(const TFldData& f, TDatabaseType from, std::string_view db_char_set);

// A computed or generated column becomes a stored one of its type (the
// expression is in the master's dialect and is not translated).
void MakeStored(TFldData& f);

// Precision and scale stay only where the type is written with them
// (NUMERIC and DECIMAL).
void KeepPrecisionOfExactNumbers(TFldData& f);

// A foreign key for MS SQL or SQL Anywhere: ON DELETE SET NULL and CASCADE
// and ON UPDATE CASCADE become NO ACTION. MS SQL refuses cascades whose paths
// meet or close a cycle, which the master's dialect may have allowed.
void WithoutCascades(TCtrData& fk);

// Domains, tables, indexes and keys without a schema are placed in the
// schema a target of MS SQL (dbo) or PostgreSQL (public) reads such objects
// in; otherwise they would never pair with the target's objects of their
// names, and every comparison would create them again. Columns typed by a
// domain name its schema too.
void PlaceInSchema(TCustomObjs& model, std::string_view schema);

// The system type an MS SQL or SQL Anywhere domain is declared with:
// "INT", "VARCHAR(20)", "NVARCHAR(MAX)", "NUMERIC(18,4)", or the type's name.
std::string SystemTypeName(const TFldData& f);

}  // namespace qln

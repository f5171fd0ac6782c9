// One side of a table-data comparison: which columns of the side's table are
// compared (data fields), which identify a row (key fields) and which are left
// out (exclude fields); how they are found in the side's catalogue when none
// are given; how names are quoted and values written; and the side's ordered
// select, which the merge reads.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "access/connection/data_set.h"

namespace qln {

class TQLNCustomConnection;
class TQLNQuery;
class TTableDataComparer;

// Field names as the database knows them; looked up without regard to letter
// case. A name that begins with a double quote is taken as already quoted.
using TFieldNames = std::vector<std::string>;

// What writing one statement collected besides its text.
struct TStatementValues {
  // The values of the parameters the text refers to, in text order: an
  // immediate statement binds them by position (the WHERE part's from the
  // target row, the rest from the master row).
  std::vector<TQLNValue> Params;
  // Why the statement cannot be written ("" when it can): a value without a
  // literal. Reported with the statement's table and key.
  std::string LeftOut;
  // A BLOB value was not saved (the side file failed, reported once): the
  // statement is left out and counted among the rows left out.
  bool BlobNotSaved = false;
};

class TCmpTableOptions {
 public:
  explicit TCmpTableOptions(TTableDataComparer* aOwner = nullptr) : owner_(aOwner) {}

  // Copies the table name and every list (discovered, effective, configured).
  void Assign(const TCmpTableOptions& aSource);
  // Empties the table name and every list.
  void Clear();

  TTableDataComparer* Owner() const { return owner_; }
  TQLNCustomConnection* Connection() const { return connection_; }
  void SetConnection(TQLNCustomConnection* value) { connection_ = value; }  // the comparer's setters

  // The name as the dialect of the side's connection writes it (unchanged
  // without a connection).
  std::string QuoteIdent(std::string_view aIdent) const;
  // A column name: Paradox and dBASE write a name that is no plain identifier
  // as TableName."name"; the others as QuoteIdent.
  std::string QuoteFieldName(std::string_view aName) const;
  // The names joined by ", "; an empty name or one that begins with a double
  // quote stands as it is.
  std::string JoinFieldNames(const TFieldNames& aList) const;

  // The SQL text of a field's current value, in the comparer's dialect: "Null",
  // a BLOB reference, a parameter reference (":" + name) when no script is
  // generated, or the literal of its type. The master side's values pass
  // through the comparer's OnGetDataValue. With `values`, the parameters'
  // values are collected there and a value that cannot be written is noted
  // (its text is then empty).
  std::string FieldValueSQL(const TField& aField, TStatementValues* values = nullptr);
  // FieldValueSQL of every field of the query's current row, joined by ", ".
  std::string RecordValuesSQL(TQLNQuery& aQuery, TStatementValues* values = nullptr);

  // Finds the table's columns in the side's catalogue (fFlds); false with an
  // error when the table is missing or a catalogue statement fails. True
  // without a query.
  bool DiscoverFields(TQLNQuery* aQuery);
  // Settles the run's effective lists (dFlds, kFlds, eFlds) from the events,
  // the side's own lists and the comparer's common lists, discovering the
  // columns when a list is left empty; false with an error when no data or key
  // field is left.
  bool ResolveFieldLists(TQLNQuery* aQuery);

  // The side's select of its data fields ordered by its key fields: character
  // keys in code-point order and NULL where the target's server puts it, so
  // that both sides come in the order the merge compares them in.
  std::string OrderedSelectSQL() const;
  // The types of the key columns, read before the select is built (the order
  // of a character key is written differently from a number's).
  void SetKeyTypes(std::vector<std::pair<std::string, TFieldType>> types) { key_types_ = std::move(types); }

  std::string TableName;      // the run's table name; discovery may change its letter case
  TFieldNames KeyFields;      // configured key fields of this side
  TFieldNames DataFields;     // configured data fields of this side
  TFieldNames ExcludeFields;  // configured exclude fields of this side

  TFieldNames fFlds;  // discovered columns, in catalogue order
  TFieldNames dFlds;  // effective data fields of the run
  TFieldNames kFlds;  // effective key fields of the run
  TFieldNames eFlds;  // effective exclude fields of the run

 private:
  // One catalogue statement of discovery: the lines as its SQL, opened; the
  // caller reads and closes.
  void OpenLines(TQLNQuery& aQuery, const std::vector<std::string>& aLines) const;
  std::string OrderTerm(const std::string& aName) const;
  std::optional<TFieldType> KeyType(std::string_view aName) const;
  std::string DatabaseName() const;

  TTableDataComparer* owner_ = nullptr;         // not owned: the comparer
  TQLNCustomConnection* connection_ = nullptr;  // not owned: the side's connection
  std::vector<std::pair<std::string, TFieldType>> key_types_;
};

// A value's parameter in a statement without literals: ":" + the field's name,
// in double quotes when it is no plain identifier.
std::string ParamReference(std::string_view aFieldName);

// True when the list holds the name (ASCII letter case ignored).
bool HasFieldName(const TFieldNames& aList, std::string_view aName);

}  // namespace qln

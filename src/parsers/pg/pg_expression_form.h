// The normal form of PostgreSQL expressions and view queries: the one place
// where what the server adds to or rewrites in a text it stores is settled,
// so that a check, default, generated column or view written by hand and the
// same object as the catalogue or pg_dump gives it back read as one text.
//
// The server keeps an expression as a tree and writes it back its own way:
// every operator in parentheses, its own letter case and quotes, the casts it
// chose for literals ('x'::character varying, (100)::numeric), IN lists as
// = ANY (ARRAY[...]), BETWEEN as two comparisons, LIKE as ~~, every column of
// a view qualified, every relation, user function, type and sequence with its
// schema, output names as AS clauses. The normal form reads a text into a
// tree and writes it back with the fewest parentheses the precedences need,
// keywords in capitals, names quoted only where they must be, and those
// additions taken away where they cannot change what the text means (a cast
// of a literal to the type the other operand already has, say). It is valid
// SQL that means what the text means, so the model keeps it and the update
// script writes it. A text it does not understand comes back as it was,
// trimmed: two such texts are then equal only when written alike.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qln {

class TFldData;

// A relation a query reads, as the normal form needs to know it.
struct TPGRelationInfo {
  std::string Schema;  // where its name is found
  // Its columns in order, each with its type as PGFieldTypeName gives it;
  // ColumnsKnown is false when they are not known.
  std::vector<std::pair<std::string, std::string>> Columns;
  bool ColumnsKnown = false;
};

enum class TPGNameKind { pgnFunction, pgnType, pgnSequence, pgnRelation };

// What the names of a text stand for where it is written: the columns of the
// table a check or default belongs to, the relations a view reads, the
// schemas unqualified names are found in. The base knows nothing.
class TPGNameScope {
 public:
  virtual ~TPGNameScope() = default;
  // The type of a column read without a qualifier (VALUE in a domain's check
  // or default); empty when not known.
  virtual std::string ColumnType(std::string_view aColumn) const;
  // The relation of a FROM clause, aSchema empty when the text names none;
  // false when not known.
  virtual bool FindRelation(std::string_view aSchema, std::string_view aName, TPGRelationInfo& aInfo) const;
  // The schema of the user function, type or sequence an unqualified name
  // finds; empty for a built-in one or one not known. For a relation
  // FindRelation does not know (one left out of the model), the schema it
  // would be made in.
  virtual std::string ObjectSchema(TPGNameKind aKind, std::string_view aName) const;
};

// The normal form of an expression. aAssignedType is the type of the column
// or domain a default or generated expression is stored into (a cast of a
// literal to it is the server's own); empty for a check.
std::string PGExpressionForm(std::string_view aExpr, const TPGNameScope& aScope,
                             std::string_view aAssignedType = {});

// The normal form of a check's body, written with its parentheses: "(a > 0)".
std::string PGCheckForm(std::string_view aBody, const TPGNameScope& aScope);

// The normal form of a view's query (SELECT, VALUES, set operations), with a
// line break before each clause of the outermost query. With aColumns, also
// the columns the query gives, as the server names them ("?column?" for an
// unnamed expression) with their types where known; left empty when the
// query is not understood. With aNames, the view's own names of its columns
// (CREATE VIEW v (a, b) AS ...), which the server writes as the aliases of
// the outermost select list's items, in order, where they differ from the
// names the items would have; the columns given are then named so too.
std::string PGQueryForm(std::string_view aQuery, const TPGNameScope& aScope,
                        std::vector<std::pair<std::string, std::string>>* aColumns = nullptr,
                        const std::vector<std::string>* aNames = nullptr);

// The calls in an expression's text, read as the server reads it (nothing
// inside a string or a quoted name counts): each name followed by "(", its
// dotted parts (unquoted ones lower-cased), with the string literal that is
// its first argument, if any. A text the scanner stops in gives the calls
// before that place.
struct TPGCall {
  std::vector<std::string> Name;  // [schema.]name
  bool FirstIsText = false;
  std::string FirstText;
};
std::vector<TPGCall> PGCallsIn(std::string_view aText);

// A column's type as the normal form names types: format_type's name without
// modifiers ("integer", "character varying", "bpchar", "numeric",
// "timestamp with time zone"), "[]" for an array, a user type by its name;
// serial columns are integer and bigint.
std::string PGFieldTypeName(const TFldData& aFld);

// A rename the server carries into the texts it keeps as trees (checks,
// generated columns, view queries): a column of a relation, or with Column
// empty the relation itself.
struct TPGRenaming {
  std::string Relation;  // the relation's name as the model keeps it
  std::string Column;    // the column renamed; empty: the relation is
  std::string NewName;
  // A relation moved to another schema (NewName empty): the relation's name
  // unqualified, or qualified by OldSchema, is written NewSchema.Relation.
  std::string OldSchema = {}, NewSchema = {};
};

// The text with the renamed name written anew where it stands for what was
// renamed, the rest as written: not a function called so, a type after ::
// or an alias given with AS; for a column, a name unqualified or qualified
// by the relation's name, not one that qualifies another. The text as it was
// when it cannot be read. The caller knows that the text reads no other
// relation with a column of that name.
std::string PGRenameInText(std::string_view aText, const TPGRenaming& aRenaming);

// A renamed sequence in the calls that name it by a text (nextval('s'),
// currval, setval, with or without '::regclass'): the server keeps such a
// call by the sequence's identity, so the text it gives back names the new
// name. aNamesIt tells whether a text's names ([schema.]name, unquoted ones
// folded) stand for the renamed sequence. With aNewSchema the sequence is
// moved there too, and named with it (an empty aNewName keeps its name).
// Nothing when no call changes.
std::optional<std::string> PGRenameSequenceInText(
    std::string_view aText, const std::function<bool(const std::vector<std::string>&)>& aNamesIt,
    std::string_view aNewName, std::string_view aNewSchema = {});

// A relation moved to another schema (ALTER TABLE ... SET SCHEMA) where a
// text names it with its old schema (aOldSchema.aRelation, as the normal
// form qualifies a relation, or its row type after "::"): the server keeps
// it by the relation itself. Not a function of that name (a "(" after it),
// nor a name after another's ".". Nothing when no name changes.
std::optional<std::string> PGMoveRelationInText(std::string_view aText, std::string_view aOldSchema,
                                                std::string_view aRelation, std::string_view aNewSchema);

// A renamed function in the calls that name it ([schema.]name(...)): the
// server keeps a call by the function itself, so the text it gives back
// names the new name. aCallsIt tells whether a call's names ([schema.]name,
// unquoted ones folded) stand for the renamed function. Not a name before
// "(" that is no call: a type's modifiers (x::name(3), CAST(x AS name(3))),
// the columns of an alias, of an INSERT's table or of a WITH query. Nothing
// when no call changes, or when the text cannot be read.
std::optional<std::string> PGRenameFunctionInText(
    std::string_view aText, const std::function<bool(const std::vector<std::string>&)>& aCallsIt,
    std::string_view aNewName);

// A renamed type where a text names it as a type: after "::", after AS in
// CAST(x AS name), before a string (name 'literal'). The server keeps those
// casts by the type itself. aNamesIt as PGRenameFunctionInText's aCallsIt.
std::optional<std::string> PGRenameTypeInText(
    std::string_view aText, const std::function<bool(const std::vector<std::string>&)>& aNamesIt,
    std::string_view aNewName);

}  // namespace qln

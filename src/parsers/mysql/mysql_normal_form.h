// The MySQL model in the form the server keeps a schema in. MariaDB does not
// keep a definition as it is given: it fills in what was left out (display
// widths, the default collation of a character set, NOT NULL on key columns,
// an index for each foreign key, names for unnamed keys and checks), spells
// types, defaults and expressions its own way (DECIMAL for NUMERIC, 0.00 for a
// DECIMAL(10,2) default of 0, `a` > 0 for a > 0) and drops what states its
// own default (int(11), DEFAULT NULL). The MySQL parser brings everything it
// reads to this form: scripts written by hand, the server's dumps and the
// CREATE texts the catalogue reader hands it. So a schema compares equal with
// the database built from it and with that database's dump, and the update
// script between them is empty.
//
// The facts are MariaDB's (10.11, the server the tests run on).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qln {

class TCtrData;
class TCustomObjs;
class TFldData;
class TIdxData;
class TKeyColumns;
class TMySQLTableOptions;

// An expression (a check, a default, a view's condition) as the server
// prints it back: names back-quoted (upper-cased when aFoldNames), keywords
// and functions in lower case under the server's names, string literals with
// backslash escapes, the blanks and only the parentheses the server writes.
// What cannot be read is written token by token in the same spelling.
std::string MySQLNormalExpression(std::string_view aText, bool aFoldNames);

// A typed literal (DATE '2020-1-1', TIME '10:00', TIMESTAMP '...') as the
// server prints it: the type in capitals, its value in full right after it
// (DATE'2020-01-01'); nullopt for a value that is no date or time.
std::optional<std::string> MySQLTypedLiteral(std::string_view aType, std::string_view aValue);

// The columns of a table or view of the schema by its name; nullopt when the
// schema has none of that name.
using MySQLColumnsOf = std::function<std::optional<std::vector<std::string>>(std::string_view aTable)>;

// A view's SELECT as the server prints it back: each item named (AS), a
// column qualified by the table of the FROM that has it, "*" spelt out, joins
// in parentheses, conditions, names and literals as in MySQLNormalExpression.
// aColumnNames, the list after the view's name, become the items' names, as
// the server makes them. nullopt for a body holding what is not read here
// (IN and EXISTS subqueries, RIGHT JOIN, USING, window functions, ...); a
// subquery that stands for a value is printed as the server prints it.
std::optional<std::string> MySQLNormalViewBody(std::string_view aBody, bool aFoldNames,
                                               const MySQLColumnsOf& aColumnsOf,
                                               const std::vector<std::string>& aColumnNames);

// A column's type as the server keeps it: synonyms under their own name
// (NUMERIC is DECIMAL, REAL is DOUBLE, BOOL is TINYINT(1)), the display width
// an integer type gets anyway dropped, the length CHAR, BINARY and BIT get
// without one given, the character set utf8 as utf8mb3.
void MySQLNormalizeColumnType(TFldData& aFld);

// A column default as the server prints it for the column's type: literals
// converted to the type (5 for '5' in an integer column, 0.00 for 0 in a
// DECIMAL(10,2) one, '5' for 5 in a text one), CURRENT_TIMESTAMP and its
// synonyms as current_timestamp(), an expression in the server's spelling.
// An ON UPDATE part is written the same way. Empty for NULL.
std::string MySQLNormalDefault(const TFldData& aFld, std::string_view aDefault, bool aFoldNames);

// Table options as the server keeps them: the storage engine under its own
// spelling, the character set and collation each filled in from the other.
void MySQLNormalizeTableOptions(TMySQLTableOptions& aOptions);

// ALTER TABLE ... CONVERT TO CHARACTER SET, for one column of the table whose
// character set was aTableCharSet: a text column takes the table's new one
// (aNewCharSet), and a TEXT type too small for as many characters in it
// becomes the next larger, as the server makes it (TEXT of latin1 is
// MEDIUMTEXT of utf8mb4).
// Whether the column holds text in a character set (CHAR, VARCHAR, the TEXT
// types, ENUM, SET).
bool MySQLIsTextColumn(const TFldData& aFld);

void MySQLConvertColumnCharSet(TFldData& aFld, std::string_view aTableCharSet, std::string_view aNewCharSet);

// What the server makes of a whole schema once it is read: the columns of a
// primary key and AUTO_INCREMENT columns NOT NULL, a column's character set
// and collation written only where they differ from its table's, the index
// the server adds for a foreign key that no index serves, under the name it
// gives it, a foreign key the server named (table_ibfk_n) unnamed, its name
// kept in SysName, and views as the server prints them. Run once all of a
// model's input is read.
void MySQLNormalizeModel(TCustomObjs& aModel);

// The name the server gives an index without one, after its first column:
// that column's name, or with "_2", "_3", ... when the table already has an
// index of that name.
std::string MySQLFreeIndexName(const TCustomObjs& aModel, std::string_view aTable, std::string_view aColumn);
// Whether the key's columns begin with the foreign key's, in order: then the
// server uses that key for the foreign key and makes no index of its own.
bool MySQLKeyServes(const TKeyColumns& aKey, const TKeyColumns& aForeignKey);
// The index the server makes for a foreign key no key of its table serves,
// which stays when the foreign key is dropped.
std::unique_ptr<TIdxData> MySQLForeignKeyIndex(TCustomObjs& aModel, const TCtrData& aForeignKey);

// Whether a foreign key's name is one the server made: table + "_ibfk_" + n.
bool MySQLIsGeneratedForeignKeyName(std::string_view aTable, std::string_view aName);
// The n of such a name; 0 for any other name.
unsigned MySQLGeneratedForeignKeyNumber(std::string_view aTable, std::string_view aName);
// The name the server gives the table's foreign key numbered n.
std::string MySQLGeneratedForeignKeyName(std::string_view aTable, unsigned aNumber);

}  // namespace qln

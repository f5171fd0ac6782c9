// The Oracle script parser: reads scripts written for SQL*Plus, and the
// definition texts the server gives for single objects (DBMS_METADATA.GET_DDL,
// USER_SOURCE), into the schema model; and splits a script into the
// statements the Oracle executor runs.
//
// What it adds to the SQL parser base:
//   - the SQL*Plus scanner: a "/" or "." alone at the start of a line ends a
//     statement (a PL/SQL block runs to its "/" line, whatever ";" it holds),
//     REM and REMARK lines are comments, "#" belongs to names;
//   - names: unquoted ones upper-cased, "Quoted" ones as written; a dotted
//     chain is one name (hr.emp reads HR.EMP), except that a chain whose
//     first part is quoted loses that part ("HR"."EMP" reads EMP), so the
//     owner-qualified names of the server's texts give the bare names the
//     catalogue reader files objects under;
//   - the statements of tables, columns, keys, checks and indexes, views,
//     triggers, procedures and functions, packages, object types, sequences,
//     roles, grants and comments, with their ALTER and DROP forms as an
//     update script writes them; CREATE OR REPLACE replaces what the model
//     holds, DROP takes it out;
//   - what the model has no kind for (synonyms, materialized views, type
//     bodies, database links, ...) and indexes on expressions are read to
//     their end with one warning naming the kind and the line; SQL*Plus
//     commands (SET, PROMPT, SPOOL, ...) are reported as statements and
//     change nothing.
//
// Bodies of views, routines, triggers and packages are kept as text; the
// links of an Oracle model come from Link_Depend alone (keys, indexes and
// the user types columns and types are built on).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/field_types.h"
#include "core/model/list_lookup.h"
#include "core/model/model_fwd.h"
#include "parsers/sql/custom_sql_parser.h"

namespace qln {

class TCtrData;
class TKeyColumns;
class TTableSpace;
class TTypeDirective;

class TOracleParser : public TCustomSQLParser {
 public:
  explicit TOracleParser(TCustomExtract* aExtractor);
  ~TOracleParser() override;

  std::string_view ClassName() const override { return "TOracleParser"; }

  // ---- Entry points
  // Parses, then links: a script loaded by the executor has its model linked.
  void ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs) override;
  // The statement loop: every statement and SQL*Plus command is handed to
  // OnAddStatement, what it defines to the model. After an error reading
  // goes on at the statement's end.
  void ParseText() override;
  // Reads the definition text the catalogue reader stored in aObj->Text into
  // aObj itself: a table's, view's, trigger's, type's or package's CREATE
  // statement as the server writes it (a package's header and body
  // one after the other), a procedure's or function's source from its
  // PROCEDURE or FUNCTION word. Errors name the object. An empty text is an
  // error: the object would be compared as having nothing.
  void ParseObjText(TDbObj* aObj);
  // The structural links, then the user types: a type on its supertype and on
  // the types of its attributes or elements, a column on its type, an object
  // table on its type.
  void Link_Depend() override;
  // While a catalogue text is read, the message names the object.
  void ErrMsg(std::string_view msg) override;
  // A "/" line stands where a terminator is expected.
  bool Check(TSymbol aSy) override;

  // ---- Scanner
  void ScanSymbol() override;
  // REM and REMARK lines; then the SQL comments and blanks.
  bool SkipBlanksAndComments() override;
  bool SyQuoted = false;  // the current identifier (its last part) was written in double quotes
  // The parts of the current identifier's dotted chain as written (quotes
  // taken off, unquoted parts upper-cased), and which were quoted.
  std::vector<std::string> NameParts;
  std::vector<bool> NamePartsQuoted;
  // The name the first aCount parts of a chain stand for, by the chain rule.
  static std::string ChainName(const std::vector<std::string>& aParts, const std::vector<bool>& aQuoted,
                               std::size_t aCount = std::string::npos);

 private:
  // ---- Scanner helpers (oracle_parser.cpp)
  // `ch` stands at column 1 of a line other than the first.
  bool AtLineStart() const;
  // `ch` is a "/" or "." that ends a statement: at the start of a line, "/"
  // not opening a comment, "." alone on its line.
  bool AtTerminatorLine() const;
  // After an identifier: the rest of a dotted chain, joined into Ident.
  void JoinDottedName(bool aFirstQuoted);
  // Whether the word at `ch` (any letter case) is REM or REMARK standing
  // alone: followed by a blank, a tab or the end of the line.
  bool AtRemark() const;

  // ---- Text helpers (oracle_parser.cpp)
  // The source from `ch` up to the first stop: with aAtSemicolon a ";" at the
  // end of its line (blanks after it allowed), and always a line that holds
  // "/" alone (blanks after it allowed; "/*" opens a comment). String
  // literals, quoted names and comments are copied whole: what they hold
  // ends nothing. `ch` is left on the stop (";", or the line break before the
  // "/" line), or at the end of the text. Line breaks come out CR LF.
  std::string ReadTextUntil(bool aAtSemicolon);
  // With "(" the current symbol: the text from it through its matching ")",
  // read as symbols (strings and comments inside are text); the symbol after
  // it becomes the current one.
  std::string ReadParenSymbols();
  // The rest of the line from `ch`, without its line break.
  std::string ReadToLineEnd();
  // Symbols up to the statement's terminator or the end of the text.
  void SkipStatement();
  // A statement the model holds nothing of, read to its end (the "/" line
  // for a block, else ";" or "/") with one warning naming it and its line.
  void SkipUnheld(std::string_view aWhat, int aLine, bool aBlock);
  // [schema.]name: the last name into IdentObjName, a separate schema part
  // (written before a quoted name) into IdentSchName.
  void ReadObjectName();
  // A name read at the current symbol (an identifier, or a keyword used as
  // one); NextSymbol after it. Empty when none stands here.
  std::string ReadName();
  bool AtName() const;
  // The word of the current symbol, upper-cased, for an identifier or a keyword.
  std::string Word() const;
  bool IsWord(std::string_view aWord) const;
  bool SkipWord(std::string_view aWord);
  bool SkipSy(TSymbol aSy);
  bool AtStatementEnd() const { return Sy == kSyTerm || Sy == kSyEOF; }
  // The name the object goes by: the given object's own while a catalogue
  // text is read (it is filed under it), else the name as written.
  void Report(TStatType aTyp, std::string_view aName, TDbObject aKind, TDbOperation aOperation);

  // ---- Statements (oracle_parser.cpp, oracle_objects.cpp)
  // How a statement ended: a comment (nothing to report), at its terminator
  // (";" or a "/" line, the current symbol), or with its line (an SQL*Plus
  // command; its text in line_text_, the next statement's first symbol read).
  enum class TStatementEnd : std::uint8_t { Comment, Terminated, Line };
  TStatementEnd ParseStatement();
  TStatementEnd ParseSqlPlusCommand();
  TStatementEnd EndAtLine();
  void ParseConnect();
  void ParseCreate();
  void ParseAlter();
  void ParseDrop();
  void ParseComment();
  void ParseGrant();
  void ParseRevoke();
  void ReadCreatePrefix(bool& aOrReplace, bool& aForce);
  // An object CREATE OR REPLACE makes: what the model holds under the key
  // goes, with what hangs on it.
  void ReplaceHeld(TObjList& aList, std::string_view aKey);
  void ParseCreateView(bool aForce, TViwData* aView);
  void ParseCreateTrigger(TTrgData* aTrigger);
  void ParseCreateProcedure(TPrcData* aProc, bool aFunction);
  void ParsePackage(TPkgData* aPackage);
  void ParseCreateType(TDmnData* aType);
  void ParseTypeAttributes(TDmnData& aType);
  void ParseTypeMember(TDmnData& aType);
  void ParseTypeDirectives(TTypeDirective& aDirective);
  void ParseSequence(bool aAlter);
  void ReadSequenceOptions(TGnrData& aSeq, bool aIdentity);
  void ParseCreateRole();
  void ParseAlterType();
  void ParseAlterTrigger();
  // ALTER INDEX or ALTER TRIGGER ... RENAME TO of an object of aList.
  void RenameInList(TObjList& aList, std::string_view aKind, const std::string& aOld, const std::string& aNew,
                    int aLine);
  // The RENAME statement: a table, view or sequence.
  void ParseRename();
  // The object a grant's text is on (after ON; its last name as the model
  // holds names), empty for a grant of a system privilege or role.
  static std::string GrantObject(std::string_view aText);
  // The text with that object's last name written as aNew.
  static std::string RenameGrantObject(std::string_view aText, std::string_view aNew);
  // Takes an object out of the model with what cannot stand without it: a
  // table's keys, indexes and triggers (with aCascade the foreign keys that
  // reference it too).
  void RemoveObject(TDbObj* aObj, bool aCascade);
  void RemoveTableParts(std::string_view aTable, bool aCascade);
  // What goes with the table or view of the name, in list order list by list.
  std::vector<TDbObj*> TableParts(std::string_view aTable, bool aCascade);

  // ---- Tables, columns, keys and indexes (oracle_tables.cpp)
  void ParseCreateTable(TTblData* aTable, bool aTemporary);
  void ParseTableElements(TTblData* aTable, const std::string& aTableName, bool aModify);
  void ParseTableAttributes(TTblData& aTable);
  bool ParseTablePartitioning(TTblData& aTable);
  // A column of aTable (aTableName when the model lacks it), an attribute of
  // aType, or an item of aList; with aModify the table's column of the name
  // is read again. Nil when no name stands here.
  TFldData* ParseColumn(TTblData* aTable, TDmnData* aType, std::vector<std::unique_ptr<TFldData>>* aList,
                        bool aModify, const std::string& aTableName = {});
  // Type, default, nullability, identity and inline constraints; with
  // aKeepType a column written without a type keeps the one it has.
  void ParseColumnAttributes(TFldData& aFld, TTblData* aTable, bool aKeepType);
  TDBFieldType ParseDataType(TFldData& aFld);
  void ParsePrecisionScale(TFldData& aFld);
  void ParseLength(TFldData& aFld);
  void ParseIdentity(TFldData& aFld);
  std::string ReadDefaultValue();
  std::string ReadDefaultOperand();
  void InheritReferencedType(TFldData& aFld, const TCtrData& aCtr);
  // A constraint of the table named aTableName (of aColumn when written
  // inline), read from its kind word on and filed.
  void ParseNamedConstraint(const std::string& aTableName, TFldData* aColumn);
  void ParseConstraint(std::unique_ptr<TCtrData> aCtr, TFldData* aColumn);
  void ReadReferences(TCtrData& aCtr);
  void ParseConstraintState(TCtrData& aCtr);
  void ParseUsingIndexAttributes(TCtrData& aCtr);
  void ParseStorageClause(TTableSpace& aSpace);
  bool AtStorageWord() const;
  void ParseColumnNames(TKeyColumns* aList);
  void ParseCreateIndex(bool aUnique, bool aBitmap);
  void ParseAlterTable();
  // The referenced columns of a foreign key written without them: those of
  // the referenced table's primary key, else of a unique key of it.
  void ReferencedKeyColumns(TCtrData& aCtr);
  // The first primary and unique key of each table, in list order.
  TListLookup table_keys_{&TableKeyLookupKey, TListLookup::TKeeps::First};
  // Each table's keys, indexes and triggers by its name, in list order: what
  // a dropped table or view takes along, the indexes a key may stand for. A
  // script that dropped the tables it had made walked each of those lists
  // once a table.
  TTablePartsLookup table_parts_{&TablePartKey};
  // The foreign keys by the table they reference: what CASCADE takes too.
  TListGroups foreign_keys_by_target_{&ForeignKeyTargetKey};
  static std::string TableKey(std::string_view aTable);
  static std::string TablePartKey(const TDbObj& aPart);
  static std::string ForeignKeyTargetKey(const TDbObj& aForeignKey);
  // The grants by the privileges and the grantees of their text (a REVOKE
  // takes those of its own), in list order.
  TListGroups grants_by_text_{&GrantTextKey};
  static std::string GrantTextKey(const TDbObj& aGrant);
  // The grants by the object they are on: what a renamed table takes along.
  TListGroups grants_by_object_{&GrantObjectKey};
  static std::string GrantObjectKey(const TDbObj& aGrant);
  // A key stands for an index of its table on the same columns (Oracle uses
  // it, or makes it): that index is no object of its own.
  void AbsorbKeyIndex(const TCtrData& aKey, std::string_view aUsingIndex);
  void FileConstraint(std::unique_ptr<TCtrData> aCtr);
  std::unique_ptr<TCtrData> NewConstraint(const std::string& aTableName) const;
  // A table, view or sequence renamed (ALTER TABLE ... RENAME TO, RENAME):
  // a table's keys, indexes, triggers and grants go along and the foreign
  // keys that reference it follow; a name another object of the schema
  // holds is refused with a warning naming aStatement.
  void RenameRelation(TDbObj& aObj, const std::string& aNew, const std::string& aStatement, int aLine);
  // ALTER TABLE ... RENAME CONSTRAINT: by its own name or the one the server gave it.
  void RenameConstraint(const std::string& aTable, const std::string& aOld, const std::string& aNew,
                        int aLine);
  // RENAME COLUMN: what names the column names the new one.
  void RenameColumn(TTblData& aTable, const std::string& aOld, const std::string& aNew);
  void DropColumn(TTblData* aTable, std::string_view aColumn);
  void DropConstraint(std::string_view aTable, std::string_view aName);
  void DropKeyOfKind(std::string_view aTable, bool aPrimary, const std::vector<std::string>& aColumns);
  TTblData* FindTable(std::string_view aName) const;

  // ---- Statement state, from the start of one statement to the next
  TObject* fStatement = nullptr;  // not owned: the statement record of the last report
  TStatType stType = TStatType::stStatement;
  TDbObject stDbObj = TDbObject::dboUnknown;
  TDbOperation stDbOper = TDbOperation::odbUnknown;
  std::string stObjName;
  std::string stOwnName;
  bool or_replace_ = false;   // the CREATE being read said OR REPLACE
  bool number_star_ = false;  // the precision just read was "*"
  // The last name ReadObjectName read.
  std::string IdentSchName, IdentObjName;
  TDbObj* ParsedObj = nullptr;  // not owned: the object whose catalogue text is read
  std::string line_text_;       // the text of a statement that ended with its line
  // The index a USING INDEX clause names for the key being read.
  std::string using_index_;
};

// A sequence's bound as the server writes "none": 27 nines (28 since 12c),
// with a sign for a descending sequence's minimum.
bool OracleNoLimitValue(std::string_view aValue);

// Splits a dotted name: without "." the whole is aLast; with one, aMiddle is
// the part before it; with more, aPrefix is the part before the first,
// aMiddle the part between the first and the second, aLast the rest.
void SplitDottedName(std::string_view aName, std::string& aPrefix, std::string& aMiddle, std::string& aLast);

}  // namespace qln

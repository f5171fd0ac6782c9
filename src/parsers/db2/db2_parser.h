// The DB2 script parser. It reads DB2 scripts (db2look's and the forms current
// DB2 scripts write) and the CREATE texts SYSCAT keeps of views and triggers
// into the schema model: tables with their columns (DB2 types, LOB options,
// identity and generated columns, defaults) and their keys and checks, written
// inside CREATE TABLE or added by ALTER TABLE, indexes, views and triggers. It
// follows SET CURRENT SCHEMA and SET CURRENT PATH, and reads back what an
// update script does to the model: columns and constraints added and dropped,
// tables, views, indexes and triggers dropped.
//
// Every statement ends at ";". A BEGIN ... END block (a trigger body, a
// routine) runs to its END, the semicolons inside it included. Statements of
// kinds the model has none of (sequences, routines, COMMENT ON, most GRANTs,
// ...) are read to their terminator with one warning each. Every statement is
// reported through OnAddStatement, so an executor that loads a script runs all
// of it; only TERMINATE and CONNECT RESET, which end the command line
// processor's session, are not: the executor manages its connection itself.
//
// Unquoted names are upper-cased, as the server folds them; a name in double
// quotes keeps its letter case. No dependency is recorded while reading: view
// queries, trigger conditions and bodies are kept as text, and a DB2 model's
// links come from the structural pass of Link_Depend alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/list_lookup.h"
#include "parsers/sql/custom_sql_parser.h"

namespace qln {

class TCtrData;
class TIdxData;
class TKeyColumns;
class TTblData;
class TTrgData;
class TViwData;
enum class TUDAction : std::uint8_t;

class TDB2Parser : public TCustomSQLParser {
 public:
  explicit TDB2Parser(TCustomExtract* aExtractor);
  ~TDB2Parser() override;

  std::string_view ClassName() const override { return "TDB2Parser"; }

  // The statement loop. Each run starts with no current schema and no path.
  void ParseText() override;
  // Reads the CREATE statement a stored view or trigger keeps in Text back
  // into it (name, schema and query; timing, events, table, correlation
  // names, condition and body), with the object's schema as the current one;
  // a view keeps the path stored with it, and its columns only when the text
  // names them. Nothing is added to the model; an object without Text is left
  // alone.
  void ParseObjText(TDbObj* aObj);
  void ParseObjTxt(TDbObj* aObj) override { ParseObjText(aObj); }
  // While a stored text is read, the message names the object.
  void ErrMsg(std::string_view msg) override;

  // ---- Scanning
  void NextSymbol() override;
  // A text in double quotes is a name, letter case kept.
  void AfterSymbol() override;
  // Never true for a name written in double quotes: "END" is a name, not END.
  bool IsIdent(std::string_view word) override;

  // The parts of the last name read: SCHEMA.NAME, or NAME alone.
  std::string IdentSchName;
  std::string IdentObjName;

 private:
  // What the current statement is reported as.
  struct TReport {
    bool Send = true;
    TStatType Typ = TStatType::stStatement;
    std::string Name;
    TDbObject Kind = TDbObject::dboUnknown;
    TDbOperation Operation = TDbOperation::odbUnknown;
    std::string Owner;
  };

  // ---- Names and symbols (db2_parser.cpp)
  // A name may stand here: an identifier, or a keyword used as a name.
  bool AtName() const;
  // The name at the current symbol: as written in double quotes, else upper-cased.
  std::string NameHere() const;
  std::string ReadNamePart();
  // SCHEMA.NAME or NAME into IdentSchName and IdentObjName.
  void ReadObjectName();
  // The schema of the last name read, else the current schema.
  std::string SchemaOfName() const;
  bool SkipSy(TSymbol aSy);
  bool SkipWord(std::string_view aWord);
  // Whether the symbol after the current one is the word; nothing is consumed.
  bool NextIsWord(std::string_view aWord);
  // To the terminator (or the end of the text) that ends the statement: one
  // inside a BEGIN ... END block is part of it. Blocks nested past
  // parser_text::kNestingLimit levels get "Nesting too deep." where the level is passed
  // (the scan goes on to the statement's end) and false.
  bool SkipToTerminator();
  // A statement of a kind the model has none of: one warning naming it and
  // the line it begins on, and the rest read to its terminator.
  void NotModelled(const std::string& aWhat);
  void Report();

  // ---- Statements (db2_parser.cpp)
  void ParseStatement();
  void ParseCreate();
  void ParseAlter();
  void ParseDrop();
  void ParseConnect();
  void ParseSet();
  void ParseGrant();
  void ParseCreateAlias();
  void ParseCreateSchema();
  void ParseCreateTablespace();
  void ParseAlterTablespace();
  void ParseTablespaceAttributes();
  // OR REPLACE after CREATE.
  bool ReadOrReplace();

  // ---- Tables (db2_tables.cpp)
  void ParseCreateTable();
  void ParseTableOptions(TTblData& aTable);
  void ParseColumn(TTblData& aTable, std::vector<std::unique_ptr<TCtrData>>& aConstraints);
  void ParseColumnType(TFldData& aFld);
  // A length in parentheses: n, nK, nM or nG, with the string units after it.
  int ReadLength();
  void ParseColumnAttributes(TFldData& aFld, TTblData& aTable,
                             std::vector<std::unique_ptr<TCtrData>>& aConstraints);
  void ReadDefault(TFldData& aFld);
  void ReadGenerated(TFldData& aFld);
  void ReadIdentityOptions(TFldData& aFld);
  // An optional "+" or "-", then an integer: its digits as written, "-" kept.
  std::string ReadSignedNumber();
  // Names, with or without parentheses, each with ASC or DESC; each becomes
  // an entry of aList, with a field giving its order when aWithFields.
  void ParseColumnList(TKeyColumns& aList, bool aWithFields);
  std::vector<std::string> ParseNameList();
  // [CONSTRAINT name] and a key or check of the table, written among its
  // columns, after one column (aColumn) or in ALTER TABLE ADD.
  std::unique_ptr<TCtrData> ParseTableConstraint(const std::string& aSchema, const std::string& aTable,
                                                 const TFldData* aColumn);
  // A key or check, of a table (aColumn nil) or written after one column.
  void ParseConstraint(TCtrData& aCtr, const TFldData* aColumn);
  void ParseReferences(TCtrData& aCtr);
  TUDAction ParseReferentialAction();
  // Hands the constraints of a table statement to the model.
  void FileConstraints(std::vector<std::unique_ptr<TCtrData>>& aConstraints);
  void ParseAlterTable();
  void ParseAlterTableDrop(TTblData* aTable, const std::string& aSchema, const std::string& aName);
  // ALTER [COLUMN] name SET DATA TYPE, SET or DROP NOT NULL, DEFAULT,
  // GENERATED or IDENTITY: the column as the server changes it.
  void ParseAlterColumn(TTblData* aTable);
  // At a clause of the table's storage the model does not hold (DATA
  // CAPTURE, PCTFREE, COMPRESS, ...).
  bool AtUnheldTableAttribute();
  // At DROP, whether a change of the column follows (NOT NULL, DEFAULT,
  // IDENTITY, GENERATED) rather than a clause of the table.
  bool DropOfColumnFollows();
  // RENAME COLUMN: the table's keys, indexes and UPDATE OF triggers, and the
  // foreign keys that reference it, name the new name.
  void RenameColumn(TTblData& aTable, const std::string& aOld, const std::string& aNew);
  // RENAME [TABLE] a TO b (its keys, indexes and triggers along, the foreign
  // keys that reference it following) and RENAME INDEX a TO b.
  void ParseRename();

  // ---- Indexes, views, triggers (db2_objects.cpp)
  void ParseCreateIndex();
  void ParseCreateView(TViwData* aView, bool aOrReplace);
  void ParseCreateTrigger(TTrgData* aTrigger, bool aOrReplace);
  void ParseTriggerReferencing(TTrgData& aTrigger);
  // The parenthesised text at `ch` (blanks and comments before it skipped),
  // parentheses included; the symbol after it becomes current.
  std::string ReadParenthesised();
  // With "(" the current symbol: to its ")", the symbol after it current.
  void SkipParenthesised();

  // ---- The model (db2_objects.cpp)
  TTblData* FindTable(const std::string& aSchema, const std::string& aName) const;
  // Takes an object out of the model and frees it.
  void Forget(TDbObj* aObj);
  // Files the object a CREATE made; CREATE OR REPLACE first takes out the
  // model's object of its key.
  void FileCreated(std::unique_ptr<TDbObj> aObj, bool aOrReplace);
  // A dropped table, with its keys, the foreign keys that reference it, its
  // indexes and its triggers, as the server drops them.
  void DropTable(const std::string& aSchema, const std::string& aName);
  // A dropped column, with the keys and indexes on it.
  void DropColumn(TTblData& aTable, const std::string& aColumn);
  // What a table's parts are held under in table_parts_: a key by its
  // schema and table (TableKeysKey), an index or a trigger by its table's
  // name alone (TableNameKey): the model keeps no schema of the table they
  // are on, and their own may be another.
  static std::string TablePartKey(const TDbObj& aPart);
  static std::string TableKeysKey(std::string_view aSchema, std::string_view aTable);
  static std::string TableNameKey(std::string_view aTable);
  // A foreign key by its own schema and the table it references
  // (TableKeysKey of that table); empty for any other key.
  static std::string ForeignKeyTargetKey(const TDbObj& aForeignKey);

  TDbObj* ParsedObj = nullptr;  // not owned: the object ParseObjText is reading, else nil
  TReport report_;
  int statement_line_ = 0;
  bool quoted_ = false;  // the current name was written in double quotes
  // What goes with a dropped table or column: its keys, indexes and
  // triggers, and the foreign keys that reference it. A script that dropped
  // tables it had made walked each list once a table. A stored trigger's
  // text read again onto a filed trigger may move it to another table: that
  // lookup is made again.
  TTablePartsLookup table_parts_{&TablePartKey};
  TListGroups parts_referencing_{&ForeignKeyTargetKey};
};

// A view's query as the model keeps it: a text of 80 characters or more is
// made one line (its line breaks become blanks) and broken again at blanks
// into lines shorter than 80 characters, ended by CR LF, the last one
// without; a shorter text stays as it is. A text that holds a "--" comment
// keeps its lines: joined, the comment would take in the rest of the query.
std::string DB2WrapLongText(std::string_view aText);

}  // namespace qln

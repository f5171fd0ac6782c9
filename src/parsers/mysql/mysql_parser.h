// The MySQL script parser. It reads hand-written scripts, dumps of the server's
// own client and the texts the server returns for SHOW CREATE and SHOW
// TRIGGERS into the schema model: tables with their columns, keys, indexes,
// checks and options, views, triggers, procedures and functions. Bodies of
// views, routines and triggers are kept as text.
//
// What the server writes and this parser reads as SQL: "/*!NNNNN ... */" and
// "/*M!NNNNNN ... */" comments whose version the server has. Their markers are
// blanked in place before reading, so positions and copied bodies stay right;
// a newer version stays a comment.
//
// Names are upper-cased as they are scanned unless the model's MySQL compare
// option CaseSensitiveIdentifiers is set. Every statement of a script is
// reported through OnAddStatement, so an executor that loads a script runs
// all of it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/model/list_lookup.h"
#include "core/options/mysql_options.h"
#include "parsers/sql/custom_sql_parser.h"

namespace qln {

class TCtrData;
class TIdxData;
class TPrcData;
class TTblData;
class TTrgData;
class TViwData;

class TMySQLParser : public TCustomSQLParser {
 public:
  explicit TMySQLParser(TCustomExtract* aExtractor);
  ~TMySQLParser() override;

  std::string_view ClassName() const override { return "TMySQLParser"; }

  void ParseText() override;
  // Once all input is read: the schema in the server's normal form (see
  // mysql_normal_form.h), the structural links, and the tables, views and
  // functions each view reads.
  void Link_Depend() override;
  // Reads the stored text of one catalogue object into it: a table's or view's
  // CREATE statement in Text; a routine's CREATE statement in Text, wrapped in
  // "DELIMITER $$" ... "$$" "DELIMITER ;"; a trigger's body alone in Body.
  void ParseObjTxt(TDbObj* aObj) override;
  // Prefixes the message with the object being read, when there is one.
  void ErrMsg(std::string_view msg) override;

  // Removes from the model the keys, indexes and triggers filed for a table
  // (a table dropped, or refused after its keys were handed over): those
  // whose table is named so, in any letter case when the model's table list
  // compares names without it.
  void RemoveTableKeys(std::string_view aTable);

  TMySQLServerOptions& MySQLServerOptions() { return *mysql_server_options_; }

  // The newest server version whose "/*!" and "/*M!" comments are read as SQL
  // (but "/*!50700" to "/*!99999", MySQL's own, which MariaDB skips).
  static constexpr int kExecutableCommentVersion = 101199;

  // ---- Scanning
  void ScanSymbol() override;
  void AfterSymbol() override;
  bool ReadComment() override;
  bool IsIdent(std::string_view word) override;
  void ReadIdent() override;

 private:
  // What may stand between CREATE and the kind of object.
  struct TCreatePrefix {
    bool OrReplace = false;
    std::string Algorithm;    // empty for UNDEFINED
    std::string Definer;      // user@`host`
    std::string SqlSecurity;  // empty for DEFINER
  };

  // ---- Scanner helpers (mysql_parser.cpp)
  bool CaseSensitive() const;
  std::string FoldName(std::string_view aName) const;
  // Blanks the markers of the executable comments of the loaded text.
  void BlankExecutableComments();
  // The source from the start of the current symbol up to the next terminator
  // outside strings and comments; the terminator (or the end) becomes the
  // current symbol. Trimmed, with CR LF line breaks.
  std::string ReadBodyToTerm();
  // With "(" the current symbol: the balanced text from it through its ")",
  // strings and comments inside taken as text; the symbol after it becomes
  // the current one.
  std::string ReadParenText();
  // Steps over a statement this parser does not read, with a warning naming
  // its line, and reports it.
  void SkipStatement(TDbObject aKind = TDbObject::dboUnknown);
  bool SkipSy(TSymbol aSy);
  bool SkipWord(std::string_view aWord);
  // A name: an identifier, a backquoted name or a keyword; of db.name only the
  // last part. Empty (and an error) when none stands here.
  std::string ReadName();
  bool AtName() const;
  void Report(TStatType aTyp, const std::string& aName, TDbObject aKind, TDbOperation aOperation);

  // ---- Statements (mysql_parser.cpp)
  void ParseStatement();
  void ParseCompoundStatement();
  void ParseCreate();
  void ParseDrop();
  void ParseSetStatement();
  void ParseCreateDatabase();
  void ReadDelimiter();
  TCreatePrefix ReadCreatePrefix();
  std::string ReadDefiner();

  // ---- Tables (mysql_tables.cpp)
  void ParseCreateTable(TTblData* aTable);
  void ParseAlterTable();
  bool ReadTableItem(TTblData& aTable, bool aAlter);
  void ReadColumn(TFldData& aFld, TTblData* aTable);
  void ReadColumnType(TFldData& aFld);
  // CHARACTER SET, COLLATE, UNSIGNED, ZEROFILL, BINARY after a type.
  void ReadTypeAttributes(TFldData& aFld);
  void ReadColumnAttributes(TFldData& aFld, TTblData* aTable);
  std::string ReadDefaultValue(const TFldData& aFld);
  std::string ReadDefaultLiteral();
  void ReadEnumValues(TFldData& aFld);
  void ReadPrimaryKey(TTblData* aTable, TFldData* aColumn, std::unique_ptr<TCtrData> aCtr);
  void ReadUniqueKey(TTblData* aTable, std::string_view aName);
  void ReadKey(TTblData* aTable);
  void ReadIndex(TTblData* aTable, bool aFullText, bool aSpatial, bool aUnique, std::string_view aName = {});
  void ReadIndexColumns(TIdxData& aIndex);
  void ReadKeyColumns(class TKeyColumns& aList);
  void SkipIndexOptions(TIdxData* aIndex);
  void ReadReferences(TTblData* aTable);
  void ReadForeignKey(TTblData* aTable, std::unique_ptr<TCtrData> aCtr, TFldData* aColumn = nullptr);
  void ReadCheck(TTblData* aTable, std::string_view aName);
  // "(condition)" in the server's normal form; empty after an error.
  std::string ReadCheckCondition();
  void ReadNamedConstraint(TTblData* aTable);
  void ReadTableOptions(TTblData& aTable);
  // One table option (ENGINE, COMMENT, [DEFAULT] CHARSET or COLLATE,
  // PACK_KEYS, ROW_FORMAT) into the table; false, nothing read, at another word.
  bool ReadTableOption(TTblData& aTable);
  // [=] value of an option.
  std::string ReadOptionValue();
  // ALTER TABLE ... CONVERT TO CHARACTER SET x [COLLATE y], as the server
  // converts the table and its text columns.
  void ConvertTableCharSet(TTblData& aTable);
  // CREATE TABLE aName LIKE aSource, the table aName filed already: the
  // columns, options, primary key, indexes and checks copied as the server
  // copies them, and the indexes it made for the source's foreign keys,
  // which are not copied.
  void CopyTableLike(const TTblData& aSource, const std::string& aName);
  void FileKey(std::unique_ptr<TDbObj> aObj, std::string_view aLog);

  // ---- ALTER TABLE's changes (mysql_tables.cpp), each as the server makes it
  // Where ADD, MODIFY and CHANGE put a column: FIRST, AFTER a column, or
  // (neither) where it stands.
  struct TColumnPlace {
    bool First = false;
    std::string After;
  };
  TColumnPlace ReadColumnPlace();
  void PlaceColumn(TTblData& aTable, TFldData* aColumn, const TColumnPlace& aPlace);
  // RENAME TABLE a TO b[, ...]: the current symbol is TABLE.
  void ParseRenameTable();
  // The table under its new name, with its keys, indexes and triggers, and
  // the foreign keys that reference it.
  void RenameTable(const std::string& aOld, const std::string& aNew);
  // DROP of a key, index, check or column.
  void ReadAlterDrop(TTblData& aTable);
  // The names the server gives the foreign keys a statement declared without
  // one: table_ibfk_n, n counted from 1 in the order written by CREATE TABLE
  // (whatever names of that form others have), on from the highest n of the
  // table's keys by ALTER TABLE. A later DROP FOREIGN KEY may use them.
  void NameUnnamedForeignKeys(std::string_view aTable, bool aCreated);
  // A foreign key about to be dropped (or renamed) leaves the index the
  // server made for it.
  void KeepForeignKeyIndex(const TCtrData& aForeignKey);
  // The foreign keys that reference the table named so.
  std::vector<TDbObj*> ForeignKeysTo(std::string_view aTable);
  // The keys, indexes and triggers of the table named so.
  std::vector<TDbObj*> PartsOf(std::string_view aTable);
  void DropColumn(TTblData& aTable, const std::string& aColumn);
  void RenameColumn(TTblData& aTable, const std::string& aOld, const std::string& aNew);
  // The column's name in the table's keys and indexes and in the foreign
  // keys that reference the table.
  void RenameColumnInKeys(TTblData& aTable, const std::string& aOld, const std::string& aNew);
  void RenameIndex(TTblData& aTable, const std::string& aOld, const std::string& aNew);
  // MODIFY and CHANGE: the column of that name made anew, in its place unless
  // aPlace moves it.
  void ReplaceColumn(TTblData& aTable, const std::string& aOld, std::unique_ptr<TFldData> aNew,
                     const TColumnPlace& aPlace);

  // ---- Views, triggers, routines (mysql_objects.cpp)
  void ParseView(TViwData* aView, const TCreatePrefix& aPrefix);
  void ParseTrigger(TTrgData* aTrigger);
  void ParseRoutine(bool aIsProcedure);
  void ReadRoutineParams(TPrcData& aPrc);
  void ReadRoutineOptions(TPrcData& aPrc);

  std::unique_ptr<TMySQLServerOptions> mysql_server_options_;
  TDbObj* ParsedObj = nullptr;  // the object ParseObjTxt is reading, else nil
  bool quoted_ = false;         // the current identifier was backquoted
  bool json_type_ = false;      // the column type just read was JSON
  int key_number_ = 0;          // the keys filed so far, numbering them in order
  int in_block_ = 0;            // depth of BEGIN ... END blocks being read
  std::string block_term_;      // the terminator outside the block being read
  // The keys, indexes and triggers of each table, by its name folded
  // (TablePartKey): what RemoveTableKeys takes. A script that dropped tables
  // it had made walked the three lists once a table. A filed trigger's text
  // read again may name another table: that lookup is made again.
  TTablePartsLookup table_parts_{&TablePartKey};
  static std::string TablePartKey(const TDbObj& aPart);
  // The foreign keys by the name of the table they reference, folded: what a
  // column renamed in that table renames in them.
  TListGroups foreign_keys_to_{&ForeignKeyTargetKey};
  static std::string ForeignKeyTargetKey(const TDbObj& aKey);
};

// The InterBase-style trigger type number of a MySQL trigger, from its timing
// and events: BEFORE INSERT 1, AFTER INSERT 2, BEFORE UPDATE 3, ...
int MySQLTriggerType(const TTrgData& aTrigger);

}  // namespace qln

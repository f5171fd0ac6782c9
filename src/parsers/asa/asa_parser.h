// The SQL Anywhere script parser: reads scripts in GO batches (a GO line at
// column 1 ends a batch; "%" and "//" start line comments) and the stored
// texts of SQL Anywhere views, procedures and triggers into the schema model,
// and reports every statement for the SQL Anywhere executor.
//
// Names keep their case; the owner goes to OwnUser, never into the name, and
// is DBA where none is written. Objects are filed under their bare names.
// Bodies of routines, triggers, views and events are kept as text: a body
// that opens with BEGIN runs to its matching END (so routines in one batch
// separated by ";" stay apart), any other body to the next GO line.
// The statements an update script writes (DROP, ALTER TABLE ADD / DROP /
// MODIFY / ALTER, CREATE OR REPLACE) take effect in the model, so a target
// script followed by its update script reads as the master.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/constraint.h"
#include "core/model/field_types.h"
#include "core/model/key_columns.h"
#include "core/model/list_lookup.h"
#include "core/model/model_fwd.h"
#include "parsers/sql/custom_sql_parser.h"

namespace qln {

class TEvtData;
class TEvtSdlData;

// owner "." name, with DBA for an empty owner: how SQL Anywhere names an
// object whatever user wrote it.
std::string ASAQualifiedName(std::string_view aOwner, std::string_view aName);

// The model type of a SQL Anywhere type name as the catalogue spells it
// (exact, lower case: "long varchar", "uniqueidentifier"); iftUnknown for a
// name that is none of the server's own types.
TDBFieldType ASATypeByName(std::string_view aName);

class TASAParser : public TCustomSQLParser {
 public:
  explicit TASAParser(TCustomExtract* aExtractor);
  ~TASAParser() override;

  std::string_view ClassName() const override { return "TASAParser"; }

  // ---- Entry points
  // The statement loop: every statement is handed to OnAddStatement. After an
  // error reading goes on at the next ";" or GO line.
  void ParseText() override;
  // Reads the stored text of a catalogue procedure, trigger or view into the
  // object itself (its parameters, events, columns). Other kinds: nothing.
  void ParseObjText(TDbObj* aObj);
  void ParseObjTxt(TDbObj* aObj) override { ParseObjText(aObj); }
  // Publications on their tables and columns, then the inherited links.
  void Link_Depend() override;
  // While a catalogue text is read, the message names the object.
  void ErrMsg(std::string_view msg) override;
  std::string GenTerm() const override { return "\r\ngo"; }
  std::string GenComment(std::string_view aComment) const override { return "% " + std::string(aComment); }

  bool QuotedIdent() const { return fQuotedIdent; }
  void SetQuotedIdent(bool aValue) { fQuotedIdent = aValue; }

  // ---- Scanner
  // A GO (any case) at column 1, followed by a blank, a line break or the end.
  bool IsTerm() override;
  void ScanSymbol() override;
  void AfterSymbol() override;
  bool SkipBlanksAndComments() override;
  bool ReadComment() override;
  // Reads at least one symbol, then until the current one is in the set.
  void SkipUntil(std::initializer_list<TSymbol> aSymbols) override;

 private:
  // ---- Scanner and text helpers (asa_parser.cpp)
  // Whether a GO line begins at text index aAt (0-based).
  bool GoLineAt(std::size_t aAt) const;
  // The text index (0-based) where the body that begins at aFrom ends: after
  // the END matching a BEGIN that opens it, else at the next GO line or the
  // end of the text. Where blocks nest past parser_text::kNestingLimit levels, aTooDeep
  // gets the index of the word that passes the limit (else npos).
  std::size_t BodyEnd(std::size_t aFrom, std::size_t& aTooDeep) const;
  // The body from the current symbol's first character (ReadBodyText): the
  // text up to its end, trimmed, a final ";" removed, line breaks CR LF. The
  // symbol after it becomes the current one. A body nested too deep is read
  // past all the same, with "Nesting too deep." where the limit is passed,
  // and gives nothing: its object is not filed.
  std::optional<std::string> ReadBodyText();
  // With "(" the current symbol: the text through its matching ")" (strings
  // and comments inside are text); the symbol after it becomes the current one.
  std::string ReadParenText();
  // Moves the scanner to text index aAt (0-based), counting lines.
  void MoveTo(std::size_t aAt);
  // The word of the current symbol (identifier or keyword) as written.
  std::string Word() const;
  bool IsWord(std::string_view aWord) const;
  bool SkipWord(std::string_view aWord);
  bool SkipSy(TSymbol aSy);
  bool AtName() const;
  bool AtStatementEnd() const;
  // Symbols up to the next ";", GO line or the end of the text.
  void SkipStatement();
  // A statement on a kind the model lacks, read to its end with one warning.
  void SkipUnheld(std::string_view aWhat, int aLine);
  // After a statement: an optional ";" and an optional GO line.
  void EndStatement();

  // ---- Names (asa_parser.cpp)
  std::string ReadNamePart();
  // owner.object[.field] into IdentUsrName, IdentObjName, IdentFldName; for
  // aThreePart a two-part name is object and field.
  void ReadObjectName(bool aThreePart = false);
  // [owner.]name into fOwnUser and the returned name; with aUseDefault an
  // empty owner is DBA. A string stands for a name too.
  std::string ReadQualifiedName(bool aUseDefault);
  TTblData* FindTable(std::string_view aName) const;
  // The owner of a table named by ReadQualifiedName(false): the one written,
  // else the model's table's, else DBA.
  std::string OwnerOf(std::string_view aTable) const;

  // ---- Statements (asa_parser.cpp)
  void ParseConnect();
  void ParseSet();
  void ParseGrant();
  void ParseComment();
  void ParseCreate();
  void ParseAlter();
  void ParseDrop();
  // Takes an object out of the model; a table takes its keys, indexes and
  // triggers with it: those whose table name is its name, letter case and
  // all.
  void RemoveObject(TDbObj* aObj);
  // A key's, index's or trigger's table name; what RemoveObject asks
  // table_parts_ by.
  static std::string TablePartKey(const TDbObj& aPart);

  // ---- Tables, columns, keys and indexes (asa_tables.cpp)
  void ParseCreateTable(bool aTemporary);
  // IN dbspace and PCTFREE n after a table or an index.
  void SkipStorageClauses();
  // A column: its name, type and attributes. Keys written with it go to aKeys.
  std::unique_ptr<TFldData> ParseColumn(TDbObj* aOwnerObj, const std::string& aTableName,
                                        const std::string& aOwner, std::vector<std::unique_ptr<TCtrData>>* aKeys);
  void ParseDataType(TFldData& aFld);
  void ParseLength(TFldData& aFld);
  void ParseColumnAttributes(TFldData& aFld, const std::string& aTableName, const std::string& aOwner,
                             std::vector<std::unique_ptr<TCtrData>>* aKeys);
  std::string ParseDefaultValue();
  void ParseColumnList(TKeyColumns* aList);
  // A table constraint from its kind word on (PRIMARY, UNIQUE, FOREIGN,
  // CHECK), named aName; a column's inline key when aColumn is given.
  std::unique_ptr<TCtrData> ParseConstraint(const std::string& aTableName, const std::string& aOwner,
                                            const std::string& aName, const TFldData* aColumn);
  void ParseForeignKeyRest(TCtrData& aCtr);
  TUDAction ParseReferentialAction();
  void ParseCreateIndex(bool aUnique);
  void ParseAlterTable();
  void DropColumn(TTblData& aTable, std::string_view aColumn);
  // ALTER TABLE ... RENAME: the table (its keys, indexes and triggers along,
  // the foreign keys that reference it following, their role names kept as
  // the server keeps them), a column or a constraint.
  void ParseAlterTableRename(TTblData* aTable);
  void RenameTable(TTblData& aTable, const std::string& aNew);
  void RenameColumn(TTblData& aTable, const std::string& aOld, const std::string& aNew);
  void DropConstraintWhere(std::string_view aTable, bool (*aMatch)(const TCtrData&, const void*),
                           const void* aArg);
  // Files a table constraint: into the model unless the model already holds
  // one under its key.
  void FileConstraint(std::unique_ptr<TCtrData> aCtr);

  // ---- Routines, triggers, views and other objects (asa_objects.cpp)
  void ParseProcedure(TPrcData* aProc, bool aIsProcedure, bool aLookup);
  void ParseParameters(TPrcData& aProc);
  void ParseTrigger(TTrgData* aTrigger);
  void ParseCreateView(TViwData* aView);
  void ParseCreateDomain();
  void ParseCreatePublication();
  void ParseCreateEvent();
  void ParseSchedule(TEvtSdlData& aSchedule);
  void ParseAlterEvent();
  void LinkPublicationDepends();
  // CREATE OR REPLACE: what the model holds under the key goes first.
  void ReplaceHeld(TObjList& aList, std::string_view aKey);

  // ---- State
  TDbObj* ParsedObj = nullptr;  // not owned: the object whose catalogue text is read
  bool fQuotedIdent = false;
  TObject* fStatement = nullptr;  // not owned: the statement record of the last report
  std::string fOwnUser;
  std::string IdentUsrName, IdentObjName, IdentFldName;
  TStatType stType = TStatType::stStatement;
  std::string stObjName;
  std::string stOwnName;
  TDbObject stDbObj = TDbObject::dboUnknown;
  TDbOperation stDbOper = TDbOperation::odbUnknown;
  bool or_replace_ = false;  // the CREATE being read said OR REPLACE
  int sy_start_ = 1;         // 1-based index of the current symbol's first character
  bool sy_quoted_ = false;   // the current identifier was written in double quotes
  // The keys, indexes and triggers of each table, by its name: what a
  // dropped table takes with it. A script that dropped tables it had made
  // walked the three lists once a table. A catalogue trigger's text read
  // again (ParseTrigger) moves a filed trigger: that lookup is made again.
  TTablePartsLookup table_parts_{&TablePartKey};
  // The keys and checks of each table by its name, letter case folded as
  // ALTER TABLE ... DROP matches them: a script that dropped a key a table
  // walked every key of the model for each.
  TListGroups constraints_by_table_{&FoldedTableKey};
  static std::string FoldedTableKey(const TDbObj& aConstraint);
  // The foreign keys by the table they reference, letter case folded: what
  // follows a renamed table or column.
  TListGroups foreign_keys_to_{&FoldedReferencedTableKey};
  static std::string FoldedReferencedTableKey(const TDbObj& aConstraint);
};

}  // namespace qln

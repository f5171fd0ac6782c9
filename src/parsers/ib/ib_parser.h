// The InterBase/Firebird script parser: reads scripts in the form the isql tool
// accepts (CONNECT and CREATE DATABASE with their options, SET TERM blocks, SET
// SQL DIALECT, SET AUTODDL, SET NAMES, SET GENERATOR and the DDL of every
// InterBase/Firebird object kind) into the model, and reports every statement
// an executor runs through OnAddStatement.
//
// Keywords are filtered by the server version at every lookup, so TYPE is a
// plain name for InterBase 5 and a keyword for InterBase 6. The SQL dialect a
// script sets decides from then on whether double-quoted text is a name.
//
// Bodies (procedures, triggers, views, checks, computed columns, expression
// indexes) go through ReadObjBody, which here stores their text; the body
// parser derived from this class reads them and records what they use.
//
// Firebird 3 objects the model has no kind for (PSQL functions, packages,
// routines and triggers of an external engine, DDL triggers, DDL privileges)
// are read to their terminator and reported, and a warning says they were left
// out of the model.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/model/list_lookup.h"
#include "core/options/ib_options.h"
#include "parsers/sql/custom_sql_parser.h"

namespace qln {

class TCtrData;
class TKeyColumns;
class TTblData;

class TIbParser : public TCustomSQLParser {
 public:
  // SQL dialect 1; the owner sets the server version before parsing.
  explicit TIbParser(TCustomExtract* aExtractor);
  ~TIbParser() override;

  std::string_view ClassName() const override { return "TIbParser"; }

  // ---- Entry points. Each run starts with the terminator ";" and AutoDDL on,
  // whatever an earlier run left. ParseScript also starts in SQL dialect 1 and
  // hands the parser's server options to the model afterwards; ParseFile (the
  // script readers' call) keeps the dialect the reader gave and hands the
  // script's dialect, character set and page size to the model.
  bool ParseFile(const std::string& aFileName, TCustomObjs* aObjs) override;
  void ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs) override;
  // The statement loop; polls TerminateRequested between statements.
  void ParseText() override;
  // Grants classified, indexes that only repeat a key removed, the links of
  // the SQL base, and columns linked to their domains.
  void Link_Depend() override;

  // ---- Scanning
  // Names, keywords, numbers, parentheses and commas read without the
  // framework's layers of rules (ReadPlainSymbols); every other symbol
  // through them.
  void NextSymbol() override;
  // Character-set introducers (_UTF8), the hexadecimal and binary literals of
  // Firebird 2.5 and 3, and the negated comparisons (^= ~= !< !>), before the
  // SQL base scanner.
  void ScanSymbol() override;
  // A comment, and the database's character set where the comment is the
  // commented-out CREATE DATABASE that opens an isql-fb metadata extract.
  bool ReadComment() override;
  // In SQL dialect 3 a double-quoted text is a name, its letter case kept.
  void AfterSymbol() override;
  // A word is a keyword only when the server version reserves it.
  TSymbol FindResWord() override;
  // The position, and the table and column being read.
  std::string GetScriptInfo() override;
  // In SQL dialect 3 a name the server version cannot take as it stands gets
  // double quotes.
  std::string QuoteIdent(std::string_view aIdent) override;

  // ---- Grammar the body parser shares
  // The body of a procedure, trigger, view, check constraint or computed
  // column (aBegPos: where its text starts, -1 for right after the current
  // symbol). Here the text is stored: to the terminator for views, routines
  // and triggers, a balanced parenthesis for expressions. At the call the
  // current symbol is AS or CHECK (COMPUTED or BY for an index); for a
  // column it is the "(" of the expression.
  virtual void ReadObjBody(TDbObj* aObj, int aBegPos);
  // The value of a DEFAULT clause as its source text; the current symbol is the
  // value's first, and the symbol after the value is current afterwards.
  virtual void ReadDefaultValue(TDbObj* aObj, std::string& aText);
  // A data type with its options into aFld; aDomain is given when the type is
  // a domain's (its CONSTRAINT and CHECK are the domain's check).
  void ReadDataType(TFldData* aFld, TDmnData* aDomain);
  // EXECUTE BLOCK [(parameters)] [RETURNS (...)] AS body: read into a scratch
  // procedure that is freed, and reported as a statement.
  void ParseExecuteBlock();
  // The same without the statement's end: for a block met inside a body.
  void ReadExecuteBlock();

  TIBServerOptions& IBServerOptions() { return ib_server_options_; }
  const TIBServerOptions& IBServerOptions() const { return ib_server_options_; }

  std::string TableName;  // the table a CREATE TABLE is reading; empty otherwise
  std::string FieldName;  // the column most recently read
  bool AutoDDL = true;    // SET AUTODDL

 protected:
  // The current symbol is `word`: an identifier, or a keyword where the
  // server version reserves it (case ignored; a quoted name never matches).
  bool IsWord(std::string_view word) const;
  // Reports the statement that ends at the current symbol; fStatement is what
  // the handler made of it.
  void Report(TStatType aTyp, const std::string& aName, TDbObject aKind, TDbOperation aOperation,
              const std::string& aOwner = {});
  // Ends a statement: whatever stands before its terminator is an error and
  // skipped; at the terminator the statement is reported and the terminator
  // read. A statement the text ends inside is an error and not reported.
  void EndStatement(TStatType aTyp, const std::string& aName, TDbObject aKind, TDbOperation aOperation,
                    const std::string& aOwner = {});

  // Whether an error was recorded since the current statement began.
  bool ErrorsInStatement() const;
  // Whether the word after the current symbol (past blanks and comments) is
  // `word`, looking at the text only: nothing is read or reported.
  bool NextWordIs(std::string_view word) const;
  // After the scanner is set back to a saved state: whether its current
  // identifier was written in double quotes.
  void RecheckQuoted();

  TObject* fStatement = nullptr;  // not owned: the handler's object for the last statement reported

  // The text ReadObjBody stores for aObj, from aBegPos to the current symbol.
  // A view, procedure or trigger runs to its statement's terminator, the
  // comments before it included, as the server keeps their source.
  std::string BodyTextFrom(const TDbObj& aObj, int aBegPos);

  // ---- Bodies that wait for their table
  // A computed column or check read in CREATE TABLE or ALTER TABLE ADD may use
  // columns the statement gives its table after it, and the table is filed
  // only at the statement's end: while the statement is read such a body's
  // text is taken (WaitForTable), and its body parsed in place, once, when
  // the statement's objects are in the model.
  bool WaitsForItsTable(const TDbObj& aObj) const;
  // Takes the text of a waiting body whose reading starts at the current symbol.
  void WaitForTable(TDbObj* aObj, int aBegPos);
  // The body parser reads aObj's body in the script from the symbol ReadObjBody
  // starts at; the script parser reads none.
  virtual void ParseBodyInScript(TDbObj* /*aObj*/) {}

 private:
  // ---- Runs
  void StartRun();
  void HandScriptOptionsToModel();

  // ---- Scanner pieces
  bool HexLiterals() const;
  // `ch` begins a hexadecimal number (0x1F) or a binary string (x'41'): only
  // in the server versions that have them.
  bool AtHexInteger() const;
  bool AtBinaryString() const { return (ch == u'x' || ch == u'X') && PeekCh() == u'\'' && HexLiterals(); }
  void ScanCharsetIntroducer();
  void ScanHexInteger();
  void ScanBinaryString();
  bool ScanNegatedComparison();
  // After a comment read: the database's character set when the comment holds
  // the CREATE DATABASE an extract writes commented out.
  void NoteCommentedCharSet();
  // The source text of the current symbol.
  std::string SymbolText() const;

  // ---- Shared pieces
  // A name (identifier) into aName and the next symbol read; false (and an
  // error) when the current symbol is none.
  bool ReadName(std::string& aName);
  // name {"." name}: the parts of a qualified name.
  bool ReadQualifiedName(std::vector<std::string>& aParts);
  // "(" name {, name} ")".
  void ReadColumnList(TKeyColumns& aColumns);
  void ReadNameList(std::vector<std::string>& aNames);
  // Skips a parenthesised group from its "(" through its ")".
  void SkipParenthesised();
  void NotModelled(std::string_view aKind, const std::string& aName);

  // ---- The dependency pass (ib_parser_links.cpp)
  void ClassifyGrants();
  // An index of a key's own name, table and columns goes: the key makes it.
  void RemoveIndexesOfKeys();
  void MakePrimaryKeyColumnsNotNull();
  void LinkColumnsToDomains();
  // A foreign key written without referenced columns gets those of the
  // referenced table's primary key.
  void CompleteForeignKeyReferences();

  // ---- Statements
  void ParseStatement();
  void ParseCreate();
  // What CREATE makes, the current symbol its kind (TABLE, VIEW, ...).
  void ParseCreateKind();
  // RECREATE: the object of that name goes as DROP takes it (its grants and
  // comment too), and the statement makes it again as CREATE does.
  void ParseRecreate();
  // The words DROP (or, with aRecreate, RECREATE) names a kind of object
  // with, read up to the object's name; dboUnknown for words that name no
  // kind the statement takes.
  TDbObject ReadKindWords(bool aRecreate);
  void ParseCreateOrAlter();
  void ParseAlter();
  void ParseDrop();
  void ParseDeclare();
  void ParseSet();
  void ParseSetTerm();
  void ParseSetSqlDialect();
  void ParseSetGenerator();
  void ParseConnect(bool aCreateDatabase);
  void ParseAlterDatabase();
  void ParseCommit();
  void ParseDml(TStatType aTyp, TDbOperation aOperation);
  void ParseExecute();

  // ---- Tables, columns, keys and indexes (ib_parser_tables.cpp)
  void ParseCreateTable(bool aGlobalTemporary);
  // GLOBAL TEMPORARY TABLE ...: the current symbol is GLOBAL.
  void ParseCreateGlobalTemporaryTable();
  void ParseTableElement(TTblData& aTable);
  // A column: its name (the current symbol) and data type with options.
  std::unique_ptr<TFldData> ParseColumnDef(const std::string& aTable, int aPosition);
  void ParseAlterTable();
  struct TClauseReport {
    TDbObject Kind = TDbObject::dboUnknown;
    TDbOperation Operation = TDbOperation::odbUnknown;
    std::string Name;
    std::string Owner;
  };
  TClauseReport ParseAlterTableClause(const std::string& aTable);
  // An ALTER TABLE clause ends here and its statement has no error so far:
  // only a clause read whole changes the model (one cut short may name
  // another object or say another thing).
  bool ClauseReadWhole() const;
  // ALTER [COLUMN] c: TO a new name, POSITION, TYPE, SET or DROP DEFAULT,
  // SET or DROP NOT NULL, COMPUTED BY; what else the clause says is passed over.
  void ReadAlterColumnClause(const std::string& aTable, const std::string& aColumn);
  // The column under a new name, in the table's keys and indexes too.
  void RenameColumn(TTblData& aTable, TFldData& aColumn, const std::string& aName);
  void ChangeColumnType(TFldData& aColumn, const TFldData& aType);
  // SET DEFAULT v, DROP DEFAULT, SET NOT NULL or DROP NOT NULL (Firebird 3)
  // at the current symbol, the words ALTER COLUMN and ALTER DOMAIN share:
  // read, and made to aInto when aApply() then holds; false (nothing read)
  // at any other words.
  bool ReadDefaultOrNullChange(TFldData& aInto, const std::function<bool()>& aApply);
  // aType's type given to aField, its expression (a computed column's) kept;
  // with aKeepsCharSet its character set and collation too where aType names
  // none (a column's; a domain takes those of its new type).
  static void TakeType(TFldData& aField, const TFldData& aType, bool aKeepsCharSet);
  // A key or check: the current symbol is CHECK, FOREIGN, PRIMARY, UNIQUE or
  // REFERENCES. aColumn is set for a column constraint.
  TClauseReport ParseConstraint(const std::string& aTable, const std::string& aName, const std::string& aColumn);
  void ParseReferences(TCtrData& aKey);
  void ParseUsingIndex(TCtrData& aKey);
  // A second primary key of a table is turned away with its warnings; true when
  // the key may be filed.
  bool AcceptPrimaryKey(TCtrData& aKey);
  // The primary key the model holds for a table (nil when none), through
  // primary_keys_: a walk through every constraint for each key would make
  // reading a script of many tables quadratic.
  const TCtrData* FindPrimaryKey(const std::string& aTable);
  void ParseCreateIndex();
  void ParseAlterIndex();
  void ParseCreateDomain();
  // ALTER DOMAIN: a check added ([CONSTRAINT] CHECK, as isql's extract adds
  // every domain's check) or dropped, a default set or dropped, NOT NULL set
  // or dropped, a new type and a new name reach the model.
  void ParseAlterDomain();
  // The domain under a new name, the columns on it too.
  void RenameDomain(TDmnData& aDomain, const std::string& aName);

  // ---- Data types (ib_parser_types.cpp)
  void ReadTypeProper(TFldData* aFld);
  void ReadLength(TFldData* aFld);
  void ReadBlob(TFldData* aFld);
  void ReadBlobSubType(TFldData* aFld);
  void ReadCharacterSet(TFldData* aFld);
  void ReadArrayBounds(TFldData* aFld);
  void ReadColumnOptions(TFldData* aFld, TDmnData* aDomain);
  void ReadIdentity(TFldData* aFld);
  void ReadDomainCheck(TFldData* aFld);
  void ReadColumnConstraint(TFldData* aFld);
  // The body of a computed column (current symbol COMPUTED).
  void ReadComputedBy(TFldData* aFld);

  // ---- Routines, triggers, views (ib_parser_routines.cpp)
  void ParseView(bool aOrAlter);
  std::vector<std::string> ReadSelectListNames();
  std::vector<std::string> SelectedRelationColumns(
      const std::vector<std::pair<std::size_t, std::string>>& aStars);
  void ParseProcedure(bool aAlter);
  void ParseParams(TPrcData& aProc, bool aReturns);
  // The statement a trigger comes in: CREATE makes it; CREATE OR ALTER alters
  // the trigger the model holds, else makes it; ALTER does the same, and may
  // give only the body or the state of a trigger the parser has not seen (an
  // update script read without its target model).
  enum class TTriggerStatement { tsCreate, tsCreateOrAlter, tsAlter };
  void ParseTrigger(TTriggerStatement aStatement);
  void ParseExternalFunction();
  // A Firebird 3 routine or package the model has no kind for.
  void ParseNotModelledRoutine(std::string_view aKind, TDbObject aObjKind, TDbOperation aOperation);
  // Reads through the balanced parentheses at the current "(".
  void ReadBalancedExpression();

  // ---- Exceptions, generators, roles
  void ParseException(bool aAlter);
  void ParseGenerator();
  void ParseAlterSequence();
  // At START, RESTART or INCREMENT: the option's words and its signed value,
  // which is returned (empty when it is no integer).
  std::string ReadSequenceValue();
  void ParseCreateRole();

  // ---- Privileges and descriptions (ib_parser_grants.cpp, ib_parser_descriptions.cpp)
  struct TGrantRead;
  void ParseGrant();
  void ParseRevoke();
  // CREATE, ALTER ANY or DROP ANY and the kind they are on (Firebird 3); false
  // when the current symbol begins none.
  bool ReadDDLPrivilege(std::string& aWords);
  // The privileges (or the role), the object and the grantees after
  // aGranteesWord (TO or FROM): what GRANT and REVOKE name alike. What names
  // an object or grantee the model keeps no grants of goes to aLeftOut.
  void ReadGrantTerms(TGrantRead& aGrant, TSymbol aGranteesWord, std::string& aLeftOut);
  void FileGrant(const TGrantRead& aGrant);
  // What a REVOKE takes from the model's grants, as the server does.
  void Revoke(const TGrantRead& aRevoke, bool aOptionOnly);
  void ParseDescribe();
  void ParseCommentOn();
  // ---- Drops (ib_parser_drops.cpp): what the server takes out with a DROP
  // The object the model holds under that kind and name; nil when none.
  TDbObj* FindDropped(TDbObject aKind, const std::string& aName) const;
  // The object (nothing when the model lacks it) with what goes with it: a
  // table's or view's keys, checks, indexes and triggers, and the grants on
  // it or held by it.
  void DropObject(TDbObject aKind, const std::string& aName);
  void AddGrantsGoingWith(const TDbObj& aObj, std::vector<TDbObj*>& aGone);
  // ALTER TABLE ... DROP: the column with its keys and the checks that read
  // it; a key or check by its name, or by the name the server gave it.
  void DropColumn(TTblData& aTable, const std::string& aColumn);
  void DropConstraint(const std::string& aTable, const std::string& aName);
  // Bodies of objects about to be freed are not read at the statement's end.
  void ForgetWaitingBodies(const std::vector<TDbObj*>& aGone, const TDbObj* aColumn);
  // A key, index or trigger is held under its table's (or view's) name.
  static std::string TablePartKey(const TDbObj& aPart);

  // ---- Waiting bodies (ib_parser_tables.cpp)
  // Each body waiting since the statement began, parsed where it stands in
  // the script; the scanner is back where it was afterwards.
  void ReadWaitingBodies();
  // What became of an object whose body may wait: filed as aFiled, or turned
  // away and handed back as aRefused (kept until its body is read), or gone.
  void ObjectFiled(const TDbObj* aRead, const TDbObj* aFiled, std::unique_ptr<TDbObj> aRefused);

  TIBServerOptions ib_server_options_;
  TTablePartsLookup table_parts_{&TablePartKey};
  // The names of grantees other than users (procedures, triggers, views,
  // roles): a drop of an object of such a name looks for the grants it held,
  // through the grants by grantee (a script dropping thousands of procedures
  // that held grants walked every grant for each).
  std::unordered_set<std::string> object_grantees_;
  TListGroups grants_by_grantee_{&GranteeKey};
  static std::string GranteeKey(const TDbObj& aGrant);
  // Table name -> list key of its primary key in the model primary_keys_model_,
  // built from the model at a run's first key and kept as keys are filed. An
  // entry is checked against the model when used, since a statement may drop
  // the key or its table, or the model may refuse it.
  std::unordered_map<std::string, std::string> primary_keys_;
  const TCustomObjs* primary_keys_model_ = nullptr;
  bool sy_quoted_ = false;             // the current identifier was written in double quotes
  bool reading_table_column_ = false;  // column constraints belong to the column being read
  std::size_t statement_msgs_ = 0;     // messages listed before the current statement began
  struct TWaitingBody {
    TDbObj* Obj;               // not owned: a column or check of the statement
    TScannerState At;          // where ReadObjBody began reading it
    std::string Table, Field;  // TableName and FieldName then, for the messages
  };
  bool bodies_wait_ = false;  // computed columns and checks read now wait for their table
  std::vector<TWaitingBody> waiting_bodies_;
  // Objects the model turned away whose bodies still wait: read, then freed.
  std::vector<std::unique_ptr<TDbObj>> waiting_refused_;
};

}  // namespace qln

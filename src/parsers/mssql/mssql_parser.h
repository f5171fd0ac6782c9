// The T-SQL script parser: reads SQL Server scripts (GO batches) and the texts
// a SQL Server catalogue stores into the schema model, and splits a script
// into the batches an executor runs.
//
// What it adds to the SQL parser base:
//   - the T-SQL scanner: the batch word GO, bracketed names ([a b], "]]"
//     standing for "]"), "#temp" and "##temp" names, N'...' strings, 0x...
//     binary literals, $10 money literals, labels, nested block comments, the
//     two-word END CONVERSATION, and "double-quoted" names under SET
//     QUOTED_IDENTIFIER ON;
//   - multi-part names (server.database.owner.object[.column]) with the
//     owner "dbo" where none is written, upper-cased as the model stores them
//     unless the model's compare option CaseSensitiveIdentifiers is set;
//   - the batch loop: one statement reported per GO batch, with the type,
//     kind, operation and names of its last statement;
//   - tables with their columns, data types, identity and computed columns,
//     defaults, keys, checks and filegroups; indexes and XML indexes; ALTER
//     TABLE; user types (CREATE TYPE ... FROM, sp_addtype), rules, bound
//     defaults and sp_bindrule; SET and the one-line statements.
//
//   - views, procedures, functions and triggers with their bodies, read as
//     statements: what a body reads (its FROM sources, the functions it
//     calls) is recorded, and read again once the whole input is known;
//     statements in a body change nothing in the model; GRANT, REVOKE,
//     DENY, DROP, descriptions, dynamic SQL, databases and schemas.
//
// One family: Sybase ASE's parser is this parser made with ASE's traits
// (TTSqlTraits: its keyword table, name characters, no default owner, no
// second pass) and overriding the virtual grammar operations where ASE's
// grammar differs (its column defaults, constraint and index options, ...).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/keywords/res_word.h"
#include "core/model/field_types.h"
#include "core/model/list_lookup.h"
#include "core/model/model_fwd.h"
#include "core/vocabulary/types.h"
#include "parsers/sql/custom_sql_parser.h"
#include "rtl/compact_string.h"

namespace qln {

class TCtrData;
class TIndexOptions;
class TKeyColumns;
enum class TUDAction : std::uint8_t;

// What tells the members of the T-SQL family apart as data.
struct TTSqlTraits {
  TDatabaseType Dialect;
  std::span<const TResWordSymb> ResWords;
  // The letters 192-255 and U+0410-U+044F belong to names.
  bool WideLetters;
  // "#" starts a temporary table's name before any name character; false:
  // only before a letter.
  bool TempNameBeforeAnyChar;
  // The owner of a name written without one; empty: none.
  std::string_view DefaultOwner;
  // Bodies are read again once all input of a run is known, so that each
  // records what it reads wherever the script defines it.
  bool SecondPass;
  // The child parser (statements in string literals) is made whenever the
  // parser has a model; false: only when it has a reader.
  bool ChildWithModel;
  // A body records the tables, views and routines it reads, a trigger
  // depends on its table and an index on the view it indexes; false: only
  // the column bindings link objects.
  bool BodyDependencies;
  // A ";" with no statement is passed over in a BEGIN ... END block; false:
  // only one directly after a statement is.
  bool LooseSemicolons;
  // An object's owner is its schema; false: only its OwnUser.
  bool OwnerIsSchema;
  // SET TRANSACTION ISOLATION LEVEL also takes the level's number.
  bool NumberedIsolationLevels;
  // ALTER TABLE ... DROP name drops a column; false: a constraint.
  bool BareDropIsColumn;
  // Blanks at the ends of a body's lines are dropped; false: the body is
  // kept as written.
  bool TrimBodyLines;
};

class TMSSQLParser : public TCustomSQLParser {
 public:
  explicit TMSSQLParser(TCustomExtract* aExtractor);
  ~TMSSQLParser() override;

  std::string_view ClassName() const override { return "TMSSQLParser"; }

  // ---- Entry points
  // Each text starts with QUOTED_IDENTIFIER off, as a new connection of the
  // server's own tools does.
  bool ParseFile(const std::string& aFileName, TCustomObjs* aObjs) override;
  // The script, then (unless a reader runs it, which does so once after its
  // last file) the second pass over bodies and the dependency links.
  void ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs) override;
  // The batch loop: one statement reported per GO batch.
  void ParseText() override;
  // The second pass over views, once per run when a script was read since
  // the last one; the structural links; each table column on its user type,
  // rule and bound default; each trigger on its table; each index on the
  // view it indexes.
  void Link_Depend() override;
  // A view's, routine's or trigger's body read again, recording what it
  // uses; its messages were given when the script was read.
  void ParseObjBody(TDbObj* aObj) override;
  // Reads one object of a SQL Server catalogue: an index's or constraint's
  // column list given as one text ("[a] ASC, [b] DESC"), a default
  // constraint's stored body ("((0))" becomes "(0)"), a rule's or bound
  // default's, view's, routine's or trigger's CREATE text (Text) into that
  // object.
  virtual void ParseObjText(TDbObj* aObj);
  // Begins a reader's run: QUOTED_IDENTIFIER off, nothing of an earlier run
  // left for the second pass.
  void StartRun();
  std::string QuoteIdent(std::string_view aIdent) override;
  // In a child parser the owner's list; while a stored object text is read,
  // the message names the object.
  void ErrMsg(std::string_view msg) override;

  // ---- State
  bool QuotedIdent() const { return quoted_ident_; }
  void SetQuotedIdent(bool value) { quoted_ident_ = value; }
  bool AnsiNulls = false;       // SET ANSI_NULLS; handed to the child parser
  bool UnicodeStr = false;      // the last string literal was N'...'
  TDbObj* ParsedObj = nullptr;  // not owned: the object whose stored text is read
  bool ParseBody = true;        // statement bodies are read
  // The parts of the last name ReadObjectName read.
  std::string IdentRplName, IdentDb_Name, IdentUsrName, IdentObjName, IdentFldName;
  // What the batch being read is reported as: the values of its last statement.
  TStatType stType = TStatType::stStatement;
  std::string stObjName;
  TDbObject stDbObj = TDbObject::dboUnknown;
  TDbOperation stDbOper = TDbOperation::odbUnknown;
  std::string stOwnName;
  TObject* Statement() const { return statement_; }  // not owned: the last batch's record

  // ---- Scanner
  void NextSymbol() override;
  void ScanSymbol() override;
  // Labels, the bare word GO, "double-quoted" names, END CONVERSATION.
  void AfterSymbol() override;
  // "--" to the end of the line; "/* */", which nest.
  bool ReadComment() override;
  void ReadIdent() override;
  int SyLine = 1;  // line where the current symbol begins
  int SyCol = 1;   // its column

  // ---- Names
  // server.database.owner.object, and for aKind dboIndex or dboField a
  // trailing column (t.c names column c of table t) into the Ident* fields.
  void ReadObjectName(TDbObject aKind, bool aDefaultOwner = true);
  // One to three parts ("*" last), no default owner.
  void ReadThreePartName(std::string& aDatabase, std::string& aOwner, std::string& aName);
  // The last of one to three parts; aBracketed: written in brackets or quotes.
  void ReadColumnName(std::string& aName, bool& aBracketed);
  void ReadFieldName(TFldData& aColumn);
  // Comma-separated column names, in parentheses when "(" comes first, into
  // aList when given; a name with ASC or DESC carries a field of that
  // IndexSortType (1, 2), a bare name none.
  void ReadColumnList(TKeyColumns* aList);
  // The name as the model stores it: upper-cased (ASCII letters) unless the
  // model keeps the case of names.
  std::string FoldName(std::string_view aName) const;
  // FoldName on the name where it stands, keeping its buffer.
  void FoldNameInPlace(std::string& aName) const;

  // ---- Statements
  // One statement; aObj is the routine, trigger or view whose body is read
  // (nil at script level). False when the statement was unknown.
  bool ParseStatement(TDbObj* aObj);
  virtual bool IsStatementStart() const;
  // A word that begins a statement (not a name: a name may be a procedure's).
  bool IsStatementStartWord() const;
  // CREATE, DROP, EXEC, GRANT ...: a statement that may change the model.
  bool ChangesModel();
  // LOGIN, ASSEMBLY, QUEUE ...: a CREATE of the server's objects.
  bool IsServerObjectWord();

 protected:
  // A member of the family with its own traits.
  TMSSQLParser(TCustomExtract* aExtractor, const TTSqlTraits& aTraits);
  const TTSqlTraits& Traits() const { return traits_; }

  // The schema of the last name read: its owner, where owners are schemas.
  std::string OwnerSchema() const { return traits_.OwnerIsSchema ? IdentUsrName : std::string(); }

  // ---- The model's options the family reads from its own dialect's record
  virtual bool CaseSensitiveNames() const;
  virtual bool IgnoreFileGroup() const;
  virtual std::string ServerCollation() const;

  // The table a constraint or column is read for: the model's (or the new)
  // table when there is one, and its schema and name as written.
  struct TTableRef {
    TTblData* Table = nullptr;  // not owned
    std::string Schema;
    std::string Name;
  };

  // A member's own statements and system procedures, tried before the
  // family's: true when read.
  virtual bool ParseDialectStatement(TDbObj* /*aObj*/) { return false; }
  virtual bool ParseDialectProcedure(const std::string& /*aName*/, TDbObj* /*aObj*/) { return false; }
  // After CREATE: true when the member read the statement.
  virtual bool ParseDialectCreate() { return false; }
  // An operand of the member's own (a message function); true when read.
  virtual bool ParseDialectFactor(TDbObj* /*aObj*/) { return false; }
  // The clauses after a routine's WITH options; true when the routine has
  // no body (an external one).
  virtual bool ParseRoutineClauses(TPrcData& /*aRoutine*/) { return false; }
  // A foreign key's references once read (its columns may be implied).
  virtual void CompleteReferences(TCtrData& /*aKey*/) {}
  // A name the server made up for a constraint is no name of the script's.
  virtual void CheckConstraintSysName(TCtrData& aConstraint);
  // DEFAULT of a column definition (the symbol after DEFAULT is current).
  virtual void ParseColumnDefault(TFldData& aColumn, bool aRegister);
  // An ALTER TABLE form the family does not know; the symbol after the
  // table's name is current.
  virtual void ParseAlterTableOther(const TTableRef& aTable);

  // ---- Tables (mssql_tables.cpp); aRegister: the constraints read are
  // filed (false for local temporary and scratch tables)
  virtual void ParseCreateTable(TTblData* aTable);
  virtual void ParseColumnDef(TTblData* aTable, bool aRegister);
  virtual void ParseDataType(TFldData& aColumn, bool aRegister, bool aAllowComputed);
  virtual void ParseColumnOptions(TFldData& aColumn, bool aRegister);
  virtual TDBFieldType ReadTypeWord();
  // A simple expression as written, doubled outer parentheses removed.
  virtual std::string ReadDefaultExpr();
  virtual void ParseNamedConstraint(bool aRegister, std::unique_ptr<TCtrData> aConstraint, bool aWithNoCheck,
                                    bool aWithCheck, TFldData* aColumn, const TTableRef& aTable);
  virtual void ParseConstraint(bool aRegister, std::unique_ptr<TCtrData> aConstraint,
                               const TTableRef& aTable);
  virtual void ParseAlterTable();

  // ---- Indexes (mssql_indexes.cpp)
  virtual void ParseIndexOptions(TIndexOptions& aOptions);
  virtual void ParseCreateIndex(bool aUnique, bool aClustered);
  virtual void ParseCreateXmlIndex();
  virtual void ReadFileGroup(TCompactString& aFileGroup);

  // ---- User types, rules and defaults (mssql_types.cpp)
  virtual void ParseCreateType();
  virtual void ParseAddType();
  virtual void ParseBindRule();
  virtual void ParseCreateRule(TRulData* aRule);
  virtual void ParseCreateDefault(TDefData* aDefault);

  // ---- Dispatch (mssql_parser.cpp)
  virtual void ParseCreate(TDbObj* aObj);
  virtual void ParseAlter(TDbObj* aObj);
  virtual void ParseExec(TDbObj* aObj);
  virtual void ParseSetStatement(TDbObj* aObj);

  // A query, recording what it uses for aObj (a view's body in the second
  // pass).
  virtual void ParseQuery(TDbObj& aObj);

  // ---- Views, routines, triggers and DROP (mssql_objects.cpp). aView,
  // aRoutine, aTrigger: the object whose stored text is read, else nil.
  virtual void ParseCreateView(TViwData* aView, bool aAlter);
  virtual void ParseCreateProcedure(TPrcData* aRoutine, bool aFunction, bool aAlter);
  virtual void ParseParameters(TPrcData& aRoutine);
  virtual void ParseCreateTrigger(TTrgData* aTrigger, bool aAlter);
  // A DROP removes the object from the model, a table or view with its keys,
  // indexes and triggers.
  virtual void ParseDrop();
  // GRANT and REVOKE change the model's grants (aBody: in a body, which runs
  // later: read only); DENY is read.
  virtual void ParseGrant(bool aBody);
  // GRANT privileges [ON object] TO grantee, from the privileges on.
  void ParseGrantPrivileges(bool aBody);
  virtual void ParseRevoke(bool aBody);
  virtual void ParseDeny();
  // The database's name goes to the connection the script names, its
  // collation to the model.
  virtual void ParseCreateDatabase();
  virtual void ParseCreateSchema();
  // sp_addextendedproperty: MS_Description of the object its levels name.
  virtual void ParseAddExtendedProperty();
  // sp_executesql: a statement in a string literal, read by the child parser.
  virtual void ParseExecuteSql();
  virtual void ParseDropType();
  virtual void ParseDbOption();
  // Logins, users, assemblies, certificates, message types, contracts,
  // queues and services: read, not held in the model.
  virtual void ParseServerObject(bool aAlter);
  // An XML schema collection is a user type of the model; XML INDEX.
  virtual void ParseCreateXml();
  virtual void ParseAlterDatabase();

  // Hands a statement held in a string to the child parser, which files
  // what it reads in this parser's model and reports its errors here.
  void ParseInChildParser(const std::string& aText);
  // A new parser of the same member, for the child.
  virtual std::unique_ptr<TMSSQLParser> NewChildParser() const;

  // ---- Shared by the members' own statements
  // A procedure called without EXEC, or after it, with its arguments.
  void ParseProcedureCall(TDbObj* aObj, bool aAfterExec);
  void ParseCallArguments(TDbObj* aObj);
  // Skips to the end of the batch; with aWhat a warning names the statement.
  void SkipStatement(std::string_view aWhat = {});
  void ParseExpression(TDbObj* aObj);
  std::string ReadSimpleExprText();
  TFldData* FindTableColumn(const TTableRef& aTable, std::string_view aColumn) const;
  bool in_body_ = false;  // a statement of a body is read: it changes nothing

 private:
  // ---- Scanner helpers (mssql_scanner.cpp)
  bool AtBatchWord();
  bool IsNameStart(char16_t c) const;
  bool IsNameChar(char16_t c) const;
  void ScanWord();
  void ScanBracketedName();
  void ScanHexLiteral();
  void ScanBang();
  bool SkipBlanksBefore(char16_t c);

  // ---- Statement helpers (mssql_parser.cpp)
  void ParseBatch();
  // ALTER or CREATE OR ALTER of a view, routine or trigger.
  void ParseAlterObject();
  void ResetStatementFields();
  void ParseOneLineStatement();
  // BULK INSERT, MERGE, THROW: read to the statement's end, one warning.
  void ParseUnreadStatement();
  // From the current word on: it, the keywords after it and the name that
  // follows them (DROP TABLE DBO.T), for a warning.
  std::string StatementWords();
  void ExpectOnOff(std::string_view aMessage);
  // The text is read to its end (a character reported as invalid stops the
  // scanner too, but not at the end).
  bool AtTextEnd() const;

  // ---- Expressions read as text
  void SkipSimpleExpr() { ParseSimpleExpr(nullptr); }
  void SkipParenthesized();
  // To the next ";" outside parentheses, or the end of the batch.
  std::string ReadTextToStatementEnd();
  // The source from a symbol's start to the end of the last symbol read,
  // trimmed: comments after that symbol are not part of it.
  std::string TextFrom(int aBegPos) const;
  // A view's, routine's or trigger's body from aBegPos as the model keeps it.
  std::string BodyText(int aBegPos) const;

  // ---- Tables (mssql_tables.cpp)
  void ParseTableElements(TTblData& aTable, bool aRegister);
  void ParseInlineIndex(TTblData& aTable, bool aRegister);
  TTableRef TableRefOf(TTblData& aTable) const;
  std::unique_ptr<TCtrData> NewConstraint(const TTableRef& aTable);
  // Files a constraint or index: held back while CREATE TABLE reads its
  // table (filed after the table, and not at all when the table is
  // refused), else at once.
  void FileObject(std::unique_ptr<TDbObj> aObj);
  // Whether "(" is the next character after blanks (before the scanner reads it).
  bool ParenthesisFollows() const;
  void MakeKeyColumnsNotNull(const TCtrData& aKey, const TTableRef& aTable);
  TUDAction ReadFkAction();
  void ParseAlterTableAdd(const TTableRef& aTable, bool aWithCheck, bool aWithNoCheck);
  void ParseAlterColumn(const TTableRef& aTable);
  void ParseAlterTableDrop(const TTableRef& aTable);
  void DropColumn(const TTableRef& aTable, std::string_view aColumn);
  // EXEC sp_rename 'object', 'new name' [, 'COLUMN' | 'INDEX' | 'OBJECT']:
  // a table (its keys, indexes and triggers following, and the foreign keys
  // that reference it), a column (in its table's keys and indexes and the
  // foreign keys that reference it) or an index takes the new name. In a
  // body it runs later: nothing changes.
  void ParseRename(TDbObj* aObj);
  void RenameTable(TTblData& aTable, const std::string& aNew);
  void RenameColumn(TTblData& aTable, const std::string& aOld, const std::string& aNew);
  // A constraint of the schema by its own name; false when the model has
  // none. A name another object of the schema holds is refused, as the
  // server refuses it (tables, views, routines and constraints share them).
  bool RenameConstraint(const std::string& aSchema, const std::string& aOld, const std::string& aNew);
  void DropConstraint(const TTableRef& aTable, std::string_view aName);
  // A SQL Server type of 2008 the model has no type for: read by its name.
  bool ReadTypeByName(TFldData& aColumn);
  void ReadCharLength(TFldData& aColumn, bool aDefaultOne);
  void ReadXmlSchemaClause(TFldData& aColumn);
  void ReadIdentity(TFldData& aColumn);

  // ---- Indexes (mssql_indexes.cpp)
  // The rest of CREATE INDEX after the table: column list, INCLUDE, WHERE,
  // WITH and the filegroup. False when a WHERE filter was read.
  bool ParseIndexTail(TIdxData& aIndex);
  // INDEX name ON table.
  void ReadIndexNameAndTable(TIdxData& aIndex);
  void ParseColumnstoreIndex();

  // ---- Views, routines, triggers and DROP (mssql_objects.cpp)
  // The body from the current symbol (AS included when aWithAs) to the end
  // of the batch, into aObj's Body, with what it reads.
  void ParseRoutineBody(TDbObj& aObj, bool aWithAs);
  // The links of aObj to what it uses go: a definition read again replaces them.
  static void ForgetUses(TDbObj& aObj);
  TDbObj* FindDropped(TDbObject aKind, const std::string& aSchema, const std::string& aName);
  // Takes the object out of the model, a table or view with its keys,
  // indexes and triggers, a table, view or routine with its grants.
  void RemoveObject(TDbObj* aObj);
  // Comma-separated privileges and an optional column list; false after an
  // unknown privilege (reported).
  bool ReadPrivileges(TGrantPrivilegeSet& aPrivileges, std::vector<std::string>& aColumns);
  // The object after ON: its name, and its kind when the model has it.
  std::string ReadGrantObject(TDbObject& aKind);
  std::string ReadGrantee();
  // DATABASE name and the rest of CREATE or ALTER DATABASE; the name.
  std::string ReadDatabaseOptions(bool aCreate);

  // ---- Bodies: expressions, queries and statements (mssql_bodies.cpp).
  // aObj: the body object that records what is read (nil: nothing is).
  class TNestGuard;
  // False past the nesting limit, which is reported once and ends the batch.
  bool EnterNesting();
  bool AtBatchEnd() const;
  // MERGE, THROW, SEND ...: identifiers that begin a statement.
  bool IsStatementIdent();
  bool IsAliasStart();
  void ReadAlias();
  void SkipBalanced();
  // aDropIsAClause: DROP FILE of ALTER ASSEMBLY belongs to the statement.
  void SkipToStatementEnd(bool aDropIsAClause = false);
  void SkipDataType();
  bool IsExprStart() const;
  void ParseRelation(TDbObj* aObj);
  void ParseCondition(TDbObj* aObj);
  void ParseSubqueryOrList(TDbObj* aObj);
  void ParseSimpleExpr(TDbObj* aObj);
  void ParseTerm(TDbObj* aObj);
  void ParseFactor(TDbObj* aObj);
  void ParseNameFactor(TDbObj* aObj);
  void ParseFactorSuffix(TDbObj* aObj);
  void ParseCallArgs(TDbObj* aObj);
  void ParseWindow(TDbObj* aObj);
  void ParseSelectList(TDbObj* aObj);
  void ParseOrderList(TDbObj* aObj);
  void ParseQueryExpr(TDbObj* aObj);
  void ParseCommonTables(TDbObj* aObj);
  void ParseQuerySpec(TDbObj* aObj);
  void ParseFromList(TDbObj* aObj);
  void ParseTableSource(TDbObj* aObj);
  void ParseTableHints();
  void ParseValues(TDbObj* aObj);
  void ParseCompute(TDbObj* aObj);
  void ParseForClause();
  void ParseXmlDirectives();
  void ParseQueryHints(TDbObj* aObj);
  void ReadTargetName(TDbObj* aObj);
  void ParseTop(TDbObj* aObj);
  void ParseOutputClause(TDbObj* aObj);
  void ParseInsert(TDbObj* aObj);
  void ParseAssignments(TDbObj* aObj);
  void ParseUpdate(TDbObj* aObj);
  void ParseDelete(TDbObj* aObj);
  void ParseMerge(TDbObj* aObj);
  void ParseNestedStatement(TDbObj* aObj);
  void ParseIf(TDbObj* aObj);
  void ParseWhile(TDbObj* aObj);
  void ParseBlock(TDbObj* aObj);
  void ParseBegin(TDbObj* aObj);
  void ParseReturn(TDbObj* aObj);
  void ParseDeclare(TDbObj* aObj);
  void ParseCursorDef(TDbObj* aObj);
  void ParseFetch(TDbObj* aObj);
  void ParseRaiserror(TDbObj* aObj);
  void ParseThrow(TDbObj* aObj);
  void ParseWaitfor(TDbObj* aObj);
  void ParseDbcc();
  // A routine's or trigger's statements to the end of the batch.
  void ParseBodyStatements(TDbObj& aObj);

  // ---- Messages and links (mssql_links.cpp)
  TMsgManager& Messages();
  void Warn(std::string_view aText, int aLine, int aCol);
  void WarnHere(std::string_view aText) { Warn(aText, SyLine, SyCol); }
  std::string ObjectPrefix() const;
  void ReparseBodies();
  void SplitObjTextList(TKeyColumns& aList);
  void LinkColumnBindings();
  void ResolveGrantObjects();

  TTSqlTraits traits_;
  std::unique_ptr<TMSSQLParser> child_;  // owned: reads statements held in strings
  bool child_wanted_ = false;            // this parser reads statements held in strings
  TMSSQLParser* owner_ = nullptr;        // not owned: in a child parser, its owner
  TObject* statement_ = nullptr;         // not owned: the executor's record of the last batch
  bool quoted_ident_ = false;
  bool ident_bare_ = false;       // the current identifier was written as a plain word
  bool after_pending_ = false;    // AfterSymbol has not yet run for the current symbol
  bool bodies_pending_ = false;   // a script was read since the last second pass
  int nest_depth_ = 0;            // levels of the body readers now open
  bool too_deep_ = false;         // "Nesting too deep." reported: the batch is not read on
  bool quiet_ = false;            // the second pass: messages were given by the first
  int st_line_ = 1, st_col_ = 1;  // where the statement being read begins
  int sy_end_ = 1;                // 1-based index after the current symbol's last character
  int prev_sy_end_ = 1;           // the same of the symbol before it
  // The keys and indexes of the CREATE TABLE being read, filed after its table.
  std::vector<std::unique_ptr<TDbObj>>* held_objects_ = nullptr;  // not owned
  // The table whose columns are being read: what their constraints belong to.
  TTableRef column_table_;
  // The keys, indexes and triggers of each table or view, by its schema and
  // name as filed: what goes with a dropped one. A script that dropped the
  // tables it had made walked each of those lists once a table.
  TTablePartsLookup table_parts_{&TablePartKey};
  static std::string TablePartKey(const TDbObj& aPart);
  // The foreign keys by the schema and name of the table they reference:
  // what follows a renamed table or column.
  TListGroups foreign_keys_to_{&ForeignKeyTargetKey};
  static std::string ForeignKeyTargetKey(const TDbObj& aKey);
  // The constraints by their schema and own name, case folded: what
  // sp_rename names without a table.
  TListGroups constraints_by_name_{&ConstraintNameKey};
  static std::string ConstraintNameKey(const TDbObj& aKey);
};

}  // namespace qln

// The PostgreSQL script parser: reads PostgreSQL scripts (hand-written, or
// pg_dump --schema-only output) into the model, and splits them into
// statements for the script executor.
//
// What it adds to the SQL parser base:
//   - the PostgreSQL scanner: dollar-quoted strings ($$...$$, $tag$...$tag$;
//     $1 is a parameter), E'...' strings with backslash escapes, unquoted
//     names lower-cased, "Name" kept as written, nested block comments, and
//     the operators := .. :: ;
//   - names qualified through the search path ("public" until a script sets
//     another with SET search_path or set_config('search_path', ...));
//   - the statements that build schemas, tables with their columns, defaults
//     and keys, indexes, sequences, domains and views, functions, triggers,
//     rules, types, operators, operator classes and conversions, their
//     ALTER, DROP and COMMENT ON forms;
//   - what a script says that the model does not hold (partitioning,
//     inheritance, storage options, row security, extensions, policies, ...)
//     is read to its end and named by one warning at its line; GRANT and
//     REVOKE are read and store nothing.
//
// After all input of a run, Link_Depend completes what a script may give in
// any order: defaults, checks, generated columns and view queries are put in
// the normal form that the catalogue's texts of them get too, a column defaulting to nextval of the sequence it owns becomes a
// serial column holding that sequence, foreign keys without columns take the
// referenced primary key's, and the links of the model's structure and those
// made by name (functions of types, operators and conversions; what column
// and domain defaults call) are made.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/model/field_types.h"
#include "core/model/list_lookup.h"
#include "core/model/model_fwd.h"
#include "parsers/pg/pg_expression_form.h"
#include "parsers/sql/custom_sql_parser.h"

namespace qln {

class TKeyColumns;

class TPGSQLParser : public TCustomSQLParser {
 public:
  explicit TPGSQLParser(TCustomExtract* aExtractor);
  ~TPGSQLParser() override;

  std::string_view ClassName() const override { return "TPGSQLParser"; }

  // ---- Entry points
  // The statement loop: every statement is handed to OnAddStatement, what it
  // defines to AddObj. After an error reading goes on at the next terminator.
  void ParseText() override;
  // Reads the stored text of one model object again and records what it uses;
  // errors name the object. What each kind's Body holds:
  //   TViwData: the view's query (SELECT ...): its fields when it has none,
  //     and the tables, views and columns it reads;
  //   TPrcData: the function's source (prosrc: a PL/pgSQL block, or the
  //     statements of an SQL function), or a whole CREATE FUNCTION text, whose
  //     header then fills the function and whose AS string becomes its Body;
  //   TTrgData: pg_get_triggerdef's CREATE TRIGGER text: the trigger's fields,
  //     Body becomes "EXECUTE FUNCTION f(args)";
  //   TRulData: pg_get_ruledef's CREATE RULE text: the rule's fields.
  void ParseObjText(TDbObj* aObj);
  void Link_Depend() override;
  std::string QuoteIdent(std::string_view aIdent) override;
  // While a stored object text is read, the message names the object.
  void ErrMsg(std::string_view msg) override;
  const std::string& GetSymbolName(TSymbol aSy) const override;

  // A list of names as the server writes it in a text ("app, \"Sales\"", a
  // qualified "s.\"My\"\"t\"") into its names: double quotes taken off, blanks
  // outside them dropped; with aFoldUnquoted unquoted letters lower-cased, as
  // the server folds them.
  static std::vector<std::string> SplitNames(std::string_view aText, char aSeparator, bool aFoldUnquoted);

  // ---- The search path: the schemas unqualified names are looked up in, in
  // order; objects are created in the first. It lives with the parser: the
  // script reader puts it back to "public" before each run and keeps it
  // across the files of one run.
  std::vector<std::string> SearchPath;
  void ResetSearchPath();
  // Begins a reader's run: the search path back to "public", nothing of an
  // earlier run left to report.
  void StartRun();
  // The schema an unqualified new object goes to: the first entry of the path
  // ("$user" skipped), "public" when the path is empty.
  std::string CreationSchema() const;

  // SET default_with_oids; False again at the start of every text.
  bool DefaultWithOids = false;

  // ---- Scanner
  // Names, keywords, numbers, parentheses and commas read without the
  // framework's layers of rules (ReadPlainSymbols); every other symbol
  // through them.
  void NextSymbol() override;
  void ScanSymbol() override;
  // A double-quoted string is an identifier, written as it stands.
  void AfterSymbol() override;
  // At "$": a dollar-quoted string; any other quote as the framework reads it.
  std::string ReadString() override;
  // Identifier characters include every non-ASCII character.
  void ReadIdent() override;
  // "--" to the end of the line, or "/* */", which nest as PostgreSQL nests them.
  bool ReadComment() override;
  int SyLine = 1;         // line where the current symbol begins
  int SyCol = 0;          // its column
  bool SyQuoted = false;  // the current identifier was written in double quotes

 private:
  // A name or keyword from `ch` on: the keyword's symbol, else kSyIdent with
  // the name folded as the server folds it.
  void ScanFoldedName();
  // `ch` begins a string with escapes (E'...').
  bool AtEscapeString() const { return (ch == u'E' || ch == u'e') && PeekCh() == u'\''; }
  // A name as written: [schema.]name, or [[schema.]table.]column.
  struct TPGName {
    std::string Schema;  // empty when not written
    std::string Name;
    std::string Column;     // columns only
    int Line = 0, Col = 0;  // where the name begins
    bool Qualified() const { return !Schema.empty(); }
    // The name of a text's [schema.]name parts, as the renames in texts give
    // them (PGRenameSequenceInText and the like); the last part is the name.
    static TPGName Written(const std::vector<std::string>& aParts) {
      TPGName n;
      n.Name = aParts.back();
      if (aParts.size() == 2) n.Schema = aParts.front();
      return n;
    }
  };
  // The table a key is read for: the model's table when it has one; its
  // schema and name as the statement gives them in any case, so a key of a
  // table the reader refused is refused too.
  struct TKeyOwner {
    TTblData* Table = nullptr;  // not owned
    std::string Schema;
    std::string Name;
  };
  // Which sequence options a statement gave, for the defaults of the rest.
  struct TSeqGiven {
    bool Increment = false, Min = false, Max = false, Start = false, Cache = false;
    std::string TypeWord;  // AS smallint / integer / bigint; empty: not given
    int TypeLine = 0, TypeCol = 0;
  };
  // A warning whose object may still go away (a sequence that turns out to be
  // a serial column's), given once all input is read.
  struct TPendingWarning {
    std::string SequenceKey;
    std::string Text;
    std::string FileName;
    int Line = 0, Col = 0;
  };

  // ---- Statement loop (pg_sql_parser.cpp)
  void ParseStatement();
  void ParseCreate();
  void ParseAlter();
  void ParseDrop();
  void ParseSetStatement();
  void ParseScriptSelect();
  void ParseCommentOn();
  void ParseCopy();
  void SkipCopyData();
  void SkipMetaCommand();
  void SkipToTerminator();
  // Reads the statement to its terminator and names it in a warning: a kind
  // the model does not hold, or one not read from scripts yet.
  void SkipStatement(std::string_view aWhy);
  void EnsurePublicSchema();

  // ---- Scanner helpers (pg_scanner.cpp)
  void ScanDollar();
  void ReadEscapeString();
  void ReadNestedComment();
  void StringNeverClosed(int aLine, int aCol);

  // ---- Words and names (pg_sql_parser.cpp)
  // The current symbol is the unquoted word (any letter case).
  bool IsWord(std::string_view aWord) const;
  // Steps over the word when it stands here.
  bool SkipWord(std::string_view aWord);
  bool SkipSymbol(TSymbol aSy);
  // A name can stand here: an identifier or a keyword used as a name.
  bool AtName() const;
  std::string NameText() const;
  std::string ReadNamePart();
  TPGName ReadObjectName(bool aColumn = false);
  // The schemas an unqualified name is looked up in, in order.
  std::vector<std::string> LookupSchemas(const TPGName& aName) const;
  // The object of the list under the name, through the search path.
  TDbObj* Resolve(const TObjList& aList, const TPGName& aName) const;
  TTblData* ResolveTable(const TPGName& aName) const;
  // The schema of a name: its own, else where the path finds a table of the
  // name, else the creation schema.
  std::string TableSchema(const TPGName& aName) const;
  void ApplyObjectName(TDbObj& aObj, const TPGName& aName) const;
  // OWNER TO name into aObj (when given).
  void ReadOwnerTo(TDbObj* aObj);
  // IF EXISTS / IF NOT EXISTS.
  void SkipIfExists();
  void SkipIfNotExists();

  // ---- Messages (pg_sql_parser.cpp)
  void WarnAt(std::string_view aText, int aLine, int aCol);
  // "Not held in the model: <clause> of <kind> <name><tail>" at the clause.
  void WarnNotHeld(std::string_view aClause, std::string_view aOf, std::string_view aName, int aLine,
                   int aCol, std::string_view aTail = {});
  std::string FullName(std::string_view aSchema, std::string_view aName) const;
  // The source text from aBegin to the current symbol, on one line.
  std::string OneLineText(int aBegin);
  // The text on one line: line breaks and runs of blanks become one blank.
  static std::string OneLine(std::string_view aText);
  // Where the current symbol ends (1-based, exclusive), right after it was read.
  int SymEnd() const { return AtEnd() ? TextLength() + 1 : ix - 1; }

  // ---- Columns and keys (pg_columns.cpp)
  void ReadDataType(TFldData& aFld);
  // Name, type and column constraints into a new column of aOwner.
  std::unique_ptr<TFldData> ReadColumn(TDbObj* aOwner, bool aTypeOnly);
  // Type, default, nullability and check of a domain.
  void ReadDomainDefinition(TDmnData& aDomain);
  void ReadColumnConstraints(TFldData& aFld, const TKeyOwner& aOwner);
  void ReadGenerated(TFldData& aFld);
  std::string ReadDefaultValue();
  // Symbols up to the first, at depth 0, that is in aStops or is a word of
  // aStopWords (the first symbol is always taken), the terminator or the end;
  // the source text read, trimmed.
  std::string ReadBalancedText(std::initializer_list<TSymbol> aStops,
                               std::initializer_list<std::string_view> aStopWords = {});
  // At "(": the text up to the matching ")", both included.
  std::string ReadParenText();
  void ReadNameList(TKeyColumns& aCols);
  // [CONSTRAINT name] PRIMARY KEY / UNIQUE / FOREIGN KEY / CHECK / EXCLUDE of a table.
  void ReadTableConstraint(const TKeyOwner& aOwner);
  void ReadPrimaryKey(const TKeyOwner& aOwner, TFldData* aFld, std::unique_ptr<TCtrData> aCtr);
  void ReadUniqueKey(const TKeyOwner& aOwner, TFldData* aFld, std::unique_ptr<TCtrData> aCtr);
  // ADD PRIMARY KEY / UNIQUE USING INDEX name: the key takes the unique
  // index's columns and the index is the key's (gone from the model's
  // indexes). Nothing read unless the words are there.
  void ReadKeyUsingIndex(TCtrData& aKey, const TKeyOwner& aOwner);
  void ReadForeignKey(const TKeyOwner& aOwner, std::unique_ptr<TCtrData> aCtr);
  void ReadReferences(TCtrData& aCtr);
  void ReadReferentialActions(TCtrData& aCtr);
  void ReadCheck(const TKeyOwner& aOwner, TFldData* aFld, std::unique_ptr<TCtrData> aCtr);
  // DEFERRABLE, INITIALLY, index and storage options, NOT VALID after a key.
  // After a column (aColumn) NOT is the column's, not the key's.
  void ReadKeyOptions(TCtrData& aCtr, const TKeyOwner& aOwner, bool aColumn);
  std::unique_ptr<TCtrData> NewConstraint(const TKeyOwner& aOwner, std::string_view aName) const;
  // Gives a key without a name the one the server would choose, moves a
  // server-made name to SysName, and hands the key to the model.
  void FileConstraint(std::unique_ptr<TCtrData> aCtr, const TKeyOwner& aOwner, std::string_view aLog);
  std::string ServerChosenName(const TCtrData& aCtr, const TKeyOwner& aOwner);
  // Whether a key, check or index of the schema holds the name (its own or
  // the server's), or a table does: the server numbers a name it would
  // choose that is taken.
  bool NameTaken(const std::string& aSchema, const std::string& aName);
  static std::string MakeObjectName(std::string_view aName1, std::string_view aName2,
                                    std::string_view aLabel);
  // PostgreSQL makes the columns of a primary key NOT NULL.
  void MarkKeyColumnsNotNull(const TCtrData& aKey, TTblData* aTable);

  // ---- Tables (pg_tables.cpp)
  void ParseCreateTable(bool aTemporary, bool aUnlogged, int aUnloggedLine, int aUnloggedCol);
  void ReadTableElements(TTblData& aTable, const TKeyOwner& aOwner);
  void ReadTableOptions(TTblData& aTable, const std::string& aFullName);
  void CopyColumns(TTblData& aTo, const TTblData& aFrom);
  void ParseAlterTable();
  void ReadAlterTableAction(const TKeyOwner& aOwner, const std::string& aFullName);
  // ALTER COLUMN ... [SET DATA] TYPE t [USING expression].
  void ReadNewColumnType(TFldData& aFld);
  void ReadAlterColumn(const TKeyOwner& aOwner, const std::string& aFullName);
  // ALTER TABLE ... RENAME TO and RENAME [COLUMN] ... TO, as the server
  // renames: the table's keys, indexes, triggers, rules and sequences, the
  // foreign keys that reference it, its checks and generated columns and the
  // views that read it follow. A name another object holds is refused (the
  // old name kept, warned), as the server refuses it.
  // After RENAME: "TO name" (Old left empty) or "[COLUMN] name TO name";
  // false, nothing read, for any other form.
  struct TRenameClause {
    std::string Old, New;
  };
  bool ReadRenameClause(TRenameClause& aClause);
  // At SET SCHEMA (read no further).
  bool SetSchemaFollows();
  // Whether a table, view, sequence or index (or a key, whose index shares
  // it) holds the name: a renamed relation may not take it.
  bool RelationNameTaken(const std::string& aSchema, const std::string& aName);
  void RenameTable(const TKeyOwner& aOwner, const std::string& aNewName, int aLine, int aCol);
  void RenameColumn(const TKeyOwner& aOwner, const std::string& aOld, const std::string& aNew, int aLine,
                    int aCol);
  // The name of OWNED BY's table (aFromEnd 1) or column (0), where it is aOld.
  static void RenameInOwnedBy(TGnrData& aSequence, std::size_t aFromEnd, std::string_view aOld,
                              std::string_view aNew);
  // A key the server named keeps that name through a rename of its table or
  // columns: unnamed to the model only while the name is still the one the
  // server would choose. Called inside a Refile: its name may change.
  static void KeepServerName(TCtrData& aKey);
  // The views that read the relation (or its column aRenaming.Column) take
  // the rename, or the relation's move to another schema, into their
  // queries; one that reads another relation too keeps its text, warned.
  using TFieldList = std::vector<std::unique_ptr<TFldData>>;
  // ALTER TABLE or ALTER VIEW ... SET SCHEMA (aStatement names which), as
  // the server moves a table or view: its keys, checks, indexes, triggers,
  // rules and owned sequences go with it, the foreign keys that reference it
  // follow, the views that read it alone name it in the new schema, and the
  // texts kept as trees that name it or its sequences with the old schema
  // name the new one. A name the new schema holds for it, an index or a
  // sequence refuses the move.
  void MoveRelationToSchema(TDbObj& aRelation, const TFieldList& aColumns, const std::string& aSchema,
                            std::string_view aStatement, int aLine, int aCol);
  // ALTER SEQUENCE ... SET SCHEMA: the defaults that call the sequence name
  // the new schema. An owned sequence moves only with its table, as the
  // server refuses it alone.
  void MoveSequenceToSchema(TGnrData& aSequence, const std::string& aSchema, int aLine, int aCol);
  // The texts kept as trees that call the sequence (nextval('s')) name it in aSchema.
  void MoveSequenceInTexts(const TGnrData& aSequence, const std::string& aSchema);
  void RenameInViews(const TDbObj& aRelation, const TFieldList& aColumns, const TPGRenaming& aRenaming,
                     int aLine, int aCol);
  // ALTER VIEW ... RENAME TO (or ALTER TABLE of a view): its triggers and
  // rules follow, and the views that read it alone.
  void RenameView(TViwData& aView, const std::string& aNewName, int aLine, int aCol);
  // ALTER VIEW ... RENAME COLUMN: the view's column takes the new name (its
  // query's item written AS it), and the views that read it alone follow.
  void RenameViewColumn(TViwData& aView, const std::string& aOld, const std::string& aNew, int aLine,
                        int aCol);

  // ---- Other objects (pg_objects.cpp)
  void ParseCreateIndex(bool aUnique);
  // ALTER INDEX ... RENAME TO.
  void RenameIndex(const TPGName& aName, const std::string& aNewName, int aLine, int aCol);
  // A key renamed (or an index): a key given the very name the server would
  // choose for it is held as unnamed, as the catalogue reader holds it.
  bool RenameKeyOrIndex(TDbObj& aObj, const std::string& aNewName);
  void ParseView(TViwData* aView, bool aReplace = false);
  // CREATE OR REPLACE VIEW of a view the model holds: the server keeps the
  // view itself, its owner, grants, comments and what uses it; the query,
  // what it uses and its columns are the new statement's.
  void ReplaceView(TViwData& aOld, TViwData& aNew, bool aColumnsNamed, int aBodyLine);
  void ParseCreateSequence(bool aTemporary);
  void ReadSequenceOptions(TGnrData& aSeq, TSeqGiven& aGiven, bool aIdentity);
  void FillSequenceDefaults(TGnrData& aSeq, const TSeqGiven& aGiven, std::string_view aTypeWord) const;
  void ParseAlterSequence();
  // ALTER SEQUENCE ... RENAME TO (or ALTER TABLE of a sequence): the
  // defaults of columns and domains that call it by a text name the new name.
  void RenameSequence(TGnrData& aSequence, const std::string& aNewName, int aLine, int aCol);
  // Whether a serial column of a table on the path may have a sequence of
  // the name (its own, or the one the server gave it when the script made
  // it, after the table's name then).
  bool IsSerialSequence(const TPGName& aName) const;
  // What ALTER TABLE names when no table of the model has the name: a view
  // or a sequence (the server alters either so), or nothing.
  struct TOtherRelation {
    TViwData* View = nullptr;
    TGnrData* Sequence = nullptr;
  };
  TOtherRelation OtherRelationNamed(const TKeyOwner& aOwner) const;
  void ParseDomain(bool aAlter);
  // ALTER DOMAIN ... RENAME TO (or ALTER TYPE of a domain; aStatement names
  // which), as the server renames it: what is typed by the domain (columns,
  // domains, attributes, the parameters and results of functions) and the
  // casts to it in the texts kept as trees name the new name. A name another
  // type, table or view of the schema holds is refused.
  void RenameDomain(TDmnData& aDomain, const std::string& aNewName, std::string_view aStatement, int aLine,
                    int aCol);
  // The texts the server keeps as trees and writes back from them: column
  // defaults and generated columns, checks, domain defaults and checks, view
  // queries, rule conditions and actions, trigger conditions. Each that may
  // name aName goes through aRename, which gives its new form or nothing;
  // with aApply the new forms are stored. The objects whose texts change, by
  // name, in model order, either way.
  std::vector<std::string> RenameInTreeTexts(
      std::string_view aName, const std::function<std::optional<std::string>(std::string_view)>& aRename,
      bool aApply);
  void ParseSchema(bool aAlter);
  void ParseAlterView();
  void ParseAlterIndex();
  // Takes an object out of the model with what cannot stand without it:
  // a table's keys, indexes, owned sequences, triggers and rules; with
  // aCascade, also what uses it (a column default that uses it loses the
  // default, as the server drops only the default).
  void RemoveObject(TDbObj* aObj, bool aCascade);
  // What goes with aObj under CASCADE, aObj not among them; clears the
  // defaults that use it on the way.
  std::vector<TDbObj*> UsersGoingWith(TDbObj* aObj);

  // ---- Functions, triggers and rules (pg_routines.cpp)
  // At FUNCTION (or, re-reading a stored body, at its first word); a nil
  // function makes a new one, handed to AddObj.
  void ParseFunction(TPrcData* aFn);
  // "(" parameters ")" [RETURNS ...]; with aStore into aFn, else only read.
  void ReadFunctionParams(TPrcData& aFn, bool aStore);
  // [mode] [name] type [DEFAULT value]; nil past a broken one.
  std::unique_ptr<TFldData> ReadParam(TPrcData& aFn);
  void ReadFunctionOptions(TPrcData& aFn);
  void ParseAlterFunction();
  // ALTER FUNCTION ... RENAME TO, as the server renames it: its triggers,
  // the types, operators, classes and conversions it supports and the calls
  // in the texts kept as trees follow; function bodies, text to the server,
  // do not. A call does not tell overloads apart: with another function of
  // the name in its schema the calls are kept as written, and a reference
  // without a schema (a type's, an operator's) only follows a function no
  // other of the model shares the name with; what is kept is warned. A
  // function of the name and arguments in the schema refuses the name.
  void RenameFunction(TPrcData& aFn, const std::string& aNewName, int aLine, int aCol);
  void ParseTrigger(TTrgData* aTrg);
  void ParseRule(TRulData* aRule);
  // What a function's source uses: a PL/pgSQL block, or SQL statements.
  void ParseFunctionSource(TPrcData& aFn);
  // The functions and views of this text, read again once all of it is read.
  void ParsePendingBodies();
  // The views whose query waits to be read, read now, in the middle of the
  // script, which is taken up again where it stood: a DROP ... CASCADE takes
  // the views that use what it drops, as the script stands at that point
  // (the server binds a view's names when the view is made). Each view is
  // read once either way.
  void ReadWaitingViews();
  // The function of the name whose arguments but OUT ones have the types,
  // through the search path; with nil types the only function of the name.
  // Nil when none or more than one answers.
  TDbObj* FindFunction(const TPGName& aName, const std::vector<std::string>* aInTypes) const;
  // The lower-cased types of a function's arguments but OUT ones.
  static std::vector<std::string> InTypes(const TPrcData& aFn);
  // A function as DROP, ALTER and COMMENT ON name it: name [(arguments)].
  struct TPGFunctionRef {
    TPGName Name;
    TDbObj* Fn = nullptr;    // nil when no function, or more than one, answers
    bool Ambiguous = false;  // no arguments given, and the name fits several
  };
  TPGFunctionRef ReadFunctionRef();
  // The trigger (aTrigger) or rule of the name on the table, through the
  // search path as the table is found.
  TDbObj* FindOnTable(bool aTrigger, std::string_view aName, const TPGName& aTable) const;
  // DROP FUNCTION / TRIGGER / RULE; ALTER TRIGGER / RULE.
  void ParseDropFunction();
  void ParseDropOnTable();
  void ParseAlterOnTable();

  // ---- Types, operators, operator classes, conversions (pg_types.cpp)
  void ParseType(bool aAlter);
  int ReadTypeLength();
  // A type name as the catalogue writes it: [schema.]name[(mods)][[]].
  std::string ReadTypeText();
  // An operand type of an operator or class member, as the catalogue's
  // format_type writes it, without its schema.
  std::string ReadOperandType();
  std::string ReadOperatorName();
  void ParseCreateOperator();
  void ParseCreateOperatorClass(const std::string& aSchema);
  void ParseAlterOperator();
  void ParseAlterOperatorClass();
  void ParseCreateConversion(bool aDefault);
  // At OPERATOR, `ch` right after it: [schema.]op (left, right), the
  // operator the model holds under it (nil when none).
  TDbObj* ReadOperatorRef(TPGName& aName);
  void ParseDropOperator();
  void ParseAlterConversion();

  // ---- Bodies and queries (pg_bodies.cpp)
  // [<<label>>] [DECLARE ...] BEGIN statements [EXCEPTION ...] END.
  void ParseBlock(TDbObj* aObj);
  void ReadDeclarations(TDbObj* aObj);
  // Statements up to END, ELSE, ELSIF, WHEN or EXCEPTION.
  void ReadStatements(TDbObj* aObj);
  // One PL/pgSQL or SQL statement of a body; never fails, always moves on.
  void ParseStatement(TDbObj* aObj);
  void ParseIf(TDbObj* aObj);
  void ParseCaseStatement(TDbObj* aObj);
  void ReadLoopBody(TDbObj* aObj);
  // INSERT, UPDATE or DELETE at the current word: reads it and answers true;
  // answers false, reading nothing, at any other word.
  bool ParseDmlStatement(TDbObj* aObj);
  void ParseInsert(TDbObj* aObj);
  void ParseUpdate(TDbObj* aObj);
  void ParseDelete(TDbObj* aObj);
  void ReadDmlTail(TDbObj* aObj);
  // [WITH ...] SELECT / VALUES / TABLE ..., at its first word; aFields as
  // ParseSelect's.
  void ParseQuery(TDbObj* aObj, std::vector<std::string>* aFields = nullptr);
  // After SELECT: read twice, sources first, column links second. With
  // aFields, the name of every select-list item.
  void ParseSelect(TDbObj* aObj, std::vector<std::string>* aFields);
  void ReadSelectList(TDbObj* aObj, std::vector<std::string>* aFields);
  void ReadFromClause(TDbObj* aObj, bool aFirstPass);
  void ReadTableRef(TDbObj* aObj, bool aFirstPass);
  // The DML target: the table, else the view, through the search path.
  TDbObj* ReadDmlTarget(TDbObj* aObj, std::string* aKey, std::string* aAlias);
  // An expression up to a symbol of aStops (or ")", "]", THEN, LOOP, UNION,
  // the terminator) at its own depth; column names link through the select
  // contexts. In a select-list item a name after a complete operand is the
  // item's alias and ends it.
  void ReadExpr(TDbObj* aObj, std::initializer_list<TSymbol> aStops, bool aSelectItem = false);
  // At "(": a subquery or a list of expressions, up to the matching ")".
  void ReadParenthesized(TDbObj* aObj);
  void ReadCase(TDbObj* aObj);
  // A name, a qualified column, or a call.
  void ReadNameRef(TDbObj* aObj);
  // After "::": the type's words.
  void SkipTypeName();
  // Nesting of parentheses, blocks and subqueries: False (and one error)
  // beyond the limit; every reader then winds up to the text's end.
  bool EnterNesting();
  void LeaveNesting() { --nest_depth_; }
  bool Stopped() const { return Sy == kSyEOF || too_deep_; }

  // ---- Normal forms (pg_forms.cpp)
  // What the names of a check, default or view mean in this model.
  class TModelScope;
  friend class TModelScope;
  // Defaults, generated columns, checks and view queries in the normal form
  // of pg_expression_form.h, once all input is read (names of objects made
  // later in a script are known then), on a script's model and a catalogue's
  // alike.
  void NormalizeTexts();
  // The views whose columns were taken from their query's select list (not
  // named by the statement), by key: a * there stands for columns the normal
  // form knows.
  std::set<std::string> derived_view_fields_;

  // ---- Links (pg_links.cpp)
  void AbsorbSerialSequences();
  void CompleteForeignKeys();
  void GivePendingWarnings();
  void LinkNamedFunctions(TDbObj* aObj, std::string_view aName);
  // Before a DROP ... CASCADE finds what uses the object: the links made by
  // name (types, conversions and operators on their functions, defaults on
  // what they call) and an operator class's on its operators; not again
  // while nothing but drops came since they were last made.
  void LinkUsesByNameOnce();
  bool by_name_links_fresh_ = false;
  // The same links by name, on a model whose structure is already linked.
  void LinkNamedUses();
  // The sequences (nextval('s') and its kin) and the functions a default
  // value or a view's query calls, through the search path.
  std::vector<TDbObj*> CallUses(std::string_view aText) const;

  TDbObj* ParsedObj = nullptr;    // not owned: the object whose stored text is read
  TObject* fStatement = nullptr;  // not owned: the statement record of the last report
  TStatType stType = TStatType::stStatement;
  std::string stObjName;
  TDbObject stDbObj = TDbObject::dboUnknown;
  TDbOperation stDbOper = TDbOperation::odbUnknown;
  std::string stOwnName;

  int st_line_ = 0, st_col_ = 0;    // where the statement begins
  int err_count_ = 0;               // errors of this parser so far
  bool standard_strings_ = true;    // SET standard_conforming_strings: off makes '...' take escapes
  bool copy_data_follows_ = false;  // the statement is a COPY ... FROM stdin
  std::vector<TPendingWarning> pending_warnings_;

  // A function or view whose text is read once the whole script is.
  struct TPendingBody {
    TDbObject Kind = TDbObject::dboUnknown;
    std::string Key;
    int Line = 0;  // where its text begins in the script
  };
  std::vector<TPendingBody> pending_bodies_;
  std::unordered_set<std::string> waiting_views_;  // the keys of the views among them
  // The enum and range types the script made, which the model does not hold,
  // by their lookup keys.
  std::unordered_set<std::string> unheld_types_;
  void ParseBodies(const std::vector<TPendingBody>& aBodies);
  int body_line_offset_ = 0;  // a body read again: its first line in the script, less one
  std::string ExprColumn;     // the column name of the select-list item being read
  int nest_depth_ = 0;
  bool too_deep_ = false;
  // Indexes by schema and name, keys and checks by schema, table and name
  // (their own or, unnamed, the server's): what COMMENT ON and DROP INDEX
  // name, which a dump writes once an object.
  TListLookup index_by_name_{&IndexLookupKey};
  TListLookup constraint_by_name_{&ConstraintLookupKey};
  // Keys and checks by schema and their own name, and by schema and the
  // server's: with the indexes, the names NameTaken asks for, once an
  // unnamed key (a script of 20,000 tables whose keys are unnamed walked
  // every key and index for each one).
  TListLookup constraint_by_own_name_{&OwnNameLookupKey, TListLookup::TKeeps::Any};
  TListLookup constraint_by_sys_name_{&SysNameLookupKey, TListLookup::TKeeps::Any};
  // Functions by schema and name, every overload in list order: what a
  // trigger, ALTER FUNCTION or COMMENT ON FUNCTION names, which a dump writes
  // once a function or table.
  mutable TListGroups functions_by_name_{&FunctionLookupKey};
  static std::string FunctionLookupKey(const TDbObj& aFunction);
  // What goes with a dropped table, by its schema and name: its keys and
  // checks, the foreign keys that reference it, its indexes, the sequences
  // its columns own, its triggers and rules. A script that dropped tables it
  // had made walked each of those lists once a table. An ALTER SEQUENCE's
  // OWNED BY changes a filed sequence's key: that lookup is made again.
  TTablePartsLookup table_parts_{&TablePartKey};
  TListGroups parts_referencing_{&ForeignKeyTargetKey};
  TListGroups parts_sequences_{&SequenceOwnerKey};
  TListGroups parts_rules_{&TablePartKey};
  static std::string TablePartKey(const TDbObj& aPart);
  static std::string ForeignKeyTargetKey(const TDbObj& aForeignKey);
  static std::string SequenceOwnerKey(const TDbObj& aSequence);
  static std::string IndexLookupKey(const TDbObj& aIndex);
  static std::string ConstraintLookupKey(const TDbObj& aConstraint);
  static std::string OwnNameLookupKey(const TDbObj& aConstraint);
  static std::string SysNameLookupKey(const TDbObj& aConstraint);
  // The index the name stands for, through the search path.
  TDbObj* FindIndex(const TPGName& aName);
};

// A function's source as the model keeps it: line breaks CR LF, every other
// character as written, the whitespace at its edges too (the server keeps it,
// so a change there is a change of the function). The catalogue reader
// passes prosrc through it.
std::string PGNormalizeBody(std::string_view aBody);

// A stored column default as the model keeps it: the texts PostgreSQL gives
// for today's date or time become current_date / current_timestamp, an empty
// string cast to text or varchar becomes ''. Any other text is returned as it
// is. The catalogue reader passes every default it reads through it.
std::string PGNormalizeDefault(std::string_view aDefault);

// The types whose "(n)" is a length in characters rather than a precision;
// the parser and the catalogue reader put n where the model keeps it by it.
bool PGLengthInCharacters(TDBFieldType aType);

}  // namespace qln

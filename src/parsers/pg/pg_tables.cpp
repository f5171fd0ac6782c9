// CREATE TABLE and ALTER TABLE as PostgreSQL writes them.
#include <algorithm>
#include <string>
#include <vector>

#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/generator.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/rule.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "parsers/pg/pg_parser_texts.h"
#include "parsers/pg/pg_sql_parser.h"
#include "parsers/pg/pg_symbols.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TDbObject;
using enum TDbOperation;

}  // namespace

// ---- CREATE TABLE

void TPGSQLParser::ParseCreateTable(bool aTemporary, bool aUnlogged, int aUnloggedLine, int aUnloggedCol) {
  using namespace pg_sy;
  // The caller has already read TEMPORARY or UNLOGGED and passes them in, the latter with its
  // position, because the scanner now stands on TABLE and could no longer say where the word was.
  NextSymbol();  // TABLE
  SkipIfNotExists();
  SkipSymbol(kOnly);
  const TPGName n = ReadObjectName();
  // The table belongs to this method until AddObj takes it at the end, so the early return for AS
  // and OF simply drops it and the model never sees it.
  auto table = std::make_unique<TTblData>(Objs);
  ApplyObjectName(*table, n);
  // The parser's current default goes in first; a WITH OIDS or WITHOUT OIDS clause read by
  // ReadTableOptions then overrides it.
  table->WithOids = DefaultWithOids;
  table->Temporary = aTemporary;
  const std::string full = FullName(table->Schema(), table->ObjName());
  // Set before the early return below, so the statement's kind and name are recorded even when its
  // table is not held.
  stDbObj = dboTable;
  stDbOper = odbCreate;
  stObjName = table->ObjName();
  if (Sy == kAs || IsWord("OF")) {
    // Columns from a query or a composite type: the statement gives none.
    return SkipStatement(pg_text::kNotHeldStatement);
  }
  // Comes after the test for AS and OF, so a skipped statement does not also get a warning about
  // UNLOGGED.
  if (aUnlogged) WarnNotHeld("UNLOGGED", pg_text::kOfTable, full, aUnloggedLine, aUnloggedCol);
  // The constraints are read through this owner while the table is not in the model yet, which is
  // why it carries the pointer beside the schema and name.
  const TKeyOwner owner{table.get(), table->Schema(), table->ObjName()};
  if (IsWord("PARTITION")) {
    // A partition has the columns of its parent; it is read as a table of its own.
    const int line = SyLine, col = SyCol;
    NextSymbol();
    if (!SkipWord("OF")) MustBe("OF");
    const TPGName parent_name = ReadObjectName();
    // The parent's columns must be there before the element list is read: ReadTableElements takes
    // a name it finds in the table as options for that column, and any other name as a new column.
    // With a parent that is not found, the table has only what its own list gives.
    if (const TTblData* parent = ResolveTable(parent_name)) CopyColumns(*table, *parent);
    WarnNotHeld("PARTITION OF " + FullName(TableSchema(parent_name), parent_name.Name), pg_text::kOfTable,
                full, line, col, pg_text::kReadAsPlainTable);
    if (Sy == kSyLParen) ReadTableElements(*table, owner);
    // The bounds are read only to get past them: FOR VALUES IN (...), FROM (...) TO (...) or WITH
    // (...), or the single word DEFAULT. None of them is stored.
    if (SkipSymbol(kFor)) {
      SkipWord("VALUES");
      if (SkipSymbol(kIn)) {
        ReadParenText();
      } else if (SkipSymbol(kFrom)) {
        ReadParenText();
        if (Check(kTo)) NextSymbol();
        ReadParenText();
      } else if (SkipWord("WITH")) {
        ReadParenText();
      }
    } else if (!SkipSymbol(kDefault)) {
      MustBe("FOR VALUES");
    }
  } else if (Check(kSyLParen)) {
    ReadTableElements(*table, owner);
  }
  ReadTableOptions(*table, full);
  // The log line needs the name, so it comes before the table is moved into AddObj.
  if (LogsObjectLines()) DoLogNextLine(std::string(pg_text::kLogTable) + table->ObjName());
  AddObj(std::move(table));
}

// Reads the parenthesised list of CREATE TABLE, one element a turn, and goes on only while a comma
// follows. The end of the text or of the statement stops the loop too, so an unclosed list cannot
// run into the next statement.
void TPGSQLParser::ReadTableElements(TTblData& aTable, const TKeyOwner& aOwner) {
  using namespace pg_sy;
  NextSymbol();  // (
  while (Sy != kSyRParen && Sy != kSyEOF && Sy != kSyTerm) {
    // Tested before the column branches: EXCLUDE is an ordinary identifier to the scanner and
    // would otherwise be read as the name of a column.
    if (Sy == kConstraint || Sy == kPrimary || Sy == kUnique || Sy == kForeign || Sy == kCheck ||
        IsWord("EXCLUDE")) {
      ReadTableConstraint(aOwner);
    } else if (Sy == kLike) {
      // The position of LIKE is kept because the warning is given only after the source and its
      // options have been read.
      const int line = SyLine, col = SyCol;
      NextSymbol();
      const TPGName source = ReadObjectName();
      // Columns the table already has are left alone by CopyColumns, and the copies land where
      // LIKE stands in the list. For (a int, LIKE t, z int) the order is a, the columns of t, then
      // z.
      if (const TTblData* from = ResolveTable(source)) CopyColumns(aTable, *from);
      while (IsWord("INCLUDING") || IsWord("EXCLUDING")) {
        NextSymbol();
        if (AtName()) NextSymbol();
      }
      WarnNotHeld("LIKE " + FullName(TableSchema(source), source.Name), pg_text::kOfTable,
                  FullName(aOwner.Schema, aOwner.Name), line, col, " (its columns are copied)");
    } else if (AtName() && aTable.FindFld(NameText()) != nullptr) {
      // A partition's options for a column its parent gives.
      TFldData* fld = aTable.FindFld(NameText());
      NextSymbol();
      if (SkipWord("WITH")) SkipWord("OPTIONS");
      ReadColumnConstraints(*fld, aOwner);
    } else if (AtName()) {
      std::unique_ptr<TFldData> fld = ReadColumn(&aTable, false);
      // The count before adding is the position, so positions start at 0: the third column finds
      // two in the table and gets 2.
      fld->Position = aTable.FldCount();
      aTable.AddFld(std::move(fld));
    } else {
      // Neither a constraint, LIKE nor a name: the loop ends and the symbol is left for the test
      // of the closing parenthesis.
      break;
    }
    if (!SkipSymbol(kSyComma)) break;
  }
  if (Check(kSyRParen)) NextSymbol();
}

// Appends to aTo a copy of each column of aFrom whose name aTo does not have yet, so the first
// source of a name wins. Parents p1 (a, b) and p2 (b, c), copied in turn, give a, b, c at
// positions 0, 1, 2, with b taken from p1. PARTITION OF, LIKE and INHERITS all rely on this.
void TPGSQLParser::CopyColumns(TTblData& aTo, const TTblData& aFrom) {
  for (const auto& src : aFrom.Flds) {
    if (aTo.FindFld(src->ObjName()) != nullptr) continue;
    auto fld = std::make_unique<TFldData>(Objs);
    fld->Assign(*src);
    fld->SetArrayBounds(src->ArrayBounds());
    fld->OwnName.clear();
    fld->Position = aTo.FldCount();
    using enum TDBFieldType;
    // The sequence's name and schema are those written for the source column, where it has them;
    // otherwise the name is built from table, column and "seq", as in orders_id_seq, and the
    // schema is the source table's.
    if (src->FieldType == iftSerial || src->FieldType == iftBigSerial) {
      // The sequence stays the parent's: the child's column is a plain
      // integer counting with it, as the server makes it.
      const std::string seq_name = src->SeqData != nullptr && !src->SeqData->ObjName().empty()
                                       ? src->SeqData->ObjName()
                                       : MakeObjectName(aFrom.ObjName(), src->ObjName(), "seq");
      const std::string seq_schema = src->SeqData != nullptr && !src->SeqData->Schema().empty()
                                         ? src->SeqData->Schema()
                                         : aFrom.Schema();
      // The integer keeps the width of the serial it replaces: serial becomes integer and
      // bigserial becomes bigint.
      fld->FieldType = src->FieldType == iftSerial ? iftInteger : iftBigInt;
      // The quoted name stands inside a string literal, so a single quote within it has to be
      // doubled or it would end the literal early.
      fld->FDefValue = "nextval('" + ReplaceAll(QuoteIdent(seq_schema) + "." + QuoteIdent(seq_name), "'", "''") +
                       "'::regclass)";
      // The copy now reaches the sequence through its default alone; keeping sequence data as well
      // would describe a second sequence belonging to this column.
      fld->SeqData.reset();
    }
    aTo.AddFld(std::move(fld));
  }
}

// Reads the clauses after the column list in whatever order they come and returns at the first
// symbol it does not know, leaving that for the caller. INHERITS changes the columns and the OIDS
// clauses set a flag; the rest is skipped, mostly with a warning that names the clause.
void TPGSQLParser::ReadTableOptions(TTblData& aTable, const std::string& aFullName) {
  using namespace pg_sy;
  for (;;) {
    // Taken anew on each turn, so a warning given after the clause has been read still points at
    // its first word.
    const int line = SyLine, col = SyCol;
    if (IsWord("INHERITS")) {
      // The parents' columns come first, as in the server's table.
      NextSymbol();
      // The table's own columns are set aside and added back after the parents'. For t (b, x)
      // inheriting from p (a, b) the result is a, b, x: b is the copy from p, with the default and
      // NOT NULL of t's own b merged into it.
      std::vector<std::unique_ptr<TFldData>> local = std::move(aTable.Flds);
      aTable.Flds.clear();
      std::string parents;
      if (Check(kSyLParen)) {
        NextSymbol();
        while (AtName()) {
          const TPGName p = ReadObjectName();
          if (!parents.empty()) parents += ", ";
          // The name goes into the warning whether or not the parent is found; a parent that is
          // not found gives no columns.
          parents += FullName(TableSchema(p), p.Name);
          if (const TTblData* parent = ResolveTable(p)) CopyColumns(aTable, *parent);
          if (!SkipSymbol(kSyComma)) break;
        }
        if (Check(kSyRParen)) NextSymbol();
      }
      for (auto& fld : local) {
        if (TFldData* inherited = aTable.FindFld(fld->ObjName())) {
          // A column written again merges with the inherited one.
          if (!fld->FDefValue.empty()) inherited->FDefValue = fld->FDefValue;
          // NOT NULL on either side wins: the merged column is nullable only if both were.
          inherited->Nullable = inherited->Nullable && fld->Nullable;
          continue;
        }
        // The position given by ReadTableElements counted the table's own columns only, so it is
        // set again now that the parents' stand before them.
        fld->Position = aTable.FldCount();
        aTable.AddFld(std::move(fld));
      }
      WarnNotHeld("INHERITS (" + parents + ")", pg_text::kOfTable, aFullName, line, col,
                  " (read as a table with the parents' columns)");
    } else if (IsWord("PARTITION")) {
      NextSymbol();
      SkipWord("BY");
      const int begin = SyBegPos;
      if (AtName()) NextSymbol();  // RANGE, LIST, HASH
      // The method's word is cut from the source up to the opening parenthesis, and ReadParenText
      // adds the rest. Without a parenthesis the piece ends with the current symbol.
      const int end = Sy == kSyLParen ? SyBegPos : SymEnd();
      std::string how = GetText(begin, end - begin);
      how += ReadParenText();
      WarnNotHeld("PARTITION BY " + how, pg_text::kOfTable, aFullName, line, col, pg_text::kReadAsPlainTable);
    } else if (Sy == kUsing) {
      NextSymbol();
      if (AtName()) {
        // heap is PostgreSQL's built-in default access method, so naming it loses nothing and
        // needs no warning.
        if (NameText() != "heap") WarnNotHeld("USING " + NameText(), pg_text::kOfTable, aFullName, line, col);
        NextSymbol();
      }
    } else if (IsWord("WITH") || IsWord("WITHOUT")) {
      // Remembered before moving on, since IsWord looks at the current symbol. It serves as the
      // flag's value and also keeps WITHOUT from being taken for the start of a storage option
      // list.
      const bool with = IsWord("WITH");
      NextSymbol();
      if (SkipWord("OIDS")) {
        aTable.WithOids = with;
      } else if (with && Sy == kSyLParen) {
        const std::string options = ReadParenText();
        WarnNotHeld("storage options WITH " + options, pg_text::kOfTable, aFullName, line, col);
      } else {
        MustBe("OIDS");
      }
    } else if (Sy == kOn) {
      // ON COMMIT of a temporary table.
      NextSymbol();
      // The clause is read past without a warning, whichever action it names.
      SkipWord("COMMIT");
      while (IsWord("PRESERVE") || IsWord("DELETE") || IsWord("DROP") || IsWord("ROWS")) NextSymbol();
    } else if (IsWord("TABLESPACE")) {
      NextSymbol();
      const std::string space = AtName() ? NameText() : std::string();
      if (AtName()) NextSymbol();
      WarnNotHeld("TABLESPACE " + space, pg_text::kOfTable, aFullName, line, col);
    } else {
      return;
    }
  }
}

// ---- ALTER TABLE

void TPGSQLParser::ParseAlterTable() {
  using namespace pg_sy;
  // Reads the table's name once and hands it to each action. The owner's table is null when the
  // model has none of that name; the schema and name are still filled, as the actions use them to
  // look for a view or a sequence and to word their warnings.
  NextSymbol();  // TABLE
  SkipIfExists();
  SkipSymbol(kOnly);
  const TPGName n = ReadObjectName();
  // PostgreSQL accepts a star after the name to include descendant tables; it changes nothing
  // here.
  SkipSymbol(kSyStar);
  TKeyOwner owner{ResolveTable(n), TableSchema(n), n.Name};
  stDbObj = dboTable;
  stObjName = n.Name;
  const std::string full = FullName(owner.Schema, owner.Name);
  // Actions separated by commas; after an error the statement is read to its end.
  const int errors = err_count_;
  // Each action has to stop at the comma that ends it, because the loop condition consumes that
  // comma. Comparing the error count with its value before the first action keeps an error in an
  // earlier statement from ending this loop.
  do {
    ReadAlterTableAction(owner, full);
  } while (err_count_ == errors && SkipSymbol(kSyComma));
}

// Tests the action's first word branch by branch, and the order matters. SET SCHEMA comes before
// the general SET, and a RENAME that cannot be carried out goes back to its first word and falls
// through to the list of clauses not held. A null table is allowed throughout: the text is still
// read, so that the next action starts in the right place.
void TPGSQLParser::ReadAlterTableAction(const TKeyOwner& aOwner, const std::string& aFullName) {
  using namespace pg_sy;
  TTblData* table = aOwner.Table;
  const int line = SyLine, col = SyCol;
  auto skip_action = [this] { ReadBalancedText({kSyComma}); };
  if (IsWord("ADD")) {
    NextSymbol();
    if (Sy == kConstraint || Sy == kPrimary || Sy == kUnique || Sy == kForeign || Sy == kCheck ||
        IsWord("EXCLUDE")) {
      ReadTableConstraint(aOwner);
      return;
    }
    SkipSymbol(kColumn);
    SkipIfNotExists();
    if (!AtName()) {
      ErrMsg(std::string(pg_text::kUnknownAlterTableAdd) + GetSymbolName(Sy));
      return;
    }
    // The column is read even when the table is unknown or already has one of that name, so that
    // its text is consumed; in those cases it is then discarded.
    std::unique_ptr<TFldData> fld = ReadColumn(table, false);
    if (table != nullptr && table->FindFld(fld->ObjName()) == nullptr) {
      fld->Position = table->FldCount();
      table->AddFld(std::move(fld));
    }
    return;
  }
  if (IsWord("DROP")) {
    NextSymbol();
    if (SkipSymbol(kConstraint)) {
      SkipIfExists();
      const std::string name = ReadNamePart();
      const bool cascade = SkipWord("CASCADE");
      SkipWord("RESTRICT");
      // The test waits until the name, CASCADE and RESTRICT have been read, so an early return
      // still leaves the scanner at the end of the action.
      if (Objs == nullptr) return;
      // Its own name or, unnamed, the server's.
      RemoveObject(constraint_by_name_.Find(Objs->Ctr, LookupKey(aOwner.Schema, aOwner.Name, name)), cascade);
      return;
    }
    SkipSymbol(kColumn);
    SkipIfExists();
    const std::string name = ReadNamePart();
    const bool cascade = SkipWord("CASCADE");
    SkipWord("RESTRICT");
    if (table == nullptr || Objs == nullptr) return;
    // The server drops the keys, checks and indexes on the column with it;
    // with CASCADE what uses them, and the views that read the column, too.
    std::vector<TDbObj*> gone;
    // The parts are only gathered here and removed together further down. A key over several
    // columns goes as soon as one of them is the dropped column.
    for (TDbObj* part : table_parts_.Of(*Objs, LookupKey(aOwner.Schema, aOwner.Name))) {
      if (const auto* ctr = dynamic_cast<const TCtrData*>(part); ctr != nullptr && ctr->Flds.Has(name))
        gone.push_back(part);
      else if (const auto* idx = dynamic_cast<const TIdxData*>(part); idx != nullptr && idx->Flds.Has(name))
        gone.push_back(part);
    }
    if (cascade) {
      // Views whose reading was put off are read now, since only then do the column's links show
      // which views use it.
      ReadWaitingViews();
      std::vector<TDbObj*> users;
      // The users go into a list of their own: the loop below walks gone, and inserting into a
      // vector while walking it would invalidate the iteration.
      const auto add_with_users = [&](TDbObj* obj) {
        const std::vector<TDbObj*> more = UsersGoingWith(obj);
        users.insert(users.end(), more.begin(), more.end());
      };
      for (TDbObj* part : gone) add_with_users(part);
      // Only views are taken from the column's links here, each with what goes with it; the keys
      // and indexes on the column are in gone already.
      if (const TFldData* column = table->FindFld(name))
        for (const auto& link : column->UseIn())
          if (link->Obj->HomeList() == TModelList::mlViw) {
            users.push_back(link->Obj);
            add_with_users(link->Obj);
          }
      gone.insert(gone.end(), users.begin(), users.end());
    }
    RemoveObjects(gone);
    // The column itself is erased last, because the cascade above still needed it and its links.
    std::erase_if(table->Flds, [&](const std::unique_ptr<TFldData>& f) { return f->ObjName() == name; });
    return;
  }
  if (IsWord("ALTER")) {
    NextSymbol();
    SkipSymbol(kColumn);
    ReadAlterColumn(aOwner, aFullName);
    return;
  }
  if (IsWord("OWNER")) {
    // pg_dump gives the owner of views and sequences through ALTER TABLE too.
    TDbObj* obj = table;
    TPGName n;
    n.Schema = aOwner.Schema;
    n.Name = aOwner.Name;
    // A view is tried first, then a sequence. If neither is found the null goes on to ReadOwnerTo,
    // which has the rest of the clause to read in any case.
    if (obj == nullptr && Objs != nullptr) obj = Resolve(Objs->Viw, n);
    if (obj == nullptr && Objs != nullptr) obj = Resolve(Objs->Gnr, n);
    ReadOwnerTo(obj);
    return;
  }
  if (SetSchemaFollows() && Objs != nullptr) {
    // ALTER TABLE moves a view or a sequence too.
    const TOtherRelation other = OtherRelationNamed(aOwner);
    TViwData* view = other.View;
    TGnrData* sequence = other.Sequence;
    // If no relation of that name is known, the scanner still stands on SET, and the general SET
    // branch below skips the clause with a warning.
    if (table != nullptr || view != nullptr || sequence != nullptr) {
      // These two steps pass SET and SCHEMA.
      NextSymbol();
      NextSymbol();
      const std::string schema = ReadNamePart();
      if (table != nullptr)
        MoveRelationToSchema(*table, table->Flds, schema, "ALTER TABLE ", line, col);
      else if (view != nullptr)
        MoveRelationToSchema(*view, view->Flds, schema, "ALTER TABLE ", line, col);
      else
        MoveSequenceToSchema(*sequence, schema, line, col);
      return;
    }
  }
  if (IsWord("SET")) {
    NextSymbol();
    if (IsWord("WITH") || IsWord("WITHOUT")) {
      const bool with = IsWord("WITH");
      NextSymbol();
      if (SkipWord("OIDS")) {
        if (table != nullptr) table->WithOids = with;
        return;
      }
      if (!with && SkipWord("CLUSTER")) return;  // the model keeps no clustering
      MustBe("OIDS");
      return;
    }
    // Built before the action is skipped, as it needs the current word: SET TABLESPACE fast is
    // reported as SET TABLESPACE. An opening parenthesis has no word to show and is called storage
    // options.
    const std::string what = Sy == kSyLParen ? std::string("storage options") : "SET " + AsciiUpper(Ident);
    skip_action();
    WarnNotHeld(what, pg_text::kOfTable, aFullName, line, col);
    return;
  }
  if (IsWord("RENAME")) {
    // The branches below read ahead to learn what is renamed. When none of them can do it, the
    // scanner returns here so the clause can be read again as one piece.
    const TScannerState at_rename = SaveScanner();
    NextSymbol();
    if (SkipSymbol(kConstraint)) {
      const std::string name = ReadNamePart();
      if (Check(kTo)) NextSymbol();
      const std::string new_name = ReadNamePart();
      // Its own name or, unnamed, the server's.
      auto* key = Objs != nullptr ? static_cast<TCtrData*>(constraint_by_name_.Find(
                                        Objs->Ctr, LookupKey(aOwner.Schema, aOwner.Name, name)))
                                  : nullptr;
      if (key == nullptr || new_name.empty()) return;
      // A name is the table's own, but a primary or unique key's is its
      // index's too, which shares the schema's names.
      const TConstraintType type = key->ctType();
      // For a primary or unique key the new name is checked against the whole schema; for a check
      // or foreign key only against the constraints of this table.
      const bool taken = type == TConstraintType::ctPKey || type == TConstraintType::ctUnique
                             ? NameTaken(aOwner.Schema, new_name)
                             : constraint_by_name_.Find(
                                   Objs->Ctr, LookupKey(aOwner.Schema, aOwner.Name, new_name)) != nullptr;
      // A free name is not enough: RenameKeyOrIndex can refuse as well, and both cases end in the
      // same warning with the old name kept.
      if (!taken && RenameKeyOrIndex(*key, new_name)) return;
      WarnAt("ALTER TABLE " + aFullName + " RENAME CONSTRAINT " + name + " TO " + new_name +
                 ": another object has that name; the old name is kept",
             line, col);
      return;
    }
    // ALTER TABLE renames a view too.
    TPGName named;
    named.Schema = aOwner.Schema;
    named.Name = aOwner.Name;
    const TOtherRelation other = OtherRelationNamed(aOwner);
    TViwData* view = other.View;
    TGnrData* sequence = other.Sequence;
    // The name is tried as a serial column's sequence only when no table, view or sequence of its
    // own carries it.
    if (sequence != nullptr || (table == nullptr && view == nullptr && IsSerialSequence(named))) {
      // Only a rename of the whole object fits a sequence. A clause that gives an old name means a
      // column, so it is left to the code below.
      if (TRenameClause rename; ReadRenameClause(rename) && rename.Old.empty()) {
        // A serial column's sequence is part of its column, whose name the
        // comparison does not read.
        if (sequence != nullptr) RenameSequence(*sequence, rename.New, line, col);
        return;
      }
      // ReadRenameClause has moved the scanner, and the next branch has to start at RENAME again.
      RestoreScanner(at_rename);
    }
    // By now at most one of table and view is set, as OtherRelationNamed looks for a view only
    // when there is no table. Testing the view first below therefore never hides a table.
    if ((table != nullptr || view != nullptr) && Objs != nullptr) {
      if (TRenameClause rename; ReadRenameClause(rename)) {
        if (rename.New.empty()) return;
        if (view != nullptr && rename.Old.empty())
          RenameView(*view, rename.New, line, col);
        else if (view != nullptr)
          RenameViewColumn(*view, rename.Old, rename.New, line, col);
        else if (rename.Old.empty())
          RenameTable(aOwner, rename.New, line, col);
        else
          RenameColumn(aOwner, rename.Old, rename.New, line, col);
        return;
      }
    }
    // Back on RENAME, which the list below contains, so the clause is reported whole with the note
    // that the old name is kept.
    RestoreScanner(at_rename);
  }
  // Actions on what the model does not keep of a table: clustering, row
  // security, trigger and rule states, partitions, inheritance, replica
  // identity, typed tables, the names of the table and its columns.
  static constexpr std::string_view kNotHeld[] = {"ATTACH", "CLUSTER", "DETACH",  "DISABLE",
                                                  "ENABLE", "FORCE",   "INHERIT", "NO",
                                                  "OF",     "RENAME",  "REPLICA", "RESET"};
  for (std::string_view word : kNotHeld) {
    if (!IsWord(word)) continue;
    // The start is kept before skipping, so the warning can quote the clause from its first word
    // to its end.
    const int begin = SyBegPos;
    skip_action();
    // The clause as written, so the warning names the partition, the index, the trigger.
    std::string_view tail;
    if (word == "ATTACH" || word == "DETACH") tail = pg_text::kReadAsPlainTable;
    if (word == "RENAME") tail = pg_text::kOldNameKept;
    WarnNotHeld(OneLineText(begin), pg_text::kOfTable, aFullName, line, col, tail);
    return;
  }
  // NOT is a keyword of the table and is tested as a symbol, so it cannot be one of the words in
  // the list above.
  if (Sy == kNot) {  // NOT OF, NOT VALID ...
    const int begin = SyBegPos;
    skip_action();
    WarnNotHeld(OneLineText(begin), pg_text::kOfTable, aFullName, line, col);
    return;
  }
  if (SkipWord("VALIDATE")) {
    skip_action();  // a key checked later is a key all the same
    return;
  }
  ErrMsg(pg_text::kUnknownAlterTable);
}

// Finds the view or, failing that, the sequence that ALTER TABLE means when no table has the name.
// At most one of the two is set, and both stay null when the owner has a table or there is no
// model; the callers rely on that to choose a single branch.
TPGSQLParser::TOtherRelation TPGSQLParser::OtherRelationNamed(const TKeyOwner& aOwner) const {
  TOtherRelation other;
  if (aOwner.Table != nullptr || Objs == nullptr) return other;
  TPGName named;
  named.Schema = aOwner.Schema;
  named.Name = aOwner.Name;
  other.View = dynamic_cast<TViwData*>(Resolve(Objs->Viw, named));
  if (other.View == nullptr) other.Sequence = dynamic_cast<TGnrData*>(Resolve(Objs->Gnr, named));
  return other;
}

// Tells whether the name belongs to the sequence behind a serial column, which is held with its
// column and not among the model's sequences. It goes through the serial columns of the tables in
// each schema the name could mean.
bool TPGSQLParser::IsSerialSequence(const TPGName& aName) const {
  if (Objs == nullptr) return false;
  for (const std::string& schema : LookupSchemas(aName))
    for (TDbObj* obj : Objs->Tbl) {
      if (obj->Schema() != schema) continue;
      for (const auto& f : static_cast<const TTblData*>(obj)->Flds) {
        if (f->FieldType != TDBFieldType::iftSerial && f->FieldType != TDBFieldType::iftBigSerial) continue;
        if (f->SeqData != nullptr && !f->SeqData->ObjName().empty()) {
          if (f->SeqData->ObjName() == aName.Name) return true;
          // A sequence with a recorded name answers to that name alone; the guesses below are for
          // columns without one.
          continue;
        }
        // Named by the server after the table as it was called then, which
        // a rename since may have changed.
        if (aName.Name == MakeObjectName(obj->ObjName(), f->ObjName(), "seq") ||
            aName.Name.ends_with("_" + f->ObjName() + "_seq"))
          return true;
      }
    }
  return false;
}

// Renames the table and all that names it; the caller has made sure that the table and the model
// exist. The dependants are looked up under the old name before anything is refiled, since their
// lookup key contains that name. The name test comes first, so a clash changes nothing.
void TPGSQLParser::RenameTable(const TKeyOwner& aOwner, const std::string& aNewName, int aLine, int aCol) {
  TTblData* table = aOwner.Table;
  const std::string old_name = table->ObjName();
  const std::string statement = "ALTER TABLE " + FullName(aOwner.Schema, old_name) + " RENAME TO " + aNewName;
  if (RelationNameTaken(aOwner.Schema, aNewName)) {
    WarnAt(statement + ": another object has that name; the old name is kept", aLine, aCol);
    return;
  }
  // The empty middle member, the column, marks a rename of the relation itself; RenameInViews
  // chooses its behaviour by it.
  const TPGRenaming renaming{old_name, {}, aNewName};
  // A check may qualify its columns with the table's name; a column of that
  // name is read as the column.
  const bool name_is_a_column = table->FindFld(old_name) != nullptr;
  RenameInViews(*table, table->Flds, renaming, aLine, aCol);
  const std::string key = LookupKey(aOwner.Schema, old_name);
  const std::vector<TDbObj*> parts = table_parts_.Of(*Objs, key);
  std::vector<TDbObj*> referencing = parts_referencing_.Find(Objs->Ctr, key);
  // A foreign key from the table to itself is found both as a part and as a reference. It stays
  // among the parts only, so it is not handled twice.
  std::erase_if(referencing, [&](const TDbObj* k) { return std::ranges::find(parts, k) != parts.end(); });
  const std::vector<TDbObj*> sequences = parts_sequences_.Find(Objs->Gnr, key);
  const std::vector<TDbObj*> rules = parts_rules_.Find(Objs->Rul, key);
  std::vector<TDbObj*> sequences_and_rules = sequences;
  sequences_and_rules.insert(sequences_and_rules.end(), rules.begin(), rules.end());
  // A reference written without a schema counts as one to this table's schema.
  const auto refers_here = [&](const TCtrData& aKey) {
    return aKey.RefTblName() == old_name && (aKey.RefSchema().empty() || aKey.RefSchema() == aOwner.Schema);
  };
  const bool renamed = RenameTableWithParts(
      *table, aNewName, parts, referencing, refers_here,
      [&](TDbObj& aPart) {
        if (auto* ctr = dynamic_cast<TCtrData*>(&aPart)) {
          // In a check such as orders.total > 0 the qualifier is renamed with the table. If the
          // table also has a column called orders, the text could mean either, so it is left as it
          // is.
          if (ctr->ctType() == TConstraintType::ctCheck && !name_is_a_column)
            ctr->Body = PGRenameInText(ctr->Body, renaming);
          KeepServerName(*ctr);
        }
      },
      sequences_and_rules);
  // The sequences and rules are touched only once the table really has its new name.
  if (!renamed) return;
  // The 1 picks the name before the last in OWNED BY: in public.orders.id that is orders. Refile
  // wraps the change because these sequences are found by their table's name.
  for (TDbObj* seq : sequences)
    Refile(*seq, [&](TDbObj& aSeq) { RenameInOwnedBy(static_cast<TGnrData&>(aSeq), 1, old_name, aNewName); });
  for (TDbObj* rule : rules)
    Refile(*rule, [&](TDbObj& aRule) { static_cast<TRulData&>(aRule).TblName = aNewName; });
}

// Moves a table or a view with all that lives in its schema because of it: parts, owned sequences
// and rules. All clashes are looked for first, so a refused move leaves the model as it was. Then
// the texts are rewritten while the old names still resolve, and only after that are the objects
// refiled.
void TPGSQLParser::MoveRelationToSchema(TDbObj& aRelation, const TFieldList& aColumns, const std::string& aSchema,
                                        std::string_view aStatement, int aLine, int aCol) {
  const std::string old_schema = aRelation.Schema(), name = aRelation.ObjName();
  if (aSchema == old_schema || aSchema.empty()) return;
  const std::string key = LookupKey(old_schema, name);
  const std::vector<TDbObj*> parts = table_parts_.Of(*Objs, key);
  std::vector<TDbObj*> referencing = parts_referencing_.Find(Objs->Ctr, key);
  std::erase_if(referencing, [&](const TDbObj* k) { return std::ranges::find(parts, k) != parts.end(); });
  const std::vector<TDbObj*> sequences = parts_sequences_.Find(Objs->Gnr, key);
  const std::vector<TDbObj*> rules = parts_rules_.Find(Objs->Rul, key);
  // The relations that move with it: their names in the new schema.
  std::vector<std::string> moving = {name};
  // Indexes and the indexes behind primary and unique keys share one set of names with tables,
  // views and sequences, so each could clash in the new schema. Check and foreign keys have no
  // such name and are passed over; an unnamed key or index is tested by its server name.
  for (TDbObj* part : parts) {
    const auto* ctr = dynamic_cast<const TCtrData*>(part);
    if (part->HomeList() == TModelList::mlIdx ||
        (ctr != nullptr && (ctr->ctType() == TConstraintType::ctPKey || ctr->ctType() == TConstraintType::ctUnique)))
      moving.push_back(part->ObjName().empty() ? part->SysName.str() : part->ObjName());
  }
  for (TDbObj* seq : sequences) moving.push_back(seq->ObjName());
  // One taken name stops the whole move, since the parts cannot stay behind in the old schema.
  for (const std::string& relation : moving)
    if (!relation.empty() && RelationNameTaken(aSchema, relation)) {
      WarnAt(std::string(aStatement) + FullName(old_schema, name) + " SET SCHEMA " + aSchema + ": " +
                 FullName(aSchema, relation) + " exists; the old schema is kept",
             aLine, aCol);
      return;
    }
  // The texts first, while the old names still find what they name: the
  // views that read it, then any text that names it with its schema.
  RenameInViews(aRelation, aColumns, TPGRenaming{name, {}, {}, old_schema, aSchema}, aLine, aCol);
  RenameInTreeTexts(
      name, [&](std::string_view aText) { return PGMoveRelationInText(aText, old_schema, name, aSchema); }, true);
  // Has to run before the sequences are refiled, because it recognises them by resolving the names
  // as written.
  for (TDbObj* seq : sequences) MoveSequenceInTexts(static_cast<TGnrData&>(*seq), aSchema);
  // The columns a view's query named are kept under the view's key.
  const bool derived = derived_view_fields_.erase(aRelation.ObjKeyDef()) > 0;
  const auto move = [&](TDbObj& aObj) {
    aObj.SetSchema(aSchema);
    if (auto* ctr = dynamic_cast<TCtrData*>(&aObj);
        ctr != nullptr && ctr->ctType() == TConstraintType::ctFKey && ctr->RefTblName() == name &&
        (ctr->RefSchema().empty() || ctr->RefSchema() == old_schema))
      ctr->SetRefSchema(aSchema);  // a key on its own table
  };
  Refile(aRelation, move);
  // The key contains the schema, so the mark was erased under the old key above and is set again
  // under the new one.
  if (derived) derived_view_fields_.insert(aRelation.ObjKeyDef());
  for (TDbObj* part : parts) Refile(*part, move);
  // Keys of other tables stay in their own schema; only the schema they refer to changes.
  for (TDbObj* k : referencing)
    Refile(*k, [&](TDbObj& aKey) { static_cast<TCtrData&>(aKey).SetRefSchema(aSchema); });
  for (TDbObj* seq : sequences)
    Refile(*seq, [&](TDbObj& aSeq) {
      auto& sequence = static_cast<TGnrData&>(aSeq);
      sequence.SetSchema(aSchema);
      // OWNED BY schema.table.column names the new schema; table.column is
      // the sequence's own, which moves too.
      std::vector<std::string> owner = SplitNames(sequence.OwnedBy, '.', false);
      // Moving to sales turns public.orders.id into sales.orders.id. A two-part orders.id names no
      // schema and stays as it is.
      if (owner.size() == 3)
        sequence.OwnedBy = PGQuoteIdent(aSchema) + "." + PGQuoteIdent(owner[1]) + "." + PGQuoteIdent(owner[2]);
    });
  for (TDbObj* rule : rules)
    Refile(*rule, [&](TDbObj& aRule) {
      // A rule holds its schema in two places, and both must change together.
      aRule.SetSchema(aSchema);
      static_cast<TRulData&>(aRule).SchName = aSchema;
    });
}

// Puts the new schema into the texts that name this sequence. A name counts only if it has one or
// two parts and resolves to this very object, so a sequence of the same name in another schema is
// left alone. That works only while the sequence still has its old schema.
void TPGSQLParser::MoveSequenceInTexts(const TGnrData& aSequence, const std::string& aSchema) {
  const auto names_it = [&](const std::vector<std::string>& aWritten) {
    return aWritten.size() <= 2 && Resolve(Objs->Gnr, TPGName::Written(aWritten)) == &aSequence;
  };
  RenameInTreeTexts(
      aSequence.ObjName(),
      [&](std::string_view aText) { return PGRenameSequenceInText(aText, names_it, {}, aSchema); }, true);
}

// Renames the column wherever it is named: views, keys, indexes, triggers, foreign keys of other
// tables, owned sequences and generated expressions. The column object itself comes last. The
// caller has checked that the table and the model exist.
void TPGSQLParser::RenameColumn(const TKeyOwner& aOwner, const std::string& aOld, const std::string& aNew,
                                int aLine, int aCol) {
  TTblData& table = *aOwner.Table;
  TFldData* column = table.FindFld(aOld);
  // An unknown column, or a new name equal to the old, is passed over without a warning.
  if (column == nullptr || aOld == aNew) return;
  if (table.FindFld(aNew) != nullptr) {
    WarnAt("ALTER TABLE " + FullName(aOwner.Schema, table.ObjName()) + " RENAME COLUMN " + aOld + " TO " +
               aNew + ": another column has that name; the old name is kept",
           aLine, aCol);
    return;
  }
  const TPGRenaming renaming{table.ObjName(), aOld, aNew};
  // Runs while the column still has its old name, since the views that read it are found by
  // comparing that name.
  RenameInViews(table, table.Flds, renaming, aLine, aCol);
  const std::string key = LookupKey(aOwner.Schema, table.ObjName());
  for (TDbObj* part : table_parts_.Of(*Objs, key)) {
    if (auto* ctr = dynamic_cast<TCtrData*>(part)) {
      Refile(*ctr, [&](TDbObj& aKey) {
        auto& k = static_cast<TCtrData&>(aKey);
        // Flds are the key's columns on this table. A foreign key to the same table has the column
        // on its other side as well, so both lists are renamed, as for a parent_id that references
        // id.
        k.Flds.Rename(aOld, aNew);
        if (k.ctType() == TConstraintType::ctFKey && k.RefTblName() == table.ObjName() &&
            (k.RefSchema().empty() || k.RefSchema() == aOwner.Schema))
          k.RefFlds.Rename(aOld, aNew);  // a key on its own table
        if (k.ctType() == TConstraintType::ctCheck) k.Body = PGRenameInText(k.Body, renaming);
        KeepServerName(k);
      });
    } else if (auto* index = dynamic_cast<TIdxData*>(part)) {
      index->Flds.Rename(aOld, aNew);
    } else if (auto* trigger = dynamic_cast<TTrgData*>(part)) {
      std::ranges::replace(trigger->Flds, aOld, aNew);  // UPDATE OF
    }
  }
  for (TDbObj* k : parts_referencing_.Find(Objs->Ctr, key)) {
    auto* ctr = static_cast<TCtrData*>(k);
    // Keys of this table were done in the loop above; here only the referenced columns of other
    // tables' keys change.
    if (ctr->TblName() != table.ObjName() || ctr->Schema() != aOwner.Schema) ctr->RefFlds.Rename(aOld, aNew);
  }
  // The sequences' lookup key is their table's, which stays.
  for (TDbObj* seq : parts_sequences_.Find(Objs->Gnr, key))
    RenameInOwnedBy(static_cast<TGnrData&>(*seq), 0, aOld, aNew);
  // Another column's generated expression may read the renamed one, so each expression in the
  // table is rewritten.
  for (const auto& f : table.Flds)
    if (!f->GeneratedAs().empty()) f->SetGeneratedAs(PGRenameInText(f->GeneratedAs(), renaming));
  column->SetObjName(aNew);
}

// Replaces one name in OWNED BY, counted from the end so that an optional schema does not matter:
// in public.orders.id, 0 is id and 1 is orders. Nothing changes if that name is not aOld or the
// text has fewer than two names. Otherwise the names are joined again, each quoted where it
// stands.
void TPGSQLParser::RenameInOwnedBy(TGnrData& aSequence, std::size_t aFromEnd, std::string_view aOld,
                                   std::string_view aNew) {
  // OWNED BY [schema.]table.column: the column is the last name, the table
  // the one before it.
  std::vector<std::string> names = SplitNames(aSequence.OwnedBy, '.', false);
  if (names.size() < 2 || names[names.size() - 1 - aFromEnd] != aOld) return;
  names[names.size() - 1 - aFromEnd] = aNew;
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ".") + PGQuoteIdent(name);
  aSequence.OwnedBy = joined;
}

// Turns a server-given name into the key's own before a rename would make it untrue: the key
// orders_pkey is still called that after orders becomes sales. Keys that have their own name, or
// no server name, are left alone. The name is copied before SysName is cleared.
void TPGSQLParser::KeepServerName(TCtrData& aKey) {
  // The server named the key once, after the table and columns it had then;
  // a name no longer the one it would choose now is the key's own.
  if (!aKey.ObjName().empty() || aKey.SysName.empty()) return;
  aKey.SetObjName(aKey.SysName.str());
  aKey.SysName = std::string();
  aKey.CheckSysName();
}

// Finds the views that read the relation, or just the renamed column, and rewrites their queries
// where the names can have one meaning only. Otherwise it warns and keeps the query. It must run
// before the model changes, as the search goes by the old names and links.
void TPGSQLParser::RenameInViews(const TDbObj& aRelation, const TFieldList& aColumns,
                                 const TPGRenaming& aRenaming, int aLine, int aCol) {
  ReadWaitingViews();  // their links name what they read
  std::vector<TViwData*> views;
  // A view is often linked through several columns, so it is added once only; the relation itself,
  // which may be a view, is left out.
  const auto add_readers = [&](const TDbObj& aUsed) {
    for (const auto& link : aUsed.UseIn())
      if (auto* view = dynamic_cast<TViwData*>(link->Obj);
          view != nullptr && view != &aRelation && std::ranges::find(views, view) == views.end())
        views.push_back(view);
  };
  add_readers(aRelation);
  // Without a column the relation itself is renamed or moved, and the readers of each of its
  // columns count.
  for (const auto& f : aColumns)
    if (aRenaming.Column.empty() || f->ObjName() == aRenaming.Column) add_readers(*f);
  // Maps a link to the table or view it stands for, a column to its owner. Anything else gives
  // null and does not count as a second relation.
  const auto relation_of = [](const TDbObj* aObj) {
    if (const auto* fld = dynamic_cast<const TFldData*>(aObj)) aObj = fld->OwnObj;
    return aObj != nullptr && (aObj->HomeList() == TModelList::mlTbl || aObj->HomeList() == TModelList::mlViw)
               ? aObj
               : nullptr;
  };
  // Matters only for a rename or move of the relation: if one of its columns has the same name, a
  // name in the query could mean either.
  const bool name_is_a_column = aRenaming.Column.empty() && std::ranges::any_of(aColumns, [&](const auto& f) {
                                  return f->ObjName() == aRenaming.Relation;
                                });
  for (TViwData* view : views) {
    // Read alone, the relation's names are the only ones the query's names
    // can stand for; a * the server spelt out when the view was made.
    const bool alone = std::ranges::all_of(view->UseOf(), [&](const auto& aLink) {
      const TDbObj* relation = relation_of(aLink->Obj);
      return relation == nullptr || relation == &aRelation;
    });
    const bool derived = derived_view_fields_.contains(view->ObjKeyDef());
    const bool star = view->Body.str().find('*') != std::string::npos;
    // Three cases keep the query as written: it reads another relation too, a * stands in a query
    // that gave the view its column names while a column is renamed, or the relation's name is
    // also a column's.
    if (!alone || (derived && star && !aRenaming.Column.empty()) || name_is_a_column) {
      WarnAt("the view " + FullName(view->Schema(), view->ObjName()) + " reads " +
                 FullName(aRelation.Schema(), aRelation.ObjName()) +
                 (aRenaming.Column.empty() ? "" : "." + aRenaming.Column) +
                 (aRenaming.NewName.empty() ? ", moved" : ", renamed") + ": its query is kept as written",
             aLine, aCol);
      continue;
    }
    // The view's columns keep their names: the server writes the renamed
    // column AS its old name.
    if (derived && !aRenaming.Column.empty()) derived_view_fields_.erase(view->ObjKeyDef());
    view->Body = PGRenameInText(view->Body.str(), aRenaming);
  }
}

// Reads the type of ALTER COLUMN TYPE. ReadDataType overwrites the field's type, so whether it was
// serial is remembered first: a serial column changed to bigint becomes bigserial, while one
// changed to text is plain text.
void TPGSQLParser::ReadNewColumnType(TFldData& aFld) {
  using enum TDBFieldType;
  const bool serial = aFld.FieldType == iftSerial || aFld.FieldType == iftBigSerial;
  ReadDataType(aFld);
  // A serial column keeps counting with its sequence: of the new width, it
  // is the serial of that width, as the catalogue reader reads it.
  if (serial && aFld.FieldType == iftInteger) aFld.FieldType = iftSerial;
  if (serial && aFld.FieldType == iftBigInt) aFld.FieldType = iftBigSerial;
  // The USING expression converts existing rows and says nothing about the column's definition, so
  // it is read up to the comma and dropped.
  if (Sy == kUsing) {
    NextSymbol();
    ReadBalancedText({kSyComma});
  }
}

void TPGSQLParser::ReadAlterColumn(const TKeyOwner& aOwner, const std::string& aFullName) {
  using namespace pg_sy;
  const std::string name = ReadNamePart();
  TFldData* fld = aOwner.Table != nullptr ? aOwner.Table->FindFld(name) : nullptr;
  // A column the model does not have (its table was left out) is read into a scratch.
  TFldData scratch(Objs);
  // Working through one reference lets the code below read the same text in both cases; what goes
  // into the scratch disappears with it.
  TFldData& f = fld != nullptr ? *fld : scratch;
  const int line = SyLine, col = SyCol;
  const std::string column = aFullName + "." + name;
  // Has to be called while the scanner is still on the option's first word, since the quoted text
  // starts there: the warning then reads SET STATISTICS 100.
  auto not_held = [&](std::string_view what) {
    const int begin = SyBegPos;
    ReadBalancedText({kSyComma});
    WarnNotHeld(std::string(what) + " " + OneLineText(begin), pg_text::kOfColumn, column, line, col);
  };
  if (IsWord("SET")) {
    NextSymbol();
    if (Sy == kDefault) {
      // DEFAULT is still the current symbol here; unlike the other branches, this one leaves it
      // for ReadDefaultValue to read.
      f.FDefValue = ReadDefaultValue();
    } else if (SkipSymbol(kNot)) {
      if (Check(kNull)) NextSymbol();
      f.Nullable = false;
    } else if (IsWord("DATA") || IsWord("TYPE")) {
      // Both SET DATA TYPE and SET TYPE get through: DATA is skipped if present, and the next step
      // passes TYPE.
      SkipWord("DATA");
      NextSymbol();  // TYPE
      ReadNewColumnType(f);
    } else if (IsWord("GENERATED")) {
      NextSymbol();
      if (SkipWord("ALWAYS")) {
        // 'A' stands for GENERATED ALWAYS and 'D' for BY DEFAULT; a zero character, as set by the
        // DROP branches below, means neither.
        f.Generated = 'A';
      } else if (SkipWord("BY")) {
        SkipSymbol(kDefault);
        f.Generated = 'D';
      }
    } else if (IsWord("STATISTICS") || IsWord("STORAGE") || IsWord("COMPRESSION") || Sy == kSyLParen) {
      not_held("SET");
    } else {
      // Options of an identity column's sequence.
      if (f.SeqData == nullptr) f.SeqData = std::make_unique<TGnrData>(Objs);
      TSeqGiven given;
      ReadSequenceOptions(*f.SeqData, given, true);
    }
    return;
  }
  if (IsWord("DROP")) {
    NextSymbol();
    if (SkipSymbol(kDefault)) {
      f.FDefValue.clear();
    } else if (SkipSymbol(kNot)) {
      if (Check(kNull)) NextSymbol();
      f.Nullable = true;
    } else if (SkipWord("IDENTITY")) {
      SkipIfExists();
      // The flag, the kind and the sequence are reset together, so the column is left a plain one
      // with no trace of the identity.
      f.Identity = false;
      f.Generated = '\0';
      f.SeqData.reset();
    } else if (SkipWord("EXPRESSION")) {
      SkipIfExists();
      // The column and its type stay; without the expression it is an ordinary column.
      f.Generated = '\0';
      f.SetGeneratedAs({});
    } else {
      ErrMsg(pg_text::kUnknownAlterTable);
    }
    return;
  }
  if (IsWord("TYPE")) {
    NextSymbol();
    ReadNewColumnType(f);
    return;
  }
  if (IsWord("ADD")) {
    NextSymbol();
    // Only tested, not skipped: ReadGenerated starts on the word GENERATED itself.
    if (IsWord("GENERATED")) {
      ReadGenerated(f);
      return;
    }
    ErrMsg(pg_text::kUnknownAlterTable);
    return;
  }
  if (IsWord("RESET") || IsWord("RESTART")) return not_held("");
  ErrMsg(pg_text::kUnknownAlterTable);
}

}  // namespace qln

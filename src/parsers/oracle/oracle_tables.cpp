// The Oracle parser's table grammar: CREATE TABLE with its Oracle clauses,
// columns with their types, defaults, identity and inline constraints,
// named and out-of-line constraints, storage clauses, CREATE INDEX and
// ALTER TABLE.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/generator.h"
#include "core/model/grant.h"
#include "core/model/index.h"
#include "core/model/key_columns.h"
#include "core/model/list_lookup.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/keywords/quoting.h"
#include "core/vocabulary/dialect_text.h"
#include "parsers/framework/column_rename_in_text.h"
#include "parsers/oracle/oracle_parser.h"
#include "parsers/oracle/oracle_parser_texts.h"
#include "parsers/oracle/oracle_symbols.h"
#include "rtl/text.h"

namespace qln {

namespace {

using namespace ora_sy;
using enum TDbObject;
using enum TDbOperation;
using enum TStatType;
using enum TDBFieldType;
using enum TConstraintType;

// Table attributes the model holds nothing of, written by the server for
// every table (GET_DDL) or common in scripts: read and passed over. Each may
// take a number or a parenthesised list after it.
constexpr std::string_view kPassedTableWords[] = {
    "SEGMENT",
    "CREATION",
    "IMMEDIATE",
    "DEFERRED",
    "CACHE",
    "NOCACHE",
    "PARALLEL",
    "NOPARALLEL",
    "MONITORING",
    "NOMONITORING",
    "ROWDEPENDENCIES",
    "NOROWDEPENDENCIES",
    "PCTTHRESHOLD",
    "OVERFLOW",
    "NOMAPPING",
    "INMEMORY",
    "MEMCOMPRESS",
    "PRIORITY",
    "RESULT_CACHE",
    "MOVEMENT",
    "ENABLE",
    "DISABLE",
    "BASIC",
    "OLTP",
    "ADVANCED",
    "PCTUSED",
    "INITRANS",
    "MAXTRANS",
    "FREELISTS",
    "FREELIST",
    "GROUPS",
    "BUFFER_POOL",
    "COMPUTE",
    "STATISTICS",
    "ROW",
    "READ",
    "ONLY",
    "WRITE",
    "NO",
    "DUPLICATE",
    "DISTRIBUTE",
    "AUTO",
    "NONE",
    "LOW",
    "HIGH",
    "MEDIUM",
    "CRITICAL",
};

// Index attributes the model holds nothing of.
constexpr std::string_view kPassedIndexWords[] = {
    "COMPUTE",   "STATISTICS",   "ONLINE",    "REVERSE",  "NOSORT", "SORT",   "VISIBLE",  "INVISIBLE",
    "PARALLEL",  "NOPARALLEL",   "LOGGING",   "LOCAL",    "GLOBAL", "USABLE", "UNUSABLE", "DEFERRED",
    "IMMEDIATE", "INVALIDATION", "NOLOGGING", "ADVANCED", "LOW",    "HIGH",   "SEGMENT",  "CREATION",
};

// Compares exactly, letter case included. The word lists are in capitals, so a new entry must be
// too, or it would not match an upper-cased identifier.
bool OneOf(std::string_view word, std::span<const std::string_view> words) {
  for (std::string_view w : words)
    if (word == w) return true;
  return false;
}

}  // namespace

// Null covers three cases: the parser has no model, no such table is held, or the object found
// under the name is of another class. Callers go on with a null table and use the written name.
TTblData* TOracleParser::FindTable(std::string_view aName) const {
  return Objs != nullptr ? dynamic_cast<TTblData*>(Objs->GetTable(aName)) : nullptr;
}

// Returns the source text from the current "(" to its partner, both included, with the writer's
// spacing, and leaves the scanner on the symbol behind it. For "(a, (b))" the depth goes 1, 2, 1,
// 0 and the text is taken at 0. The scanner has to stand on the opening parenthesis when this is
// called.
std::string TOracleParser::ReadParenSymbols() {
  const int begin = SyBegPos;
  int depth = 0;
  int end = begin;
  while (Sy != kSyEOF && Sy != kSyTerm) {
    if (Sy == kSyLParen) ++depth;
    // The depth is lowered only on a closing parenthesis, because the test before && stops the
    // rest from running on other symbols.
    if (Sy == kSyRParen && --depth == 0) {
      // One past the ")" itself. Positions are kept instead of text, so the scanner can move on
      // before the text is cut out.
      end = SyBegPos + 1;
      NextSymbol();
      return GetText(begin, end - begin);
    }
    NextSymbol();
  }
  // Reached when the statement or the input ends with a parenthesis still open. The missing ")" is
  // reported and the text read so far is returned.
  Check(kSyRParen);
  return GetText(begin, SyBegPos - begin);
}

// ---- CREATE TABLE

void TOracleParser::ParseCreateTable(TTblData* aTable, bool aTemporary) {
  // Works in two ways. With aTable given, that object is filled and stays with the caller; it
  // keeps its own name and is not filed here. With null, a new table is built, filled and handed
  // to AddObj at the end.
  Check(kTable);
  NextSymbol();
  if (!AtName()) Check(kSyIdent);
  const std::string written = Word();
  std::unique_ptr<TTblData> owned;
  TTblData* table = aTable;
  if (table == nullptr) {
    // The server refuses a second table of a name; a script that makes one
    // again after what it read dropped nothing means the later one.
    if (TDbObj* held = Objs != nullptr ? Objs->GetTable(written) : nullptr) RemoveObject(held, false);
    // The pointer owns the table until it is filed, while the raw pointer serves both ways alike.
    // Whether owned is set later decides if the table is filed.
    owned = std::make_unique<TTblData>(Objs);
    table = owned.get();
    table->SetObjName(written);
  }
  // A copy taken from the object, not from the script. With a given table the constraints must go
  // under that object's name, and the copy is still needed after the table has been moved away and
  // perhaps refused.
  const std::string name = table->ObjName();
  // Must be set before the attributes are read: ParseTableAttributes stores an ON COMMIT clause
  // only for a temporary table.
  table->GlobalTemporary = aTemporary;
  Report(stStatement, name, dboTable, odbCreate);
  NextSymbol();
  if (Sy == kOf) {
    NextSymbol();
    table->OfType = ReadName();
  }
  // The list is optional, since CREATE TABLE t AS SELECT ... has none.
  if (Sy == kSyLParen) ParseTableElements(table, name, false);
  ParseTableAttributes(*table);
  if (Sy == kAs) {
    // The query is kept as trimmed text. No columns are derived from it here, so such a table may
    // have an empty column list.
    table->AsSelect = Trim(ReadTextUntil(true));
    NextSymbol();
  }
  DoLogNextLine(std::string(ora_text::kLogTable) + name);
  // A table the reader refuses takes what was filed for it along.
  if (owned != nullptr && AddObj(std::move(owned)) == nullptr) RemoveTableParts(name, false);
}

// Reads the parenthesised list of CREATE TABLE, ALTER TABLE ADD (...) and ALTER TABLE MODIFY
// (...). aTable may be null when the model lacks the table; constraints are then still filed under
// aTableName. aModify is handed on to ParseColumn, which changes existing columns instead of
// adding new ones.
void TOracleParser::ParseTableElements(TTblData* aTable, const std::string& aTableName, bool aModify) {
  CheckNext(kSyLParen);
  for (;;) {
    // The constraint words are tested before AtName, since CONSTRAINT, PRIMARY and FOREIGN are
    // ordinary identifiers to the scanner and would otherwise be read as column names.
    if (IsWord("CONSTRAINT")) {
      ParseNamedConstraint(aTableName, nullptr);
    } else if (IsWord("PRIMARY") || IsWord("FOREIGN") || Sy == kCheck || Sy == kUnique) {
      ParseConstraint(NewConstraint(aTableName), nullptr);
    } else if (IsWord("SUPPLEMENTAL") || IsWord("PERIOD")) {
      // Logging groups and valid-time periods: nothing the model holds.
      while (Sy != kSyComma && Sy != kSyRParen && !AtStatementEnd()) {
        // A group in parentheses is passed in one step, so the comma in "(a, b)" does not end the
        // element early.
        if (Sy == kSyLParen)
          ReadParenSymbols();
        else
          NextSymbol();
      }
    } else if (AtName()) {
      ParseColumn(aTable, nullptr, nullptr, aModify, aTableName);
    } else {
      // Anything that starts no element ends the list. The check for ")" below then reports it if
      // it is not the closing parenthesis.
      break;
    }
    if (Sy != kSyComma) break;
    NextSymbol();
  }
  CheckNext(kSyRParen);
}

// Takes one clause per round, in whatever order they are written. It stops at the end of the
// statement, at AS, or at a word no branch knows, and leaves that symbol current for the caller.
void TOracleParser::ParseTableAttributes(TTblData& aTable) {
  for (;;) {
    // AS is not consumed: ParseCreateTable tests for it next to read the query.
    if (AtStatementEnd() || Sy == kAs) return;
    const std::string word = Word();
    if (Sy == kOn) {
      // ON COMMIT DELETE | PRESERVE ROWS, of a temporary table.
      NextSymbol();
      MustBe("COMMIT");
      NextSymbol();
      if (Sy == kDelete) {
        // For a table that is not temporary the clause is read to its end and nothing is stored.
        if (aTable.GlobalTemporary) aTable.TblOnCommit = TTblOnCommit::tocDelete;
      } else if (IsWord("PRESERVE")) {
        if (aTable.GlobalTemporary) aTable.TblOnCommit = TTblOnCommit::tocPreserve;
      } else {
        ErrMsg(ora_text::kUnknownOnCommit);
      }
      NextCheck(kRows);
      NextSymbol();
    } else if (Sy == kCluster) {
      NextSymbol();
      aTable.ClusterName = ReadName();
      if (Sy == kSyLParen) aTable.ClusterFlds = ReadParenSymbols();
    } else if (AtStorageWord() || word == "STORAGE") {
      // PCTUSED, INITRANS and MAXTRANS also stand in kPassedTableWords. This branch comes earlier,
      // so their values are stored; moved below that test, they would be skipped.
      ParseStorageClause(aTable.TblSpace);
    } else if (Sy == kCompress || Sy == kNocompress) {
      // Has to be evaluated before the scanner moves, as it depends on which of the two keywords
      // is current.
      aTable.Compress = Sy == kCompress;
      NextSymbol();
      // COMPRESS BASIC, COMPRESS FOR OLTP ..., COMPRESS n
      if (Sy == kSyInteger) NextSymbol();
      if (Sy == kFor) {
        NextSymbol();
        while (IsWord("ALL") || IsWord("OLTP") || IsWord("DIRECT_LOAD") || IsWord("OPERATIONS") ||
               IsWord("QUERY") || Sy == kSelect || IsWord("ARCHIVE") || IsWord("LOW") || IsWord("HIGH"))
          NextSymbol();
      }
    } else if (word == "ORGANIZATION") {
      NextSymbol();
      if (IsWord("EXTERNAL")) {
        WrnMsg(std::string(ora_text::kNotHeldClause) + "ORGANIZATION EXTERNAL" +
               std::string(ora_text::kOfTable) + aTable.ObjName() + std::string(ora_text::kAtLine) +
               std::to_string(Line) + std::string(ora_text::kAtLineEnd));
        NextSymbol();
        // The access parameters are dropped, but the table stays in the model with its columns.
        if (Sy == kSyLParen) ReadParenSymbols();
      } else if (IsWord("HEAP") || Sy == kIndex) {
        NextSymbol();
      } else {
        ErrMsg(ora_text::kMustBeOrganization);
        // Gives up the attributes here; the unknown word stays current.
        return;
      }
    } else if (word == "TABLESPACE") {
      NextSymbol();
      // TABLESPACE DEFAULT names no tablespace, so the field keeps what it had instead of taking
      // DEFAULT as a name.
      if (Sy == kDefault) {
        NextSymbol();
      } else {
        aTable.TableSpace = ReadName();
      }
    } else if (word == "LOGGING" || word == "NOLOGGING") {
      // Assigned both ways, so the later of two contradicting words wins.
      aTable.NoLogging = word == "NOLOGGING";
      NextSymbol();
    } else if (word == "PARTITION" || word == "LOB" || word == "NESTED" || word == "VARRAY" ||
               word == "XMLTYPE" || word == "COLUMN") {
      // False means the clause broke off where no further attribute can be expected, so the loop
      // ends as well.
      if (!ParseTablePartitioning(aTable)) return;
    } else if (word == "INCLUDING" || Sy == kDefault || word == "COLLATION" || word == "MAPPING" ||
               word == "FLASHBACK" || word == "ARCHIVE") {
      // INCLUDING column, DEFAULT COLLATION name, MAPPING TABLE, FLASHBACK ARCHIVE name
      NextSymbol();
      // A storage word is left alone so that the next round can store its value.
      if (AtName() && !AtStorageWord()) NextSymbol();
    } else if (!word.empty() && OneOf(word, kPassedTableWords)) {
      NextSymbol();
      // Covers forms such as PARALLEL 4 and PARALLEL (DEGREE 4). Without this the number or the
      // list would be met as an unknown attribute and end the loop.
      if (Sy == kSyInteger) NextSymbol();
      if (Sy == kSyLParen) ReadParenSymbols();
    } else {
      return;  // the statement loop names what is left
    }
  }
}

// Reads one partitioning, LOB, nested table or similar storage clause. What is held is kept as
// source text, with no object per partition. The result is false only for a NESTED TABLE clause
// without STORE; the other paths return true, with or without a warning.
bool TOracleParser::ParseTablePartitioning(TTblData& aTable) {
  const std::string word = Word();
  // Taken before reading on, so that a warning about a clause of many lines names the line where
  // it starts.
  const int line = Line;
  auto not_held = [&](std::string_view clause) {
    WrnMsg(std::string(ora_text::kNotHeldClause) + std::string(clause) + std::string(ora_text::kOfTable) +
           aTable.ObjName() + std::string(ora_text::kAtLine) + std::to_string(line) +
           std::string(ora_text::kAtLineEnd));
  };
  NextSymbol();
  if (word == "PARTITION") {
    Check(kBy);
    NextSymbol();
    if (!IsWord("RANGE")) {
      // HASH, LIST, REFERENCE, SYSTEM: read as a plain table.
      not_held("PARTITION BY " + Word());
      // Runs on to a word ParseTableAttributes has a branch for. Lists in parentheses are passed
      // whole, so a LOB or ENABLE inside a partition's description does not stop the loop.
      while (!AtStatementEnd() && !IsWord("LOB") && !IsWord("ENABLE") && !IsWord("DISABLE")) {
        if (Sy == kSyLParen)
          ReadParenSymbols();
        else
          NextSymbol();
      }
      return true;
    }
    NextSymbol();
    // The partition keys with their parentheses. For PARTITION BY RANGE (d) (PARTITION p1 ...)
    // this is "(d)", and Partition2 below takes the second list.
    if (Sy == kSyLParen) aTable.Partition1 = ReadParenSymbols();
    // INTERVAL (...) and SUBPARTITION BY ... before the partition list are
    // not held; the list is.
    while (!AtStatementEnd() && Sy != kSyLParen) {
      if (!IsWord("INTERVAL") && !IsWord("SUBPARTITION") && !IsWord("STORE")) {
        not_held("PARTITION BY RANGE ... " + Word());
      }
      // With INTERVAL (e) (PARTITION ...) this step moves to "(e)", which is then skipped. The
      // next "(" ends the loop and is the partition list. Skipping the first group here is what
      // keeps it from being stored as Partition2.
      NextSymbol();
      if (Sy == kSyLParen && !IsWord("PARTITION")) {
        // the interval's expression or the subpartition keys
        ReadParenSymbols();
      }
    }
    if (Sy == kSyLParen) aTable.Partition2 = ReadParenSymbols();
    return true;
  }
  if (word == "LOB") {
    const std::string columns = Sy == kSyLParen ? ReadParenSymbols() : std::string();
    std::string store;
    if (IsWord("STORE")) {
      NextCheck(kAs);
      const int begin = SyBegPos;
      NextSymbol();
      // [SECUREFILE | BASICFILE] [segment name] [(storage)]
      while (AtName() && !AtStorageWord() &&
             (IsWord("SECUREFILE") || IsWord("BASICFILE") || Sy == kSyIdent) && !IsWord("LOB") &&
             !IsWord("PARTITION") && !IsWord("TABLESPACE"))
        NextSymbol();
      if (Sy == kSyLParen) ReadParenSymbols();
      store = GetTextFrom(begin);
    }
    // The first LOB clause is kept; the model writes one.
    if (aTable.Lob.empty()) {
      // Both fields are set together or not at all, so the storage text belongs to the columns it
      // stands beside.
      aTable.Lob = columns;
      aTable.StoreAs = store;
    }
    return true;
  }
  if (word == "NESTED") {
    Check(kTable);
    NextSymbol();
    // The nested table's column (or a TREAT expression) up to STORE AS.
    const int begin = SyBegPos;
    while (!AtStatementEnd() && !IsWord("STORE")) {
      if (Sy == kSyLParen)
        ReadParenSymbols();
      else
        NextSymbol();
    }
    if (aTable.NestedTable.empty()) aTable.NestedTable = GetTextFrom(begin);
    // Without STORE AS there is no storage table to read, and the loop above has already run to
    // the end of the statement.
    if (!IsWord("STORE")) return false;
    NextCheck(kAs);
    NextSymbol();
    const std::string store = ReadName();
    if (aTable.StoreAs.empty()) aTable.StoreAs = store;
    if (Sy == kSyLParen) {
      const std::string expr = ReadParenSymbols();
      if (aTable.NestedTableExpr.empty()) aTable.NestedTableExpr = expr;
    }
    if (IsWord("RETURN")) {
      NextSymbol();
      // AS is optional after RETURN. The step that follows passes the remaining word, LOCATOR or
      // VALUE.
      SkipSy(kAs);
      NextSymbol();
    }
    return true;
  }
  // VARRAY, XMLTYPE, COLUMN storage clauses: not held.
  not_held(word);
  // Stops at the words that start another clause of the table, so that those are still read and
  // stored.
  while (!AtStatementEnd() && !IsWord("LOB") && !IsWord("PARTITION") && !IsWord("TABLESPACE")) {
    if (Sy == kSyLParen)
      ReadParenSymbols();
    else
      NextSymbol();
  }
  return true;
}

// ---- Columns

TFldData* TOracleParser::ParseColumn(TTblData* aTable, TDmnData* aType,
                                     std::vector<std::unique_ptr<TFldData>>* aList, bool aModify,
                                     const std::string& aTableName) {
  // CHECK and UNIQUE are refused even where AtName would take them: they start a constraint, and
  // reading one as a column would make a column of that name.
  if (!AtName() || Sy == kCheck || Sy == kUnique) {
    Check(kSyIdent);
    return nullptr;
  }
  const std::string name = Word();
  std::unique_ptr<TFldData> owned;
  // Only a MODIFY looks for a column that is already there. An existing one is changed in place,
  // while all other calls build a new one.
  TFldData* fld = aModify && aTable != nullptr ? aTable->FindFld(name) : nullptr;
  const bool existing = fld != nullptr;
  if (fld == nullptr) {
    owned = std::make_unique<TFldData>(Objs);
    fld = owned.get();
    fld->SetObjName(name);
  }
  if (aTable != nullptr) {
    // The owner is set before the attributes are read, because ParseColumnAttributes files inline
    // constraints under the table's name and falls back on OwnName when there is no table.
    fld->OwnName = aTable->ObjName();
    fld->OwnObj = aTable;
  } else if (!aTableName.empty()) {
    fld->OwnName = aTableName;  // of a table the model lacks: its constraints still name it
  }
  NextSymbol();
  ParseColumnAttributes(*fld, aTable, existing);
  // Nothing to file: the column belongs to its table already and keeps its position.
  if (owned == nullptr) return fld;
  if (aTable != nullptr && !aModify) {
    // Counted before the column is added, so positions start at 0: the third column gets 2.
    owned->Position = aTable->FldCount();
    return aTable->AddFld(std::move(owned));
  }
  // Without a table the column is an attribute of an object type, or else an entry in the caller's
  // list. The first target that is not null receives it.
  if (aType != nullptr) return AppendOwnedField(aType->OracleObjFlds, *aType, std::move(owned));
  if (aList != nullptr) {
    aList->push_back(std::move(owned));
    return aList->back().get();
  }
  // A column MODIFY names that the table lacks, or one of a table the model lacks.
  return fld;
}

// Reads the type first and then the options in whatever order they come. It ends at the first
// symbol that is no option, normally the comma or ")" of the enclosing list. aKeepType is true for
// a column that existed before a MODIFY.
void TOracleParser::ParseColumnAttributes(TFldData& aFld, TTblData* aTable, bool aKeepType) {
  const TDBFieldType type = ParseDataType(aFld);
  // A MODIFY that names no type (a default, a constraint) keeps the column's.
  if (type != iftUnknown || !aKeepType) aFld.FieldType = type;
  const std::string& table_name = aTable != nullptr ? aTable->ObjName() : aFld.OwnName;
  for (;;) {
    if (Sy == kDefault) {
      NextSymbol();
      if (Sy == kOn) {
        // DEFAULT ON NULL: the default also stands in for an explicit NULL.
        NextSymbol();
        Check(kNull);
        NextSymbol();
      }
      // An empty value, which ReadDefaultValue gives for DEFAULT NULL, takes an earlier default
      // away.
      aFld.SetDefValue(ReadDefaultValue());
    } else if (Sy == kNull) {
      // Written out because a MODIFY may turn a NOT NULL column back into one that allows nulls.
      aFld.Nullable = true;
      NextSymbol();
    } else if (Sy == kNot) {
      NextSymbol();
      if (Sy == kNull) {
        aFld.Nullable = false;
        NextSymbol();
      } else if (IsWord("DEFERRABLE")) {
        NextSymbol();
      } else {
        // Reports the missing NULL without moving on. The next round looks at the same symbol,
        // which may still be a valid option.
        Check(kNull);
      }
    } else if (IsWord("GENERATED")) {
      ParseIdentity(aFld);
    } else if (Sy == kAs) {
      // A virtual column written as "AS (expression)".
      NextSymbol();
      // The expression is skipped. The column itself stays, and the warning tells that its being
      // virtual is lost.
      if (Sy == kSyLParen) ReadParenSymbols();
      WrnMsg(std::string(ora_text::kNotHeldClause) + "virtual column " + aFld.ObjName() +
             std::string(ora_text::kAtLine) + std::to_string(Line) + std::string(ora_text::kAtLineEnd));
    } else if (IsWord("IDENTITY")) {
      aFld.Identity = true;
      // NextCheck moves first and then tests, while CheckNext tests the current symbol and then
      // moves. IDENTITY(5,10) gives seed 5 and increment 10; each number must be taken before the
      // next one overwrites IntVal.
      NextCheck(kSyLParen);
      NextCheck(kSyInteger);
      aFld.SetIdentitySeed(IntVal);
      NextCheck(kSyComma);
      NextCheck(kSyInteger);
      aFld.SetIdentityIncrement(IntVal);
      NextCheck(kSyRParen);
      NextSymbol();
    } else if (IsWord("CONSTRAINT")) {
      if (table_name.empty()) {
        ErrMsg(ora_text::kNoColumn);
        return;
      }
      ParseNamedConstraint(table_name, &aFld);
    } else if (IsWord("PRIMARY") || Sy == kUnique || Sy == kCheck || IsWord("REFERENCES")) {
      if (table_name.empty()) return;  // a type's attribute takes no constraint
      auto ctr = NewConstraint(table_name);
      // An inline constraint names no column of its own, so the column is entered before parsing.
      // A list in parentheses would replace it.
      ctr->Flds.Add(aFld.ObjName());
      ParseConstraint(std::move(ctr), &aFld);
    } else if (IsWord("ENABLE") || IsWord("DISABLE") || IsWord("VALIDATE") || IsWord("NOVALIDATE") ||
               IsWord("RELY") || IsWord("NORELY") || IsWord("DEFERRABLE") || IsWord("VIRTUAL") ||
               IsWord("VISIBLE") || IsWord("INVISIBLE") || IsWord("SORT")) {
      // The state of the NOT NULL just read, and column options the model does not hold.
      NextSymbol();
    } else if (IsWord("INITIALLY")) {
      // Two steps, for INITIALLY and the word after it. This is reached for the state of a NOT
      // NULL; a key's state is read by ParseConstraintState.
      NextSymbol();
      NextSymbol();
    } else if (IsWord("COLLATE")) {
      NextSymbol();
      NextSymbol();
    } else {
      return;
    }
  }
}

// Finds the type in two passes, first by keyword symbol and then by identifier text, and then
// reads its length, precision or second word. The result is iftUnknown, with the scanner unmoved,
// when the current symbol starts an option instead of a type. On a full read the scanner stands
// behind the type.
TDBFieldType TOracleParser::ParseDataType(TFldData& aFld) {
  // A type written anew replaces what a MODIFY's column had.
  auto fresh = [&aFld] {
    // Without the reset, MODIFY (a DATE) on a VARCHAR2(30) column would leave the length 30 on the
    // new type.
    aFld.CharLength = 0;
    aFld.Precision = 0;
    aFld.Scale = 0;
    aFld.WithTimeZone = false;
    aFld.WithLocalTimeZone = false;
    aFld.RefToType = false;
    aFld.DomainName.clear();
  };
  // Empty for a quoted name, so a user type written "CLOB" in quotes is not taken for the built-in
  // one. It ends as a type known by name.
  const std::string word = Sy == kSyIdent && !SyQuoted ? Ident : std::string();
  TDBFieldType type = iftUnknown;
  switch (Sy) {
    case kChar: type = iftChar; break;
    case kVarchar: type = iftVarchar; break;
    case kVarchar2: type = iftVarChar2; break;
    case kRaw: type = iftRaw; break;
    case kNumber: type = iftNumber; break;
    case kDecimal: type = iftDecimal; break;
    case kFloat: type = iftFloat; break;
    case kInteger: type = iftInteger; break;
    case kSmallint: type = iftSmallInt; break;
    case kDate: type = iftDate; break;
    case kLong: type = iftLong; break;
    case kRowid: type = iftRowID; break;
    case kSyIdent: break;
    default: return iftUnknown;  // no type written
  }
  if (type == iftUnknown) {
    // These identifiers start an option of the column, as in MODIFY (a CONSTRAINT c CHECK ...).
    // Returning before the reset keeps the length and precision the column had.
    if (word == "CONSTRAINT" || word == "PRIMARY" || word == "FOREIGN" || word == "REFERENCES" ||
        word == "GENERATED" || word == "ENABLE" || word == "DISABLE" || word == "IDENTITY")
      return iftUnknown;
    if (word == "NCHAR")
      type = iftNChar;
    else if (word == "NVARCHAR")
      type = iftNVarChar;
    else if (word == "NVARCHAR2")
      type = iftNVarChar2;
    else if (word == "NUMERIC")
      type = iftNumeric;
    else if (word == "UROWID")
      type = iftURowID;
    else if (word == "INT")
      type = iftInteger;
    else if (word == "REAL")
      type = iftReal;
    else if (word == "DOUBLE")
      type = iftDoublePrecision;
    else if (word == "CLOB")
      type = iftClob;
    else if (word == "NCLOB")
      type = iftNClob;
    else if (word == "BLOB")
      type = iftBlob;
    else if (word == "BFILE")
      type = iftBFile;
    else if (word == "TIMESTAMP")
      type = iftTimeStamp;
    else if (word == "INTERVAL")
      type = iftIntervalDayToSecond;  // or YEAR TO MONTH, below
    else if (word == "REF")
      type = iftDomain;
    else
      type = iftDomain;  // a user type, or a built-in type the model knows by name only
  }
  // Done only now that a type is certain to be there.
  fresh();
  if (word == "REF") {
    // A REF column and a column of the type itself have the same field type and type name. This
    // flag is the one difference between them.
    aFld.RefToType = true;
    NextSymbol();
    aFld.DomainName = ReadName();
    return iftDomain;
  }
  if (type == iftDomain) {
    // The name must be taken before the scanner moves on.
    aFld.DomainName = Ident;
    NextSymbol();
    return iftDomain;
  }
  if (word == "INTERVAL") {
    NextSymbol();
    const bool year = IsWord("YEAR");
    if (!year && !IsWord("DAY")) return iftUnknown;
    // DAY(3) TO SECOND(6) stores 3 as Precision and 6 as Scale. YEAR(2) TO MONTH stores 2 as
    // Precision and takes no second number. A number left out stays 0 from the reset.
    NextSymbol();
    if (Sy == kSyLParen) {
      NextCheck(kSyInteger);
      aFld.Precision = IntVal;
      NextCheck(kSyRParen);
      NextSymbol();
    }
    Check(kTo);
    NextSymbol();
    MustBe(year ? "MONTH" : "SECOND");
    NextSymbol();
    if (!year && Sy == kSyLParen) {
      NextCheck(kSyInteger);
      aFld.Scale = IntVal;
      NextCheck(kSyRParen);
      NextSymbol();
    }
    return year ? iftIntervalYearToMonth : iftIntervalDayToSecond;
  }
  // Moves past the type's first word. From here the branches see what follows it, whichever pass
  // recognised the type.
  NextSymbol();
  switch (type) {
    case iftLong:
      // LONG becomes LONG RAW only when RAW follows directly.
      if (Sy == kRaw) {
        type = iftLongRaw;
        NextSymbol();
      }
      break;
    case iftDoublePrecision:
      MustBe("PRECISION");
      NextSymbol();
      break;
    case iftTimeStamp:
      if (Sy == kSyLParen) {
        NextCheck(kSyInteger);
        aFld.Precision = IntVal;
        NextCheck(kSyRParen);
        NextSymbol();
      }
      // One of the two flags is set, not both: WITH LOCAL TIME ZONE does not also set
      // WithTimeZone.
      if (Sy == kWith) {
        NextSymbol();
        if (IsWord("LOCAL")) {
          aFld.WithLocalTimeZone = true;
          NextSymbol();
        } else {
          aFld.WithTimeZone = true;
        }
        MustBe("TIME");
        NextSymbol();
        MustBe("ZONE");
        NextSymbol();
      }
      break;
    case iftFloat:
    case iftNumber:
    case iftNumeric:
    case iftDecimal:
    // The size of a UROWID is read by the same routine and therefore lands in Precision, not in
    // CharLength.
    case iftURowID: ParsePrecisionScale(aFld); break;
    case iftVarchar:
    case iftChar:
    case iftVarChar2:
    case iftNChar:
    case iftNVarChar:
    case iftNVarChar2:
    case iftRaw: ParseLength(aFld); break;
    default: break;
  }
  // NUMBER(*,0) is how the server writes an INTEGER column.
  if (type == iftNumber && aFld.Precision == 0 && aFld.Scale == 0 && number_star_) type = iftInteger;
  // Cleared for the types other than NUMBER that can set it, such as DECIMAL(*,0), so that the
  // star does not reach a later column.
  number_star_ = false;
  return type;
}

// NUMBER(10,2) gives precision 10 and scale 2. Without parentheses both keep the 0 of the reset. A
// star cannot be stored in Precision, so number_star_ carries it to ParseDataType, which needs it
// to tell NUMBER(*,0) from plain NUMBER.
void TOracleParser::ParsePrecisionScale(TFldData& aFld) {
  number_star_ = false;
  if (Sy != kSyLParen) return;
  NextSymbol();
  if (Sy == kSyStar) {
    // Zero alone would look like a NUMBER without precision, hence the flag beside it.
    aFld.Precision = 0;
    number_star_ = true;
  } else if (Check(kSyInteger)) {
    aFld.Precision = IntVal;
  }
  NextSymbol();
  if (Sy == kSyComma) {
    NextSymbol();
    const std::string scale = ReadSignedInteger(*this);
    if (!scale.empty()) aFld.Scale = IntVal;
    NextSymbol();
  } else {
    number_star_ = false;  // NUMBER(*) is NUMBER
  }
  CheckNext(kSyRParen);
}

// Without a length the value is 1, which is what a bare CHAR means in Oracle. VARCHAR2(20 CHAR)
// stores 20, and the unit is dropped.
void TOracleParser::ParseLength(TFldData& aFld) {
  aFld.CharLength = 1;
  if (Sy != kSyLParen) return;
  NextCheck(kSyInteger);
  aFld.CharLength = IntVal;
  NextSymbol();
  // The length's semantics: BYTE or CHAR.
  if (Sy == kChar || IsWord("BYTE")) NextSymbol();
  CheckNext(kSyRParen);
}

// Called on GENERATED, which starts both identity and virtual columns. The choice is therefore
// collected in local variables and written to the column only once IDENTITY has been seen. BY
// DEFAULT ON NULL gives 'D' with on_null true; ALWAYS, or neither word, gives 'A'.
void TOracleParser::ParseIdentity(TFldData& aFld) {
  NextSymbol();
  char generated = 'A';
  bool on_null = false;
  if (IsWord("ALWAYS")) {
    NextSymbol();
  } else if (Sy == kBy) {
    NextCheck(kDefault);
    NextSymbol();
    generated = 'D';
    if (Sy == kOn) {
      NextCheck(kNull);
      NextSymbol();
      on_null = true;
    }
  }
  // Neither kind of column can go on without AS, so nothing is changed after the error.
  if (!Check(kAs)) return;
  NextSymbol();
  if (!IsWord("IDENTITY")) {
    // GENERATED ALWAYS AS (expression) [VIRTUAL]: a virtual column.
    if (Sy == kSyLParen) ReadParenSymbols();
    WrnMsg(std::string(ora_text::kNotHeldClause) + "virtual column " + aFld.ObjName() +
           std::string(ora_text::kAtLine) + std::to_string(Line) + std::string(ora_text::kAtLineEnd));
    return;
  }
  NextSymbol();
  aFld.Identity = true;
  aFld.Generated = generated;
  aFld.IdentityOnNull = on_null;
  // The server makes every identity column NOT NULL.
  aFld.Nullable = false;
  // A fresh sequence object each time: options of an earlier identity are not carried over when a
  // MODIFY writes a new one.
  aFld.SeqData = std::make_unique<TGnrData>(Objs);
  // Options in parentheses as scripts write them, or bare as the server does.
  const bool parenthesised = SkipSy(kSyLParen);
  ReadSequenceOptions(*aFld.SeqData, true);
  // The closing parenthesis is asked for only if one was opened.
  if (parenthesised) CheckNext(kSyRParen);
}

// Reads one operand, its signs included, and returns it as text, or an empty text after an error.
// ReadDefaultValue puts operands and operators together.
std::string TOracleParser::ReadDefaultOperand() {
  std::string text;
  // Signs as written, one after the other ("-1", "- -1").
  while (Sy == kSyMinus || Sy == kSyPlus) {
    text += Sy == kSyMinus ? "-" : "+";
    NextSymbol();
  }
  switch (Sy) {
    case kSyInteger:
    case kSyFloat:
      text += StrVal;
      NextSymbol();
      return text;
    case kSyString:
      // The quotes have to be put back and inner ones doubled, since the value is taken without
      // them: it's is written as 'it''s' again.
      text += "'" + ReplaceAll(StrVal, "'", "''") + "'";
      NextSymbol();
      return text;
    case kSyLParen: return text + ReadParenSymbols();
    default: break;
  }
  // These words start the column's next option. Without the test, DEFAULT followed directly by
  // CONSTRAINT would take that word as the value.
  if (!AtName() || Sy == kNot || Sy == kCheck || Sy == kUnique || IsWord("CONSTRAINT") || IsWord("PRIMARY") ||
      IsWord("REFERENCES") || IsWord("ENABLE") || IsWord("DISABLE")) {
    ErrMsg(ora_text::kUnknownDefault);
    return {};
  }
  // A name, a function (SYS_GUID()), a pseudo-column (SYSDATE, USER):
  // keywords as written, names upper-cased, dotted names joined.
  text += Ident;
  NextSymbol();
  // The arguments are joined without a blank, so SYS_GUID and "()" become "SYS_GUID()".
  if (Sy == kSyLParen) text += ReadParenSymbols();
  return text;
}

// Rebuilds the value with one space on each side of an operator, so "SYSDATE+1" and "SYSDATE  +
// 1" both give "SYSDATE + 1". The operands keep their written order, and no precedence is worked
// out because the result is text.
std::string TOracleParser::ReadDefaultValue() {
  // DEFAULT NULL is no default: the alterer takes a default away with it.
  if (Sy == kNull) {
    NextSymbol();
    return {};
  }
  std::string value = ReadDefaultOperand();
  while (Sy == kSyPlus || Sy == kSyMinus || Sy == kSyStar || Sy == kSySlash || Sy == kSyConcat) {
    // The concatenation sign has two characters, so it is written out; the others are cut from the
    // source as one.
    const std::string op = Sy == kSyConcat ? "||" : GetText(SyBegPos, 1);
    NextSymbol();
    value += " " + op + " " + ReadDefaultOperand();
  }
  return value;
}

// Lets a column written without a type, such as dept_id REFERENCES dept (id), take the type of the
// column it refers to. It does nothing if the column has a type or the reference has no columns,
// and the referenced column must already be in the model at this point.
void TOracleParser::InheritReferencedType(TFldData& aFld, const TCtrData& aCtr) {
  if (aFld.FieldType != iftUnknown || (aCtr.ctType() != ctFKey && aCtr.ctType() != ctReferences) ||
      aCtr.RefTblName().empty() || aCtr.RefFlds.Empty() || Objs == nullptr)
    return;
  // The first referenced column is enough, because an inline reference stands for a single column.
  if (const auto* referenced =
          dynamic_cast<const TFldData*>(Objs->GetTableField(aCtr.RefTblName(), aCtr.RefFlds[0].Name)))
    aFld.AssignDataType(*referenced);
}

// ---- Constraints

std::unique_ptr<TCtrData> TOracleParser::NewConstraint(const std::string& aTableName) const {
  // The constraint knows its table by name and is not filed yet, so it can be dropped by a parser
  // that meets an error.
  auto ctr = std::make_unique<TCtrData>(Objs);
  ctr->SetTblName(aTableName);
  return ctr;
}

// Serves both levels: aColumn is null in a table's list, and is the column for an inline
// constraint. The scanner must stand on CONSTRAINT. Everything behind the name is left to
// ParseConstraint, which takes over the object.
void TOracleParser::ParseNamedConstraint(const std::string& aTableName, TFldData* aColumn) {
  MustBe("CONSTRAINT");
  NextSymbol();
  auto ctr = NewConstraint(aTableName);
  // Entered before parsing, for the same reason as with an unnamed inline constraint: the text
  // that follows need not name the column.
  if (aColumn != nullptr) ctr->Flds.Add(aColumn->ObjName());
  if (!AtName()) Check(kSyIdent);
  ctr->SetObjName(Word());
  NextSymbol();
  ParseConstraint(std::move(ctr), aColumn);
}

// Determines the kind, then reads columns, reference, state and storage in that order, and files
// the result. It owns the constraint, so an early return discards it. aColumn is null for a
// constraint of the table.
void TOracleParser::ParseConstraint(std::unique_ptr<TCtrData> aCtr, TFldData* aColumn) {
  // Filled further down by ParseUsingIndexAttributes. A name left from the previous key would make
  // AbsorbKeyIndex look for the wrong index.
  using_index_.clear();
  bool referenced = false;
  if (IsWord("PRIMARY")) {
    aCtr->SetctType(ctPKey);
    NextSymbol();
    MustBe("KEY");
    NextSymbol();
  } else if (IsWord("FOREIGN")) {
    aCtr->SetctType(ctFKey);
    NextSymbol();
    MustBe("KEY");
    NextSymbol();
  } else if (IsWord("REFERENCES")) {
    // A column's inline reference is a foreign key of that column: Oracle
    // keeps it so, and ALTER TABLE ADD CONSTRAINT x REFERENCES t is refused.
    aCtr->SetctType(ctFKey);
    ReadReferences(*aCtr);
    // Marks that the reference has been read, so the steps below neither look for a column list
    // nor ask for a second REFERENCES.
    referenced = true;
  } else if (Sy == kCheck) {
    aCtr->SetctType(ctCheck);
    ReadExpression(aCtr->Body.Mutable());
    NextSymbol();
  } else if (Sy == kNot) {
    NextCheck(kNull);
    aCtr->SetctType(ctNotNull);
    NextSymbol();
  } else if (Sy == kNull) {
    // CONSTRAINT name NULL: a column that may be null, no constraint.
    NextSymbol();
    // The constraint object is dropped with its name.
    return;
  } else if (Sy == kUnique) {
    aCtr->SetctType(ctUnique);
    NextSymbol();
  } else {
    ErrMsg(Sy == kSyIdent ? ora_text::kUnknownConstraint : ora_text::kUnknownConstraintDecl);
    return;
  }
  if (Sy == kSyLParen && aCtr->ctType() != ctCheck && aCtr->ctType() != ctNotNull && !referenced) {
    // A written list is the full list and replaces the column an inline caller entered, instead of
    // adding to it.
    aCtr->Flds.Clear();
    ParseColumnNames(&aCtr->Flds);
  }
  if (aCtr->ctType() == ctFKey && !referenced) {
    MustBe("REFERENCES");
    // In the FOREIGN KEY form the reference comes after the key's own columns, unlike the inline
    // form above.
    ReadReferences(*aCtr);
  }
  ParseConstraintState(*aCtr);
  if (AtStorageWord()) ParseStorageClause(aCtr->TblSpace);
  // The reader of a catalogue reads no index that backs a key.
  if ((aCtr->ctType() == ctPKey || aCtr->ctType() == ctUnique) && ParsedObj == nullptr)
    AbsorbKeyIndex(*aCtr, using_index_);
  // Must come before filing, because the move below empties aCtr.
  if (aColumn != nullptr) InheritReferencedType(*aColumn, *aCtr);
  FileConstraint(std::move(aCtr));
}

// Called on REFERENCES. Reads the table, its columns and the rules behind it, and leaves the
// scanner on the first symbol after them.
void TOracleParser::ReadReferences(TCtrData& aCtr) {
  NextSymbol();
  aCtr.SetRefTblName(ReadName());
  if (Sy == kSyLParen) ParseColumnNames(&aCtr.RefFlds);
  // REFERENCES dept without a list means the primary key of dept, so its columns are looked up and
  // entered.
  if (aCtr.RefFlds.Empty()) ReferencedKeyColumns(aCtr);
  while (Sy == kOn) {
    NextSymbol();
    // Points at the field for the event, so one set of branches can read the action for both
    // DELETE and UPDATE.
    TUDAction* rule = nullptr;
    if (Sy == kDelete) {
      rule = &aCtr.OnDelete;
    } else if (Sy == kUpdate) {
      rule = &aCtr.OnUpdate;
    } else {
      ErrMsg(ora_text::kMissingRuleEvent);
      return;
    }
    NextSymbol();
    if (IsWord("NO")) {
      // NO ACTION is what holds without a rule, so the field keeps its initial value.
      NextSymbol();
      MustBe("ACTION");
      NextSymbol();
    } else if (IsWord("CASCADE")) {
      *rule = TUDAction::udaCascade;
      NextSymbol();
    } else if (IsWord("RESTRICT")) {
      *rule = TUDAction::udaRestrict;
      NextSymbol();
    } else if (Sy == kSet) {
      NextSymbol();
      if (Sy == kDefault) {
        *rule = TUDAction::udaDefault;
      } else if (Sy == kNull) {
        *rule = TUDAction::udaNull;
      } else {
        ErrMsg(ora_text::kMissingRuleAction);
      }
      NextSymbol();
    } else {
      ErrMsg(ora_text::kUnknownRule);
      return;
    }
  }
}

// Copies the key's columns into the reference. If the model has no key for that table, RefFlds
// stays empty and a column without a type cannot inherit one.
void TOracleParser::ReferencedKeyColumns(TCtrData& aCtr) {
  if (Objs == nullptr) return;
  if (const TCtrData* key = ReferencedTableKey(table_keys_, Objs->Ctr, aCtr.RefTblName()))
    for (const TKeyColumn& c : key->Flds) aCtr.RefFlds.Add(c.Name);
}

// Reads the words behind a constraint until one that is no state. Only INITIALLY DEFERRED and the
// index named by USING INDEX have an effect; ENABLE, RELY and the like are passed over.
void TOracleParser::ParseConstraintState(TCtrData& aCtr) {
  for (;;) {
    if (Sy == kNot) {
      // NOT DEFERRABLE; a NOT NULL after a column's key is the column's.
      const TScannerState at = SaveScanner();
      NextSymbol();
      if (!IsWord("DEFERRABLE")) {
        // In "a NUMBER PRIMARY KEY NOT NULL" the scanner goes back to NOT, so that
        // ParseColumnAttributes can read NOT NULL for the column. Without it the NOT would be lost
        // and NULL would make the column nullable.
        RestoreScanner(at);
        return;
      }
      NextSymbol();
    } else if (IsWord("INITIALLY")) {
      NextSymbol();
      if (IsWord("DEFERRED")) {
        aCtr.DeferrableInitiallyDeferred = true;
      } else if (Sy != kImmediate) {
        // IMMEDIATE is accepted without storing anything.
        ErrMsg(ora_text::kMustBeDeferred);
      }
      NextSymbol();
    } else if (IsWord("DEFERRABLE") || IsWord("ENABLE") || IsWord("DISABLE") || IsWord("VALIDATE") ||
               IsWord("NOVALIDATE") || IsWord("RELY") || IsWord("NORELY")) {
      NextSymbol();
    } else if (IsWord("USING")) {
      NextCheck(kIndex);
      NextSymbol();
      ParseUsingIndexAttributes(aCtr);
    } else if (IsWord("EXCEPTIONS")) {
      NextCheck(kInto);
      NextSymbol();
      // The table for the exceptions is read only to get past its name.
      ReadName();
    } else {
      return;
    }
  }
}

// Its one result is using_index_, the name of the index the key relies on, if one is given. The
// other attributes are read so that the scanner reaches the next word of the constraint's state.
void TOracleParser::ParseUsingIndexAttributes(TCtrData& /*aCtr*/) {
  for (;;) {
    if (Sy == kSyLParen) {
      // USING INDEX (CREATE [UNIQUE] INDEX name ON ...): the index the key uses.
      const TScannerState at = SaveScanner();
      NextSymbol();
      if (Sy == kCreate) {
        NextSymbol();
        SkipSy(kUnique);
        if (Sy == kIndex) {
          NextSymbol();
          using_index_ = Word();
        }
      }
      // Back to the opening parenthesis: ReadParenSymbols counts from there, and started in the
      // middle it would not find the right end.
      RestoreScanner(at);
      ReadParenSymbols();
    } else if (AtStorageWord() || IsWord("STORAGE")) {
      // A throwaway target: these values describe the index, while storage words that follow the
      // constraint's state go to the constraint in ParseConstraint.
      TTableSpace ignored;
      ParseStorageClause(ignored);
    } else if (IsWord("TABLESPACE")) {
      NextSymbol();
      if (Sy == kDefault)
        NextSymbol();
      else
        ReadName();
    } else if (Sy == kCompress || Sy == kNocompress) {
      NextSymbol();
      if (Sy == kSyInteger) NextSymbol();
    } else if (Sy == kSyIdent &&
               (IsWord("ENABLE") || IsWord("DISABLE") || IsWord("RELY") || IsWord("NORELY") ||
                IsWord("DEFERRABLE") || IsWord("INITIALLY") || IsWord("NOVALIDATE") || IsWord("VALIDATE") ||
                IsWord("EXCEPTIONS") || IsWord("USING"))) {
      // Words of the constraint's state go back to ParseConstraintState. They are tested before
      // the last identifier branch, which would take ENABLE for the name of an index.
      return;
    } else if (Sy == kSyIdent && OneOf(Ident, kPassedIndexWords)) {
      NextSymbol();
      if (Sy == kSyInteger) NextSymbol();
      if (Sy == kSyLParen) ReadParenSymbols();
    } else if (Sy == kSyIdent) {
      // The name of the index the key uses.
      ReadObjectName();
      using_index_ = IdentObjName;
    } else {
      return;
    }
  }
}

// These are exactly the five words ParseStorageClause consumes, and the two must stay in step. A
// word accepted here but not read there would keep the attribute loops going round without moving
// the scanner.
bool TOracleParser::AtStorageWord() const {
  return Sy == kPctfree || IsWord("PCTUSED") || IsWord("INITRANS") || IsWord("MAXTRANS") || IsWord("STORAGE");
}

// Reads as many storage words in a row as there are, in whatever order, and returns at the first
// other symbol. A repeated word overwrites the earlier value.
void TOracleParser::ParseStorageClause(TTableSpace& aSpace) {
  for (;;) {
    std::int32_t* value = nullptr;
    if (Sy == kPctfree)
      value = &aSpace.PctFree;
    else if (IsWord("PCTUSED"))
      value = &aSpace.PctUsed;
    else if (IsWord("INITRANS"))
      value = &aSpace.IniTrans;
    else if (IsWord("MAXTRANS"))
      value = &aSpace.MaxTrans;
    // The four numeric settings share one path; the pointer says which field the number goes to.
    if (value != nullptr) {
      NextCheck(kSyInteger);
      *value = IntVal;
      NextSymbol();
    } else if (IsWord("STORAGE")) {
      // STORAGE has a parenthesised list instead of a number and is kept as text.
      ReadExpression(aSpace.Storage.Mutable());
      NextSymbol();
    } else {
      return;
    }
  }
}

// Reads "(a, b)" and appends the names in written order. The list is not cleared first, so a
// caller that wants to replace names clears it. With a null list the names are read and dropped.
// An empty "()" is an error.
void TOracleParser::ParseColumnNames(TKeyColumns* aList) {
  CheckNext(kSyLParen);
  for (;;) {
    if (!AtName()) {
      Check(kSyIdent);
      break;
    }
    const std::string name = Word();
    NextSymbol();
    if (aList != nullptr) aList->Add(name);
    if (Sy != kSyComma) break;
    NextSymbol();
  }
  CheckNext(kSyRParen);
}

// Removes the index that a primary or unique key uses. The index named by USING INDEX comes first,
// then one with the key's columns and the key's name, then the first with the same columns. For a
// key K on (a, b) with indexes I1 on (a, b) and I2 on (b, a), I1 goes and I2 stays.
void TOracleParser::AbsorbKeyIndex(const TCtrData& aKey, std::string_view aUsingIndex) {
  if (Objs == nullptr) return;
  const std::vector<std::string> columns = aKey.Flds.Names();
  TDbObj* named = nullptr;
  TDbObj* same_columns = nullptr;
  for (TDbObj* obj : table_parts_.Indexes.Find(Objs->Idx, TableKey(aKey.TblName()))) {
    const auto* index = static_cast<const TIdxData*>(obj);
    if (!aUsingIndex.empty() && index->ObjName() == aUsingIndex) {
      named = obj;
      break;
    }
    // The lists are compared in order, so the same columns in another sequence are another index.
    if (index->Flds.Names() != columns) continue;
    if (index->ObjName() == aKey.ObjName())
      named = obj;
    else if (same_columns == nullptr)
      same_columns = obj;
  }
  // The key uses the index (Oracle makes none of its own then): no object of its own.
  if (TDbObj* used = named != nullptr ? named : same_columns) RemoveObjects({used});
}

// Takes ownership and files the constraint, unless a table's catalogue text is being read and an
// equal one is held already; then the new object is discarded.
void TOracleParser::FileConstraint(std::unique_ptr<TCtrData> aCtr) {
  if (Objs != nullptr && dynamic_cast<TTblData*>(ParsedObj) != nullptr) {
    // A table's text as the server writes it holds the keys the reader has
    // read from the catalogue already, and names a key it named itself
    // SYS_...: such a name is no name of the key's own.
    if (aCtr->ObjName().starts_with("SYS_")) {
      // The name is moved, not lost: DropConstraint and RenameConstraint also look at SysName, so
      // a script can still address the key by it.
      aCtr->SysName = aCtr->ObjName();
      aCtr->SetObjName("");
    }
    if (Objs->Ctr.Find(aCtr->ObjKeyDef()) != nullptr) return;
  }
  // The definition has to be logged before the object is moved away.
  DoLogNextLine(std::string(ora_text::kLogConstraint) + aCtr->Def());
  AddObj(std::move(aCtr));
}

// ---- CREATE INDEX

void TOracleParser::ParseCreateIndex(bool aUnique, bool aBitmap) {
  // Kept for the warnings, which should name the line of the statement and not the one the scanner
  // has reached.
  const int line = Line;
  NextSymbol();
  if (!AtName()) Check(kSyIdent);
  auto index = std::make_unique<TIdxData>(Objs);
  index->SetObjName(Word());
  index->Unique = aUnique;
  NextSymbol();
  Report(stStatement, {}, dboUnknown, odbCreate);
  // Without ON the table is unknown, and the index is dropped unfiled.
  if (!Check(kOn)) return;
  NextSymbol();
  // An index on a cluster has no column list of its own, so the name goes to ClusterName and the
  // list is not looked for.
  const bool cluster = Sy == kCluster;
  if (cluster) NextSymbol();
  const std::string table = ReadName();
  if (cluster) {
    index->ClusterName = table;
  } else {
    index->TblName = table;
  }
  if (aBitmap)
    WrnMsg(std::string(ora_text::kNotHeldClause) + "BITMAP of index " + index->ObjName() +
           std::string(ora_text::kAtLine) + std::to_string(line) + std::string(ora_text::kAtLineEnd));
  if (!cluster && Sy == kSyLParen) {
    NextSymbol();
    // Columns, each with its sort order; a constant among them (the (c, 0)
    // that indexes rows whose c is null) is written as it stands. Anything
    // else is an expression, which the model holds no index on.
    std::vector<std::string> items;
    bool constant = false;
    for (;;) {
      std::string item;
      if (Sy == kSyInteger) {
        // A constant goes into the text items only, not into Flds, as it is no column. For (c, 0)
        // Flds holds c, and Body becomes "(c, 0)".
        item = StrVal;
        constant = true;
        NextSymbol();
      } else {
        bool column = AtName();
        if (column) {
          // A name alone does not prove a column. In UPPER(name) the symbol after UPPER is "(", so
          // the scanner goes back and the item counts as an expression.
          const TScannerState at = SaveScanner();
          item = Word();
          NextSymbol();
          column = Sy == kSyComma || Sy == kSyRParen || Sy == kAsc || Sy == kDesc;
          if (!column) RestoreScanner(at);
        }
        if (!column) {
          SkipUnheld(std::string(ora_text::kExpressionIndex) + index->ObjName(), line, false);
          // The index built so far is released here and does not reach the model.
          return;
        }
        auto fld = std::make_unique<TFldData>(Objs);
        fld->SetObjName(item);
        // ASC leaves the field's initial value, since ascending is the default order. The
        // direction has to be read before the step past the keyword below.
        if (Sy == kDesc) fld->IndexSortType = 2;
        index->Flds.Add(item, std::move(fld));
        if (Sy == kDesc) item += " DESC";
        if (Sy == kAsc || Sy == kDesc) NextSymbol();
      }
      items.push_back(item);
      if (Sy != kSyComma) break;
      NextSymbol();
    }
    CheckNext(kSyRParen);
    // The text is kept only when a constant is present; otherwise Flds describes the index fully.
    if (constant) index->Body = "(" + JoinLines(items, ", ") + ")";
  }
  for (;;) {
    if (Sy == kCompress) {
      index->Compress = true;
      NextSymbol();
      if (Sy == kSyInteger) NextSymbol();
    } else if (Sy == kNocompress) {
      // A flag apart from Compress, so that an index with neither word can be told from one that
      // says NOCOMPRESS.
      index->NoCompress = true;
      NextSymbol();
    } else if (IsWord("INDEXTYPE")) {
      // Reads INDEXTYPE IS name and, optionally, PARAMETERS with its text. Both belong to the same
      // clause, hence the nested test.
      NextCheck(kIs);
      NextSymbol();
      index->IndexType = ReadName();
      if (IsWord("PARAMETERS")) {
        ReadExpression(index->Parameters.Mutable());
        NextSymbol();
      }
    } else if (IsWord("NOLOGGING")) {
      index->NoLogging = true;
      NextSymbol();
    } else if (IsWord("TABLESPACE")) {
      NextSymbol();
      if (Sy == kDefault)
        NextSymbol();
      else
        index->TableSpace = ReadName();
    } else if (AtStorageWord()) {
      // Tested before the passed words, so that the numbers are stored in the index.
      ParseStorageClause(index->TblSpace);
    } else if (Sy == kSyIdent && OneOf(Ident, kPassedIndexWords)) {
      NextSymbol();
      if (Sy == kSyInteger) NextSymbol();
      if (Sy == kSyLParen) ReadParenSymbols();
    } else {
      break;
    }
  }
  // Logged first, because the index is moved to the model in the next step.
  DoLogNextLine(std::string(ora_text::kLogIndex) + index->Def());
  AddObj(std::move(index));
}

// ---- ALTER TABLE

void TOracleParser::ParseAlterTable() {
  // Saved for warnings about clauses read much later in the same statement.
  const int line = Line;
  NextSymbol();
  if (!AtName()) Check(kSyIdent);
  const std::string name = Word();
  NextSymbol();
  TTblData* table = FindTable(name);
  // The model's name where the table is held, else the name as written. A table the model lacks
  // still has its clauses read, and its constraints are filed under that name.
  const std::string table_name = table != nullptr ? table->ObjName() : name;
  // One statement may hold several clauses: ADD (...) MODIFY (...).
  while (!AtStatementEnd()) {
    if (Sy == kAdd) {
      NextSymbol();
      if (IsWord("CONSTRAINT")) {
        ParseNamedConstraint(table_name, nullptr);
      } else if (IsWord("PRIMARY") || IsWord("FOREIGN") || Sy == kCheck || Sy == kUnique) {
        ParseConstraint(NewConstraint(table_name), nullptr);
      } else if (Sy == kSyLParen) {
        // The parentheses may hold columns and constraints mixed, as in CREATE TABLE, so the same
        // reader serves.
        ParseTableElements(table, table_name, false);
      } else if (IsWord("SUPPLEMENTAL")) {
        SkipUnheld("ALTER TABLE " + table_name + " ADD SUPPLEMENTAL LOG", line, false);
        return;
      } else if (AtName()) {
        ParseColumn(table, nullptr, nullptr, false, table_name);
      } else {
        ErrMsg(ora_text::kUnknownAlterTableAdd);
        return;
      }
    } else if (Sy == kDrop) {
      NextSymbol();
      if (IsWord("CONSTRAINT")) {
        NextSymbol();
        DropConstraint(table_name, ReadName());
      } else if (IsWord("PRIMARY")) {
        NextSymbol();
        MustBe("KEY");
        NextSymbol();
        // The column list is not looked at for a primary key, since a table has at most one.
        DropKeyOfKind(table_name, true, {});
      } else if (Sy == kUnique) {
        NextSymbol();
        TKeyColumns columns;
        ParseColumnNames(&columns);
        // A unique key is dropped by its columns, which must match in order as well.
        DropKeyOfKind(table_name, false, columns.Names());
      } else if (Sy == kColumn) {
        NextSymbol();
        DropColumn(table, ReadName());
      } else if (Sy == kSyLParen) {
        TKeyColumns columns;
        ParseColumnNames(&columns);
        // The names are all read before the first column is dropped, so the whole list is parsed
        // even when the table is not in the model.
        for (const std::string& column : columns.Names()) DropColumn(table, column);
      } else {
        ErrMsg(ora_text::kUnknownAlterTableDrop);
        return;
      }
      // CASCADE [CONSTRAINTS], KEEP | DROP INDEX, CHECKPOINT n, ONLINE
      while (IsWord("CASCADE") || IsWord("CONSTRAINTS") || IsWord("KEEP") || Sy == kDrop || Sy == kIndex ||
             IsWord("CHECKPOINT") || Sy == kSyInteger || IsWord("ONLINE"))
        NextSymbol();
    } else if (Sy == kModify) {
      NextSymbol();
      if (Sy == kSyLParen) {
        // True makes ParseColumn look up each column and change it in place.
        ParseTableElements(table, table_name, true);
      } else if (IsWord("CONSTRAINT") || IsWord("PRIMARY") || Sy == kUnique) {
        // A key's state (ENABLE, RELY, ...): not held.
        SkipStatement();
      } else if (AtName()) {
        ParseColumn(table, nullptr, nullptr, true, table_name);
      } else {
        ErrMsg(ora_text::kUnknownAlterTableModify);
        return;
      }
    } else if (IsWord("ENABLE") || IsWord("DISABLE")) {
      // ENABLE / DISABLE [VALIDATE | NOVALIDATE] PRIMARY KEY, CONSTRAINT x,
      // ALL TRIGGERS, ROW MOVEMENT, TABLE LOCK: states the model does not hold.
      SkipStatement();
    } else if (IsWord("RENAME")) {
      NextSymbol();
      if (Sy == kColumn) {
        NextSymbol();
        const std::string from = ReadName();
        Check(kTo);
        NextSymbol();
        const std::string to = ReadName();
        // The names are read in either case, so the scanner ends in the same place whether or not
        // the model holds the table.
        if (table != nullptr) RenameColumn(*table, from, to);
      } else if (Sy == kTo) {
        NextSymbol();
        const std::string to = ReadName();
        // The statement's text is passed along for the warning given if the new name is taken.
        if (table != nullptr) RenameRelation(*table, to, "ALTER TABLE " + table_name + " RENAME TO ", line);
      } else if (IsWord("CONSTRAINT")) {
        NextSymbol();
        const std::string from = ReadName();
        Check(kTo);
        NextSymbol();
        RenameConstraint(table_name, from, ReadName(), line);
      } else {
        SkipUnheld("ALTER TABLE " + table_name + " RENAME", line, false);
        return;
      }
    } else if (AtName()) {
      // Storage and other attributes of the table (MOVE, COMPRESS, PCTFREE,
      // ...): not held.
      SkipUnheld("ALTER TABLE " + table_name + " " + Word(), line, false);
      return;
    } else {
      ErrMsg(ora_text::kUnknownAlterTable);
      // Moves past the symbol that fits nothing, so that the caller does not meet it again.
      NextSymbol();
      return;
    }
  }
}

void TOracleParser::RenameRelation(TDbObj& aObj, const std::string& aNew, const std::string& aStatement,
                                   int aLine) {
  // No name, or the name it has already: nothing to do, and above all no warning that the name is
  // taken by the object itself.
  if (Objs == nullptr || aNew.empty() || aNew == aObj.ObjName()) return;
  // Tables, views, sequences, routines, packages and types share the
  // schema's names; the server refuses one another object holds.
  for (const TObjList* list : {&Objs->Tbl, &Objs->Viw, &Objs->Gnr, &Objs->Prc, &Objs->Pkg, &Objs->Dmn})
    if (list->Find(aNew) != nullptr) {
      WrnMsg(aStatement + aNew + std::string(ora_text::kNameTaken) + std::string(ora_text::kAtLine) +
             std::to_string(aLine) + std::string(ora_text::kAtLineEnd));
      // The check runs before any change, so a refused rename leaves the object and its parts as
      // they were.
      return;
    }
  auto* table = dynamic_cast<TTblData*>(&aObj);
  if (table == nullptr) {
    // A view keeps its query as written, and the server marks the objects
    // that read the old name invalid: their texts stay.
    RenameFiled(aObj, aNew);
    return;
  }
  // The table's keys, indexes, triggers and grants go with it, and the
  // foreign keys that reference it follow.
  const std::string old_name = table->ObjName();
  const std::string key = TableKey(old_name);
  // Parts, foreign keys and grants are all collected before the rename, because they are looked up
  // under the old name.
  const std::vector<TDbObj*> parts = table_parts_.Of(*Objs, key);
  std::vector<TDbObj*> referencing = foreign_keys_by_target_.Find(Objs->Ctr, key);
  // A foreign key of the table to itself is in both lists. It is taken out of this one so that it
  // is handled once, as a part.
  std::erase_if(referencing, [&](const TDbObj* k) { return std::ranges::find(parts, k) != parts.end(); });
  const std::vector<TDbObj*> grants = grants_by_object_.Find(Objs->Gnt, old_name);
  if (!RenameTableWithParts(*table, aNew, parts, referencing,
                            [&](const TCtrData& aKey) { return aKey.RefTblName() == old_name; }))
    return;
  for (TDbObj* grant : grants)
    Refile(*grant, [&](TDbObj& aGrant) {
      auto& g = static_cast<TGntData&>(aGrant);
      // The grant holds the table's name in its text, so the text itself is rewritten.
      g.Body = RenameGrantObject(g.Body, aNew);
    });
}

// Finds the constraint among those of its table, by its own name or by the one the server gave it.
// An unknown constraint is passed over without a word, while a new name that is taken gives a
// warning.
void TOracleParser::RenameConstraint(const std::string& aTable, const std::string& aOld,
                                     const std::string& aNew, int aLine) {
  if (Objs == nullptr || aNew.empty()) return;
  TDbObj* found = nullptr;
  for (TDbObj* obj : table_parts_.Constraints.Find(Objs->Ctr, TableKey(aTable))) {
    const auto* ctr = static_cast<const TCtrData*>(obj);
    if (ctr->ObjName() == aOld || (!ctr->SysName.empty() && ctr->SysName == aOld)) found = obj;
  }
  // The table or the constraint may simply not be held, so this is no error.
  if (found == nullptr) return;
  // A constraint's name is its schema's, whatever the table.
  if (Objs->Ctr.Find(aNew) == nullptr &&
      RenameFiled(*found, aNew, [](TDbObj& aKey) { static_cast<TCtrData&>(aKey).SysName = std::string(); }))
    return;
  // Reached when another constraint has the new name or the rename was refused. On success the
  // server-given name is cleared, as the constraint now has one of its own.
  WrnMsg("ALTER TABLE " + aTable + " RENAME CONSTRAINT " + aOld + " TO " + aNew +
         std::string(ora_text::kNameTaken) + std::string(ora_text::kAtLine) + std::to_string(aLine) +
         std::string(ora_text::kAtLineEnd));
}

// Renames the column and every mention of it that the model keeps by name: key and index columns,
// trigger column lists, check conditions and the referenced columns of foreign keys. Missing one
// would leave a part naming a column that is gone.
void TOracleParser::RenameColumn(TTblData& aTable, const std::string& aOld, const std::string& aNew) {
  TFldData* column = aTable.FindFld(aOld);
  if (column == nullptr || aTable.FindFld(aNew) != nullptr) return;  // the server refuses either
  if (Objs != nullptr) {
    // The table's keys, indexes and UPDATE OF triggers, and the foreign keys
    // that reference it, name the column anew; so do its checks' conditions,
    // which the server keeps by the column.
    const std::string table = TableKey(aTable.ObjName());
    // Follows Oracle's rule for names: unquoted ones are compared in capitals, quoted ones as
    // written. For AMOUNT, the text amount matches and "Amount" in quotes does not.
    const auto is_old = [&aOld](std::string_view aName, bool aQuoted) {
      return aQuoted ? aName == aOld : AsciiUpper(aName) == aOld;
    };
    // A name written in small letters stays so, where it needs no quotes.
    const std::string new_text = OracleQuoteIdent(aNew), new_small = AsciiLower(new_text);
    for (TDbObj* part : table_parts_.Of(*Objs, table)) {
      if (auto* key = dynamic_cast<TCtrData*>(part)) {
        key->Flds.Rename(aOld, aNew);
        // The other kinds hold their columns in Flds, so only a check has a condition to rewrite.
        if (key->ctType() != ctCheck) continue;
        // True when the condition has no capital letter at all. Renaming AMOUNT to TOTAL turns
        // "amount > 0" into "total > 0", but "Amount > 0" into "TOTAL > 0". A new name that needs
        // quotes is put in as quoted, whatever the case.
        const bool small = std::ranges::none_of(key->Body.str(), [](char c) { return c >= 'A' && c <= 'Z'; });
        if (std::optional<std::string> body =
                RenameColumnInText(key->Body, is_old, small && new_text == aNew ? new_small : new_text))
          Refile(*key, [&body](TDbObj& aKey) { aKey.Body = std::move(*body); });
      } else if (auto* index = dynamic_cast<TIdxData*>(part))
        index->Flds.Rename(aOld, aNew);
      else if (auto* trigger = dynamic_cast<TTrgData*>(part))
        std::ranges::replace(trigger->Flds, aOld, aNew);
    }
    // These keys belong to other tables or to this one, and name the column on the referenced
    // side.
    for (TDbObj* key : foreign_keys_by_target_.Find(Objs->Ctr, table))
      static_cast<TCtrData*>(key)->RefFlds.Rename(aOld, aNew);
  }
  // Outside the test above, so the column is renamed even when there is no model to search.
  column->SetObjName(aNew);
}

// Takes the column out of the table and then removes the constraints that list it. A key on two
// columns goes as a whole when either is dropped. The name is compared exactly.
void TOracleParser::DropColumn(TTblData* aTable, std::string_view aColumn) {
  if (aTable == nullptr) return;
  for (auto it = aTable->Flds.begin(); it != aTable->Flds.end(); ++it) {
    if ((*it)->ObjName() != aColumn) continue;
    // Erasing makes the iterator invalid, so the loop must end right after it.
    aTable->Flds.erase(it);
    break;
  }
  // The column's NOT NULL and check constraints and the keys on it go with it.
  if (Objs == nullptr) return;
  // Collected first and removed in one go, because removing changes the group being walked.
  std::vector<TDbObj*> gone;
  for (TDbObj* obj : table_parts_.Constraints.Find(Objs->Ctr, TableKey(aTable->ObjName())))
    for (const TKeyColumn& c : static_cast<const TCtrData*>(obj)->Flds)
      if (c.Name == aColumn) gone.push_back(obj);
  RemoveObjects(gone);
}

// Drops the first constraint of the table with this name, its own or the server-given one. Nothing
// happens if none matches.
void TOracleParser::DropConstraint(std::string_view aTable, std::string_view aName) {
  if (Objs == nullptr) return;
  for (TDbObj* obj : table_parts_.Constraints.Find(Objs->Ctr, TableKey(aTable))) {
    const auto* ctr = static_cast<const TCtrData*>(obj);
    if (ctr->ObjName() == aName || (!ctr->SysName.empty() && ctr->SysName == aName)) {
      RemoveObjects({obj});  // the walk ends here: the group it walks changes
      return;
    }
  }
}

// Drops the first key that fits: with aPrimary the primary key, whatever aColumns holds, otherwise
// a unique key on exactly these columns. DROP UNIQUE (a, b) does not touch a key on (b, a).
void TOracleParser::DropKeyOfKind(std::string_view aTable, bool aPrimary,
                                  const std::vector<std::string>& aColumns) {
  if (Objs == nullptr) return;
  for (TDbObj* obj : table_parts_.Constraints.Find(Objs->Ctr, TableKey(aTable))) {
    const auto* ctr = static_cast<const TCtrData*>(obj);
    if (aPrimary ? ctr->ctType() == ctPKey : (ctr->ctType() == ctUnique && ctr->Flds.Names() == aColumns)) {
      RemoveObjects({obj});  // the walk ends here: the group it walks changes
      return;
    }
  }
}

}  // namespace qln

// The SQL Anywhere parser's tables, columns, data types, defaults, keys,
// checks and indexes, and the ALTER TABLE forms an update script writes.
#include <string>

#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "parsers/asa/asa_parser.h"
#include "parsers/asa/asa_parser_texts.h"
#include "parsers/asa/asa_symbols.h"
#include "rtl/text.h"

namespace qln {

namespace {

using namespace asa_sy;
using enum TDBFieldType;
using enum TConstraintType;

}  // namespace

// ---- CREATE TABLE

std::string TASAParser::OwnerOf(std::string_view aTable) const {
  // The sources are tried in order: a set fOwnUser, the owner of the table held, then DBA. A
  // foreign key that refers to a table the model does not hold yet therefore gets DBA unless
  // fOwnUser is set.
  if (!fOwnUser.empty()) return fOwnUser;
  // An unqualified name is the table the model holds under it, whoever owns it.
  if (const TTblData* table = FindTable(aTable)) return table->OwnUser();
  return "DBA";
}

// Takes the clauses in either order and any number, and stops with the first symbol that begins
// neither still current for the caller.
void TASAParser::SkipStorageClauses() {
  // Where the server keeps a table or an index: nothing the model compares.
  // What follows them may begin the next statement of the batch.
  for (;;) {
    if (Sy == kIn) {
      NextSymbol();
      ReadNamePart();
    } else if (IsWord("PCTFREE")) {
      // The first step moves to the number, the second past it: for PCTFREE 10 the symbol after 10
      // becomes current.
      NextSymbol();
      NextSymbol();
    } else {
      return;
    }
  }
}

// Expects the current symbol to be IF or the start of the table's name. Columns go straight into
// the table being built, while keys and named checks, whether list items or written on a column,
// wait in a separate list. They are filed after the table, so a refused table leaves none of them
// behind.
void TASAParser::ParseCreateTable(bool aTemporary) {
  bool if_not_exists = false;
  if (Sy == kIf) {
    NextCheck(kNot);
    NextSymbol();
    MustBe("EXISTS");
    NextSymbol();
    if_not_exists = true;
  }
  ReadObjectName();
  // The table is read whole before the model gets it: one the model or the
  // extractor's masks refuse takes its keys with it.
  auto table = std::make_unique<TTblData>(Objs);
  table->SetObjName(IdentObjName);
  // The owner comes from the statement itself and not from OwnerOf: a name without a qualifier
  // belongs to DBA here.
  table->SetOwnUser(IdentUsrName.empty() ? std::string("DBA") : IdentUsrName);
  const std::string name = table->ObjName();
  const std::string owner = table->OwnUser();
  stObjName = name;
  table->GlobalTemporary = aTemporary;
  // A temporary table starts out with the DELETE behaviour; an ON COMMIT clause after the column
  // list can still change it.
  if (aTemporary) table->TblOnCommit = TTblOnCommit::tocDelete;
  std::vector<std::unique_ptr<TCtrData>> keys;
  if (!Check(kSyLParen)) return;
  NextSymbol();
  // Each pass reads one item, and the comma after it is skipped if present. The loop ends at the
  // first symbol that can begin no item, normally the closing parenthesis, which is checked after
  // the loop.
  for (;;) {
    if (Sy == kConstraint) {
      NextSymbol();
      const std::string ctr_name = Word();
      NextSymbol();
      if (auto ctr = ParseConstraint(name, owner, ctr_name, nullptr)) keys.push_back(std::move(ctr));
    } else if (Sy == kPrimary || Sy == kUnique || Sy == kForeign || Sy == kCheck) {
      if (auto ctr = ParseConstraint(name, owner, {}, nullptr)) keys.push_back(std::move(ctr));
    } else if (Sy == kSyIdent || Sy == kSyString || (AtName() && Sy != kSyRParen)) {
      auto fld = ParseColumn(table.get(), name, owner, &keys);
      // The position is the count before the column is added, so it starts at zero: the third
      // column gets 2.
      fld->Position = static_cast<int>(table->Flds.size());
      table->AddFld(std::move(fld));
    } else {
      break;
    }
    // With an error on record the list goes on only from a comma or a closing parenthesis. Reading
    // on from the middle of a broken item would take its remains for further columns.
    if (MsgManager().IsErr() && Sy != kSyComma && Sy != kSyRParen) break;
    SkipSy(kSyComma);
  }
  CheckNext(kSyRParen);
  if (Sy == kOn) {
    NextCheck(kCommit);
    NextSymbol();
    if (Sy == kDelete) {
      table->TblOnCommit = TTblOnCommit::tocDelete;
    } else if (IsWord("PRESERVE")) {
      table->TblOnCommit = TTblOnCommit::tocPreserve;
    } else {
      ErrMsg(asa_text::kMustBeDeletePreserve);
    }
    NextSymbol();
    MustBe("ROWS");
    NextSymbol();
  }
  SkipStorageClauses();
  // With neither a model nor an extractor there is no one to take the table; the statement was
  // read just for its errors.
  if (Objs == nullptr && Extractor() == nullptr) return;
  // Tested after the whole statement is read, so the batch goes on behind it. It also comes before
  // the replacement below, so IF NOT EXISTS keeps the table held.
  if (if_not_exists && FindTable(name) != nullptr) return;
  if (or_replace_ && Objs != nullptr) ReplaceHeld(Objs->Tbl, name);
  if (AddObj(std::move(table)) == nullptr) return;
  for (auto& key : keys) FileConstraint(std::move(key));
}

// Expects the column's name as the current symbol and does not check it. The caller sets the
// position and adds the field to the table. A null aOwnerObj, as when ALTER TABLE names a table
// the model does not hold, leaves the owner fields unset.
std::unique_ptr<TFldData> TASAParser::ParseColumn(TDbObj* aOwnerObj, const std::string& aTableName,
                                                  const std::string& aOwner,
                                                  std::vector<std::unique_ptr<TCtrData>>* aKeys) {
  auto fld = std::make_unique<TFldData>(Objs);
  fld->SetObjName(Sy == kSyString ? StrVal : Ident);
  if (aOwnerObj != nullptr) {
    fld->OwnObj = aOwnerObj;
    fld->OwnName = aOwnerObj->ObjName();
  }
  NextSymbol();
  ParseDataType(*fld);
  ParseColumnAttributes(*fld, aTableName, aOwner, aKeys);
  return fld;
}

// The length is optional: without a parenthesis nothing is read and CharLength keeps its value.
// VARCHAR(20) sets CharLength to 20, while the FieldLength of 1 set by the caller stays.
void TASAParser::ParseLength(TFldData& aFld) {
  if (Sy != kSyLParen) return;
  NextCheck(kSyInteger);
  aFld.CharLength = IntVal;
  NextCheck(kSyRParen);
  NextSymbol();
}

// Cases that leave the switch with break must stand on the last symbol of the type, because the
// NextSymbol at the end steps past it. Cases that read further symbols themselves have already
// moved on and return. Mixing the two up would swallow the first attribute of the column or leave
// part of the type unread.
void TASAParser::ParseDataType(TFldData& aFld) {
  auto sized = [&](TDBFieldType type) {
    aFld.FieldType = type;
    aFld.FieldLength = 1;
    NextSymbol();
    ParseLength(aFld);
  };
  switch (Sy) {
    case kBinary: sized(iftBinary); return;
    case kVarbinary: sized(iftVarBinary); return;
    case kVarchar: sized(iftVarchar); return;
    case kChar:
      NextSymbol();
      if (Sy == kVarying) {
        // CHARACTER VARYING
        aFld.FieldType = iftVarchar;
        aFld.FieldLength = 1;
        NextSymbol();
      } else {
        aFld.FieldType = iftChar;
        aFld.FieldLength = 1;
      }
      ParseLength(aFld);
      return;
    case kBit: aFld.FieldType = iftBit; break;
    case kDate: aFld.FieldType = iftDate; break;
    case kDecimal:
    case kNumeric:
      // Must come before NextSymbol, since Sy is what tells DECIMAL from NUMERIC.
      aFld.FieldType = Sy == kDecimal ? iftDecimal : iftNumeric;
      NextSymbol();
      // Values for the parts not written: DECIMAL gives 9 and 0, DECIMAL(12) gives 12 and 0,
      // DECIMAL(12,4) gives 12 and 4.
      aFld.Precision = 9;
      aFld.Scale = 0;
      if (Sy == kSyLParen) {
        NextCheck(kSyInteger);
        aFld.Precision = IntVal;
        NextSymbol();
        if (Sy == kSyComma) {
          NextCheck(kSyInteger);
          aFld.Scale = IntVal;
          NextSymbol();
        }
        CheckNext(kSyRParen);
      }
      return;
    case kDouble:
      aFld.FieldType = iftDouble;
      NextSymbol();
      // PRECISION is optional, so DOUBLE and DOUBLE PRECISION give the same type.
      SkipSy(kPrecision);
      return;
    case kFloat:
      aFld.FieldType = iftFloat;
      NextSymbol();
      if (Sy == kSyLParen) {
        NextCheck(kSyInteger);
        // The number in FLOAT(n) goes to Precision, not to CharLength as ParseLength would have
        // it.
        aFld.Precision = IntVal;
        NextCheck(kSyRParen);
        NextSymbol();
      }
      return;
    case kInteger: aFld.FieldType = iftInteger; break;
    case kBigint: aFld.FieldType = iftBigInt; break;
    case kLong:
      NextSymbol();
      aFld.FieldType = Sy == kBinary ? iftLongBinary : iftLongVarchar;
      break;
    case kReal: aFld.FieldType = iftReal; break;
    case kSmallint: aFld.FieldType = iftSmallInt; break;
    case kTime: aFld.FieldType = iftTime; break;
    case kTimestamp: aFld.FieldType = iftTimeStamp; break;
    case kTinyint: aFld.FieldType = iftTinyInt; break;
    case kUnique:
      // UNIQUEIDENTIFIER shares UNIQUE's symbol.
      if (!SameTextAscii(Ident, "UNIQUEIDENTIFIER")) {
        ErrMsg(std::string(asa_text::kUnknownDatatype) + GetSymbolName(Sy));
        NextSymbol();
        return;
      }
      aFld.FieldType = iftUniqueIdent;
      break;
    case kSyIdent: {
      // A domain of the model, else one of the server's own type names
      // (datetime, text, money, ...), else a domain the model lacks yet.
      const std::string name = Ident;
      const TDBFieldType builtin = ASATypeByName(AsciiLower(name));
      // A domain in the model wins over a built-in type of the same name. Without a model there
      // are no domains to ask, so the built-in type is taken.
      if (builtin != iftUnknown && (Objs == nullptr || Objs->GetDomain(name) == nullptr)) {
        aFld.FieldType = builtin;
        NextSymbol();
        // Of the types found by name, these two take a length here; the others end with their
        // name.
        if (builtin == iftNChar || builtin == iftNVarChar) {
          aFld.FieldLength = 1;
          ParseLength(aFld);
        }
        return;
      }
      // A name found nowhere is no error: the field keeps it as a domain name, so a script may use
      // a domain before the model has it.
      aFld.FieldType = iftDomain;
      aFld.DomainName = name;
      break;
    }
    default:
      ErrMsg(std::string(asa_text::kUnknownDatatype) + GetSymbolName(Sy));
      NextSymbol();
      return;
  }
  NextSymbol();
}

// Reads attributes in whatever order they come and returns at the first symbol that begins none.
// If DEFAULT or NULL / NOT NULL is repeated, the last one written stays. A null aKeys means the
// caller takes no constraints: keys are then read and dropped, and a named check is stored on the
// column like an unnamed one.
void TASAParser::ParseColumnAttributes(TFldData& aFld, const std::string& aTableName, const std::string& aOwner,
                                       std::vector<std::unique_ptr<TCtrData>>* aKeys) {
  for (;;) {
    // Declared inside the loop so that a constraint name applies to the attribute right after it
    // and not to later ones.
    std::string ctr_name;
    if (Sy == kConstraint) {
      NextSymbol();
      ctr_name = Word();
      NextSymbol();
    }
    switch (Sy) {
      case kCheck:
        if (aKeys != nullptr && !ctr_name.empty()) {
          // A named check is a constraint of the table.
          if (auto ctr = ParseConstraint(aTableName, aOwner, ctr_name, &aFld)) aKeys->push_back(std::move(ctr));
        } else {
          // An unnamed check, or one read without a key list, becomes part of the column itself
          // and is not filed as a constraint.
          std::string check;
          ReadExpression(check);
          aFld.SetCheckDef(check);
          NextSymbol();
        }
        continue;
      case kDefault:
        NextSymbol();
        aFld.SetDefValue(ParseDefaultValue());
        continue;
      case kNot:
        NextCheck(kNull);
        aFld.Nullable = false;
        NextSymbol();
        continue;
      case kNull:
        aFld.Nullable = true;
        NextSymbol();
        continue;
      case kPrimary:
      case kUnique:
      case kReferences:
        if (auto ctr = ParseConstraint(aTableName, aOwner, ctr_name, &aFld); ctr != nullptr && aKeys != nullptr)
          aKeys->push_back(std::move(ctr));
        continue;
      default: break;
    }
    if (IsWord("IDENTITY")) {
      // IDENTITY is the server's shorthand for DEFAULT AUTOINCREMENT.
      aFld.SetDefValue("autoincrement");
      NextSymbol();
      // The text in parentheses is read past and not kept: IDENTITY(1,1) and IDENTITY give the
      // same default.
      if (Sy == kSyLParen) ReadParenText();
      continue;
    }
    if (IsWord("COMPUTE")) {
      ReadExpression(aFld.Body.Mutable());
      NextSymbol();
      continue;
    }
    return;
  }
}

// Returns the default as one normal text, so that different spellings compare equal:
// CURRENT_TIMESTAMP and CURRENT TIMESTAMP both become "current timestamp". After an error the text
// is empty.
std::string TASAParser::ParseDefaultValue() {
  std::string value;
  bool ident = false;
  // Start of the first symbol. Once the parser has moved past the default, the source from here to
  // SyBegPos is the default's own text, with trailing blanks to trim.
  const int start = sy_start_;
  if (Sy == kSyIdent) {
    ident = true;
    if (IsWord("LAST")) {
      NextCheck(kUser);
      NextSymbol();
      value = Trim(GetText(start, SyBegPos - start));
    } else if (IsWord("UTC")) {
      NextCheck(kTimestamp);
      NextSymbol();
      value = "utc timestamp";
    } else if (IsWord("GLOBAL")) {
      NextSymbol();
      MustBe("AUTOINCREMENT");
      NextSymbol();
      if (Sy == kSyLParen) ReadParenText();
      // Cut from the source in lower case together with the parentheses: GLOBAL AUTOINCREMENT
      // (1000) is kept as "global autoincrement (1000)".
      value = AsciiLower(Trim(GetText(start, SyBegPos - start)));
      // Keeps the function-call rule at the end from adding a parenthesis to this value a second
      // time.
      ident = false;
    } else if (IsWord("AUTOINCREMENT")) {
      value = "autoincrement";
      NextSymbol();
      ident = false;
    } else {
      value = Ident;
      NextSymbol();
    }
  } else if (Sy == kSyFloat || Sy == kSyInteger) {
    value = StrVal;
    NextSymbol();
  } else if (Sy == kSyString) {
    // Stored with its quotes, inner ones doubled, as the server gives it back.
    value = "'" + ReplaceAll(StrVal, "'", "''") + "'";
    NextSymbol();
  } else if (Sy == kSyMinus || Sy == kSyPlus) {
    const bool minus = Sy == kSyMinus;
    NextSymbol();
    if (Sy == kSyFloat || Sy == kSyInteger) {
      // Only a minus is kept: -5 gives "-5" and +5 gives "5", the same as an unsigned 5.
      value = (minus ? "-" : "") + StrVal;
    } else {
      ErrMsg(std::string(asa_text::kDefaultError) + (minus ? "-" : "+") + GetSymbolName(Sy) +
             std::string(asa_text::kDefaultErrorEnd));
    }
    NextSymbol();
  } else if (Sy == kCurrent) {
    NextSymbol();
    if (Sy == kDate) {
      value = "current date";
    } else if (Sy == kTimestamp) {
      value = "current timestamp";
    } else if (Sy == kTime) {
      value = "current time";
    } else if (Sy == kUser) {
      value = "current user";
    } else if (IsWord("DATABASE")) {
      value = "current database";
    } else if (IsWord("PUBLISHER")) {
      value = "current publisher";
    } else if (IsWord("UTC")) {
      // Moves to TIMESTAMP and no further; the NextSymbol shared by the CURRENT forms steps past
      // it. CURRENT REMOTE USER works the same way.
      NextCheck(kTimestamp);
      value = "current utc timestamp";
    } else if (Sy == kRemote) {
      NextCheck(kUser);
      value = "current remote user";
    } else {
      ErrMsg(std::string(asa_text::kDefaultError) + GetSymbolName(Sy) + std::string(asa_text::kDefaultErrorEnd));
    }
    NextSymbol();
  } else if (Sy == kCurrentTimestamp) {
    value = "current timestamp";
    NextSymbol();
  } else if (Sy == kCurrentUser) {
    value = "current user";
    NextSymbol();
  } else if (Sy == kNull) {
    value = "NULL";
    NextSymbol();
  } else if (Sy == kTimestamp) {
    value = "timestamp";
    NextSymbol();
  } else if (Sy == kUser) {
    value = "USER";
    NextSymbol();
  } else if (Sy == kSyLParen) {
    value = ReadParenText();
  } else {
    // The symbol is not stepped over, so the attribute loop of the caller sees it next.
    ErrMsg(std::string(asa_text::kDefaultError) + GetSymbolName(Sy) + std::string(asa_text::kDefaultErrorEnd));
    return value;
  }
  // A function call keeps its parentheses: newid().
  if (ident && Sy == kSyLParen) value += ReadParenText();
  return value;
}

// Expects the opening parenthesis and ends behind the closing one. A null aList reads the names
// and drops them. An error returns from inside the list, with the names read so far already added,
// so a caller that must not use half a list compares the error count, as ParseCreateIndex does.
void TASAParser::ParseColumnList(TKeyColumns* aList) {
  if (!Check(kSyLParen)) return;
  do {
    NextSymbol();
    if (Sy == kSyLParen) {
      // ((a, b) ASC): a list in parentheses is no column list the server
      // reads; the statement loop skips the rest.
      ErrMsg(std::string(asa_text::kMustBeIdent));
      return;
    }
    std::string name = Sy == kSyString ? StrVal : Word();
    if (name.empty()) {
      // No name can be taken from this symbol, so the check is there for the error it reports.
      Check(kSyIdent);
      return;
    }
    NextSymbol();
    // 0 means no order written, 1 ASC, 2 DESC. For (a, b DESC), a is added as a bare name and b
    // with a field whose IndexSortType is 2.
    int sort = 0;
    if (Sy == kAsc) {
      sort = 1;
      NextSymbol();
    } else if (Sy == kDesc) {
      sort = 2;
      NextSymbol();
    }
    // In a do loop continue jumps to the condition, so the comma is still tested and the list goes
    // on.
    if (aList == nullptr) continue;
    // Only a written order needs a field to carry it; a bare name is read as
    // the default order, and a field (over a kilobyte) per key column weighed
    // more than the key itself.
    if (sort == 0) {
      aList->Add(name);
      continue;
    }
    auto fld = std::make_unique<TFldData>(Objs);
    fld->SetObjName(name);
    fld->IndexSortType = sort;
    aList->Add(name, std::move(fld));
  } while (Sy == kSyComma);
  CheckNext(kSyRParen);
}

// ---- Keys and checks

std::unique_ptr<TCtrData> TASAParser::ParseConstraint(const std::string& aTableName, const std::string& aOwner,
                                                      const std::string& aName, const TFldData* aColumn) {
  // Builds one constraint from the current keyword and leaves filing it to the caller. aColumn is
  // set when the constraint is written on a column, and then supplies the column a key without its
  // own list refers to.
  auto ctr = std::make_unique<TCtrData>(Objs);
  ctr->SetTblName(aTableName);
  ctr->SetOwnUser(aOwner);
  if (!aName.empty()) ctr->SetObjName(aName);
  auto clustered = [&] {
    if (IsWord("CLUSTERED")) {
      ctr->Clustered = true;
      NextSymbol();
    } else {
      SkipWord("NONCLUSTERED");
    }
  };
  // A written list wins. Otherwise id INTEGER PRIMARY KEY gives a key on id, and a table-level key
  // without a list ends up with no columns.
  auto columns = [&] {
    if (Sy == kSyLParen)
      ParseColumnList(&ctr->Flds);
    else if (aColumn != nullptr)
      ctr->Flds.Add(aColumn->ObjName());
  };
  switch (Sy) {
    case kPrimary:
      ctr->SetctType(ctPKey);
      NextCheck(kKey);
      NextSymbol();
      clustered();
      columns();
      break;
    case kUnique:
      ctr->SetctType(ctUnique);
      NextSymbol();
      clustered();
      columns();
      break;
    case kForeign:
      ctr->SetctType(ctFKey);
      NextCheck(kKey);
      NextSymbol();
      // The name between KEY and the column list is optional and is the key's role, not its
      // constraint name, which came in as aName.
      if (Sy == kSyIdent || Sy == kSyString) {
        ctr->FkRoleName = Sy == kSyString ? StrVal : Ident;
        NextSymbol();
      }
      columns();
      CheckNext(kReferences);
      ParseForeignKeyRest(*ctr);
      break;
    case kReferences:
      ctr->SetctType(ctFKey);
      // A column-level REFERENCES has no list of its own columns, so the key's one column is the
      // column being read.
      if (aColumn != nullptr) ctr->Flds.Add(aColumn->ObjName());
      NextSymbol();
      ParseForeignKeyRest(*ctr);
      break;
    case kCheck:
      ctr->SetctType(ctCheck);
      ReadExpression(ctr->Body.Mutable());
      NextSymbol();
      break;
    // Reached when CONSTRAINT and a name are followed by none of the keywords above. The check
    // reports the error, and callers have to expect the null.
    default: Check(kPrimary); return nullptr;
  }
  // A key the server names itself (ASA...) was read as no name of its own.
  if (aName.empty() && !ctr->FkRoleName.empty() && ctr->FkRoleName == ctr->RefTblName()) ctr->FkRoleName.clear();
  return ctr;
}

// Starts at the referenced table's name. Without a column list RefFlds stays empty. The ON clauses
// may come in either order, and a repeated one overwrites the earlier action.
void TASAParser::ParseForeignKeyRest(TCtrData& aCtr) {
  const std::string table = ReadQualifiedName(false);
  aCtr.RefUser = OwnerOf(table);
  aCtr.SetRefTblName(table);
  if (Sy == kSyLParen) ParseColumnList(&aCtr.RefFlds);
  while (Sy == kOn) {
    NextSymbol();
    if (Sy == kUpdate) {
      aCtr.OnUpdate = ParseReferentialAction();
    } else if (Sy == kDelete) {
      aCtr.OnDelete = ParseReferentialAction();
    } else {
      ErrMsg(asa_text::kMustBeOnUpdateDelete);
      NextSymbol();
      break;
    }
  }
  if (Sy == kCheck) {
    NextCheck(kOn);
    NextCheck(kCommit);
    aCtr.CheckOnCommit = true;
    NextSymbol();
  }
  // The role SQL Anywhere gives a key without one is the referenced table's name.
  if (aCtr.FkRoleName == aCtr.RefTblName()) aCtr.FkRoleName.clear();
}

// Entered on UPDATE or DELETE, and leaves the symbol after the action current. NO ACTION and a
// word that is no action both return udaNoAction; the second also reports an error.
TUDAction TASAParser::ParseReferentialAction() {
  using enum TUDAction;
  NextSymbol();
  TUDAction action = udaNoAction;
  if (Sy == kCascade) {
    action = udaCascade;
  } else if (Sy == kRestrict) {
    action = udaRestrict;
  } else if (Sy == kSet) {
    NextSymbol();
    if (Sy == kNull)
      action = udaNull;
    else if (Sy == kDefault)
      action = udaDefault;
    else
      ErrMsg(asa_text::kMustBeSetNullDefault);
  } else if (IsWord("NO")) {
    NextSymbol();
    MustBe("ACTION");
  } else {
    ErrMsg(asa_text::kUnknownFkAction);
  }
  NextSymbol();
  return action;
}

// A constraint already held under the same key stays and the new one is dropped, so reading a
// definition twice does not double it. A null, as ParseConstraint returns on error, is ignored.
void TASAParser::FileConstraint(std::unique_ptr<TCtrData> aCtr) {
  if (aCtr == nullptr) return;
  if (Objs != nullptr && Objs->Ctr.Find(aCtr->ObjKeyDef()) != nullptr) return;
  AddObj(std::move(aCtr));
}

// ---- CREATE INDEX

void TASAParser::ParseCreateIndex(bool aUnique) {
  CheckNext(kIndex);
  bool if_not_exists = false;
  if (Sy == kIf) {
    NextCheck(kNot);
    NextSymbol();
    MustBe("EXISTS");
    NextSymbol();
    if_not_exists = true;
  }
  auto index = std::make_unique<TIdxData>(Objs);
  index->SetObjName(ReadQualifiedName(false));
  stObjName = index->ObjName();
  index->Unique = aUnique;
  CheckNext(kOn);
  index->TblName = ReadQualifiedName(false);
  index->SetOwnUser(OwnerOf(index->TblName));
  // The count is compared, not just tested for errors, so a mistake earlier in the batch does not
  // cost this index. A broken column list does, since the index would lack columns.
  const int errors = MsgManager().ErrCount();
  ParseColumnList(&index->Flds);
  if (MsgManager().ErrCount() != errors) return;
  SkipStorageClauses();
  if (Objs != nullptr && Objs->Idx.Find(index->ObjKeyDef()) != nullptr) {
    // A second CREATE INDEX of the same key replaces the held index unless IF NOT EXISTS is
    // written; unlike for a table, or_replace_ is not asked.
    if (if_not_exists) return;
    ReplaceHeld(Objs->Idx, index->ObjKeyDef());
  }
  AddObj(std::move(index));
}

// ---- ALTER TABLE

void TASAParser::ParseAlterTable() {
  // A table the model does not hold does not stop the reading: the statement is parsed the same
  // way for its errors and its position in the batch, and its changes are dropped.
  NextSymbol();
  ReadObjectName();
  stObjName = IdentObjName;
  stDbObj = TDbObject::dboTable;
  TTblData* table = FindTable(IdentObjName);
  // Takes the model's spelling if the table is held, so that new constraints carry the same table
  // name as the old ones.
  const std::string name = table != nullptr ? table->ObjName() : IdentObjName;
  const std::string owner =
      table != nullptr ? table->OwnUser() : (IdentUsrName.empty() ? std::string("DBA") : IdentUsrName);
  if (Sy == kAdd) {
    NextSymbol();
    std::string ctr_name;
    if (Sy == kConstraint) {
      NextSymbol();
      ctr_name = Word();
      NextSymbol();
    }
    if (Sy == kPrimary || Sy == kUnique || Sy == kForeign || Sy == kCheck) {
      auto ctr = ParseConstraint(name, owner, ctr_name, nullptr);
      if (table != nullptr) FileConstraint(std::move(ctr));
      return;
    }
    // ADD column: filed with the table's other columns.
    if (!AtName() && Sy != kSyString) {
      ErrMsg(asa_text::kUnknownAlterTable);
      return;
    }
    std::vector<std::unique_ptr<TCtrData>> keys;
    auto fld = ParseColumn(table, name, owner, &keys);
    if (table == nullptr) return;
    // A column already held stays as it is, and the keys written with the new one are dropped
    // along with it.
    if (table->FindFld(fld->ObjName()) != nullptr) return;
    fld->Position = static_cast<int>(table->Flds.size());
    table->AddFld(std::move(fld));
    for (auto& key : keys) FileConstraint(std::move(key));
    return;
  }
  if (Sy == kDrop) {
    NextSymbol();
    if (Sy == kPrimary) {
      NextCheck(kKey);
      NextSymbol();
      // The conditions are lambdas without captures, because DropConstraintWhere takes a plain
      // function pointer. What they compare with travels through the void pointer, whose type must
      // match the cast inside the lambda.
      DropConstraintWhere(
          name, [](const TCtrData& c, const void*) { return c.ctType() == ctPKey; }, nullptr);
    } else if (Sy == kForeign) {
      NextCheck(kKey);
      NextSymbol();
      const std::string role = Word();
      NextSymbol();
      // A key matches by role, by constraint name, or, having no role, by the referenced table.
      // The last is needed because reading a key clears a role equal to that table's name: FOREIGN
      // KEY customer REFERENCES customer is held without a role, and DROP FOREIGN KEY customer
      // still finds it.
      DropConstraintWhere(
          name,
          [](const TCtrData& c, const void* arg) {
            const auto& r = *static_cast<const std::string*>(arg);
            return c.ctType() == ctFKey &&
                   (SameTextAscii(c.FkRoleName, r) || SameTextAscii(c.ObjName(), r) ||
                    (c.FkRoleName.empty() && SameTextAscii(c.RefTblName(), r)));
          },
          &role);
    } else if (Sy == kUnique) {
      NextSymbol();
      TKeyColumns cols;
      ParseColumnList(&cols);
      // Names are compared as whole lists in their order: UNIQUE (a, b) does not match a key on
      // (b, a).
      const std::vector<std::string> names = cols.Names();
      DropConstraintWhere(
          name,
          [](const TCtrData& c, const void* arg) {
            return c.ctType() == ctUnique && c.Flds.Names() == *static_cast<const std::vector<std::string>*>(arg);
          },
          &names);
    } else if (Sy == kCheck) {
      NextSymbol();
      // Takes away the table's unnamed checks; a named one goes through DROP CONSTRAINT.
      DropConstraintWhere(
          name, [](const TCtrData& c, const void*) { return c.ctType() == ctCheck && c.ObjName().empty(); },
          nullptr);
    } else if (Sy == kConstraint) {
      NextSymbol();
      const std::string ctr_name = ReadQualifiedName(true);
      DropConstraintWhere(
          name,
          [](const TCtrData& c, const void* arg) {
            const auto& n = *static_cast<const std::string*>(arg);
            return SameTextAscii(c.ObjName(), n) || SameTextAscii(c.SysName, n);
          },
          &ctr_name);
    } else if (AtName() || Sy == kSyString) {
      const std::string column = Sy == kSyString ? StrVal : Ident;
      NextSymbol();
      if (table != nullptr) DropColumn(*table, column);
    } else {
      ErrMsg(asa_text::kUnknownAlterTable);
    }
    return;
  }
  if (Sy == kModify || Sy == kAlter) {
    const bool modify = Sy == kModify;
    NextSymbol();
    if (!Check(kSyIdent) && !AtName()) return;
    TFldData* fld = table != nullptr ? table->FindFld(Ident) : nullptr;
    // Stands in for a column the model does not hold, so the code below can write to a target
    // either way and the result vanishes on return.
    TFldData scratch(Objs);
    TFldData& target = fld != nullptr ? *fld : scratch;
    NextSymbol();
    if (!modify && (Sy == kSet || Sy == kDrop)) {
      // ALTER c SET DEFAULT x / DROP DEFAULT
      const bool set = Sy == kSet;
      NextCheck(kDefault);
      NextSymbol();
      // DROP DEFAULT stores an empty text, and no value is read after it.
      target.SetDefValue(set ? ParseDefaultValue() : std::string());
      return;
    }
    // MODIFY c [type] [attributes]: a type written replaces the one held.
    if (Sy != kDefault && Sy != kNot && Sy != kNull && Sy != kCheck && Sy != kConstraint && !IsWord("IDENTITY")) {
      // The type is read into a fresh field so that nothing of the old one lingers: changing
      // VARCHAR(20) to INTEGER must not leave the 20. Just the type's own parts are copied, so
      // default, nullability and check survive unless the attributes change them.
      TFldData typed(Objs);
      ParseDataType(typed);
      target.FieldType = typed.FieldType;
      target.FieldLength = typed.FieldLength;
      target.CharLength = typed.CharLength;
      target.Precision = typed.Precision;
      target.Scale = typed.Scale;
      target.DomainName = typed.DomainName;
    }
    ParseColumnAttributes(target, name, owner, nullptr);
    return;
  }
  if (IsWord("RENAME")) {
    NextSymbol();
    ParseAlterTableRename(table);
    return;
  }
  ErrMsg(asa_text::kUnknownAlterTable);
}

void TASAParser::ParseAlterTableRename(TTblData* aTable) {
  // Steps past the name only if there is one. An empty result tells the code below to change
  // nothing.
  const auto read_name = [this] {
    std::string name = Sy == kSyString ? StrVal : Word();
    if (name.empty())
      Check(kSyIdent);
    else
      NextSymbol();
    return name;
  };
  if (Sy == kConstraint) {
    NextSymbol();
    const std::string old_name = read_name();
    if (Check(kTo)) NextSymbol();
    const std::string new_name = read_name();
    if (aTable == nullptr || Objs == nullptr || new_name.empty()) return;
    const std::vector<TDbObj*>& keys =
        constraints_by_table_.Find(Objs->Ctr, LookupKey({}, AsciiUpper(aTable->ObjName())));
    // The search does not stop at the match, because a later constraint may hold the new name and
    // refuse the rename. Renaming waits until the loop over the list is done.
    TDbObj* found = nullptr;
    for (TDbObj* obj : keys) {
      const auto* key = static_cast<const TCtrData*>(obj);
      if (SameTextAscii(key->ObjName(), new_name)) return;  // a name the table's constraint holds: refused
      if (SameTextAscii(key->ObjName(), old_name) || SameTextAscii(key->SysName, old_name)) found = obj;
    }
    // SysName is cleared with the rename; otherwise the constraint could still be found under its
    // old name.
    if (found != nullptr)
      RenameFiled(*found, new_name,
                  [](TDbObj& aKey) { static_cast<TCtrData&>(aKey).SysName = std::string(); });
    return;
  }
  // RENAME new-table-name, or RENAME column TO new-column.
  const std::string first = read_name();
  // Only the symbol after the first name tells the two forms apart: without TO that name is the
  // table's new one.
  if (Sy != kTo) {
    if (aTable != nullptr && !first.empty()) RenameTable(*aTable, first);
    return;
  }
  NextSymbol();
  const std::string new_name = read_name();
  if (aTable != nullptr && !first.empty() && !new_name.empty()) RenameColumn(*aTable, first, new_name);
}

void TASAParser::RenameTable(TTblData& aTable, const std::string& aNew) {
  // The server refuses a name a table or view holds.
  if (Objs == nullptr || FindTable(aNew) != nullptr || Objs->GetView(aNew) != nullptr) return;
  // A copy, needed because the old name is still compared after the table has taken the new one.
  const std::string old_name = aTable.ObjName();
  const std::vector<TDbObj*> parts = table_parts_.Of(*Objs, LookupKey({}, old_name));
  std::vector<TDbObj*> referencing = foreign_keys_to_.Find(Objs->Ctr, LookupKey({}, AsciiUpper(old_name)));
  // A key that refers to its own table is in both lists; it is kept among the parts so that it is
  // not handled twice.
  std::erase_if(referencing, [&](const TDbObj* k) { return std::ranges::find(parts, k) != parts.end(); });
  const auto refers_here = [&](const TCtrData& aKey) { return SameTextAscii(aKey.RefTblName(), old_name); };
  // A foreign key's role name is the referenced table's name unless it was
  // given; the server keeps the old one when the table takes another.
  const auto keep_role_name = [](TDbObj* aObj) {
    if (auto* key = dynamic_cast<TCtrData*>(aObj); key != nullptr && key->FkRoleName.empty())
      key->FkRoleName = key->RefTblName();
  };
  // Has to run before the rename, while RefTblName still gives the old name. If customer becomes
  // client, a key without a role gets the role customer.
  for (TDbObj* obj : referencing) keep_role_name(obj);
  for (TDbObj* obj : parts)
    if (auto* key = dynamic_cast<TCtrData*>(obj);
        key != nullptr && key->ctType() == ctFKey && refers_here(*key))
      keep_role_name(obj);
  RenameTableWithParts(aTable, aNew, parts, referencing, refers_here);
}

void TASAParser::RenameColumn(TTblData& aTable, const std::string& aOld, const std::string& aNew) {
  TFldData* column = aTable.FindFld(aOld);
  if (Objs == nullptr || column == nullptr || aTable.FindFld(aNew) != nullptr) return;  // the server refuses
  const std::string old_name = column->ObjName();
  // Keys are filed again: one without a name is filed by its columns.
  for (TDbObj* part : table_parts_.Of(*Objs, LookupKey({}, aTable.ObjName()))) {
    if (dynamic_cast<TCtrData*>(part) != nullptr) {
      // The columns are changed inside the callback, so that Refile can take the key from its old
      // place and file it under the new one. A key that refers to its own table needs the new name
      // on both sides.
      Refile(*part, [&](TDbObj& aKey) {
        auto& key = static_cast<TCtrData&>(aKey);
        key.Flds.RenameIgnoringCase(old_name, aNew);
        if (key.ctType() == ctFKey && SameTextAscii(key.RefTblName(), aTable.ObjName()))
          key.RefFlds.RenameIgnoringCase(old_name, aNew);
      });
    } else if (auto* index = dynamic_cast<TIdxData*>(part)) {
      index->Flds.RenameIgnoringCase(old_name, aNew);
    }
  }
  // Copied, since filing keys again may change the list the lookup holds. The table's own keys are
  // passed over below, having been done above.
  const std::vector<TDbObj*> referencing =
      foreign_keys_to_.Find(Objs->Ctr, LookupKey({}, AsciiUpper(aTable.ObjName())));
  for (TDbObj* obj : referencing)
    if (!SameTextAscii(static_cast<TCtrData*>(obj)->TblName(), aTable.ObjName()))
      Refile(*obj,
             [&](TDbObj& aKey) { static_cast<TCtrData&>(aKey).RefFlds.RenameIgnoringCase(old_name, aNew); });
  // Renamed last, after the keys and indexes that name the column.
  column->SetObjName(aNew);
}

// Matches without regard to letter case and leaves the loop right after the erase, which makes the
// iterator invalid. The fields are then renumbered because positions follow their order in the
// table.
void TASAParser::DropColumn(TTblData& aTable, std::string_view aColumn) {
  for (auto it = aTable.Flds.begin(); it != aTable.Flds.end(); ++it) {
    if (!SameTextAscii((*it)->ObjName(), aColumn)) continue;
    aTable.Flds.erase(it);
    break;
  }
  aTable.RenumberFlds();
}

void TASAParser::DropConstraintWhere(std::string_view aTable, bool (*aMatch)(const TCtrData&, const void*),
                                     const void* aArg) {
  if (Objs == nullptr) return;
  // Matches are collected first and removed together, so the list being walked does not change
  // under the loop.
  std::vector<TDbObj*> gone;
  for (TDbObj* obj : constraints_by_table_.Find(Objs->Ctr, LookupKey({}, AsciiUpper(aTable))))
    if (const auto* ctr = dynamic_cast<TCtrData*>(obj); ctr != nullptr && aMatch(*ctr, aArg))
      gone.push_back(obj);
  RemoveObjects(gone);
}

}  // namespace qln

// Views, procedures and functions, triggers, permissions, databases and DROP.
#include <algorithm>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/grant.h"
#include "core/model/index.h"
#include "core/model/list_lookup.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/schema.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "core/options/mssql_options.h"
#include "parsers/mssql/mssql_parser.h"
#include "parsers/mssql/mssql_parser_texts.h"
#include "parsers/mssql/mssql_symbols.h"
#include "rtl/text.h"

namespace qln {

namespace {

using namespace tsql_sy;
using enum TDbObject;
using enum TDbOperation;
using enum TGrantPrivilege;

}  // namespace

// Cuts the links between the object and those it uses, on both sides. ParseObjBody and the ALTER
// readers call it before a body is read again; without it the object would go on depending on what
// only its old text read.
void TMSSQLParser::ForgetUses(TDbObj& aObj) {
  // The partners are gathered first, since the removals below change the links that UseOf() walks.
  std::vector<TDbObj*> used;
  for (const auto& link : aObj.UseOf())
    if (link->Obj != nullptr) used.push_back(link->Obj);
  for (TDbObj* u : used) {
    u->RemoveLinksTo(&aObj);
    aObj.RemoveLinksTo(u);
  }
}

// ---- DROP

void TMSSQLParser::ParseDrop() {
  // The word after DROP chooses the kind, an optional IF EXISTS is passed over, then each name of
  // the comma list is looked up and removed. Kinds the model does not hold leave kind at
  // dboUnknown: their names are still read, but FindDropped answers null and nothing is removed.
  NextSymbol();
  stDbOper = odbDrop;
  TDbObject kind = dboUnknown;
  switch (Sy) {
    case kRule: kind = dboRule; break;
    case kDefault: kind = dboDefault; break;
    case kTable: kind = dboTable; break;
    case kDatabase: kind = dboDatabase; break;
    case kView: kind = dboView; break;
    case kProc:
    case kFunction: kind = dboProcedure; break;
    case kTrigger: kind = dboTrigger; break;
    case kIndex: kind = dboIndex; break;
    case kSchema: kind = dboSchema; break;
    case kUser:
    case kStatistics: break;
    case kSyIdent:
      if (IsIdent("TYPE")) {
        kind = dboDomain;
      } else if (IsIdent("XML")) {
        // XML SCHEMA COLLECTION
        kind = dboDomain;
        NextSymbol();
        // Stops on COLLECTION, not past it, because the shared step after the switch moves on to
        // the name.
        if (Sy == kSchema) NextSymbol();
      } else if (IsIdent("MESSAGE")) {
        NextSymbol();  // TYPE follows
      } else if (!IsIdent("LOGIN") && !IsIdent("SERVICE") && !IsIdent("QUEUE") && !IsIdent("CONTRACT") &&
                 !IsIdent("CERTIFICATE") && !IsIdent("ASSEMBLY") && !IsIdent("SYNONYM") &&
                 !IsIdent("SEQUENCE") && !IsIdent("ROLE") && !IsIdent("FULLTEXT")) {
        ErrMsg(tsql_text::kUnknownDrop);
      }
      break;
    default: ErrMsg(tsql_text::kUnknownDrop); break;
  }
  stDbObj = kind;
  NextSymbol();
  // IF EXISTS changes nothing for the model: RemoveObject ignores null, so a name the model does
  // not know is passed silently in either form.
  if (Sy == kIf) {  // IF EXISTS
    NextSymbol();
    CheckNext(kExists);
  }
  for (;;) {
    if (Sy != kSyIdent) break;
    // In index mode a dotted name splits into the table in IdentObjName and the index in
    // IdentFldName. Both spellings end as table.index: DROP INDEX t.ix and DROP INDEX ix ON t each
    // look for t.ix.
    ReadObjectName(kind == dboIndex ? dboIndex : dboUnknown);
    std::string schema = OwnerSchema(), object = IdentObjName;
    if (kind == dboIndex) {
      if (Sy == kOn) {
        // DROP INDEX i ON [schema.]table
        NextSymbol();
        // Kept aside before the table's name is read into the same parser members.
        const std::string index = IdentFldName;
        ReadObjectName(dboTable);
        schema = OwnerSchema();
        object = IdentObjName + "." + index;
      } else {
        object += "." + IdentFldName;
      }
    } else if (kind == dboTrigger && Sy == kOn) {
      NextSymbol();  // ON DATABASE / ALL SERVER
      if (Sy == kAll) NextSymbol();
      // Passes DATABASE, or the SERVER that the step over ALL has left current.
      NextSymbol();
    }
    // Set again for each name, so after a list such as DROP TABLE a, b the statement carries the
    // last one, b.
    stObjName = kind == dboIndex ? object : IdentObjName;
    if (Objs != nullptr) RemoveObject(FindDropped(kind, schema, object));
    if (Sy != kSyComma) break;
    NextSymbol();
  }
  // Options of a server object's drop (DROP ASSEMBLY ... WITH NO DEPENDENTS);
  // END or ELSE closes the block or IF the DROP stands in.
  while (Sy != kSyTerm && Sy != kSySemicolon && Sy != kEnd && Sy != kElse && !AtTextEnd() && !IsStatementStart())
    NextSymbol();
}

// Looks up what a DROP names and answers null for a missing object or a kind the model does not
// keep. Schema-bound kinds are found by their qualified key; rules, bound defaults and schemas by
// bare name, so aSchema has no effect on those. Objs must not be null: ParseDrop tests it before
// calling.
TDbObj* TMSSQLParser::FindDropped(TDbObject aKind, const std::string& aSchema, const std::string& aName) {
  const std::string key = JoinSchemaName(aSchema, aName);
  switch (aKind) {
    case dboTable: return Objs->GetTable(key);
    case dboView: return Objs->GetView(key);
    case dboProcedure: return Objs->GetProcedure(key);
    case dboTrigger: return Objs->GetTrigger(key);
    case dboIndex: {
      if (TDbObj* found = Objs->GetIndex(key)) return found;
      // A dialect whose model keys an index by its own name: table.index,
      // where the table's name may hold a dot too, so each dot may end it.
      const std::string_view name = aName;
      TDbObj* found = nullptr;
      bool more_tables = false;
      // Tries each dot as the border between table and index. For a.b.ix it asks table a for an
      // index b.ix, then table a.b for an index ix.
      for (std::size_t dot = name.find('.'); dot != std::string_view::npos; dot = name.find('.', dot + 1)) {
        const std::string_view index = name.substr(dot + 1);
        for (TDbObj* obj : table_parts_.Indexes.Find(Objs->Idx, LookupKey(aSchema, name.substr(0, dot))))
          if (obj->ObjName() == index) {
            // Set only when an earlier dot has already given a hit. One hit per table is enough,
            // hence the break; the flag then ends the outer loop, because the order of the dots
            // must not decide between two tables.
            more_tables = found != nullptr;
            if (found == nullptr) found = obj;
            break;
          }
        if (more_tables) break;
      }
      // With one hit or none the answer is settled here, and null means that no split matched.
      if (!more_tables) return found;
      // Indexes of two tables answer: the first in list order is meant.
      for (TDbObj* obj : Objs->Idx)
        if (const auto* index = dynamic_cast<const TIdxData*>(obj);
            index != nullptr && index->Schema() == aSchema && index->TblName + "." + index->ObjName() == aName)
          return obj;
      return nullptr;
    }
    case dboDomain: return Objs->GetDomain(key);
    case dboRule: return Objs->Rul.Find(aName);
    case dboDefault: return Objs->Def.Find(aName);
    case dboSchema: return Objs->Sch.Find(aName);
    default: return nullptr;
  }
}

// The key of the table a part stands on, built with LookupKey just as FindDropped and RemoveObject
// build theirs to search table_parts_. The two forms must stay the same, or a table's parts would
// not be found. An object without a table gets the empty key.
std::string TMSSQLParser::TablePartKey(const TDbObj& aPart) {
  const std::optional<std::string_view> table = TableOfPart(aPart);
  return table ? LookupKey(aPart.Schema(), *table) : std::string();
}

// The key of the table a foreign key points to, and empty for anything else. A target written
// without a schema is taken from the key's own schema, so a key in schema s that references plain
// t gives the same result as one that references s.t. Upper case makes the comparison blind to the
// case of ASCII letters, which TablePartKey is not.
std::string TMSSQLParser::ForeignKeyTargetKey(const TDbObj& aKey) {
  const auto* key = dynamic_cast<const TCtrData*>(&aKey);
  if (key == nullptr || key->ctType() != TConstraintType::ctFKey) return {};
  return AsciiUpper(
      LookupKey(key->RefSchema().empty() ? key->Schema() : key->RefSchema(), key->RefTblName()));
}

// A constraint without a name gets the empty key rather than one made of its schema alone, which
// would make all unnamed constraints of a schema look alike.
std::string TMSSQLParser::ConstraintNameKey(const TDbObj& aKey) {
  return aKey.ObjName().empty() ? std::string() : AsciiUpper(LookupKey(aKey.Schema(), aKey.ObjName()));
}

// Removes an object and what the server drops along with it. The order matters: parts and
// permissions are found through the object's schema, name and kind, so the object itself is freed
// last. The caller's pointer is dead afterwards; null is accepted and does nothing.
void TMSSQLParser::RemoveObject(TDbObj* aObj) {
  if (Objs == nullptr || aObj == nullptr) return;
  const TModelList home = aObj->HomeList();
  const std::string& name = aObj->ObjName();
  if (home == TModelList::mlTbl || home == TModelList::mlViw) {
    // The server drops a table's keys, defaults, checks, indexes and
    // triggers with it; a view's indexes and triggers likewise.
    RemoveObjects(table_parts_.Of(*Objs, LookupKey(aObj->Schema(), name)));
  }
  if (home == TModelList::mlTbl || home == TModelList::mlViw || home == TModelList::mlPrc) {
    // The permissions on the object go with it: those on its name, of its
    // kind.
    std::vector<TDbObj*> gone;
    // The lookup by name only narrows the candidates; kind and exact name are compared again, so
    // that a permission on a procedure does not go with a table of the same name. They are
    // collected before any is freed.
    for (TDbObj* obj : Objs->GrantsNamed(std::span<const std::string>(&name, 1)))
      if (const auto* grant = dynamic_cast<TGntData*>(obj);
          grant != nullptr && grant->GntObjType == aObj->ObjType && grant->GntObjName == name)
        gone.push_back(obj);
    RemoveObjects(gone);  // freed
  }
  // Dependency links are taken out while the object still exists, so that none is left pointing at
  // freed memory.
  Objs->RemoveDepend(aObj);
  RemoveObjects({aObj});  // freed
}

// ---- Views

void TMSSQLParser::ParseCreateView(TViwData* aView, bool aAlter) {
  // Works in three ways. A view passed in by ParseObjText is filled in place and keeps its name;
  // ALTER fills the view found in the model; otherwise a new one is built in made and handed to
  // the model at the end. An ALTER of a view the model does not know takes the third way and is
  // recorded as a CREATE.
  CheckNext(kView);
  ReadObjectName(dboView);
  const std::string schema = OwnerSchema(), name = IdentObjName;
  std::unique_ptr<TViwData> made;
  TViwData* view = aView;
  if (view == nullptr && aAlter && Objs != nullptr)
    view = dynamic_cast<TViwData*>(Objs->GetView(JoinSchemaName(schema, name)));
  // True only for a view found here by name. A view the caller passed in does not count as
  // altered, so its old links and columns are not cleared in this method.
  const bool altered = view != nullptr && aView == nullptr;
  if (view == nullptr) {
    made = std::make_unique<TViwData>(Objs);
    view = made.get();
    view->SetSchema(schema);
    view->SetObjName(name);
  }
  if (altered) {
    // ALTER VIEW replaces the definition: columns, options and what it reads.
    view->Flds.clear();
    view->WithEncryption = view->WithSchemaBinding = view->WithViewMetadata = false;
    ForgetUses(*view);
  }
  // The list gives names only, so these columns carry no type.
  if (Sy == kSyLParen) {
    TKeyColumns columns;
    ReadColumnList(&columns);
    for (const TKeyColumn& c : columns) {
      auto column = std::make_unique<TFldData>(Objs);
      column->SetObjName(c.Name);
      view->AddFld(std::move(column));
    }
  }
  if (Sy == kWith) {
    do {
      NextSymbol();
      if (IsIdent("SCHEMABINDING")) {
        view->WithSchemaBinding = true;
      } else if (IsIdent("ENCRYPTION")) {
        view->WithEncryption = true;
      } else if (IsIdent("VIEW_METADATA")) {
        view->WithViewMetadata = true;
      } else {
        // An unknown option is reported and then passed over like a known one, so reading goes on
        // at the comma or at AS.
        ErrMsg(std::string(tsql_text::kUnknownViewOption) + SyResWord + " " + Ident);
      }
      NextSymbol();
    } while (Sy == kSyComma);
  }
  CheckNext(kAs);
  // Taken after AS, so a view's body starts at its query. ParseObjBody relies on that: it hands a
  // view's body straight to ParseQuery, while it skips a leading AS for routines and triggers.
  const int begin = SyBegPos;
  ParseQuery(*view);
  // The word may arrive as a plain identifier or as the keyword, so both forms are tested.
  if (IsIdent("WITH") || Sy == kWith) {
    // WITH CHECK OPTION ends the query and is kept in the body.
    NextSymbol();
    CheckNext(kCheck);
    CheckNext(kOption);
  }
  // Cut only after the CHECK OPTION has been read, since the text runs from begin to the current
  // symbol.
  view->Body = BodyText(begin);
  DoLogNextLine(std::string(tsql_text::kLogView) + name);
  stDbObj = dboView;
  stDbOper = altered ? odbAlter : odbCreate;
  stObjName = name;
  // Comes last because view points into the object that made owns until here. A view that was
  // passed in or altered already has its owner and is not added again.
  if (made != nullptr) AddObj(std::move(made));
}

// ---- Procedures and functions

void TMSSQLParser::ParseCreateProcedure(TPrcData* aRoutine, bool aFunction, bool aAlter) {
  // Chooses its target as ParseCreateView does: the routine passed in, the one ALTER finds, or a
  // new one added at the end. Functions share this reader and the model's procedure list, told
  // apart by Func.
  NextSymbol();  // FUNCTION, PROC or PROCEDURE
  ReadObjectName(dboProcedure);
  const std::string schema = OwnerSchema(), name = IdentObjName;
  // Zero stands for no number.
  int number = 0;
  if (Sy == kSySemicolon) {
    NextSymbol();
    if (Check(kSyInteger)) number = IntVal;
    NextSymbol();
  }
  std::unique_ptr<TPrcData> made;
  TPrcData* routine = aRoutine;
  if (routine == nullptr && aAlter && Objs != nullptr) {
    std::string key = JoinSchemaName(schema, name);
    // A numbered procedure is held under its own key: ALTER PROC p;2 looks for the
    // schema-qualified p followed by ;2, while a plain p is looked up without a suffix.
    if (number != 0) key += ";" + std::to_string(number);
    routine = dynamic_cast<TPrcData*>(Objs->GetProcedure(key));
  }
  const bool altered = routine != nullptr && aRoutine == nullptr;
  if (routine == nullptr) {
    made = std::make_unique<TPrcData>(Objs);
    routine = made.get();
    routine->SetSchema(schema);
    routine->SetObjName(name);
  }
  if (altered) ForgetUses(*routine);
  // These fields are set on each reading, so a routine read again keeps no option from its earlier
  // text. ParseParameters turns ReturnsTable on again when it meets RETURNS TABLE.
  routine->Func = aFunction;
  routine->Number = number;
  routine->ProcOption.clear();
  routine->ReturnsTable = false;
  ParseParameters(*routine);
  if (Sy == kWith) {
    NextSymbol();
    const int begin = SyBegPos;
    for (;;) {
      // An option is one word, except EXECUTE AS with its principal. The AS inside it is consumed
      // here; otherwise it would be taken for the AS that opens the body.
      if (Sy == kExec) {
        NextSymbol();
        CheckNext(kAs);
      }
      NextSymbol();
      if (Sy != kSyComma) break;
      NextSymbol();
    }
    // The options are kept as written, from the first one up to the symbol that ended the loop, so
    // WITH RECOMPILE, EXECUTE AS OWNER stores everything after WITH.
    routine->ProcOption = TextFrom(begin);
  }
  // The body is read here only when ParseRoutineClauses answers false. Passing true keeps the word
  // AS at the head of the stored body.
  if (!ParseRoutineClauses(*routine)) ParseRoutineBody(*routine, true);
  DoLogNextLine(std::string(aFunction ? tsql_text::kLogFunction : tsql_text::kLogProcedure) + name);
  stDbObj = dboProcedure;
  stDbOper = altered ? odbAlter : odbCreate;
  stObjName = name;
  if (made != nullptr) AddObj(std::move(made));
}

// Reads the parameters and, for a function, what it returns. Old parameters are cleared first, so
// reading a routine twice does not double them. The parentheses are optional, but once opened they
// must be closed.
void TMSSQLParser::ParseParameters(TPrcData& aRoutine) {
  aRoutine.ClearParams();
  const bool parenthesized = Sy == kSyLParen;
  if (parenthesized) NextSymbol();
  while (Sy == kSyIdent) {
    auto param = std::make_unique<TFldData>(Objs);
    ReadFieldName(*param);
    param->OwnName = aRoutine.ObjName();
    // A plain pointer back to the routine. It stays good when the routine is handed over later,
    // since moving the owning unique_ptr does not move the object.
    param->OwnObj = &aRoutine;
    if (Sy == kAs) NextSymbol();
    ParseDataType(*param, false, false);
    if (Sy == kSyEqual) {
      NextSymbol();
      param->FDefValue = ReadDefaultExpr();
    }
    if (IsIdent("OUTPUT") || IsIdent("OUT")) {
      param->InOut = TParamInOutType::ioOut;
      NextSymbol();
    }
    if (IsIdent("READONLY")) NextSymbol();
    aRoutine.AddParam(std::move(param));
    if (Sy != kSyComma) break;
    NextSymbol();
  }
  if (parenthesized) CheckNext(kSyRParen);
  if (!IsIdent("RETURNS")) return;
  NextSymbol();
  auto result = std::make_unique<TFldData>(Objs);
  result->OwnName = aRoutine.ObjName();
  result->OwnObj = &aRoutine;
  // A leading @ marks the form RETURNS @t TABLE (...), in which the result is a named table
  // variable.
  if (Sy == kSyIdent && !Ident.empty() && Ident[0] == '@') {
    result->SetObjName(Ident);
    NextSymbol();
  }
  // The name decides between the two table forms. RETURNS TABLE without one is an inline function
  // and gets no result field, only the flag; RETURNS @t TABLE falls through to ParseDataType and
  // has its columns read below.
  if (Sy == kTable && result->ObjName().empty()) {
    // RETURNS TABLE: an inline function; its one statement is its result.
    aRoutine.ReturnsTable = true;
    NextSymbol();
    return;
  }
  ParseDataType(*result, false, false);
  if (result->FieldType == TDBFieldType::iftTable && Sy == kSyLParen) {
    // The returned table's columns and keys belong to the result, not to the model.
    auto returned = std::make_unique<TTblData>(Objs);
    // The table takes the variable's name, so for RETURNS @t TABLE (...) the result field and its
    // table are both called @t.
    returned->SetObjName(result->ObjName());
    ParseCreateTable(returned.get());
    result->SetTableReturn(std::move(returned));
  }
  aRoutine.AddReturn(std::move(result));
}

// The dialect's traits decide whether the lines of a body are trimmed. View bodies and routine
// bodies both pass through here, so they are treated alike.
std::string TMSSQLParser::BodyText(int aBegPos) const {
  return traits_.TrimBodyLines ? TrimTextLines(TextFrom(aBegPos)) : TextFrom(aBegPos);
}

// Checks AS, reads what follows and stores the text in Body. aWithAs decides only where that text
// begins: for AS SELECT 1 it is AS SELECT 1 when true, as for procedures, and SELECT 1 when false,
// as for triggers.
void TMSSQLParser::ParseRoutineBody(TDbObj& aObj, bool aWithAs) {
  const int begin = SyBegPos;
  if (!aWithAs) CheckNext(kAs);
  // AS is checked once on either path. The check moves past it, so it has to come before SyBegPos
  // is taken in one case and after it in the other.
  const int body_begin = aWithAs ? begin : SyBegPos;
  if (aWithAs) CheckNext(kAs);
  if (IsIdent("EXTERNAL")) {
    // EXTERNAL NAME assembly.class.method: a CLR routine's body is elsewhere.
    NextSymbol();
    MustBe("NAME");
    NextSymbol();
    std::string database, owner, name;
    // The three parts are read only to get past them; the whole EXTERNAL NAME clause still lands
    // in Body. ParseObjBody recognises it by its first word and reads no statements from it.
    ReadThreePartName(database, owner, name);
  } else {
    // Statements in a body run when the body runs: they are read and change
    // nothing in the model. What the body reads is recorded.
    ParseBodyStatements(aObj);
  }
  aObj.Body = BodyText(body_begin);
}

// ---- Triggers

void TMSSQLParser::ParseCreateTrigger(TTrgData* aTrigger, bool aAlter) {
  // Picks the trigger to fill as ParseCreateView picks its view. The order of clauses is fixed:
  // target, WITH options, timing, events, WITH APPEND, NOT FOR REPLICATION, body.
  CheckNext(kTrigger);
  ReadObjectName(dboTrigger);
  const std::string schema = OwnerSchema(), name = IdentObjName;
  std::unique_ptr<TTrgData> made;
  TTrgData* trigger = aTrigger;
  if (trigger == nullptr && aAlter && Objs != nullptr)
    trigger = dynamic_cast<TTrgData*>(Objs->GetTrigger(JoinSchemaName(schema, name)));
  const bool altered = trigger != nullptr && aTrigger == nullptr;
  if (trigger == nullptr) {
    made = std::make_unique<TTrgData>(Objs);
    trigger = made.get();
    // The schema is left open here, because the ON clause below decides it.
    trigger->SetObjName(name);
  }
  if (altered) ForgetUses(*trigger);
  // A trigger read again may move to another table: the drop's lookup holds
  // it under the one it had.
  if (made == nullptr) table_parts_.Triggers.Clear();
  // Cleared for a trigger that is read again, since the event loop only adds to the set and the
  // flags are only ever switched on.
  trigger->InsUpdDel = {};
  trigger->EventType.clear();
  trigger->WithAppend = trigger->NotForReplication = false;
  CheckNext(kOn);
  bool database_trigger = false;
  if (Sy == kDatabase) {
    database_trigger = true;
    NextSymbol();
    // There is no table here, so OwnName holds the scope in words and the schema comes from the
    // trigger's own name.
    trigger->SetSchema(schema);
    trigger->SetOwnName("DATABASE");
  } else if (Sy == kAll) {
    database_trigger = true;
    NextSymbol();
    MustBe("SERVER");
    NextSymbol();
    trigger->SetSchema(schema);
    trigger->SetOwnName("ALL SERVER");
  } else {
    ReadObjectName(dboTable);
    // A table trigger takes the schema of its table, whatever schema its own name was written
    // with: for a trigger a.tr ON b.t the model holds schema b.
    trigger->SetSchema(OwnerSchema());
    trigger->SetOwnName(IdentObjName);
  }
  if (Sy == kWith) {
    // ENCRYPTION, EXECUTE AS ...: how the server keeps and runs the body.
    do {
      NextSymbol();
      if (Sy == kExec) {
        NextSymbol();
        CheckNext(kAs);
      }
      NextSymbol();
    } while (Sy == kSyComma);
  }
  if (Sy == kFor) {
    trigger->BefAft = TBefAftType::baFor;
    NextSymbol();
  } else if (IsIdent("AFTER")) {
    trigger->BefAft = TBefAftType::baAfter;
    NextSymbol();
  } else if (IsIdent("INSTEAD")) {
    trigger->BefAft = TBefAftType::baInsteadOf;
    NextSymbol();
    CheckNext(kOf);
  } else {
    // The offending symbol is reported and passed, so reading resumes at the events.
    ErrMsg(tsql_text::kMustBeForAfterInstead);
    NextSymbol();
  }
  std::vector<std::string> events;
  for (;;) {
    if (database_trigger) {
      // Database and server events are kept as words, because they go beyond the three data
      // changes InsUpdDel can hold. An event name that is also a keyword has its text in SyResWord
      // instead of Ident.
      if (Sy == kSyIdent || IsKeyword(Sy)) events.push_back(Sy == kSyIdent ? Ident : SyResWord);
    } else if (Sy == kInsert) {
      trigger->InsUpdDel.Include(TInsUpdDelType::iudInsert);
    } else if (Sy == kUpdate) {
      trigger->InsUpdDel.Include(TInsUpdDelType::iudUpdate);
    } else if (Sy == kDelete) {
      trigger->InsUpdDel.Include(TInsUpdDelType::iudDelete);
    }
    NextSymbol();
    if (Sy != kSyComma) break;
    NextSymbol();
  }
  // Two events become one text such as CREATE_TABLE, DROP_TABLE. For a table trigger the vector is
  // empty, and so is EventType.
  trigger->EventType = JoinLines(events, ", ");
  // A second WITH, apart from the options before the timing: this one stands after the events and
  // can only be WITH APPEND.
  if (Sy == kWith) {
    NextSymbol();
    MustBe("APPEND");
    NextSymbol();
    trigger->WithAppend = true;
  }
  if (Sy == kNot) {
    NextSymbol();
    CheckNext(kFor);
    CheckNext(kReplication);
    trigger->NotForReplication = true;
  }
  // With false the stored body starts after AS, unlike a procedure's.
  ParseRoutineBody(*trigger, false);
  DoLogNextLine(std::string(tsql_text::kLogTrigger) + name);
  stDbObj = dboTrigger;
  stDbOper = altered ? odbAlter : odbCreate;
  stObjName = name;
  if (made != nullptr) AddObj(std::move(made));
}


// ---- Permissions

bool TMSSQLParser::ReadPrivileges(TGrantPrivilegeSet& aPrivileges, std::vector<std::string>& aColumns) {
  // Shared by GRANT, REVOKE and DENY. On false the error is already reported and the symbols stand
  // in the middle of the statement, so the callers skip the rest of it.
  aPrivileges = {};
  aColumns.clear();
  for (;;) {
    switch (Sy) {
      case kInsert: aPrivileges.Include(gntInsert); break;
      case kUpdate: aPrivileges.Include(gntUpdate); break;
      case kDelete: aPrivileges.Include(gntDelete); break;
      case kSelect: aPrivileges.Include(gntSelect); break;
      case kExec: aPrivileges.Include(gntExecute); break;
      case kReferences: aPrivileges.Include(gntReferences); break;
      case kAll:
        aPrivileges = {gntAll};
        NextSymbol();
        if (IsIdent("PRIVILEGES")) NextSymbol();
        continue;
      case kCreate:
        NextSymbol();
        switch (Sy) {
          case kRule: aPrivileges.Include(gntCreateRule); break;
          case kDefault: aPrivileges.Include(gntCreateDefault); break;
          case kTable: aPrivileges.Include(gntCreateTable); break;
          case kView: aPrivileges.Include(gntCreateView); break;
          case kProc: aPrivileges.Include(gntCreateProcedure); break;
          default: ErrMsg(std::string(tsql_text::kUnknownGrant) + SyResWord + ")"); return false;
        }
        break;
      case kView:
        NextSymbol();
        MustBe("ANY");
        NextSymbol();
        // Check tests without moving on. DATABASE must stay current, as the last word of the other
        // privileges does, for the common step below the switch.
        Check(kDatabase);
        aPrivileges.Include(gntViewAnyDatabase);
        break;
      default:
        if (IsIdent("CONNECT")) {
          aPrivileges.Include(gntConnect);
          break;
        }
        ErrMsg(std::string(tsql_text::kUnknownGrant) + SyResWord + ")");
        return false;
    }
    NextSymbol();
    if (Sy != kSyComma) break;
    NextSymbol();
  }
  // The columns follow the last privilege and form one list for the whole statement: SELECT,
  // UPDATE (a, b) gives two privileges and the columns a and b.
  if (Sy == kSyLParen) {
    NextSymbol();
    while (Sy == kSyIdent) {
      aColumns.push_back(FoldName(Ident));
      NextSymbol();
      if (Sy != kSyComma) break;
      NextSymbol();
    }
    CheckNext(kSyRParen);
  }
  return true;
}

std::string TMSSQLParser::ReadGrantObject(TDbObject& aKind) {
  aKind = dboUnknown;
  // ON OBJECT::name, ON SCHEMA::name ...: the class of a securable.
  if (Sy == kSyIdent && PeekCh() == u':') {
    // The colon right behind the word shows that it is a class and not the object's name. The
    // class is passed over; the kind comes from the model below.
    NextSymbol();
    CheckNext(kDoubleColon);
  } else if (Sy == kSchema) {
    NextSymbol();
    CheckNext(kDoubleColon);
  }
  if (Sy != kSyIdent) {
    Check(kSyIdent);
    return {};
  }
  ReadObjectName(dboUnknown);
  // The model is asked for a table, then a view, then a procedure. If none answers, the kind stays
  // dboUnknown, and for a GRANT that was filed ResolveGrantObjects tries again by name in the link
  // step.
  const std::string key = JoinSchemaName(OwnerSchema(), IdentObjName);
  if (Objs != nullptr) {
    if (Objs->GetTable(key) != nullptr)
      aKind = dboTable;
    else if (Objs->GetView(key) != nullptr)
      aKind = dboView;
    else if (Objs->GetProcedure(key) != nullptr)
      aKind = dboProcedure;
  }
  // The name goes back without its schema, and that is the form in which grants are stored and
  // searched.
  return IdentObjName;
}

// Reads one grantee and steps past it. PUBLIC and NULL are keywords, so their text comes from
// SyResWord. The step is taken after an error too, which keeps the callers' comma loops moving.
std::string TMSSQLParser::ReadGrantee() {
  std::string grantee;
  if (Sy == kSyIdent)
    grantee = FoldName(Ident);
  else if (Sy == kNull || Sy == kPublic)
    grantee = SyResWord;
  else
    Check(kSyIdent);
  NextSymbol();
  return grantee;
}

void TMSSQLParser::ParseGrant(bool aBody) {
  NextSymbol();
  ParseGrantPrivileges(aBody);
}

// Starts at the first privilege, with GRANT already passed. aBody marks a statement inside a
// routine or trigger body: it is read in full for its syntax but files nothing.
void TMSSQLParser::ParseGrantPrivileges(bool aBody) {
  auto grant = std::make_unique<TGntData>(Objs);
  if (!ReadPrivileges(grant->Privilege, grant->Flds)) return SkipStatement();
  if (Sy == kOn) {
    NextSymbol();
    grant->GntObjName = ReadGrantObject(grant->GntObjType);
  }
  CheckNext(kTo);
  const std::string grantee = ReadGrantee();
  // A grant of CONNECT alone is stored the other way round: GRANT CONNECT TO bob AS dbo puts bob
  // in GntObjName and dbo in User. ParseRevoke and ResolveGrantObjects test for the same
  // single-privilege set, so the three must change together.
  const bool connect_only = grant->Privilege == TGrantPrivilegeSet{gntConnect};
  if (connect_only)
    grant->GntObjName = grantee;
  else
    grant->User = grantee;
  while (Sy == kSyComma) {  // more grantees: the model keeps the first
    NextSymbol();
    ReadGrantee();
  }
  if (Sy == kWith) {
    NextSymbol();
    CheckNext(kGrant);
    CheckNext(kOption);
    grant->Option = 1;
  }
  if (Sy == kAs) {
    NextSymbol();
    const std::string as = ReadGrantee();
    if (connect_only) grant->User = as;
  }
  stDbObj = dboGrant;
  stDbOper = odbCreate;
  // A GRANT in a body runs when the body runs.
  if (aBody || Objs == nullptr) return;
  // AddGrant takes a reference to a base-class pointer, so the grant is first moved into one of
  // that type. The variable grant is empty from here on.
  std::unique_ptr<TDbObj> filed = std::move(grant);
  Objs->AddGrant(filed);  // one the model joined to an earlier grant is freed here
}

void TMSSQLParser::ParseRevoke(bool aBody) {
  // The statement is read to its end before the model is touched. Then the matching grants are
  // collected, and each is taken out, changed and filed again if any privilege is left.
  NextSymbol();
  bool option_only = false;
  if (Sy == kGrant) {
    // GRANT OPTION FOR: only the right to grant goes.
    NextSymbol();
    CheckNext(kOption);
    CheckNext(kFor);
    option_only = true;
  }
  TGrantPrivilegeSet privileges;
  std::vector<std::string> columns;
  if (!ReadPrivileges(privileges, columns)) return SkipStatement();
  std::string object;
  TDbObject kind = dboUnknown;
  if (Sy == kOn) {
    NextSymbol();
    object = ReadGrantObject(kind);
  }
  // FROM and TO are both accepted before the grantees.
  if (Sy == kFrom || Sy == kTo)
    NextSymbol();
  else
    Check(kFrom);
  std::vector<std::string> grantees{ReadGrantee()};
  while (Sy == kSyComma) {
    NextSymbol();
    grantees.push_back(ReadGrantee());
  }
  if (Sy == kCascade) NextSymbol();
  if (Sy == kAs) {
    NextSymbol();
    ReadGrantee();
  }
  stDbObj = dboGrant;
  stDbOper = odbDrop;
  if (aBody || Objs == nullptr) return;
  // For CONNECT alone the grantee sits in GntObjName, so the search and the comparison below swap
  // fields just as ParseGrantPrivileges did when storing.
  const bool connect_only = privileges == TGrantPrivilegeSet{gntConnect};
  // Only the grants of the object named can match, or for CONNECT those that
  // hold a grantee named as their object: asking every grant of the model
  // made a script with a REVOKE a table read in a time that grew with the
  // square of its tables.
  const std::vector<TDbObj*> candidates = Objs->GrantsNamed(
      connect_only ? std::span<const std::string>(grantees) : std::span<const std::string>(&object, 1));
  // The model keys a grant by its text: a grant that changes is taken out
  // and filed again.
  std::vector<const TDbObj*> touched;
  for (TDbObj* obj : candidates) {
    const auto* grant = dynamic_cast<const TGntData*>(obj);
    // A REVOKE with a column list matches only grants that have one, and a REVOKE without matches
    // only grants on the whole object.
    if (grant == nullptr || grant->Flds.empty() != columns.empty()) continue;
    const std::string& grantee = connect_only ? grant->GntObjName : grant->User;
    if (std::ranges::find(grantees, grantee) == grantees.end()) continue;
    if (!connect_only && !SameTextAscii(grant->GntObjName, object)) continue;
    if (!privileges.Contains(gntAll) && (grant->Privilege * privileges).Empty()) continue;
    // A grant without the option has nothing to lose to GRANT OPTION FOR.
    if (option_only && grant->Option == 0) continue;
    touched.push_back(obj);
  }
  for (const TDbObj* obj : touched) {
    std::unique_ptr<TDbObj> held = Objs->ExtractGrant(obj);
    // The cast needs no test, because only objects that passed the dynamic_cast above were
    // collected.
    auto* grant = static_cast<TGntData*>(held.get());
    const TGrantPrivilegeSet taken =
        privileges.Contains(gntAll) ? grant->Privilege : grant->Privilege * privileges;
    if (option_only) {
      // The option goes from the privileges named; the others keep it.
      auto kept = std::make_unique<TGntData>(Objs);
      // The grant is split in two. With SELECT and INSERT granted with the option, REVOKE GRANT
      // OPTION FOR INSERT leaves SELECT in kept with Option 1 and INSERT in the old grant with
      // Option 0.
      kept->Privilege = grant->Privilege - taken;
      kept->User = grant->User;
      kept->GntObjName = grant->GntObjName;
      kept->GntObjType = grant->GntObjType;
      kept->Flds = grant->Flds;
      kept->Option = 1;
      grant->Privilege = taken;
      grant->Option = 0;
      // If the REVOKE named every privilege of the grant, nothing keeps the option and no second
      // grant is filed.
      if (!kept->Privilege.Empty()) {
        std::unique_ptr<TDbObj> filed = std::move(kept);
        Objs->AddGrant(filed);
      }
    } else {
      grant->Privilege -= taken;
    }
    // A grant with no privilege left is not filed again; held frees it at the end of this turn.
    if (!grant->Privilege.Empty()) Objs->AddGrant(held);
  }
}

void TMSSQLParser::ParseDeny() {
  // A denial is no grant: the model holds none.
  NextSymbol();
  // Privileges, object and grantees go into locals that are dropped at the end; they are read so
  // that errors are reported and the next statement starts in the right place.
  TGrantPrivilegeSet privileges;
  std::vector<std::string> columns;
  if (!ReadPrivileges(privileges, columns)) return SkipStatement();
  if (Sy == kOn) {
    NextSymbol();
    TDbObject kind = dboUnknown;
    ReadGrantObject(kind);
  }
  CheckNext(kTo);
  ReadGrantee();
  while (Sy == kSyComma) {
    NextSymbol();
    ReadGrantee();
  }
  if (Sy == kCascade) NextSymbol();
  stDbObj = dboGrant;
  stDbOper = odbCreate;
}

// ---- Schemas

void TMSSQLParser::ParseCreateSchema() {
  CheckNext(kSchema);
  std::string name, owner;
  if (Sy == kSyIdent) {
    name = FoldName(Ident);
    NextSymbol();
  }
  if (Sy == kAuthorization) {
    NextSymbol();
    if (Check(kSyIdent)) owner = FoldName(Ident);
    NextSymbol();
  }
  // CREATE SCHEMA AUTHORIZATION bob names no schema, so it becomes bob, owned by bob. The other
  // way round, CREATE SCHEMA s without an owner is stored below with s as its owner.
  if (name.empty()) name = owner;
  // The statements after it in the batch (CREATE TABLE ...) are read as
  // statements of their own.
  if (name.empty() || Objs == nullptr) return;
  auto schema = std::make_unique<TSchData>(Objs);
  schema->SetObjName(name);
  schema->OwnName = owner.empty() ? name : owner;
  AddObj(std::move(schema));
}

// ---- Logins, users and the server's other objects

void TMSSQLParser::ParseServerObject(bool aAlter) {
  // Logins, users, assemblies, certificates and the messaging objects
  // (message types, contracts, queues, services) are the server's, not the
  // schema's: they are read, and the model keeps none of them.
  const std::string kind = Sy == kUser ? std::string("USER") : AsciiUpper(Ident);
  // Only the start of the statement is checked, as far as the kind calls for it. The options after
  // that are passed over unread by the skip at the end.
  NextSymbol();
  if (kind == "MESSAGE") {
    MustBe("TYPE");
    NextSymbol();
  }
  if (Sy == kSyIdent || Sy == kSyString)
    NextSymbol();
  else
    Check(kSyIdent);
  if (kind == "LOGIN" && aAlter) {
    // ENABLE, DISABLE, WITH ..., ADD CREDENTIAL ...
    if (Sy == kSyIdent || IsKeyword(Sy)) NextSymbol();
  } else if (kind == "LOGIN") {
    // Only looks at the symbol; the WITH or FROM clause itself is left to the final skip.
    if (Sy != kWith && Sy != kFrom) ErrMsg(tsql_text::kMustBeWithFrom);
  } else if (kind == "USER" && !aAlter) {
    if (Sy == kFor || Sy == kFrom) {
      NextSymbol();
      if (IsIdent("LOGIN") || IsIdent("CERTIFICATE")) {
        NextSymbol();
        CheckNext(kSyIdent);
      } else if (IsIdent("ASYMMETRIC")) {
        NextSymbol();
        CheckNext(kKey);
        CheckNext(kSyIdent);
      } else if (IsIdent("EXTERNAL")) {
        NextSymbol();
        MustBe("PROVIDER");
        NextSymbol();
      } else {
        ErrMsg(tsql_text::kMustBeLoginCertificateKey);
      }
    } else if (IsIdent("WITHOUT")) {
      NextSymbol();
      MustBe("LOGIN");
      NextSymbol();
    }
  }
  SkipToStatementEnd(true);
}

void TMSSQLParser::ParseCreateXml() {
  // CREATE XML SCHEMA COLLECTION name AS 'schemas', or CREATE XML INDEX.
  NextSymbol();
  if (Sy == kIndex) return ParseCreateXmlIndex();
  if (Sy != kSchema) {
    ErrMsg(tsql_text::kMustBeSchemaCollectionIndex);
    return SkipToStatementEnd(true);
  }
  NextSymbol();
  MustBe("COLLECTION");
  NextSymbol();
  ReadObjectName(dboDomain);
  auto collection = std::make_unique<TDmnData>(Objs);
  // A schema collection is held among the domains and told apart by this type text. ParseDrop and
  // ParseAddExtendedProperty look for it there too.
  collection->SysDataType = "XML SCHEMA COLLECTION";
  collection->SetSchema(IdentUsrName);
  collection->SetObjName(IdentObjName);
  CheckNext(kAs);
  if (Sy == kSyString) {
    collection->Body = StrVal;
    NextSymbol();
  } else {
    // A variable or an expression: the schemas are known when it runs.
    ParseSimpleExpr(nullptr);
    // Leaves before the statement's kind and name are set; the unfinished collection is freed and
    // never reaches the model.
    return;
  }
  stDbObj = dboDomain;
  stDbOper = odbCreate;
  stObjName = collection->ObjName();
  if (Objs != nullptr) AddObj(std::move(collection));
}

// ---- Databases

std::string TMSSQLParser::ReadDatabaseOptions(bool aCreate) {
  // Reads the rest of a CREATE or ALTER DATABASE and returns the name. It sets the statement's
  // object and name itself; the callers add the type and operation.
  CheckNext(kDatabase);
  std::string name;
  if (Sy == kSyString) {
    name = StrVal;
    NextSymbol();
  } else {
    ReadObjectName(dboDatabase, false);
    name = IdentObjName;
  }
  // Files, filegroups, SET options and their values: where and how the
  // server keeps the database, which the model does not hold. COLLATE is the
  // database's collation.
  int depth = 0;
  // Depth counts open parentheses, so a semicolon or COLLATE inside a file specification is passed
  // over and only one outside counts. A stray closing parenthesis at depth zero is ignored, which
  // keeps the count from going negative.
  while (Sy != kSyTerm && !AtTextEnd() && !(depth == 0 && Sy == kSySemicolon)) {
    if (Sy == kSyLParen) {
      ++depth;
    } else if (Sy == kSyRParen && depth > 0) {
      --depth;
    } else if (Sy == kCollate && depth == 0) {
      NextSymbol();
      if (Sy == kSyIdent && Objs != nullptr) {
        TMSSQLServerOptions& options = Objs->MSSQLServerOptions();
        // A new database's collation is also the one its columns compare against.
        if (aCreate) options.Collation = AsciiUpper(Ident);
        // ALTER changes only the database's own option and keeps the spelling of the script;
        // CREATE stores the name in upper case in both places.
        options.MSSQLDatabaseOptions().Collation = aCreate ? AsciiUpper(Ident) : Ident;
      }
    }
    NextSymbol();
  }
  stObjName = name;
  stDbObj = dboDatabase;
  return name;
}

void TMSSQLParser::ParseCreateDatabase() {
  // The name goes to the connection for CREATE only; ParseAlterDatabase drops it.
  NamedConnection().DatabaseName = ReadDatabaseOptions(true);
  stType = TStatType::stCreateDb;
  stDbOper = odbCreate;
}

void TMSSQLParser::ParseAlterDatabase() {
  ReadDatabaseOptions(false);
  stType = TStatType::stStatement;
  stDbOper = odbAlter;
}

// ---- System procedures

void TMSSQLParser::ParseAddExtendedProperty() {
  // The arguments by name or by position; a literal or an identifier gives
  // its text, anything else (NULL, a variable) none.
  static constexpr std::string_view kArguments[] = {"@NAME",       "@VALUE",      "@LEVEL0TYPE", "@LEVEL0NAME",
                                                    "@LEVEL1TYPE", "@LEVEL1NAME", "@LEVEL2TYPE", "@LEVEL2NAME"};
  // One slot per argument: 0 is the property's name, 1 its value, and then type and name alternate
  // for levels 0 to 2.
  std::string value[std::size(kArguments)];
  std::size_t position = 0;
  while (Sy != kSyTerm && Sy != kSySemicolon && !AtTextEnd() && !IsStatementStartWord()) {
    std::size_t slot = position;
    std::string text;
    bool has_text = false;
    // @name = value; [@p] is a name written in brackets.
    if (Sy == kSyIdent && ident_bare_ && !Ident.empty() && Ident[0] == '@') {
      const std::string name = AsciiUpper(Ident);
      NextSymbol();
      if (Sy == kSyEqual) {
        NextSymbol();
        // Past the end means no slot, so the text of an argument with an unknown name is read and
        // then dropped by the range test below.
        slot = std::size(kArguments);
        for (std::size_t i = 0; i < std::size(kArguments); ++i)
          if (kArguments[i] == name) slot = i;
      } else {
        ++position;  // a variable: no value
        if (Sy == kSyComma) NextSymbol();
        continue;
      }
    }
    if (Sy == kSyString || Sy == kSyIdent) {
      text = Sy == kSyString ? StrVal : Ident;
      has_text = true;
      NextSymbol();
    } else if (Sy == kSyInteger || Sy == kSyFloat) {
      // A number gives its text as written in the script, cut after stepping past it.
      const int begin = SyBegPos;
      NextSymbol();
      text = TextFrom(begin);
      has_text = true;
    } else {
      SkipSimpleExpr();
    }
    if (has_text && slot < std::size(kArguments)) value[slot] = text;
    ++position;
    if (Sy != kSyComma) break;
    NextSymbol();
  }
  // Only descriptions are kept; any other property has been read to its end and is dropped.
  if (value[0] != "MS_Description" || Objs == nullptr) return;
  std::string type[3], name[3];
  for (int i = 0; i < 3; ++i) {
    // Level i has its type in slot 2 + 2i and its name in slot 3 + 2i. For column c of table t in
    // schema dbo the types are SCHEMA, TABLE, COLUMN from slots 2, 4, 6 and the names dbo, t, c
    // from 3, 5, 7.
    type[i] = AsciiUpper(value[2 + 2 * i]);
    name[i] = FoldName(value[3 + 2 * i]);
  }
  TDbObj* obj = nullptr;
  bool known = true;
  const std::string in_schema = type[1].empty() ? std::string() : JoinSchemaName(name[0], name[1]);
  // A property without any level describes the database itself.
  if (type[0].empty() && type[1].empty() && type[2].empty()) {
    Objs->DBDescription = value[1];
    return;
  }
  if (type[0] == "SCHEMA" && type[1].empty() && type[2].empty()) {
    obj = Objs->Sch.Find(name[0]);
  } else if (type[0] == "TRIGGER" && type[1].empty() && type[2].empty()) {
    obj = Objs->GetTrigger(name[0]);
    // A trigger at level 0 is given without a schema, so the bare name is tried first and then the
    // one under the default owner.
    if (obj == nullptr) obj = Objs->GetTrigger(JoinSchemaName(traits_.DefaultOwner, name[0]));
  } else if (type[0] != "SCHEMA") {
    known = false;
  } else if ((type[1] == "TYPE" || type[1] == "XML SCHEMA COLLECTION") && type[2].empty()) {
    obj = Objs->GetDomain(in_schema);
  } else if (type[1] == "PROCEDURE" || type[1] == "FUNCTION") {
    obj = Objs->GetProcedure(in_schema);
    if (type[2] == "PARAMETER")
      obj = obj != nullptr ? obj->FindParam(name[2]) : nullptr;
    else if (!type[2].empty())
      known = false;
  } else if (type[1] == "TABLE" || type[1] == "VIEW") {
    obj = type[1] == "TABLE" ? Objs->GetTable(in_schema) : Objs->GetView(in_schema);
    if (type[2].empty()) {
      // the table or view itself
    } else if (type[2] == "COLUMN") {
      obj = obj != nullptr ? obj->FindField(name[2]) : nullptr;
    } else if (type[2] == "INDEX") {
      // The key joins table and index with a dot, the same form FindDropped tries first, whereas
      // constraints and triggers are looked up by schema and their own name alone.
      obj = Objs->GetIndex(JoinSchemaName(name[0], name[1] + "." + name[2]));
    } else if (type[2] == "CONSTRAINT" && type[1] == "TABLE") {
      obj = Objs->GetConstraint(JoinSchemaName(name[0], name[2]));
    } else if (type[2] == "TRIGGER" && type[1] == "TABLE") {
      obj = Objs->GetTrigger(JoinSchemaName(name[0], name[2]));
    } else {
      known = false;
    }
  } else {
    known = false;
  }
  if (!known) {
    // A combination of levels that is not handled goes to the debug output and is no error of the
    // script. A handled one whose object is missing is dropped without a message.
    DoDebugMessage("? Unknown MS_Description: [" + value[2] + "] [" + value[4] + "] [" + value[6] + "]");
    return;
  }
  if (obj != nullptr) obj->Description = value[1];
}

void TMSSQLParser::ParseExecuteSql() {
  // The statement in the first argument reaches the model as if the script
  // held it; an expression or a variable is read only.
  if (Sy == kSyIdent && !Ident.empty() && Ident[0] == '@') {
    // Passes the name in the form @stmt = N'...', leaving the literal current.
    NextSymbol();
    if (Sy == kSyEqual) NextSymbol();
  }
  if (Sy == kSyString) {
    // Copied before the step, because the next string literal would overwrite StrVal.
    const std::string statement = StrVal;
    NextSymbol();
    ParseInChildParser(statement);
  } else {
    SkipSimpleExpr();
  }
  // The parameter list and the values: read only.
  while (Sy != kSyTerm && Sy != kSySemicolon && !AtTextEnd() && !IsStatementStartWord()) {
    if (Sy == kSyLParen) {
      // Skipped as a whole, so that a word inside the parentheses that could start a statement
      // does not end the loop.
      SkipParenthesized();
      continue;
    }
    NextSymbol();
  }
}

void TMSSQLParser::ParseDbOption() {
  // sp_dboption 'database', 'option' [, value]: a setting, not the schema.
  if (Sy == kSyIdent || Sy == kSyString)
    NextSymbol();
  else
    ErrMsg(tsql_text::kMustBeIdentOrString);
  CheckNext(kSyComma);
  CheckNext(kSyString);
  // The value is optional; without it the call ends after the option's name.
  if (Sy != kSyComma) return;
  NextSymbol();
  if (Sy == kSyString || IsIdent("TRUE") || IsIdent("FALSE"))
    NextSymbol();
  else
    ErrMsg(tsql_text::kMustBeTrueFalseString);
}

// Does what DROP TYPE does, for a name given as a string or an identifier. It is read here without
// a schema, so the type is looked up under the default owner. Any other argument is left where it
// is, and the statement is not marked as a drop.
void TMSSQLParser::ParseDropType() {
  // sp_droptype 'name'
  if (Sy != kSyString && Sy != kSyIdent) return;
  const std::string name = FoldName(Sy == kSyString ? StrVal : Ident);
  NextSymbol();
  stDbObj = dboDomain;
  stDbOper = odbDrop;
  stObjName = name;
  if (Objs != nullptr) RemoveObject(Objs->GetDomain(JoinSchemaName(traits_.DefaultOwner, name)));
}

}  // namespace qln

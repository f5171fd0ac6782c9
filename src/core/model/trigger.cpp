/*
 * Builds a trigger's CREATE, ALTER and DROP text for several database dialects and prepares a
 * trigger for being dropped. DefWithBody picks the dialect, writes a header from the stored
 * timing, events and options, and puts the given body after it; AlterDef writes the current Body
 * behind an ALTER. When a view's trigger is about to go, its body may first be replaced by an
 * empty one, which switches off its dependency links and marks the same trigger in the master
 * model for restoring. The owning table or view is kept by name and looked up in the model on each
 * call.
 */
#include "core/model/trigger.h"

#include <cstddef>

#include "core/model/objs.h"
#include "core/script/sql_exec.h"
#include "core/vocabulary/dialect_text.h"
#include "rtl/text.h"

namespace qln {

using enum TDatabaseType;
using enum TBefAftType;

namespace {

// The action of one field of an InterBase/Firebird trigger type code.
std::string_view IBAction(int code) {
  // The mask keeps two bits because the caller only shifts the code down, leaving the higher
  // actions in place. Zero means an unused slot and gives an empty text, which IBEventText skips.
  switch (code & 3) {
    case 1: return "INSERT";
    case 2: return "UPDATE";
    case 3: return "DELETE";
    default: return {};
  }
}

}  // namespace

TTrgData::TTrgData(TCustomObjs* aObjs) : TDbObj(aObjs) {
  ObjType = TDbObject::dboTrigger;
}

TTrgData::~TTrgData() = default;

// Looks the owner up by name at each call, so the result follows the model's current content. It
// is null without a model, without an owner name, or when neither a table nor a view has the key;
// callers must check it.
TDbObj* TTrgData::OwnObj() const {
  const TCustomObjs* model = Objs();
  if (model == nullptr || own_name_.empty()) return nullptr;
  // Tables are tried before views, so a table wins if both lists hold the key.
  auto find = [model](const std::string& key) -> TDbObj* {
    if (TDbObj* table = model->Tbl.Find(key)) return table;
    return model->Viw.Find(key);
  };
  // SQL Anywhere files a table under its owning user; where schemas qualify the
  // key, the trigger's schema is the table's.
  const bool asa = DatabaseType() == dbSybaseASA;
  // The bare name is tried first because not every model qualifies its keys. SQL Anywhere skips
  // this step and searches only under the owning user.
  if (!asa)
    if (TDbObj* owner = find(own_name_)) return owner;
  return find(JoinSchemaName(asa ? OwnUser() : Schema(), own_name_));
}

// For such a trigger the owner name holds a scope word in place of a table name, compared without
// regard to case. The headers and DropDef then write it bare, since quoting would turn the keyword
// into an identifier.
bool TTrgData::IsDatabaseTrigger() const {
  return SameTextAscii(own_name_, "DATABASE") || SameTextAscii(own_name_, "ALL SERVER");
}

void TTrgData::SetRestoreBody(bool value) {
  restore_body_ = value;
  // The counterpart's field is written directly, not through its setter, so two objects that refer
  // to each other do not call back and forth without end.
  if (auto* other = dynamic_cast<TTrgData*>(RefObj())) other->restore_body_ = value;
}

void TTrgData::Assign(const TTrgData& TrgData) {
  ObjType = TrgData.ObjType;
  SetObjName(TrgData.ObjName());
  SetOwnName(TrgData.OwnName());
  SourceBody = TrgData.SourceBody;
  Typ = TrgData.Typ;
  Body = TrgData.Body;
  Active = TrgData.Active;
  BefAft = TrgData.BefAft;
  InsUpdDel = TrgData.InsUpdDel;
  Position = TrgData.Position;
  Description = TrgData.Description;
}

// ---- Event texts

std::string TTrgData::IBEventText() const {
  // An odd code means BEFORE, an even one AFTER. Code 17 is odd, and 17 + 1 = 18: shifted by 1 it
  // gives 9, low bits 1, INSERT; by 3 it gives 2, UPDATE; by 5 it gives 0, nothing. The text is
  // "BEFORE INSERT OR UPDATE".
  std::string s = (Typ % 2 != 0) ? "BEFORE " : "AFTER ";
  // Each action is two bits of the type code plus one.
  std::vector<std::string> actions;
  for (int shift : {1, 3, 5})
    if (std::string_view action = IBAction((Typ + 1) >> shift); !action.empty()) actions.emplace_back(action);
  return s + JoinLines(actions, " OR ");
}

// The order is fixed as INSERT, UPDATE, DELETE, whatever order the events were set in; the MySQL
// text relies on it when it takes the last word.
std::vector<std::string> TTrgData::EventWords() const {
  std::vector<std::string> words;
  if (InsUpdDel.Contains(TInsUpdDelType::iudInsert)) words.emplace_back("INSERT");
  if (InsUpdDel.Contains(TInsUpdDelType::iudUpdate)) words.emplace_back("UPDATE");
  if (InsUpdDel.Contains(TInsUpdDelType::iudDelete)) words.emplace_back("DELETE");
  return words;
}

// Each event is added with a trailing " OR ", and the last four characters are cut at the end:
// "INSERT OR DELETE OR " becomes "INSERT OR DELETE". A new branch must end the same way, or the
// cut would eat into its text.
std::string TTrgData::OrEvents(bool update_of_quoted) const {
  std::string s;
  if (InsUpdDel.Contains(TInsUpdDelType::iudInsert)) s += "INSERT OR ";
  if (InsUpdDel.Contains(TInsUpdDelType::iudUpdate)) {
    s += "UPDATE ";
    if (update_of_quoted && !Flds.empty()) {
      std::vector<std::string> columns;
      for (const std::string& f : Flds) columns.push_back(QuoteIdent(f));
      s += " OF " + JoinLines(columns, ", ") + " ";
    }
    s += "OR ";
  }
  if (InsUpdDel.Contains(TInsUpdDelType::iudDelete)) s += "DELETE OR ";
  // With no events the text is empty, and the size test keeps the unsigned subtraction from
  // wrapping round.
  return Left(s, s.size() >= 4 ? s.size() - 4 : 0);
}

// ---- Headers

std::string TTrgData::ASAHeader() const {
  std::string s = "CREATE TRIGGER " + kLineBreak + ObjName() + " ";
  const std::string owner = OwnUser().empty() ? std::string() : OwnUser() + ".";
  // The Transact-SQL form ends here: it names the table before the events and takes no timing,
  // order, REFERENCING or row clause. DefWithBody adds the AS that must follow it.
  if (ASADialect == TASASQLDialect::asaTransactSQL)
    return s + "ON " + owner + QuoteIdent(own_name_) + kLineBreak + "  FOR " + JoinLines(EventWords(), ", ") +
           kLineBreak;
  s += BefAft == baBefore ? "BEFORE " : "AFTER ";
  std::vector<std::string> events = EventWords();
  // Only UPDATE can carry a column list, so the other events stay bare. With columns a and b the
  // word becomes UPDATE OF followed by both names, quoted and parted by a comma.
  for (std::string& e : events)
    if (e == "UPDATE" && !Flds.empty()) {
      e += " OF";
      for (std::size_t i = 0; i < Flds.size(); ++i) e += (i > 0 ? ", " : " ") + QuoteIdent(Flds[i]);
    }
  s += JoinLines(events, ", ");
  // Position 0 stands for no stated order, so the clause is left out.
  if (Position != 0) s += " ORDER " + std::to_string(Position);
  s += " ON" + kLineBreak + owner + own_name_ + kLineBreak;
  if (!RefOld.empty() || !RefNew.empty() || !RefRem.empty()) {
    s += "REFERENCING";
    if (!RefOld.empty()) s += " OLD AS " + QuoteIdent(RefOld);
    if (!RefNew.empty()) s += " NEW AS " + QuoteIdent(RefNew);
    if (!RefRem.empty()) s += " REMOTE AS " + QuoteIdent(RefRem);
    s += kLineBreak;
  }
  if (ForEachRow) s += "FOR EACH ROW" + kLineBreak;
  if (ForEachStatement) s += "FOR EACH STATEMENT" + kLineBreak;
  return s;
}

std::string TTrgData::OracleHeader() const {
  const std::string schema = Schema().empty() ? std::string() : QuoteIdent(Schema()) + ".";
  std::string s = "CREATE OR REPLACE TRIGGER " + schema + QuoteIdent(ObjName()) + kLineBreak;
  switch (BefAft) {
    case baBefore: s += "  BEFORE "; break;
    case baAfter: s += "  AFTER "; break;
    case baInsteadOf: s += "  INSTEAD OF "; break;
    default: break;
  }
  // The trigger's own schema also qualifies the table, so both are written as belonging to the
  // same schema.
  s += OrEvents(true) + " ON " + schema + QuoteIdent(own_name_) + kLineBreak;
  if (!RefNew.empty() || !RefOld.empty() || !RefParent.empty()) {
    s += "  REFERENCING";
    if (!RefNew.empty()) s += " NEW AS " + QuoteIdent(RefNew);
    if (!RefOld.empty()) s += " OLD AS " + QuoteIdent(RefOld);
    if (!RefParent.empty()) s += " PARENT AS " + QuoteIdent(RefParent);
    s += kLineBreak;
  }
  if (ForEachRow) s += "  FOR EACH ROW" + kLineBreak;
  if (ForEachStatement) s += "  FOR EACH STATEMENT" + kLineBreak;
  if (!WhenExpr.empty()) s += "  WHEN " + WhenExpr + kLineBreak;
  return s;
}

std::string TTrgData::PGHeader() const {
  std::string s = "CREATE TRIGGER " + QuoteIdent(ObjName()) + kLineBreak;
  // A view's trigger fires in place of the statement.
  const char* timing = BefAft == baBefore ? "  BEFORE" : BefAft == baInsteadOf ? "  INSTEAD OF" : "  AFTER";
  s += std::string(timing) + " " + OrEvents(false) + kLineBreak;
  s += "  ON " + QuoteIdent(Schema()) + "." + QuoteIdent(own_name_) + kLineBreak;
  if (ForEachRow) s += "  FOR EACH ROW" + kLineBreak;
  if (ForEachStatement) s += "  FOR EACH STATEMENT" + kLineBreak;
  return s;
}

std::string TTrgData::DB2Header() const {
  std::string s = "CREATE TRIGGER " + QuoteIdent(ObjName()) + kLineBreak;
  // DB2 spells a before trigger as NO CASCADE BEFORE; any other timing is written as AFTER.
  s += std::string(BefAft == baBefore ? "  NO CASCADE BEFORE" : "  AFTER") + " " + OrEvents(false);
  if (!Flds.empty()) s += " OF " + JoinLines(Flds, ", ");
  s += " ON " + QuoteIdent(own_name_) + kLineBreak;
  if (!RefNew.empty() || !RefOld.empty() || !RefNewTbl.empty() || !RefOldTbl.empty()) {
    s += "  REFERENCING" + kLineBreak;
    // The correlation and transition table names go out as stored, without QuoteIdent, unlike in
    // the Oracle and SQL Anywhere headers.
    if (!RefNew.empty()) s += "  NEW AS " + RefNew + kLineBreak;
    if (!RefOld.empty()) s += "  OLD AS " + RefOld + kLineBreak;
    if (!RefNewTbl.empty()) s += "  NEW_TABLE AS " + RefNewTbl + kLineBreak;
    if (!RefOldTbl.empty()) s += "  OLD_TABLE AS " + RefOldTbl + kLineBreak;
  }
  if (ForEachRow) s += "  FOR EACH ROW";
  if (ForEachStatement) s += "  FOR EACH STATEMENT";
  s += " MODE " + Mode + kLineBreak;
  if (!WhenExpr.empty()) s += "  WHEN " + WhenExpr + kLineBreak;
  return s;
}

// The verb must bring its own trailing blank, as in "CREATE " or "ALTER ". The header ends with
// AS, so the body that follows must not start with another one.
std::string TTrgData::MSSQLHeader(std::string_view verb) const {
  std::string s = std::string(verb) + "TRIGGER ";
  std::string events;
  if (IsDatabaseTrigger()) {
    s += QuoteIdent(ObjName()) + " ON " + own_name_;
    // Database and server triggers react to events outside the insert, update and delete set, so
    // their event text is taken as stored.
    events = EventType;
  } else {
    s += ObjFullName() + " ON " + (Schema().empty() ? std::string() : QuoteIdent(Schema()) + ".") +
         QuoteIdent(own_name_);
    events = JoinLines(EventWords(), ", ");
  }
  switch (BefAft) {
    case baAfter: s += kLineBreak + " AFTER "; break;
    case baFor: s += kLineBreak + " FOR "; break;
    case baInsteadOf: s += kLineBreak + " INSTEAD OF "; break;
    default: break;
  }
  s += events + kLineBreak;
  if (WithAppend) s += " WITH APPEND" + kLineBreak;
  if (NotForReplication) s += " NOT FOR REPLICATION" + kLineBreak;
  return s + " AS" + kLineBreak;
}

// ---- Texts

std::string TTrgData::DefWithBody(std::string_view body) const {
  const std::string b(body);
  switch (DatabaseType()) {
    case dbInterBase: {
      std::string s = "CREATE TRIGGER " + QuoteIdent(ObjName());
      s += IsDatabaseTrigger() ? kLineBreak : " FOR " + QuoteIdent(own_name_) + kLineBreak;
      s += Active ? "ACTIVE " : "INACTIVE ";
      // Database triggers have no table and no type code to decode here; their stored event text
      // takes the place of both.
      s += IsDatabaseTrigger() ? "ON " + EventType + kLineBreak : IBEventText();
      return s + " POSITION " + std::to_string(Position) + " " + kLineBreak + b;
    }
    case dbSybaseASA:
      return ASAHeader() +
             (ASADialect == TASASQLDialect::asaTransactSQL ? "  AS" + kLineBreak : std::string()) + b;
    case dbMySQL: {
      // One event only: the last one given.
      const std::vector<std::string> events = EventWords();
      std::string s = "CREATE TRIGGER " + QuoteIdent(ObjName()) + " ";
      if (BefAft == baBefore) s += "BEFORE ";
      if (BefAft == baAfter) s += "AFTER ";
      // For INSERT and DELETE together this writes DELETE, because EventWords puts it last. An
      // empty event set leaves the word out.
      s += (events.empty() ? std::string() : events.back()) + " ON " + QuoteIdent(own_name_) + kLineBreak;
      return s + "     FOR EACH ROW" + kLineBreak + b;
    }
    case dbMSSQL:
    case dbSybaseASE:
      // Without a body the statement as the source wrote it.
      return b.empty() ? Text : MSSQLHeader("CREATE ") + b;
    case dbOracle: return OracleHeader() + b;
    case dbPostgreSQL: return PGHeader() + b;
    case dbDB2: return DB2Header() + b;
    default: return {};
  }
}

std::string TTrgData::SourceDef() const {
  // The source's own body text is preferred; Body serves only when there is none.
  return DefWithBody(SourceBody.empty() ? Body : SourceBody);
}

std::string TTrgData::AlterDef() {
  // SQL Server's ALTER TRIGGER repeats the whole definition, so the full header is written again;
  // the other form names the trigger and gives only the new body.
  if (DatabaseType() == dbMSSQL) return MSSQLHeader("ALTER ") + Body;
  return "ALTER TRIGGER " + QuoteIdent(ObjName()) + kLineBreak + Body;
}

std::string TTrgData::DropDef() const {
  // An object left out of the comparison is never dropped.
  if (CompExclude) return {};
  const std::string schema = Schema().empty() ? std::string() : QuoteIdent(Schema()) + ".";
  switch (DatabaseType()) {
    case dbSybaseASA:
      return "DROP TRIGGER " + QuoteIdent(OwnUser()) + "." + QuoteIdent(own_name_) + "." +
             QuoteIdent(ObjName());
    case dbPostgreSQL:
      // PostgreSQL trigger names are unique only within a table, so the drop must name the table
      // as well.
      return "DROP TRIGGER " + QuoteIdent(ObjName()) + " ON " + QuoteIdent(Schema()) + "." +
             QuoteIdent(own_name_);
    case dbMSSQL:
      if (IsDatabaseTrigger()) return "DROP TRIGGER " + QuoteIdent(ObjName()) + " ON " + own_name_;
      return "DROP TRIGGER " + schema + QuoteIdent(ObjName());
    case dbOracle: return "DROP TRIGGER " + schema + QuoteIdent(ObjName());
    default: return "DROP TRIGGER " + QuoteIdent(ObjName());
  }
}

// Gives the smallest body that does nothing. T-SQL does not accept an empty block, hence the dummy
// variable. The SQL Server text has no AS because MSSQLHeader already wrote it, while the default
// text brings its own. AssignEmptyBody compares Body with this exact text, so the result must stay
// the same from call to call.
std::string TTrgData::EmptyBody() const {
  switch (DatabaseType()) {
    case dbMSSQL: return " declare @i integer;" + kLineBreak + "begin set @i = 0; end";
    case dbMySQL: return " BEGIN END";
    default: return " AS Declare variable I integer;" + kLineBreak + "BEGIN I = 0; END";
  }
}

// ---- Empty bodies

void TTrgData::AssignEmptyBody(bool gen_sql) {
  // An excluded trigger, one not present, or one already emptied is left alone, so a second call
  // adds no second statement.
  if (CompExclude || !ObjCreated() || Body == EmptyBody()) return;
  // The body is replaced before AlterDef runs below, since AlterDef reads Body.
  Body = EmptyBody();
  // An empty body uses nothing, so its links must no longer hold back changes to the objects the
  // old body read.
  for (const auto& link : UseOf()) link->Active = false;
  // The master's trigger still has the real body; the mark, which SetRestoreBody also copies to
  // its counterpart, records that this body has to be put back.
  if (TCustomObjs* master = Objs() != nullptr ? Objs()->ObjsMaster() : nullptr)
    if (auto* restore = dynamic_cast<TTrgData*>(master->Trg.Find(ObjKeyDef()))) restore->SetRestoreBody(true);
  if (gen_sql)
    AddStatement(AlterDef(), TStatType::stTrigger, ObjName(), TDbObject::dboTrigger, TDbOperation::odbAlter);
}

void TTrgData::DoBeforeDrop() {
  // A trigger of a view that the view's links name as a user stops using
  // what it uses before it goes.
  if (TDbObj* view = OwnObj(); view != nullptr && view->HomeList() == TModelList::mlViw)
    for (std::size_t i = 0; i < view->UseIn().size(); ++i) {
      // Links are matched by trigger name. Inactive links, users that are not triggers, and
      // triggers not present or already empty are passed over.
      TDependObj& link = *view->UseIn()[i];
      auto* user = dynamic_cast<TTrgData*>(link.Obj);
      if (!link.Active || user == nullptr || user->ObjName() != ObjName() || !user->ObjCreated() ||
          user->HasEmptyBody())
        continue;
      user->AssignEmptyBody(true);
      // Switched off so that a later walk over the view's users passes this link by.
      link.Active = false;
    }
  // The base step comes last, after the bodies have been emptied and their links switched off.
  TDbObj::DoBeforeDrop();
}

}  // namespace qln

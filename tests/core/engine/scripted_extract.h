// An extractor for tests: it fills its holder's model from code and can post
// errors, so the engine runs whole comparisons without a database. Beside it,
// helpers that build real tables, columns, views, procedures and triggers, and
// an engine wired to two holders.
//
//   TEngineRig rig(TDatabaseType::dbInterBase);
//   rig.Master.Fill = [](TObjs& m) { AddTable(m, "T", {"ID", "C"}); };
//   rig.Target.Fill = [](TObjs& m) { AddTable(m, "T", {"ID"}); };
//   rig.Engine.ExtractAndCompareDatabases();
//   rig.Statements()   // {"SET SQL DIALECT 3", "SET AUTODDL ON", "ALTER TABLE T ADD C INTEGER"}
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/quillon.h"
#include "core/extract/custom_extract.h"
#include "core/extract/db_structure.h"
#include "core/model/field.h"
#include "core/model/model_builder.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "core/script/plain_sql_exec.h"
#include "core/script/sql_exec.h"

namespace qln::test {

class TScriptedExtract : public TCustomExtract {
 public:
  explicit TScriptedExtract(TDatabaseType db = TDatabaseType::dbInterBase) { SetDatabaseType(db); }

  std::string_view ClassName() const override { return "TScriptedExtract"; }

  // As a reader does: empties the model, sets its dialect, fills it, reports.
  bool ExtractDatabase() override {
    ++Calls;
    MsgManager().Clear();
    TCustomDBStructure* holder = DBStructure();
    if (holder == nullptr || holder->Objs() == nullptr) {
      DoErrorMessage("TScriptedExtract: no holder");
      return false;
    }
    auto& model = static_cast<TObjs&>(*holder->Objs());
    model.Clear();
    model.SetDatabaseType(DatabaseType());
    model.ExtractFrom = TExtractFromType::efScript;
    if (Fill) Fill(model);
    for (const std::string& e : Errors) DoErrorMessage(e);
    return Errors.empty();
  }

  void SetDialect(TDatabaseType db) { SetDatabaseType(db); }
  bool ReadsOnAnyThread() const override { return OnAnyThread; }

  bool OnAnyThread = false;  // may read on a thread of its own, as a script reader

  std::function<void(TObjs&)> Fill;  // builds the model
  std::vector<std::string> Errors;   // posted as error messages after filling
  int Calls = 0;
};

// A column of a built-in type (INTEGER unless told).
inline TFldData& AddColumn(TTblData& table, std::string_view name,
                           TDBFieldType type = TDBFieldType::iftInteger) {
  auto f = std::make_unique<TFldData>(table.Objs());
  f->SetObjName(name);
  f->FieldType = type;
  f->Position = table.FldCount();
  return *table.AddFld(std::move(f));
}

// A table with INTEGER columns, filed in the model.
inline TTblData& AddTable(TCustomObjs& model, std::string_view name,
                          std::initializer_list<std::string_view> columns = {}) {
  auto t = std::make_unique<TTblData>(&model);
  t->SetObjName(name);
  for (auto c : columns) AddColumn(*t, c);
  TDbObj* filed = model.AddObj(std::move(t));
  if (filed == nullptr) throw std::logic_error("test model refused a table");
  return static_cast<TTblData&>(*filed);
}

// A procedure with INTEGER parameters and return values, filed in the model.
inline TPrcData& AddProcedure(TCustomObjs& model, std::string_view name, std::string_view body = {},
                              std::initializer_list<std::string_view> params = {},
                              std::initializer_list<std::string_view> returns = {}) {
  auto p = std::make_unique<TPrcData>(&model);
  p->SetObjName(name);
  p->Body = body;
  auto field = [&model](std::string_view n) {
    auto f = std::make_unique<TFldData>(&model);
    f->ObjType = TDbObject::dboParam;
    f->SetObjName(n);
    f->FieldType = TDBFieldType::iftInteger;
    return f;
  };
  for (auto n : params) p->AddParam(field(n));
  for (auto n : returns) p->AddReturn(field(n));
  TDbObj* filed = model.AddObj(std::move(p));
  if (filed == nullptr) throw std::logic_error("test model refused a procedure");
  return static_cast<TPrcData&>(*filed);
}

// A view with the column names given, filed in the model.
inline TViwData& AddView(TCustomObjs& model, std::string_view name, std::string_view body,
                         std::initializer_list<std::string_view> columns = {}) {
  auto v = std::make_unique<TViwData>(&model);
  v->SetObjName(name);
  v->Body = body;
  for (auto c : columns) {
    auto f = std::make_unique<TFldData>(&model);
    f->SetObjName(c);
    v->AddFld(std::move(f));
  }
  TDbObj* filed = model.AddObj(std::move(v));
  if (filed == nullptr) throw std::logic_error("test model refused a view");
  return static_cast<TViwData&>(*filed);
}

// A trigger on a table or view, of an InterBase/Firebird type code at position 0.
inline TTrgData& AddTrigger(TCustomObjs& model, std::string_view name, std::string_view owner, int typ,
                            std::string_view body) {
  auto t = std::make_unique<TTrgData>(&model);
  t->SetObjName(name);
  t->SetOwnName(owner);
  t->Typ = typ;
  t->Body = body;
  TDbObj* filed = model.AddObj(std::move(t));
  if (filed == nullptr) throw std::logic_error("test model refused a trigger");
  return static_cast<TTrgData&>(*filed);
}

// An engine with two holders, two scripted extractors and a statement list of
// the target's dialect, wired as the application wires them.
class TEngineRig {
 public:
  explicit TEngineRig(TDatabaseType db = TDatabaseType::dbInterBase) : Master(db), Target(db), Exec(db) {
    Engine.Name = "Quillon1";
    Master.SetDBStructure(&MasterHolder);
    Target.SetDBStructure(&TargetHolder);
    Engine.SetDBStructureMaster(&MasterHolder);
    Engine.SetDBStructureTarget(&TargetHolder);
    Engine.SetExtractorMaster(&Master);
    Engine.SetExtractorTarget(&Target);
    Engine.SetSQLExec(&Exec);
    Engine.OnErrorMessage = [this](TObject*, const std::string& text) { Errors.push_back(text); };
    Master.OnErrorMessage = Engine.OnErrorMessage;
    Target.OnErrorMessage = Engine.OnErrorMessage;
    // The plain update script: no column positions unless a test asks.
    Engine.IBServerOptions().IBCompareOptions().UpdateFieldPosition = false;
  }

  // Texts of the statements that are not comments, in order.
  std::vector<std::string> Statements() const { return StatementsOf(Exec); }
  static std::vector<std::string> StatementsOf(const TCustomSQLExec& exec) {
    std::vector<std::string> out;
    for (int i = 0; i < exec.StatementsCount(); ++i) {
      const TStatement* st = exec.GetStatement(i);
      if (st->Typ == TStatType::stComment) continue;
      std::string text;
      for (const std::string& line : st->Text) text += (text.empty() ? "" : "\n") + line;
      out.push_back(text);
    }
    return out;
  }
  // The statements that change the schema, as "name: operation" ("P: create empty").
  std::vector<std::string> Captions() const {
    std::vector<std::string> out;
    for (int i = 0; i < Exec.StatementsCount(); ++i) {
      const TStatement* st = Exec.GetStatement(i);
      if (st->Typ == TStatType::stProcedure || st->Typ == TStatType::stTrigger ||
          (st->Typ == TStatType::stStatement && st->Operation != TDbOperation::odbSet))
        out.push_back(st->Caption());
    }
    return out;
  }
  // Every statement as "type|text" (comments included), to compare whole runs.
  std::vector<std::string> Dump() const {
    std::vector<std::string> out;
    for (int i = 0; i < Exec.StatementsCount(); ++i) {
      const TStatement* st = Exec.GetStatement(i);
      std::string text(ToString(st->Typ));
      for (const std::string& line : st->Text) text += "|" + line;
      out.push_back(text);
    }
    return out;
  }

  TObjs& MasterModel() { return *MasterHolder.Metadata(); }
  TObjs& TargetModel() { return *TargetHolder.Metadata(); }

  TDBStructure MasterHolder;
  TDBStructure TargetHolder;
  TScriptedExtract Master;
  TScriptedExtract Target;
  TPlainSQLExec Exec;
  TQuillon Engine;
  std::vector<std::string> Errors;
};

}  // namespace qln::test

// Rules, defaults, packages, events, operators, operator classes, roles and
// grants filed in a model as a reader files them (include it as
// "core/model/kind_builders.h").
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/bound_default.h"
#include "core/model/event.h"
#include "core/model/grant.h"
#include "core/model/objs.h"
#include "core/model/operator.h"
#include "core/model/operator_class.h"
#include "core/model/package.h"
#include "core/model/role.h"
#include "core/model/rule.h"

namespace qln::test {

template <typename T>
T& FileIn(TCustomObjs& model, std::unique_ptr<T> obj) {
  TDbObj* filed = model.AddObj(std::move(obj));
  if (filed == nullptr) throw std::logic_error("test model refused an object");
  return static_cast<T&>(*filed);
}

// MS SQL and ASE: a rule with its condition.
inline TRulData& AddRule(TCustomObjs& model, std::string_view name, std::string_view expr,
                         std::string_view schema = {}) {
  auto r = std::make_unique<TRulData>(&model);
  r->SetObjName(name);
  r->SetSchema(schema);
  r->RuleExpr = expr;
  return FileIn(model, std::move(r));
}

// PostgreSQL: ON INSERT TO schema.table WHERE cond DO INSTEAD NOTHING.
inline TRulData& AddPGRule(TCustomObjs& model, std::string_view name, std::string_view schema,
                           std::string_view table, std::string_view cond) {
  auto r = std::make_unique<TRulData>(&model);
  r->SetObjName(name);
  r->SetSchema(schema);
  r->SchName = schema;
  r->TblName = table;
  r->Event = TInsUpdDelType::iudInsert;
  r->Cond = cond;
  r->Action = "INSTEAD";
  r->Nothing = true;
  return FileIn(model, std::move(r));
}

inline TDefData& AddDefault(TCustomObjs& model, std::string_view name, std::string_view expr) {
  auto d = std::make_unique<TDefData>(&model);
  d->SetObjName(name);
  d->DefExpr = expr;
  return FileIn(model, std::move(d));
}

inline TPkgData& AddPackage(TCustomObjs& model, std::string_view name, std::string_view header,
                            std::string_view body = {}) {
  auto p = std::make_unique<TPkgData>(&model);
  p->SetObjName(name);
  p->HeaderBody = header;
  p->Body = body;
  return FileIn(model, std::move(p));
}

// An event run every `minutes` minutes.
inline TEvtData& AddEvent(TCustomObjs& model, std::string_view name, int minutes,
                          std::string_view handler = "BEGIN END") {
  auto e = std::make_unique<TEvtData>(&model);
  e->SetObjName(name);
  e->AddSchedule().EveryMinutes = minutes;
  e->Body = handler;
  return FileIn(model, std::move(e));
}

// public.name(left, right) implemented by `proc`.
inline TOprData& AddOperator(TCustomObjs& model, std::string_view name, std::string_view left,
                             std::string_view right, std::string_view proc) {
  auto o = std::make_unique<TOprData>(&model);
  o->SetObjName(name);
  o->SetSchema("public");
  o->LeftArg = left;
  o->RightArg = right;
  o->Proc = proc;
  return FileIn(model, std::move(o));
}

// public.name FOR TYPE type USING method, members added by the caller.
inline TOpcData& AddOperatorClass(TCustomObjs& model, std::string_view name, std::string_view type,
                                  std::string_view method) {
  auto c = std::make_unique<TOpcData>(&model);
  c->SetObjName(name);
  c->SetSchema("public");
  c->ForType = type;
  c->IdxMethod = method;
  return FileIn(model, std::move(c));
}

// A role, login or database user.
inline TRolData& AddRole(TCustomObjs& model, std::string_view name, TUserType type = TUserType::usrRol,
                         std::string_view login = {}) {
  auto r = std::make_unique<TRolData>(&model);
  r->SetObjName(name);
  r->UserType = type;
  r->LoginName = login;
  return FileIn(model, std::move(r));
}

// What a grant gives, on what, to whom, as a reader fills it in.
struct TGrantFields {
  TGrantPrivilegeSet Privileges{};
  TDbObject On = TDbObject::dboTable;  // kind of the object granted on (dboRole: a membership)
  std::string Object{};                // the object granted on, or the role granted
  TDbObject To = TDbObject::dboUser;   // kind of the grantee
  std::string User{};                  // the grantee
  int Option = 0;                      // 1: with grant (admin) option
  std::vector<std::string> Columns{};
  std::string Body{};  // the text of a grant read without its parts
};

inline std::unique_ptr<TGntData> MakeGrant(TCustomObjs& model, const TGrantFields& fields) {
  auto g = std::make_unique<TGntData>(&model);
  g->Privilege = fields.Privileges;
  g->GntObjType = fields.On;
  g->GntObjName = fields.Object;
  g->GntUserType = fields.To;
  g->User = fields.User;
  g->Option = fields.Option;
  g->Flds = fields.Columns;
  g->Body = fields.Body;
  return g;
}

// Filed through the model's AddGrant, as readers do; the test fails loudly
// when the grant was merged into another.
inline TGntData& AddGrant(TCustomObjs& model, const TGrantFields& fields) {
  std::unique_ptr<TDbObj> g = MakeGrant(model, fields);
  TDbObj* filed = model.AddGrant(g);
  if (filed == nullptr) throw std::logic_error("test model merged or refused a grant");
  return static_cast<TGntData&>(*filed);
}

}  // namespace qln::test

// The order of the compare passes. Array order is script order: what others
// depend on is created before them, what depends on an object is taken apart
// before it, and routine bodies emptied on the way are restored near the end.
#include "core/engine/compare_passes.h"

#include <exception>
#include <string>

#include "core/engine/constraint_passes.h"
#include "core/engine/domain_passes.h"
#include "core/engine/event_passes.h"
#include "core/engine/generator_passes.h"
#include "core/engine/grant_passes.h"
#include "core/engine/index_passes.h"
#include "core/engine/operator_passes.h"
#include "core/engine/package_passes.h"
#include "core/engine/procedure_passes.h"
#include "core/engine/quillon.h"
#include "core/engine/role_passes.h"
#include "core/engine/rule_passes.h"
#include "core/engine/trigger_passes.h"
#include "core/engine/view_passes.h"
#include "core/model/objs.h"
#include "core/script/sql_exec.h"

namespace qln {

namespace {

using enum TCmpObjType;
using enum TDatabaseType;

// ---- Conditions

bool Always(const TQuillon& /*q*/) {
  return true;
}

template <TDatabaseType D>
bool On(const TQuillon& q) {
  return q.DatabaseType() == D;
}

template <TCmpObjType C>
bool Has(const TQuillon& q) {
  return q.CompareObjects().Contains(C);
}

bool AnyConstraint(const TQuillon& q) {
  return AnyConstraintCompared(q.CompareObjects());
}

bool AnyGrant(const TQuillon& q) {
  const TCmpObjSetType co = q.CompareObjects();
  return co.Contains(coGrant) || co.Contains(coRoleGrant) || co.Contains(coUserGrant);
}

// ---- Adapters

// A step of the engine itself.
template <void (TQuillon::*F)()>
void Call(TQuillon& q) {
  (q.*F)();
}

// A step of a row that has a condition of its own beside the row's.
template <bool (*C)(const TQuillon&), TComparePassFn F>
void When(TQuillon& q) {
  if (C(q)) F(q);
}

template <bool (*A)(const TQuillon&), bool (*B)(const TQuillon&)>
bool Either(const TQuillon& q) {
  return A(q) || B(q);
}

// A pass that works on the two models and the statement list (marked M).
template <TModelPassFn F>
[[maybe_unused]] void M(TQuillon& q) {
  F(*q.MasterObjs(), *q.TargetObjs(), *q.SQLExec(), q.CompareObjects());
}

// The one pass whose failure is reported and the run goes on: a view that
// cannot be written must not cost the rest of the script.
template <TComparePassFn F>
[[maybe_unused]] void Reported(TQuillon& q) {
  try {
    F(q);
  } catch (const std::exception& e) {
    q.DoErrorMessage(e.what());
  }
}

const TComparePass kComparePasses[] = {
    {1, "MarkExistingTables", Always, {MarkExistingTables}},
    {2, "AddScriptHeader", Always, {Call<&TQuillon::AddScriptHeader>}},
    {3, "AlterDBCharSet", Always, {Call<&TQuillon::AlterDBCharSet>}},
    {4, "CreateSchemas, UpdateSchemaDescriptions", Always, {CreateSchemas, UpdateSchemaDescriptions}},
    {5, "CreateConversions, AlterConversions", On<dbPostgreSQL>, {CreateConversions, AlterConversions}},
    {6,
     "CreateOperators, AlterOperators, CreateOperatorClasses, AlterOperatorClasses",
     On<dbPostgreSQL>,
     {CreateOperators, AlterOperators, CreateOperatorClasses, AlterOperatorClasses}},
    {7,
     "CreateRules, CreateDefaults, AlterRules, AlterDefaults",
     On<dbMSSQL>,
     {CreateRules, CreateDefaults, AlterRules, AlterDefaults}},
    {8, "DropConstraints", AnyConstraint, {DropConstraints}},
    {9, "CreateDomains", Has<coDomain>, {CreateDomains}},
    {10, "CreateExternalFunctions (M)", Has<coFunction>, {M<CreateExternalFunctions>}},
    {11, "EmptyViewTriggersBeforeDrop (M)", Has<coTrigger>, {M<EmptyViewTriggersBeforeDrop>}},
    {12, "DropProcedures", Has<coProcedure>, {DropProcedures}},
    {13, "DropTriggers (M)", Has<coTrigger>, {M<DropTriggers>}},
    {14, "DropIndexes", Has<coIndex>, {DropIndexes}},
    {15, "DropViews (M)", Has<coView>, {M<DropViews>}},
    {16, "AlterExternalFunctions", Has<coFunction>, {AlterExternalFunctions}},
    {17, "DropExceptions (M)", Has<coException>, {M<DropExceptions>}},
    {18, "DropExternalFunctions (M)", Has<coFunction>, {M<DropExternalFunctions>}},
    {19, "AlterDomains", Has<coDomain>, {AlterDomains}},
    {20, "CreateTables", Has<coTable>, {CreateTables}},
    {21, "CreateTableFields, AlterTables", Has<coTable>, {CreateTableFields, AlterTables}},
    {22, "DropTableFieldsAndTables", Has<coTable>, {DropTableFieldsAndTables}},
    {23, "CreateProcedures", Has<coProcedure>, {CreateProcedures}},
    {24, "DropDomains", Has<coDomain>, {DropDomains}},
    {25, "CreateViews (reported)", Has<coView>, {Reported<CreateViews>}},
    {26, "AlterViews (M)", Has<coView>, {M<AlterViews>}},
    {27, "CreateRules", Has<coRule>, {CreateRules}},
    {28, "CreateIndexes, AlterIndexes", Has<coIndex>, {CreateIndexes, AlterIndexes}},
    {29, "CreateGenerators", Has<coGenerator>, {CreateGenerators}},
    {30,
     "CreateExceptions (M), AlterExceptions (M)",
     Has<coException>,
     {M<CreateExceptions>, M<AlterExceptions>}},
    {31, "CreateConstraints (all but defaults)", AnyConstraint, {CreateConstraintsButDefaults}},
    // Each step under its own condition: the default constraints (MS SQL)
    // follow the constraint kinds, not the procedures.
    {32,
     "AlterProcedures, CreateConstraints (defaults)",
     Either<Has<coProcedure>, AnyConstraint>,
     {When<Has<coProcedure>, AlterProcedures>, When<AnyConstraint, CreateConstraintDefaults>}},
    {33, "CreateTriggers (M)", Has<coTrigger>, {M<CreateTriggers>}},
    // Views again: those whose creation waited for procedures and triggers,
    // and those the passes since have dropped.
    {34, "CreateViews", Has<coView>, {CreateViews}},
    {35, "AlterTriggers", Has<coTrigger>, {AlterTriggers}},
    {36, "AlterGenerators, DropGenerators", Has<coGenerator>, {AlterGenerators, DropGenerators}},
    // Again: bodies emptied by the passes since the first run are restored.
    {37, "AlterProcedures", Has<coProcedure>, {AlterProcedures}},
    {38, "DropDefaults, DropRules", On<dbMSSQL>, {DropDefaults, DropRules}},
    {39,
     "DropPackages, AlterPackages, CreatePackages",
     On<dbOracle>,
     {DropPackages, AlterPackages, CreatePackages}},
    {40, "UpdateFieldPositions", Has<coTable>, {UpdateFieldPositions}},
    {41,
     "DropPublications, AlterPublications, CreatePublications",
     Has<coTable>,
     {DropPublications, AlterPublications, CreatePublications}},
    {42, "CreateRoles, UpdateRoleDescriptions", Has<coRole>, {CreateRoles, UpdateRoleDescriptions}},
    {43,
     "DropOperatorClasses, DropOperators, DropConversions, AlterRules, DropRules",
     On<dbPostgreSQL>,
     {DropOperatorClasses, DropOperators, DropConversions, AlterRules, DropRules}},
    {44, "CreateEvents, AlterEvents, DropEvents", Always, {CreateEvents, AlterEvents, DropEvents}},
    {45, "DropSchemas", Always, {DropSchemas}},
    {46, "DropGrants, CreateGrants", AnyGrant, {DropGrants, CreateGrants}},
    {47, "DropRoles", Has<coRole>, {DropRoles}},
};
static_assert(std::size(kComparePasses) == 47);

}  // namespace

std::span<const TComparePass> ComparePasses() {
  return kComparePasses;
}

void RunComparePasses(TQuillon& Quillon) {
  for (const TComparePass& pass : kComparePasses) {
    if (!pass.Applies(Quillon)) continue;
    for (TComparePassFn step : pass.Run)
      if (step != nullptr) step(Quillon);
  }
}

}  // namespace qln

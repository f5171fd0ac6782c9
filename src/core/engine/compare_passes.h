// The compare passes of the engine and their fixed order. Each pass appends the
// statements of one kind's changes to the engine's statement list; the order of
// the table in compare_passes.cpp is the order of the update script.
//
// A pass either takes the engine, or (the passes marked M) the master model,
// the target model, the statement list and the compare set; the table adapts
// the second form. A kind whose passes are not built yet has an empty row: the
// row keeps its place and condition, and the kind's work fills it in.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "core/vocabulary/types.h"

namespace qln {

class TQuillon;
class TCustomObjs;
class TCustomSQLExec;
class TTblData;

using TComparePassFn = void (*)(TQuillon& Quillon);
using TModelPassFn = void (*)(TCustomObjs& MObjs, TCustomObjs& TObjs, TCustomSQLExec& SQLExec,
                              TCmpObjSetType CompareObjects);

struct TComparePass {
  int No;                 // row of the pass order
  std::string_view Name;  // the passes of the row, for logs and tests
  bool (*Applies)(const TQuillon& Quillon);
  std::array<TComparePassFn, 5> Run;  // in order; all nil: not built yet
};

// Every row, in script order (47 rows).
std::span<const TComparePass> ComparePasses();
// Runs the rows whose condition holds.
void RunComparePasses(TQuillon& Quillon);

// ---- Tables (table_passes.cpp)
// First of all passes: marks the master tables and columns the target has and
// finds out which tables are unchanged.
void MarkExistingTables(TQuillon& Quillon);
void CreateTables(TQuillon& Quillon);
void CreateTableFields(TQuillon& Quillon);
// The description statements of a table just created and of its columns,
// when descriptions are compared.
void AddTableDescriptions(TQuillon& Quillon, const TTblData& Table);
// Descriptions, temporary kind and MySQL options of changed tables, then the
// column alteration (AlterTableFields), then CheckFieldPositions.
void AlterTables(TQuillon& Quillon);
void DropTableFieldsAndTables(TQuillon& Quillon);
void UpdateFieldPositions(TQuillon& Quillon);
// Raises UpdateFieldPosition of every master table whose columns stand in
// another order than the target's.
void CheckFieldPositions(TQuillon& Quillon);

// The alteration of changed columns of existing tables, for all tables; called
// by AlterTables after its own steps (alter_table_fields.cpp).
void AlterTableFields(TQuillon& Quillon);

// The MS SQL column order, written when its compare option asks for it; called
// by UpdateFieldPositions (mssql_reorder_columns.cpp). Each master table whose
// columns must move is copied to a temporary table, dropped, created again in
// the master's order and filled back; what the drop took with it is created
// again after it.
void MSSQLReorderColumns(TQuillon& Quillon);

// ---- Publications and schemas (table_passes.cpp)
void CreatePublications(TQuillon& Quillon);
void AlterPublications(TQuillon& Quillon);
void DropPublications(TQuillon& Quillon);
void CreateSchemas(TQuillon& Quillon);
void UpdateSchemaDescriptions(TQuillon& Quillon);
void DropSchemas(TQuillon& Quillon);

}  // namespace qln

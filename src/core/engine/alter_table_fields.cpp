// The column alteration of tables both sides have: every column pair whose
// definitions differ goes to the alterer of the engine's dialect.
#include <cstddef>
#include <vector>

#include "core/engine/alter_column.h"
#include "core/engine/compare_passes.h"
#include "core/engine/pair_tests.h"
#include "core/engine/quillon.h"
#include "core/model/compare_run.h"
#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "core/script/sql_exec.h"
#include "rtl/text.h"

namespace qln {

using enum TDatabaseType;

namespace {

// The one switch over the dialects.
void AlterColumn(TQuillon& Quillon, TTblData& Table, TFldData& MFld, bool& Changed, TFldData& TFld) {
  switch (Quillon.DatabaseType()) {
    case dbInterBase: IBAlterColumn(Quillon, Table, MFld, Changed, TFld); break;
    case dbSybaseASA: ASAAlterColumn(Quillon, Table, MFld, TFld); break;
    case dbMySQL: MySQLAlterColumn(Quillon, Table, MFld, TFld); break;
    case dbOracle: OracleAlterColumn(Quillon, Table, MFld, TFld); break;
    case dbMSSQL: MSSQLAlterColumn(Quillon, Table, MFld, TFld); break;
    case dbPostgreSQL: PGSQLAlterColumn(Quillon, Table, MFld, TFld); break;
    case dbSybaseASE: ASEAlterColumn(Quillon, Table, MFld, TFld); break;
    case dbDB2: DB2AlterColumn(Quillon, Table, MFld, TFld); break;
    default: break;  // the catalogue-only sources change no column
  }
}

// The tables both sides have, in the master's list order: what the user left
// out of the comparison is never altered.
std::vector<TColumnPairTests::TTablePair> TablePairs(TCustomObjs& master) {
  std::vector<TColumnPairTests::TTablePair> pairs;
  for (TDbObj* obj : master.Tbl) {
    auto* mt = dynamic_cast<TTblData*>(obj);
    auto* tt = mt != nullptr ? dynamic_cast<TTblData*>(mt->RefObj()) : nullptr;
    if (tt != nullptr && !mt->CompExclude && !tt->CompExclude) pairs.emplace_back(mt, tt);
  }
  return pairs;
}

}  // namespace

void AlterTableFields(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (master == nullptr || exec == nullptr) return;
  const TColumnPairTests differ(Quillon, TablePairs(*master),
                                [](const TFldData& m, const TFldData& t) { return m.Def() != t.Def(); });
  bool changed = false;
  const std::vector<TColumnPairTests::TTablePair>& tested = differ.Tables();
  for (std::size_t place = 0; place < tested.size(); ++place) {
    auto [mt, tt] = tested[place];
    // A table made anew from the master has the master's columns already.
    if (const TCompareRun* run = Quillon.Run(); run != nullptr && run->WasRebuilt(mt)) continue;
    if (Quillon.DatabaseType() == dbMySQL && mt->FldCount() == tt->FldCount())
      MySQLFixColumnOrder(Quillon, *mt, *tt);
    for (std::size_t i = 0; i < mt->Flds.size(); ++i) {
      TFldData& mf = *mt->Flds[i];
      TFldData* tf = tt->FindFld(mf.ObjName());
      if (tf == nullptr || mf.CompExclude || tf->CompExclude) continue;
      // A column the script dropped already (a computed column that called a
      // dropped function) is the master's again once it is added back: there
      // is nothing left of it to alter.
      if (const TCompareRun* run = Quillon.Run(); run != nullptr && run->WasDropped(tf)) continue;
      if (differ(place, i, mf, *tf)) AlterColumn(Quillon, *mt, mf, changed, *tf);
      if (Quillon.CompareObjects().Contains(TCmpObjType::coDescription) && mf.Description != tf->Description)
        exec->AddDescription(mf);
    }
  }
  if (changed) exec->AddComment(kCrLf);
}

}  // namespace qln

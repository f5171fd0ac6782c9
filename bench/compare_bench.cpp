// Pairing and comparing two models of N tables. Each table has ten columns, a
// named primary key, an unnamed foreign key (its pairing key is its
// definition) and an index; one table in twenty differs between the sides (a
// column widened, added or dropped, the foreign key or the index changed).
// The time per table ("per_table") is reported for each N and must stay flat
// as N grows: pairing goes through one hash of the keys of each list, the
// structural links through one hash of the tables, and every pass through each
// object's own links. (The work per table is the same at every N; what still
// grows a little with N is the time the memory of larger models takes to
// reach.)
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQLN_SANITIZE=OFF
//   cmake --build build-release --target compare_bench && build-release/bench/compare_bench
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>

#include "core/engine/quillon.h"
#include "core/extract/db_structure.h"
#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "core/script/plain_sql_exec.h"

namespace {

using namespace qln;

constexpr int kDiffersEvery = 20;  // 5% of the tables

// Names that sort as the tables are made, as a catalogue reader reads them
// (ordered by name): filing each object then appends to its sorted list.
std::string TableName(int i) {
  std::string digits = std::to_string(i);
  return "T" + std::string(digits.size() < 6 ? 6 - digits.size() : 0, '0') + digits;
}

TFldData& AddColumn(TTblData& t, const std::string& name, TDBFieldType type, int length = 0) {
  auto f = std::make_unique<TFldData>(t.Objs());
  f->SetObjName(name);
  f->FieldType = type;
  f->CharLength = length;
  f->FieldLength = length;
  f->Position = t.FldCount();
  return *t.AddFld(std::move(f));
}

// Table i of one side; `master` decides the side of a table that differs.
void AddTable(TObjs& m, int i, int n, bool master) {
  const int change = i % kDiffersEvery == 0 ? (i / kDiffersEvery) % 5 : -1;
  const std::string name = TableName(i);
  auto owned = std::make_unique<TTblData>(&m);
  owned->SetObjName(name);
  TTblData& t = *owned;
  AddColumn(t, "ID", TDBFieldType::iftInteger).Nullable = false;
  AddColumn(t, "REF_ID", TDBFieldType::iftInteger);
  AddColumn(t, "CODE", TDBFieldType::iftVarchar, change == 0 && master ? 40 : 20);
  AddColumn(t, "NAME", TDBFieldType::iftVarchar, 60);
  AddColumn(t, "QTY", TDBFieldType::iftInteger);
  AddColumn(t, "PRICE", TDBFieldType::iftDoublePrecision);
  AddColumn(t, "CREATED", TDBFieldType::iftTimeStamp);
  AddColumn(t, "NOTE", TDBFieldType::iftBlob).BlobSubType = 1;
  AddColumn(t, "FLAG", TDBFieldType::iftSmallInt);
  AddColumn(t, "TOTAL", TDBFieldType::iftBigInt);
  if (change == 1 && master) AddColumn(t, "ADDED", TDBFieldType::iftInteger);
  if (change == 2 && !master) AddColumn(t, "DROPPED", TDBFieldType::iftInteger);
  m.AddObj(std::move(owned));

  auto pk = std::make_unique<TCtrData>(&m);
  pk->SetctType(TConstraintType::ctPKey);
  pk->SetObjName("PK_" + name);
  pk->SetTblName(name);
  pk->Flds.Add("ID");
  m.AddObj(std::move(pk));

  // Each table references the one before it (the first, the last).
  const int referenced = change == 3 && master ? (i + n - 2) % n : (i + n - 1) % n;
  auto fk = std::make_unique<TCtrData>(&m);
  fk->SetctType(TConstraintType::ctFKey);
  fk->SetTblName(name);
  fk->Flds.Add("REF_ID");
  fk->SetRefTblName(TableName(referenced));
  fk->RefFlds.Add("ID");
  m.AddObj(std::move(fk));

  auto idx = std::make_unique<TIdxData>(&m);
  idx->SetObjName("IX_" + name);
  idx->TblName = name;
  idx->Flds.Add("CODE");
  if (change == 4 && master) idx->Flds.Add("QTY");
  m.AddObj(std::move(idx));
}

// Two models of n tables in their holders, and an engine comparing them.
struct TComparison {
  explicit TComparison(int n) : Exec(TDatabaseType::dbInterBase) {
    for (TDBStructure* holder : {&Master, &Target}) {
      TObjs& m = *holder->Metadata();
      m.SetDatabaseType(TDatabaseType::dbInterBase);
      m.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
      for (int i = 0; i < n; ++i) AddTable(m, i, n, holder == &Master);
    }
    Engine.SetDatabaseType(TDatabaseType::dbInterBase);
    Engine.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
    Engine.SetDBStructureMaster(&Master);
    Engine.SetDBStructureTarget(&Target);
    Engine.SetSQLExec(&Exec);
  }
  TDBStructure Master;
  TDBStructure Target;
  TPlainSQLExec Exec;
  TQuillon Engine;
};

void PerTable(benchmark::State& state, int n) {
  state.counters["tables"] = n;
  state.counters["per_table"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Models as a reader hands them over, made ready once: keys completed and the
// structural links made. Most of the time goes to allocating the links (each
// is an object of its own), so fresh memory is what this measures most.
void BM_CompleteModels(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto c = std::make_unique<TComparison>(n);
    state.ResumeTiming();
    c->Engine.CompleteModels();
    state.PauseTiming();
    c.reset();
    state.ResumeTiming();
  }
  PerTable(state, n);
}

// Pairing the objects of models made ready, as every comparison does: keys
// hashed once per list, counterparts found by hash.
void BM_Pair(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TComparison c(n);
  c.Engine.CompleteModels();
  for (auto _ : state) {
    c.Engine.CompleteModels();  // finds everything in place
    c.Engine.PairObjects();
  }
  PerTable(state, n);
}

// The whole comparison: pairing again, then every compare pass writing the
// script. The first comparison (not timed) made the models ready.
void BM_Compare(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TComparison c(n);
  c.Engine.CompareDatabases();
  for (auto _ : state) {
    c.Engine.CompareDatabases();
    benchmark::DoNotOptimize(c.Exec.StatementsCount());
  }
  state.counters["statements"] = c.Exec.StatementsCount();
  PerTable(state, n);
}

// A few iterations each: a model of 100,000 tables takes a while to build.
BENCHMARK(BM_CompleteModels)->Arg(2000)->Arg(20000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pair)->Arg(2000)->Arg(20000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compare)->Arg(2000)->Arg(20000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

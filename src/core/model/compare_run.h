// One comparison run as the two models see it while the engine pairs them and
// writes the update script.
//
// Every statement is rendered for the target. For the length of a run the
// engine puts the target's render settings (the server version of each
// dialect, which decides the keyword table and the statements a server has,
// and the InterBase/Firebird SQL dialect) onto both models, and puts each
// model's own settings back when the run ends. The kinds go on reading their
// model's options as they always do, so a kind added later inherits this
// without doing anything: a master read at "FireBird 1.5" is written as
// Firebird 3 DDL for a Firebird 3 target, and a text compared across the two
// models (a key, index or column definition) is rendered in one context, so a
// difference of versions alone never reads as a change. The dialect itself is
// already the target's on both sides when a run starts (ConvertMaster).
//
// The run also records what the script does beside its statements, for the
// passes that follow: the objects it dropped (what a change took apart is
// rebuilt from this record), the tables it dropped and created anew, the keys
// it had to keep because the server could not be told which one to drop, and
// the warning lines. A kind reaches the run through TCustomObjs::Run(), nil
// outside a run.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "core/model/model_fwd.h"
#include "core/options/dialect_options.h"
#include "core/vocabulary/server_versions.h"
#include "core/vocabulary/types.h"

namespace qln {

class TStatement;
class TWarningList;

// The settings a statement's text depends on beside the objects themselves.
struct TRenderSettings {
  TIBSQLServerVersionType IBServerVersion = TIBSQLServerVersionType::st_FireBird_15;
  TIBSQLDialectType IBSQLDialect = 3;
  TMSSQLServerVersionType MSSQLServerVersion = TMSSQLServerVersionType::st_MSSQL2000;
  TMySQLServerVersionType MySQLServerVersion = TMySQLServerVersionType::st_MySQL_5x;
  TASAServerVersionType ASAServerVersion = TASAServerVersionType::st_ASA9;
  TASEServerVersionType ASEServerVersion = TASEServerVersionType::st_ASE12;
  TOracleServerVersionType OracleServerVersion = TOracleServerVersionType::st_Oracle_10x;
  TPGSQLServerVersionType PGSQLServerVersion = TPGSQLServerVersionType::st_PostgreSQL_8x;
  TDB2ServerVersionType DB2ServerVersion = TDB2ServerVersionType::st_DB2_8x;

  template <class TIBOptions>
  static TRenderSettings Of(const TDialectOptionsHolder<TIBOptions>& holder) {
    TRenderSettings s;
    s.IBServerVersion = holder.IBServerOptions().SQLServerVersion;
    s.IBSQLDialect = holder.IBServerOptions().SQLDialect;
    s.MSSQLServerVersion = holder.MSSQLServerOptions().SQLServerVersion;
    s.MySQLServerVersion = holder.MySQLServerOptions().SQLServerVersion;
    s.ASAServerVersion = holder.ASAServerOptions().SQLServerVersion;
    s.ASEServerVersion = holder.ASEServerOptions().SQLServerVersion;
    s.OracleServerVersion = holder.OracleServerOptions().SQLServerVersion;
    s.PGSQLServerVersion = holder.PGSQLServerOptions().SQLServerVersion;
    s.DB2ServerVersion = holder.DB2ServerOptions().SQLServerVersion;
    return s;
  }
  template <class TIBOptions>
  void ApplyTo(TDialectOptionsHolder<TIBOptions>& holder) const {
    holder.IBServerOptions().SQLServerVersion = IBServerVersion;
    holder.IBServerOptions().SQLDialect = IBSQLDialect;
    holder.MSSQLServerOptions().SQLServerVersion = MSSQLServerVersion;
    holder.MySQLServerOptions().SQLServerVersion = MySQLServerVersion;
    holder.ASAServerOptions().SQLServerVersion = ASAServerVersion;
    holder.ASEServerOptions().SQLServerVersion = ASEServerVersion;
    holder.OracleServerOptions().SQLServerVersion = OracleServerVersion;
    holder.PGSQLServerOptions().SQLServerVersion = PGSQLServerVersion;
    holder.DB2ServerOptions().SQLServerVersion = DB2ServerVersion;
  }
};

class TCompareRun {
 public:
  // Puts `target` onto both models (either may be nil, both may be one) and
  // hangs the run on them; `warnings` (may be nil) receives the warning lines.
  TCompareRun(TCustomObjs* master, TCustomObjs* target, const TRenderSettings& target_settings,
              TWarningList* warnings);
  // Each model gets its own settings back and forgets the run.
  ~TCompareRun();
  TCompareRun(const TCompareRun&) = delete;
  TCompareRun& operator=(const TCompareRun&) = delete;

  const TRenderSettings& Settings() const { return settings_; }

  // ---- A line of the warning list, with the statement it concerns: the one
  // the caller just appended, nil when it appended none.
  void Warn(std::string line, TStatement* statement = nullptr);

  // ---- What the script dropped, in script order (the walk reports each drop).
  void Dropped(TDbObj& obj);
  const std::vector<TDbObj*>& DroppedObjects() const { return dropped_; }
  bool WasDropped(const TDbObj* obj) const { return dropped_set_.contains(obj); }

  // ---- Tables dropped and created anew from the master: their columns are
  // the master's already and need no alteration.
  void Rebuilt(const TDbObj& table) { rebuilt_.insert(&table); }
  bool WasRebuilt(const TDbObj* table) const { return rebuilt_.contains(table); }

  // ---- Keys of the target the script could not drop: they stay, and no key
  // that would stand beside them is added.
  void KeptKey(TDbObj& key) { kept_keys_.push_back(&key); }
  const std::vector<TDbObj*>& KeptKeys() const { return kept_keys_; }

 private:
  struct TSaved {
    TCustomObjs* Model;  // not owned
    TRenderSettings Own;
    TCompareRun* Outer;  // not owned: a run this one is inside of
  };
  std::vector<TSaved> saved_;
  TRenderSettings settings_;
  TWarningList* warnings_;        // not owned
  std::vector<TDbObj*> dropped_;  // not owned: objects of the models
  std::unordered_set<const TDbObj*> dropped_set_;
  std::unordered_set<const TDbObj*> rebuilt_;
  std::vector<TDbObj*> kept_keys_;  // not owned
};

}  // namespace qln

// The script executors of the dialects other than InterBase/Firebird. Each
// connects before a run and leaves the connection connected; what else each
// overrides is what its server needs. CreateDialectSQLExec makes the executor
// of a dialect: the maker the access layer installs for the engine's own list.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "access/exec/sql_exec.h"

namespace qln {

class TMSSQLExec : public TSQLExec {
 public:
  TMSSQLExec() : TSQLExec(TDatabaseType::dbMSSQL) {}
  std::string_view ClassName() const override { return "TMSSQLExec"; }

 protected:
  bool ConnectsFirst() const override { return true; }
  // The server creates a database by a statement run on a connection.
  bool ExecCreateDatabase(TStatement& st) override { return ExecCreateDatabaseAsDDL(st); }
};

class TMySQLExec : public TSQLExec {
 public:
  TMySQLExec() : TSQLExec(TDatabaseType::dbMySQL) {}
  std::string_view ClassName() const override { return "TMySQLExec"; }

 protected:
  bool ConnectsFirst() const override { return true; }
};

class TOracleSQLExec : public TSQLExec {
 public:
  TOracleSQLExec() : TSQLExec(TDatabaseType::dbOracle) {}
  std::string_view ClassName() const override { return "TOracleSQLExec"; }

 protected:
  bool ConnectsFirst() const override { return true; }
  bool ExecCreateDatabase(TStatement& st) override { return ExecCreateDatabaseAsDDL(st); }
  // CONNECT user/password: the parser puts the user into the statement's
  // object name and the password into its owner name. No password there (a
  // script never needs one) keeps the connection's own.
  bool ExecConnect(TStatement& st) override;
};

class TPGSQLExec : public TSQLExec {
 public:
  TPGSQLExec() : TSQLExec(TDatabaseType::dbPostgreSQL) {}
  std::string_view ClassName() const override { return "TPGSQLExec"; }

  // A schema other than the current one is switched to by
  // "SET SEARCH_PATH=" + the name, quoted where PostgreSQL needs it.
  void SetCurrentSchema(const std::string& value) override;

  std::string SearchPath = "public";

 protected:
  bool ConnectsFirst() const override { return true; }
};

class TASASQLExec : public TSQLExec {
 public:
  TASASQLExec() : TSQLExec(TDatabaseType::dbSybaseASA) {}
  std::string_view ClassName() const override { return "TASASQLExec"; }

 protected:
  bool ConnectsFirst() const override { return true; }
  bool ExecCreateDatabase(TStatement& st) override { return ExecCreateDatabaseAsDDL(st); }
};

class TASESQLExec : public TSQLExec {
 public:
  TASESQLExec() : TSQLExec(TDatabaseType::dbSybaseASE) {}
  std::string_view ClassName() const override { return "TASESQLExec"; }

 protected:
  bool ConnectsFirst() const override { return true; }
};

class TDB2SQLExec : public TSQLExec {
 public:
  TDB2SQLExec() : TSQLExec(TDatabaseType::dbDB2) {}
  std::string_view ClassName() const override { return "TDB2SQLExec"; }

 protected:
  bool ConnectsFirst() const override { return true; }
};

// The executor of a dialect (TIBSQLExec for InterBase/Firebird); a plain
// TSQLExec of that dialect for the others.
std::unique_ptr<TSQLExec> CreateDialectSQLExec(TDatabaseType aDatabaseType);

}  // namespace qln

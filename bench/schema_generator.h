// Generated schemas for the end-to-end benchmarks: a master and a target of N
// tables each, as a Firebird isql script, a PostgreSQL script, a SQL Anywhere
// script of GO batches, an MS SQL (2008) script of GO batches or a Sybase ASE
// (12) script of go batches.
//
// Every table has columns of mixed types, a named primary key, a foreign key to
// the table before it and two indexes; every tenth table also has a check, a
// view and a routine (a Firebird procedure, a PL/pgSQL function, a Watcom-SQL
// or T-SQL procedure) reading it. The target differs from the master in about
// one object in twenty: a column widened (on ASE, whose update scripts change
// only a column's default, a default changed), added or dropped, a foreign
// key's rule (on ASE, which has no rules, the foreign key itself), an index's
// columns, a table only on one side, a view's select list or a routine's body.
//
// The scripts are deterministic: the same dialect, N and side give the same
// bytes, so databases built from them can be kept between runs.
#pragma once

#include <string>

namespace qln::bench {

enum class TScriptDialect { Firebird, PostgreSQL, SQLAnywhere, MSSQL, ASE };

// Every dialect the generator writes, in the order the benchmarks list them.
inline constexpr TScriptDialect kScriptDialects[] = {TScriptDialect::Firebird, TScriptDialect::PostgreSQL,
                                                     TScriptDialect::SQLAnywhere, TScriptDialect::MSSQL,
                                                     TScriptDialect::ASE};

enum class TSchemaSide { Master, Target };

// The whole script of one side. A Firebird script has no CREATE DATABASE (the
// caller names the file); a PostgreSQL script works in the schema public; the
// SQL Anywhere and MS SQL scripts name no owner, so their objects belong to
// the parser's default one (DBA, dbo); an ASE script names none either.
std::string GenerateSchemaScript(TScriptDialect dialect, int tables, TSchemaSide side);

// "firebird", "postgresql", "asa", "mssql" or "ase", as file and benchmark
// names use it.
const char* DialectName(TScriptDialect dialect);

}  // namespace qln::bench

#include "schema_generator.h"

#include <array>
#include <cctype>
#include <string_view>

namespace qln::bench {

namespace {

// One table in twenty differs between the sides, in one of these ways (taken
// in turn); views and routines differ at one in twenty of their own.
enum class TTableChange { None, Widened, AddedColumn, DroppedColumn, ForeignKeyRule, IndexColumns, MasterOnly, TargetOnly };
constexpr int kTableChangeCount = 7;
constexpr int kDiffersEvery = 20;
constexpr int kRoutineEvery = 10;

TTableChange ChangeOf(int i) {
  if (i % kDiffersEvery != 7) return TTableChange::None;
  return static_cast<TTableChange>(1 + (i / kDiffersEvery) % kTableChangeCount);
}

// The view of table i reads other rows on the master (every 200th table), the
// routine of table i counts from another row (every 200th, offset by 100).
bool ViewDiffers(int i) { return i % (kRoutineEvery * kDiffersEvery) == 0; }
bool RoutineDiffers(int i) { return i % (kRoutineEvery * kDiffersEvery) == kRoutineEvery * kDiffersEvery / 2; }

// A prefix and the number in six digits ("T000042"), so names sort as made.
std::string Numbered(std::string_view prefix, int i) {
  const std::string digits = std::to_string(i);
  std::string name(prefix);
  name.append(digits.size() < 6 ? 6 - digits.size() : 0, '0');
  name += digits;
  return name;
}

constexpr std::size_t kDialectCount = std::size(kScriptDialects);

// What sets the dialects' scripts apart, apart from their types and routines.
struct TDialectRow {
  const char* Name;
  // Names are written upper case for Firebird and lower case elsewhere, as
  // each dialect's own tools write unquoted names.
  bool UpperCaseNames;
  const char* Header;
  // What ends a statement: ";" or a batch of its own.
  const char* End;
  // The current time as a column default.
  const char* Now;
  // What a nullable column says: ASE makes a column NOT NULL unless it says
  // NULL, and SQL Server's tools write NULL as well.
  const char* Nullable;
  // ON DELETE CASCADE exists (ASE 12 has no referential actions).
  bool ForeignKeyRules;
  // The update script can change a column's type: on ASE it changes only a
  // column's default, so there the widened column's default changes instead.
  bool ColumnTypeChanges;
};

constexpr std::array<TDialectRow, kDialectCount> kDialectRows{{
    {"firebird", true, "SET SQL DIALECT 3;\nSET NAMES UTF8;\n\n", ";\n", "CURRENT_TIMESTAMP", "", true, true},
    {"postgresql", false, "SET client_encoding = 'UTF8';\nSET search_path = public, pg_catalog;\n\n", ";\n",
     "CURRENT_TIMESTAMP", "", true, true},
    {"asa", false, "", "\ngo\n", "CURRENT TIMESTAMP", "", true, true},
    {"mssql", false, "SET ANSI_NULLS ON\nGO\nSET QUOTED_IDENTIFIER ON\nGO\n\n", "\nGO\n", "getdate()", " NULL", true,
     true},
    {"ase", false, "", "\ngo\n", "getdate()", " NULL", false, false},
}};

const TDialectRow& RowOf(TScriptDialect dialect) { return kDialectRows[static_cast<std::size_t>(dialect)]; }

// A column's type as each dialect writes it, in the order of kScriptDialects.
using TColumnType = std::array<const char*, kDialectCount>;

constexpr TColumnType kInteger{"INTEGER", "integer", "integer", "int", "int"};
constexpr TColumnType kDate{"DATE", "date", "date", "date", "date"};
constexpr TColumnType kCode{"VARCHAR(20)", "character varying(20)", "varchar(20)", "varchar(20)", "varchar(20)"};
constexpr TColumnType kWideCode{"VARCHAR(40)", "character varying(40)", "varchar(40)", "varchar(40)", "varchar(40)"};
constexpr TColumnType kLabel{"VARCHAR(30)", "character varying(30)", "varchar(30)", "varchar(30)", "varchar(30)"};
constexpr TColumnType kName{"VARCHAR(60) CHARACTER SET UTF8", "character varying(60)", "varchar(60)", "nvarchar(60)",
                            "nvarchar(60)"};
constexpr TColumnType kPrice{"NUMERIC(15, 2)", "numeric(15,2)", "numeric(15,2)", "numeric(15, 2)", "numeric(15,2)"};
constexpr TColumnType kAmount{"DOUBLE PRECISION", "double precision", "double", "float", "double precision"};
constexpr TColumnType kCreated{"TIMESTAMP", "timestamp without time zone", "timestamp", "datetime", "datetime"};
constexpr TColumnType kNote{"BLOB SUB_TYPE TEXT SEGMENT SIZE 80", "text", "long varchar", "varchar(max)", "text"};
constexpr TColumnType kFlag{"SMALLINT", "smallint", "smallint", "smallint", "smallint"};
// ASE 12 has no bigint (it came with ASE 15).
constexpr TColumnType kTotal{"BIGINT", "bigint", "bigint", "bigint", "numeric(19,0)"};

enum class TNull { Allowed, NotNull };

class TWriter {
 public:
  TWriter(TScriptDialect dialect, TSchemaSide side)
      : dialect_(dialect), row_(RowOf(dialect)), master_(side == TSchemaSide::Master) {}

  std::string Name(const std::string& upper) const {
    if (row_.UpperCaseNames) return upper;
    std::string lower = upper;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
  }
  bool Master() const { return master_; }

  void Header() { out_ += row_.Header; }

  void Table(int i) {
    const TTableChange change = ChangeOf(i);
    const std::string t = Name(Numbered("T", i));
    std::string s = "CREATE TABLE " + t + " (\n";
    s += Column("ID", kInteger, TNull::NotNull);
    if (i > 0) s += Column("PARENT_ID", kInteger);
    const bool widened = change == TTableChange::Widened && Master();
    s += Column("CODE", widened && row_.ColumnTypeChanges ? kWideCode : kCode, TNull::NotNull);
    s += Column("NAME", kName);
    s += Column("QTY", kInteger, TNull::Allowed, widened && !row_.ColumnTypeChanges ? "1" : "0");
    s += Column("PRICE", kPrice, TNull::Allowed, "0");
    s += Column("AMOUNT", kAmount);
    s += Column("CREATED", kCreated, TNull::Allowed, row_.Now);
    s += Column("BIRTH", kDate);
    s += Column("NOTE", kNote);
    s += Column("FLAG", kFlag, TNull::Allowed, "0");
    s += Column("TOTAL", kTotal);
    if (change == TTableChange::AddedColumn && Master()) s += Column("ADDED_ON", kDate);
    if (change == TTableChange::DroppedColumn && !Master()) s += Column("LEGACY_NO", kInteger);
    s += "  CONSTRAINT " + Name(Numbered("PK_T", i)) + " PRIMARY KEY (" + Name("ID") + ")";
    // Without referential actions the changed foreign key is there on the master only.
    const bool rule_change = change == TTableChange::ForeignKeyRule && Master();
    if (i > 0 && (row_.ForeignKeyRules || change != TTableChange::ForeignKeyRule || Master())) {
      s += ",\n  CONSTRAINT " + Name(Numbered("FK_T", i)) + " FOREIGN KEY (" + Name("PARENT_ID") + ") REFERENCES " +
           Name(Numbered("T", i - 1)) + " (" + Name("ID") + ")";
      if (rule_change && row_.ForeignKeyRules) s += " ON DELETE CASCADE";
    }
    if (i % kRoutineEvery == 0) s += ",\n  CONSTRAINT " + Name(Numbered("CK_T", i)) + " CHECK (" + Name("PRICE") + " >= 0)";
    s += "\n)" + End();
    const bool wider_index = change == TTableChange::IndexColumns && Master();
    s += "CREATE INDEX " + Name(Numbered("IX_T", i) + "_CODE") + " ON " + t + " (" + Name("CODE") +
         (wider_index ? ", " + Name("QTY") : "") + ")" + End();
    s += "CREATE INDEX " + Name(Numbered("IX_T", i) + "_CREATED") + " ON " + t + " (" + Name("CREATED") + ", " +
         Name("ID") + ")" + End();
    out_ += s;
    if ((change == TTableChange::MasterOnly && Master()) || (change == TTableChange::TargetOnly && !Master()))
      LeafTable(i);
    if (i % kRoutineEvery == 0) {
      View(i);
      Routine(i);
    }
    out_ += "\n";
  }

  std::string Take() { return std::move(out_); }

 private:
  std::string Column(const std::string& name, const TColumnType& type, TNull null = TNull::Allowed,
                     const std::string& default_value = {}) const {
    std::string s = "  " + Name(name) + " " + type[static_cast<std::size_t>(dialect_)];
    if (!default_value.empty()) s += " DEFAULT " + default_value;
    s += null == TNull::NotNull ? " NOT NULL" : row_.Nullable;
    return s + ",\n";
  }

  std::string End() const { return row_.End; }

  // A table that nothing references, so that either side stays valid without it.
  void LeafTable(int i) {
    const std::string t = Name(Numbered(Master() ? "N_T" : "X_T", i));
    out_ += "CREATE TABLE " + t + " (\n" + Column("ID", kInteger, TNull::NotNull) + Column("LABEL", kLabel) +
            "  CONSTRAINT " + Name("PK_" + t) + " PRIMARY KEY (" + Name("ID") + ")\n)" + End();
    out_ += "CREATE INDEX " + Name("IX_" + t + "_LABEL") + " ON " + t + " (" + Name("LABEL") + ")" + End();
  }

  void View(int i) {
    const std::string flag = ViewDiffers(i) && Master() ? "1" : "0";
    const std::string t = Name(Numbered("T", i));
    const std::string v = Name(Numbered("V", i));
    if (dialect_ == TScriptDialect::PostgreSQL) {
      // As pg_dump writes a view.
      out_ += "CREATE VIEW " + v + " AS\n SELECT id, code, ((qty)::numeric * price) AS total\n   FROM " + t +
              "\n  WHERE (flag = " + flag + ");\n";
      return;
    }
    out_ += "CREATE VIEW " + v + " (" + Name("ID") + ", " + Name("CODE") + ", " + Name("TOTAL") + ") AS\nSELECT " +
            Name("ID") + ", " + Name("CODE") + ", " + Name("QTY") + " * " + Name("PRICE") + " FROM " + t + " WHERE " +
            Name("FLAG") + " = " + flag + End();
  }

  void Routine(int i) {
    const std::string compare = RoutineDiffers(i) && Master() ? ">" : ">=";
    const std::string t = Name(Numbered("T", i));
    switch (dialect_) {
      case TScriptDialect::Firebird:
        out_ += "SET TERM ^ ;\nCREATE PROCEDURE " + Numbered("P", i) +
                " (FROM_ID INTEGER)\nRETURNS (N INTEGER, TOTAL NUMERIC(18, 2))\nAS\nBEGIN\n"
                "  SELECT COUNT(*), SUM(PRICE) FROM " + t + " WHERE ID " + compare +
                " :FROM_ID INTO :N, :TOTAL;\n  SUSPEND;\nEND^\nSET TERM ; ^\n";
        break;
      case TScriptDialect::SQLAnywhere:
        out_ += "CREATE PROCEDURE " + Numbered("p", i) +
                " (IN from_id INTEGER)\nRESULT (n INTEGER, total NUMERIC(18, 2))\nBEGIN\n"
                "  SELECT COUNT(*), SUM(price) FROM " + t + " WHERE id " + compare + " from_id;\nEND" + End();
        break;
      case TScriptDialect::MSSQL:
      case TScriptDialect::ASE:
        out_ += "CREATE PROCEDURE " + Numbered("p", i) + " @from_id int\nAS\nBEGIN\n"
                "  SELECT COUNT(*), SUM(price) FROM " + t + " WHERE id " + compare + " @from_id\nEND" + End();
        break;
      case TScriptDialect::PostgreSQL:
        out_ += "CREATE FUNCTION " + Numbered("f", i) +
                "(from_id integer) RETURNS bigint\n    LANGUAGE plpgsql\n    AS $$\nDECLARE\n  n bigint;\nBEGIN\n"
                "  SELECT count(*) INTO n FROM " + t + " WHERE id " + compare + " from_id;\n  RETURN n;\nEND;\n$$;\n";
        break;
    }
  }

  TScriptDialect dialect_;
  const TDialectRow& row_;
  bool master_;
  std::string out_;
};

}  // namespace

std::string GenerateSchemaScript(TScriptDialect dialect, int tables, TSchemaSide side) {
  TWriter writer(dialect, side);
  writer.Header();
  for (int i = 0; i < tables; ++i) writer.Table(i);
  return writer.Take();
}

const char* DialectName(TScriptDialect dialect) { return RowOf(dialect).Name; }

}  // namespace qln::bench

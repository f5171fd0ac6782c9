#include "schema_generator.h"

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

// A column's type as each dialect writes it.
struct TColumnType {
  const char* Firebird;
  const char* PostgreSQL;
  const char* SQLAnywhere;
};

// Names are written upper case for Firebird and lower case for PostgreSQL and
// SQL Anywhere, as each dialect's own tools write unquoted names.
class TWriter {
 public:
  TWriter(TScriptDialect dialect, TSchemaSide side) : dialect_(dialect), master_(side == TSchemaSide::Master) {}

  std::string Name(const std::string& upper) const {
    if (dialect_ == TScriptDialect::Firebird) return upper;
    std::string lower = upper;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
  }
  bool Firebird() const { return dialect_ == TScriptDialect::Firebird; }
  bool SQLAnywhere() const { return dialect_ == TScriptDialect::SQLAnywhere; }
  bool Master() const { return master_; }

  void Header() {
    switch (dialect_) {
      case TScriptDialect::Firebird: out_ += "SET SQL DIALECT 3;\nSET NAMES UTF8;\n\n"; break;
      case TScriptDialect::PostgreSQL:
        out_ += "SET client_encoding = 'UTF8';\nSET search_path = public, pg_catalog;\n\n";
        break;
      case TScriptDialect::SQLAnywhere: break;
    }
  }

  void Table(int i) {
    const TTableChange change = ChangeOf(i);
    const std::string t = Name(Numbered("T", i));
    std::string s = "CREATE TABLE " + t + " (\n";
    s += Column("ID", kInteger, " NOT NULL");
    if (i > 0) s += Column("PARENT_ID", kInteger);
    const bool widened = change == TTableChange::Widened && Master();
    s += Column("CODE", widened ? TColumnType{"VARCHAR(40)", "character varying(40)", "varchar(40)"}
                                : TColumnType{"VARCHAR(20)", "character varying(20)", "varchar(20)"},
                " NOT NULL");
    s += Column("NAME", {"VARCHAR(60) CHARACTER SET UTF8", "character varying(60)", "varchar(60)"});
    s += Column("QTY", kInteger, " DEFAULT 0");
    s += Column("PRICE", {"NUMERIC(15, 2)", "numeric(15,2)", "numeric(15,2)"}, " DEFAULT 0");
    s += Column("AMOUNT", {"DOUBLE PRECISION", "double precision", "double"});
    s += Column("CREATED", {"TIMESTAMP", "timestamp without time zone", "timestamp"},
                SQLAnywhere() ? " DEFAULT CURRENT TIMESTAMP" : " DEFAULT CURRENT_TIMESTAMP");
    s += Column("BIRTH", kDate);
    s += Column("NOTE", {"BLOB SUB_TYPE TEXT SEGMENT SIZE 80", "text", "long varchar"});
    s += Column("FLAG", {"SMALLINT", "smallint", "smallint"}, " DEFAULT 0");
    s += Column("TOTAL", {"BIGINT", "bigint", "bigint"});
    if (change == TTableChange::AddedColumn && Master()) s += Column("ADDED_ON", kDate);
    if (change == TTableChange::DroppedColumn && !Master()) s += Column("LEGACY_NO", kInteger);
    s += "  CONSTRAINT " + Name(Numbered("PK_T", i)) + " PRIMARY KEY (" + Name("ID") + ")";
    if (i > 0) {
      s += ",\n  CONSTRAINT " + Name(Numbered("FK_T", i)) + " FOREIGN KEY (" + Name("PARENT_ID") + ") REFERENCES " +
           Name(Numbered("T", i - 1)) + " (" + Name("ID") + ")";
      if (change == TTableChange::ForeignKeyRule && Master()) s += " ON DELETE CASCADE";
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
  static constexpr TColumnType kInteger{"INTEGER", "integer", "integer"};
  static constexpr TColumnType kDate{"DATE", "date", "date"};

  std::string Column(const std::string& name, const TColumnType& type, const std::string& tail = "") const {
    const char* spelled = dialect_ == TScriptDialect::Firebird     ? type.Firebird
                          : dialect_ == TScriptDialect::PostgreSQL ? type.PostgreSQL
                                                                   : type.SQLAnywhere;
    return "  " + Name(name) + " " + spelled + tail + ",\n";
  }

  // A statement's end: its own GO batch in a SQL Anywhere script.
  std::string End() const { return SQLAnywhere() ? "\ngo\n" : ";\n"; }

  // A table that nothing references, so that either side stays valid without it.
  void LeafTable(int i) {
    const std::string t = Name(Numbered(Master() ? "N_T" : "X_T", i));
    out_ += "CREATE TABLE " + t + " (\n" + Column("ID", kInteger, " NOT NULL") +
            Column("LABEL", {"VARCHAR(30)", "character varying(30)", "varchar(30)"}) + "  CONSTRAINT " +
            Name("PK_" + t) + " PRIMARY KEY (" + Name("ID") + ")\n)" + End();
    out_ += "CREATE INDEX " + Name("IX_" + t + "_LABEL") + " ON " + t + " (" + Name("LABEL") + ")" + End();
  }

  void View(int i) {
    const std::string flag = ViewDiffers(i) && Master() ? "1" : "0";
    const std::string t = Name(Numbered("T", i));
    const std::string v = Name(Numbered("V", i));
    if (Firebird()) {
      out_ += "CREATE VIEW " + v + " (ID, CODE, TOTAL) AS\nSELECT ID, CODE, QTY * PRICE FROM " + t +
              " WHERE FLAG = " + flag + ";\n";
    } else if (SQLAnywhere()) {
      out_ += "CREATE VIEW " + v + " (id, code, total) AS\nSELECT id, code, qty * price FROM " + t +
              " WHERE flag = " + flag + End();
    } else {
      out_ += "CREATE VIEW " + v + " AS\n SELECT id, code, ((qty)::numeric * price) AS total\n   FROM " + t +
              "\n  WHERE (flag = " + flag + ");\n";
    }
  }

  void Routine(int i) {
    const std::string compare = RoutineDiffers(i) && Master() ? ">" : ">=";
    const std::string t = Name(Numbered("T", i));
    if (Firebird()) {
      out_ += "SET TERM ^ ;\nCREATE PROCEDURE " + Numbered("P", i) +
              " (FROM_ID INTEGER)\nRETURNS (N INTEGER, TOTAL NUMERIC(18, 2))\nAS\nBEGIN\n"
              "  SELECT COUNT(*), SUM(PRICE) FROM " + t + " WHERE ID " + compare +
              " :FROM_ID INTO :N, :TOTAL;\n  SUSPEND;\nEND^\nSET TERM ; ^\n";
    } else if (SQLAnywhere()) {
      out_ += "CREATE PROCEDURE " + Numbered("p", i) +
              " (IN from_id INTEGER)\nRESULT (n INTEGER, total NUMERIC(18, 2))\nBEGIN\n"
              "  SELECT COUNT(*), SUM(price) FROM " + t + " WHERE id " + compare + " from_id;\nEND" + End();
    } else {
      out_ += "CREATE FUNCTION " + Numbered("f", i) +
              "(from_id integer) RETURNS bigint\n    LANGUAGE plpgsql\n    AS $$\nDECLARE\n  n bigint;\nBEGIN\n"
              "  SELECT count(*) INTO n FROM " + t + " WHERE id " + compare + " from_id;\n  RETURN n;\nEND;\n$$;\n";
    }
  }

  TScriptDialect dialect_;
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

const char* DialectName(TScriptDialect dialect) {
  switch (dialect) {
    case TScriptDialect::Firebird: return "firebird";
    case TScriptDialect::PostgreSQL: return "postgresql";
    case TScriptDialect::SQLAnywhere: return "asa";
  }
  return "";
}

}  // namespace qln::bench

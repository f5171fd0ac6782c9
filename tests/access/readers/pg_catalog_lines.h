// A PostgreSQL schema as lines of text, one per object, read either from the
// server's catalogue or from a model, so the two can be compared line by line:
//   schema public
//   table public.t -- its comment
//   column public.t 1 id serial not null
//   column public.t 2 b integer default 0 generated (a * 2)
//   pkey public.t t_pkey (id)
//   fkey public.c c_t_id_fkey (t_id) -> public.t (id) upd a del c
//   check public.t t_b_check CHECK ((b > 0))
//   index public.t.t_b_idx unique hash (b desc)
//   sequence public.s start 1 by 5 min  max  cache 1 cycle f
//   domain public.d integer not null default 5 d_check CHECK ((VALUE > 0))
//   view public.v
// Serial columns are written as serial with no default, their sequences and
// those of identity columns are no sequence lines: the model holds them so.
// Defaults, generated columns and checks are written in the normal form the
// model keeps them in.
#pragma once

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "access/connection/connection.h"
#include "access/readers/pg_catalogue_rules.h"
#include "core/keywords/quoting.h"
#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/generator.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "core/model/view.h"
#include "core/vocabulary/dialect_text.h"
#include "parsers/pg/pg_expression_form.h"
#include "parsers/pg/pg_sql_parser.h"

namespace qln::test {

// Writes a PostgreSQL schema as a sorted list of text lines from two sources, so that a test can
// compare the lists directly. TCatalogueLines runs queries on the system catalogue over a
// connection, and ModelLines walks the object lists of a model. The wording of a line is built
// separately on each side, so a change of format has to be made in both. With Details off, names,
// key columns, index properties, foreign key actions and sequence settings are still compared. In
// TCatalogueLines the columns are read before constraints and sequences, which use what that step
// has stored in the object.
struct TSchemaLines {
  // What to compare: check bodies and column types, defaults and comments
  // need a script written the way pg_dump writes it.
  bool Details = true;
};

// The columns of one table, or VALUE of a domain, with their types as
// format_type names them without modifiers, for the normal form.
class TColumnTypes : public TPGNameScope {
 public:
  // Keyed by the column name as the catalogue stores it, or by the single entry "value" for a
  // domain. A numeric(10,2) column is held as numeric.
  std::map<std::string, std::string> Types;
  // An unknown name gives an empty string and no error, so the caller has to take empty as "type
  // not known".
  std::string ColumnType(std::string_view aColumn) const override {
    auto it = Types.find(std::string(aColumn));
    return it == Types.end() ? std::string() : it->second;
  }
};

// With an empty comment the line stays bare, without the dashes, so an object that has no comment
// reads the same from both sources.
inline std::string Commented(std::string line, const std::string& comment) {
  if (!comment.empty()) line += " -- " + comment;
  return line;
}

// ---- From the catalogue

class TCatalogueLines {
 public:
  // The connection is kept by reference and has to outlive this object.
  TCatalogueLines(TQLNConnection& c, TSchemaLines what) : c_(c), what_(what) {}

  // Sets search_path for the session of the connection and leaves it so; later statements on the
  // same connection have to qualify their names.
  std::vector<std::string> Read() {
    // Names outside pg_catalog come qualified, as pg_dump writes them.
    Exec("set search_path = ''");
    std::vector<std::string> out;
    // A piece of a where clause that each query appends straight after n.nspname, which is why it
    // begins with a space. It keeps the system schemas out of all the lines.
    const std::string user_schema = " not in ('pg_catalog', 'information_schema', 'pg_toast')";
    for (auto& r : Rows("select n.nspname, obj_description(n.oid, 'pg_namespace') from pg_namespace n "
                        "where n.nspname" +
                        user_schema +
                        " and n.nspname not like 'pg_temp%' "
                        "and n.nspname not like 'pg_toast_temp%'"))
      out.push_back(Commented("schema " + r[0], Details(r[1])));
    // The kinds are r for a table, p for a partitioned table and v for a view. Both table kinds
    // give a "table" line; materialized views and foreign tables give none.
    for (auto& r : Rows("select n.nspname, c.relname, c.relkind::text, obj_description(c.oid, 'pg_class') "
                        "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                        "where c.relkind in ('r', 'p', 'v') and n.nspname" +
                        user_schema))
      out.push_back(Commented((r[2] == "v" ? "view " : "table ") + r[0] + "." + r[1], Details(r[3])));
    // Has to come before the loops below. Later on, the check constraints would be put into normal
    // form without column types, and the sequences of serial columns would show up as sequence
    // lines.
    Columns(out, user_schema);
    // Numbering the unnested key with ordinality keeps the key's own column order: a key on (b, a)
    // is listed as "b, a" even if a comes first in the table. The left joins keep primary, unique
    // and check constraints, which have no referenced table. Other constraint types are filtered
    // out by contype.
    for (auto& r :
         Rows("select n.nspname, t.relname, c.conname, c.contype::text, pg_get_constraintdef(c.oid), "
              "(select string_agg(a.attname, ', ' order by k.o) from unnest(c.conkey) with ordinality "
              "k(attnum, o) "
              " join pg_attribute a on a.attrelid = c.conrelid and a.attnum = k.attnum), "
              "rn.nspname, rt.relname, "
              "(select string_agg(a.attname, ', ' order by k.o) from unnest(c.confkey) with ordinality "
              "k(attnum, o) "
              " join pg_attribute a on a.attrelid = c.confrelid and a.attnum = k.attnum), "
              "c.confupdtype::text, c.confdeltype::text, obj_description(c.oid, 'pg_constraint') "
              "from pg_constraint c join pg_class t on t.oid = c.conrelid "
              "join pg_namespace n on n.oid = t.relnamespace "
              "left join pg_class rt on rt.oid = c.confrelid left join pg_namespace rn on rn.oid = "
              "rt.relnamespace "
              "where c.contype in ('p', 'u', 'f', 'c') and n.nspname" +
              user_schema)) {
      const std::string table = r[0] + "." + r[1];
      // The where clause lets through just the four types tested below, so exactly one test holds
      // and the line is never left empty.
      std::string line;
      if (r[3] == "p") line = "pkey " + table + " " + r[2] + " (" + r[5] + ")";
      if (r[3] == "u") line = "unique " + table + " " + r[2] + " (" + r[5] + ")";
      // The action letters are printed as pg_constraint stores them: a, r, c, n or d. ActionLetter
      // gives the same letters for the model.
      if (r[3] == "f")
        line = "fkey " + table + " " + r[2] + " (" + r[5] + ") -> " + r[6] + "." + r[7] + " (" + r[8] +
               ") upd " + r[9] + " del " + r[10];
      // pg_get_constraintdef returns the whole clause, such as "CHECK ((b > 0))", so the body is
      // taken out before it is normalised with the types of this table's columns.
      if (r[3] == "c")
        line = "check " + table + " " + r[2] +
               (what_.Details ? " CHECK " + PGCheckForm(pg_catalogue::CheckBody(r[4]), column_types_[table])
                              : std::string());
      out.push_back(Commented(line, Details(r[11])));
    }
    // Ordinality counts from 1 but indoption from 0, hence k.o - 1; bit 1 of an option means
    // descending. Columns past indnkeyatts come from INCLUDE and are left out, and an expression
    // has attnum 0, finds no pg_attribute row and drops out of the list. Indexes behind a
    // constraint are skipped, since the constraint has its own line. The access method is written
    // unless it is btree, PostgreSQL's default.
    for (auto& r : Rows(
             "select n.nspname, t.relname, i.relname, case when x.indisunique then 't' else 'f' end, "
             "am.amname, "
             "(select string_agg(a.attname || case when (x.indoption[k.o - 1] & 1) = 1 then ' desc' else '' "
             "end, "
             " ', ' order by k.o) from unnest(x.indkey::int2[]) with ordinality k(attnum, o) "
             " join pg_attribute a on a.attrelid = x.indrelid and a.attnum = k.attnum where k.o <= "
             "x.indnkeyatts), "
             "obj_description(i.oid, 'pg_class') "
             "from pg_index x join pg_class i on i.oid = x.indexrelid join pg_class t on t.oid = x.indrelid "
             "join pg_namespace n on n.oid = t.relnamespace join pg_am am on am.oid = i.relam "
             "where n.nspname" +
             user_schema + " and not exists (select 1 from pg_constraint c where c.conindid = x.indexrelid)"))
      out.push_back(Commented("index " + r[0] + "." + r[1] + "." + r[2] + (r[3] == "t" ? " unique" : "") +
                                  (r[4] == "btree" ? "" : " " + r[4]) + " (" + r[5] + ")",
                              Details(r[6])));
    // Dependency type i marks the sequence of an identity column, which the query leaves out.
    // Sequences owned in the ordinary way still come through, because owning alone does not make a
    // column serial.
    for (auto& r :
         Rows("select n.nspname, c.relname, s.seqstart, s.seqincrement, s.seqmin, s.seqmax, "
              "s.seqcache, case when s.seqcycle then 't' else 'f' end, obj_description(c.oid, 'pg_class') "
              "from pg_sequence s join pg_class c on c.oid = s.seqrelid "
              "join pg_namespace n on n.oid = c.relnamespace "
              "where n.nspname" +
              user_schema +
              " and not exists (select 1 from pg_depend d where d.classid = 'pg_class'::regclass "
              " and d.objid = c.oid and d.deptype = 'i')")) {
      // Drops the sequences that Columns has folded into a serial type. The key is schema.name,
      // put together the same way there. An owned sequence whose column does not count with it
      // keeps its line.
      if (serial_sequences_.count(r[0] + "." + r[1]) != 0) continue;
      // A minimum of 1 and a maximum of 9223372036854775807, the defaults of an ascending bigint
      // sequence, are written as nothing. With both at default the line reads "min  max  cache"
      // with two spaces each time.
      out.push_back(Commented("sequence " + r[0] + "." + r[1] + " start " + r[2] + " by " + r[3] + " min " +
                                  (r[4] == "1" ? "" : r[4]) + " max " +
                                  (r[5] == "9223372036854775807" ? "" : r[5]) + " cache " + r[6] + " cycle " +
                                  (r[7] == "t" ? "t" : "f"),
                              Details(r[8])));
    }
    // The base type is fetched twice: r[2] with its modifiers for the line, r[7] without them for
    // the normal form. For a domain over numeric(10,2) these are numeric(10,2) and numeric.
    for (auto& r :
         Rows("select n.nspname, t.typname, format_type(t.typbasetype, t.typtypmod), case when t.typnotnull "
              "then 't' else 'f' end, "
              "t.typdefault, (select string_agg(c.conname || ' ' || pg_get_constraintdef(c.oid), '; ') "
              " from pg_constraint c where c.contypid = t.oid), obj_description(t.oid, 'pg_type'), "
              "format_type(t.typbasetype, null), "
              "(select c.conname from pg_constraint c where c.contypid = t.oid), "
              "(select pg_get_constraintdef(c.oid) from pg_constraint c where c.contypid = t.oid) "
              "from pg_type t join pg_namespace n on n.oid = t.typnamespace "
              "where t.typtype = 'd' and n.nspname" +
              user_schema)) {
      std::string line = "domain " + r[0] + "." + r[1];
      if (what_.Details) {
        line += " " + r[2] + (r[3] == "t" ? " not null" : "");
        TColumnTypes value;
        // Inside a domain's check the tested value is called VALUE, so this is the one name the
        // normal form has to look up.
        value.Types["value"] = r[7];
        // Goes through the same two steps as a column default in Columns, so equal defaults are
        // written alike in both kinds of line.
        if (!r[4].empty()) line += " default " + PGExpressionForm(PGNormalizeDefault(r[4]), value, r[7]);
        // One check, as the model holds it; two are shown as they are.
        if (!r[5].empty())
          line += " " + (r[5].find("; ") == std::string::npos
                             ? r[8] + " CHECK " + PGCheckForm(pg_catalogue::CheckBody(r[9]), value)
                             : r[5]);
      }
      out.push_back(Commented(line, Details(r[6])));
    }
    // Most queries have no order by, so the server may return rows in any order. Sorting whole
    // lines as text puts position 10 before position 2, which does no harm because ModelLines
    // sorts the same way.
    std::sort(out.begin(), out.end());
    return out;
  }

  // The identity and serial columns' sequences are part of their column.
  const std::set<std::string>& SerialSequences() const { return serial_sequences_; }

 private:
  // Appends a line for each column and, as it goes, fills column_types_ and serial_sequences_ for
  // the loops that Read runs afterwards.
  void Columns(std::vector<std::string>& out, const std::string& user_schema) {
    std::string last_table;
    int position = 0;
    // The order by is needed for the position count below, which expects a table's columns
    // together and in attnum order. Conditions on attnum and attisdropped leave out system and
    // dropped columns. The owned sequence is looked up for dependency types a (serial) and i
    // (identity), its increment just for i.
    for (auto& r : Rows(
             "select n.nspname, c.relname, a.attname, format_type(a.atttypid, a.atttypmod), case when "
             "a.attnotnull then 't' else 'f' end, "
             "pg_get_expr(d.adbin, d.adrelid), a.attidentity::text, a.attgenerated::text, "
             "(select sn.nspname || '.' || s.relname from pg_depend dep join pg_class s on s.oid = dep.objid "
             " join pg_namespace sn on sn.oid = s.relnamespace "
             " where dep.classid = 'pg_class'::regclass and dep.refobjid = c.oid and dep.refobjsubid = "
             "a.attnum "
             " and s.relkind = 'S' and dep.deptype in ('a', 'i')), "
             "(select q.seqincrement from pg_depend dep join pg_sequence q on q.seqrelid = dep.objid "
             " where dep.classid = 'pg_class'::regclass and dep.refobjid = c.oid and dep.refobjsubid = "
             "a.attnum "
             " and dep.deptype = 'i'), "
             "col_description(c.oid, a.attnum), format_type(a.atttypid, null) "
             "from pg_attribute a join pg_class c on c.oid = a.attrelid "
             "join pg_namespace n on n.oid = c.relnamespace "
             "left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum "
             "where c.relkind in ('r', 'p') and a.attnum > 0 and not a.attisdropped and n.nspname" +
             user_schema + " order by n.nspname, c.relname, a.attnum")) {
      const std::string table = r[0] + "." + r[1];
      // Counts the columns that exist now and does not use attnum, which keeps gaps: after the
      // second of three columns is dropped, attnum 1 and 3 become positions 1 and 2, as the model
      // counts them.
      position = table == last_table ? position + 1 : 1;
      last_table = table;
      std::string type = r[3];
      std::string def = r[5];
      // Takes the catalogue's type, not the rewritten one below, so a serial column is still
      // looked up as integer in expressions.
      column_types_[table].Types[r[2]] = r[11];
      // pg_attrdef holds the expression of a stored generated column as well as ordinary defaults,
      // so this flag is what tells the two apart.
      const bool generated = r[7] == "s";
      // A column that counts with the sequence it owns is a serial column.
      if ((type == "integer" || type == "bigint") && !r[8].empty() && r[6].empty() &&
          def.starts_with("nextval('" + r[8] + "'")) {
        // The test relies on the empty search_path: it makes the server write the default with its
        // schema, as in nextval('public.t_id_seq'::regclass), which can then be compared with
        // r[8]. Identity columns have a letter in r[6] and do not get here.
        type = type == "integer" ? "serial" : "bigserial";
        // The word serial already implies this default, and the model holds none for such a
        // column.
        def.clear();
        // Done whether or not Details is on, since the sequence lines are written in both cases.
        serial_sequences_.insert(r[8]);
      }
      std::string line = "column " + table + " " + std::to_string(position) + " " + r[2];
      if (what_.Details) {
        line += " " + type + (r[4] == "t" ? " not null" : "");
        const TColumnTypes& types = column_types_[table];
        if (generated) {
          // The expression of a generated column is put into normal form directly, without the
          // PGNormalizeDefault step that defaults get.
          line += " generated " + PGExpressionForm(def, types, r[11]);
        } else if (!def.empty()) {
          line += " default " + PGExpressionForm(PGNormalizeDefault(def), types, r[11]);
        }
        // The letter is a for GENERATED ALWAYS and d for BY DEFAULT; r[9] is the increment of the
        // identity's own sequence. ModelLines builds the same two values from its fields.
        if (!r[6].empty()) line += " identity " + r[6] + " by " + r[9];
      }
      out.push_back(Commented(line, Details(r[10])));
    }
  }

  // Gives an empty text when Details is off, so Commented then adds nothing. The queries fetch the
  // comments in either case.
  std::string Details(const std::string& comment) const { return what_.Details ? comment : std::string(); }

  void Exec(const std::string& sql) {
    auto q = c_.CreateQuery();
    q->SetParamCheck(false);
    q->SetSQLText(sql);
    q->ExecSQL();
  }

  // Reads the whole result into memory before returning. Callers address the fields by their place
  // in the select list, so a column put in the middle of a query shifts every r[n] after it. They
  // take an empty string as "none" for comments, defaults and owned sequences.
  std::vector<std::vector<std::string>> Rows(const std::string& sql) {
    auto q = c_.CreateQuery();
    // The statements have no parameters, yet contain colons in casts such as c.relkind::text.
    q->SetParamCheck(false);
    q->SetSQLText(sql);
    q->Open();
    std::vector<std::vector<std::string>> rows;
    while (!q->Eof()) {
      std::vector<std::string> row;
      for (int i = 0; i < q->Fields().Count(); ++i) row.push_back(q->Fields()[i].AsString());
      rows.push_back(std::move(row));
      q->Next();
    }
    return rows;
  }

  TQLNConnection& c_;
  TSchemaLines what_;
  // Names as schema.name of the sequences that serial columns count with. Identity sequences are
  // not entered, as the sequence query drops them itself.
  std::set<std::string> serial_sequences_;
  std::map<std::string, TColumnTypes> column_types_;  // by schema.table
};

// ---- From a model

// The type as format_type writes it.
inline std::string PGTypeText(const TFldData& f) {
  using enum TDBFieldType;
  // The precision stands between the base name and the zone: precision 3 gives "timestamp(3) with
  // time zone". A precision of 0 is taken as none given.
  auto with_precision = [&](std::string_view base, std::string_view zone) {
    std::string s(base);
    if (f.Precision != 0) s += "(" + std::to_string(f.Precision) + ")";
    return s + std::string(zone);
  };
  std::string s;
  switch (f.FieldType) {
    case iftInteger: s = "integer"; break;
    case iftSmallInt: s = "smallint"; break;
    case iftBigInt: s = "bigint"; break;
    // format_type knows no serial types; these names match the rewriting that Columns does for the
    // catalogue side.
    case iftSerial: s = "serial"; break;
    case iftBigSerial: s = "bigserial"; break;
    case iftNumeric:
      s = "numeric";
      // The scale is written even when it is 0, as PostgreSQL does: precision 10 and scale 0 give
      // numeric(10,0).
      if (f.Precision != 0) s += "(" + std::to_string(f.Precision) + "," + std::to_string(f.Scale) + ")";
      break;
    case iftReal: s = "real"; break;
    case iftDoublePrecision: s = "double precision"; break;
    case iftMoney: s = "money"; break;
    case iftVarchar:
      s = "character varying";
      // A length of 0 means no limit was given, and the plain name stays.
      if (f.CharLength > 0) s += "(" + std::to_string(f.CharLength) + ")";
      break;
    case iftChar: s = "character(" + std::to_string(f.CharLength) + ")"; break;
    case iftText: s = "text"; break;
    case iftByteA: s = "bytea"; break;
    case iftDate: s = "date"; break;
    case iftTime: s = with_precision("time", " without time zone"); break;
    case iftTimeTZ: s = with_precision("time", " with time zone"); break;
    case iftTimeStamp: s = with_precision("timestamp", " without time zone"); break;
    case iftTimeStampTZ: s = with_precision("timestamp", " with time zone"); break;
    case iftInterval: s = with_precision("interval", ""); break;
    case iftBoolean: s = "boolean"; break;
    // A bit type without a length is bit(1) in PostgreSQL, so a precision of 0 is written as 1.
    case iftBit: s = "bit(" + std::to_string(f.Precision == 0 ? 1 : f.Precision) + ")"; break;
    case iftVarBit:
      s = "bit varying";
      if (f.CharLength > 0) s += "(" + std::to_string(f.CharLength) + ")";
      break;
    case iftOID: s = "oid"; break;
    case iftDomain: {
      // format_type quotes each part of the name where it needs quotes.
      const std::size_t dot = f.DomainName.find('.');
      // Split at the first dot and quoted part by part; quoting the whole would turn the dot into
      // a character of one name. A name without a dot is quoted as it is.
      s = dot == std::string::npos
              ? PGQuoteIdent(f.DomainName)
              : PGQuoteIdent(f.DomainName.substr(0, dot)) + "." + PGQuoteIdent(f.DomainName.substr(dot + 1));
      break;
    }
    // The question mark and the enumerator's number make a type not handled above show up as a
    // difference, with a hint at which one it was.
    default: s = "?" + std::to_string(static_cast<int>(f.FieldType)); break;
  }
  // One pair of brackets stands for any number of dimensions, because PostgreSQL's type does not
  // record how many were declared.
  if (!f.ArrayBounds().empty()) s += "[]";
  return s;
}

inline std::string ActionLetter(TUDAction a) {
  switch (a) {
    case TUDAction::udaRestrict: return "r";
    case TUDAction::udaCascade: return "c";
    case TUDAction::udaNull: return "n";
    case TUDAction::udaDefault: return "d";
    // Leaves the switch for the final return, so "a" covers no action and also a value outside the
    // enumerators.
    case TUDAction::udaNoAction: break;
  }
  return "a";
}

// Names are joined unquoted, as string_agg does with attname on the catalogue side.
inline std::string Joined(const TKeyColumns& cols, bool with_order = false) {
  std::string s;
  for (const TKeyColumn& c : cols) {
    if (!s.empty()) s += ", ";
    s += c.Name;
    // Sort type 2 adds " desc". A column without a linked field is written as ascending, and keys
    // pass no with_order, so they never show a direction.
    if (with_order && c.Fld != nullptr && c.Fld->IndexSortType == 2) s += " desc";
  }
  return s;
}

// Needs no connection: default, generated and check texts are printed as the model holds them,
// with no normalising step here.
inline std::vector<std::string> ModelLines(const TObjs& m, TSchemaLines what) {
  auto details = [&](const std::string& comment) { return what.Details ? comment : std::string(); };
  std::vector<std::string> out;
  for (TDbObj* obj : m.Sch) out.push_back(Commented("schema " + obj->ObjName(), details(obj->Description)));
  for (TDbObj* obj : m.Viw)
    out.push_back(Commented("view " + obj->Schema() + "." + obj->ObjName(), details(obj->Description)));
  for (TDbObj* obj : m.Tbl) {
    // The cast is unchecked. It relies on the Tbl list holding nothing but TTblData; the lists
    // below are read on the same terms.
    auto* t = static_cast<TTblData*>(obj);
    const std::string table = t->Schema() + "." + t->ObjName();
    out.push_back(Commented("table " + table, details(t->Description)));
    int position = 0;
    for (const auto& f : t->Flds) {
      std::string line = "column " + table + " " + std::to_string(++position) + " " + f->ObjName();
      if (what.Details) {
        line += " " + PGTypeText(*f) + (f->Nullable ? "" : " not null");
        // The letter A has two uses: with Identity set it means an identity that is always
        // generated, without it a computed column. Both flags are needed to tell them apart.
        if (f->Generated == 'A' && !f->Identity) {
          line += " generated " + f->GeneratedAs();
        } else if (!f->FDefValue.empty()) {
          line += " default " + f->FDefValue;
        }
        // Any letter other than A gives d. Without sequence data the increment is written as "?",
        // which no catalogue line contains there, so the gap shows up in the comparison.
        if (f->Identity)
          line += std::string(" identity ") + (f->Generated == 'A' ? "a" : "d") + " by " +
                  (f->SeqData != nullptr ? f->SeqData->IncrementBy : std::string("?"));
      }
      out.push_back(Commented(line, details(f->Description)));
    }
  }
  for (TDbObj* obj : m.Ctr) {
    auto* c = static_cast<TCtrData*>(obj);
    const std::string table = c->Schema() + "." + c->TblName();
    // A constraint the user did not name is listed under its SysName, since the server has a name
    // for every constraint.
    const std::string name = c->ObjName().empty() ? c->SysName : c->ObjName();
    std::string line;
    switch (c->ctType()) {
      case TConstraintType::ctPKey: line = "pkey " + table + " " + name + " (" + Joined(c->Flds) + ")"; break;
      case TConstraintType::ctUnique:
        line = "unique " + table + " " + name + " (" + Joined(c->Flds) + ")";
        break;
      // An empty RefSchema means the table's own schema. It is filled in because the catalogue
      // side writes the schema in full.
      case TConstraintType::ctFKey:
        line = "fkey " + table + " " + name + " (" + Joined(c->Flds) + ") -> " +
               (c->RefSchema().empty() ? c->Schema() : c->RefSchema()) + "." + c->RefTblName() + " (" +
               Joined(c->RefFlds) + ") upd " + ActionLetter(c->OnUpdate) + " del " +
               ActionLetter(c->OnDelete);
        break;
      case TConstraintType::ctCheck:
        line = "check " + table + " " + name + (what.Details ? " CHECK " + c->Body : std::string());
        break;
      // Other kinds get a line that the catalogue side never writes, so they appear as a
      // difference and are not lost.
      default: line = "constraint? " + table + " " + name; break;
    }
    out.push_back(Commented(line, details(c->Description)));
  }
  // An empty IndexType adds no word, which matches the catalogue side leaving out btree.
  // Descending columns are marked, hence the true passed to Joined.
  for (TDbObj* obj : m.Idx) {
    auto* i = static_cast<TIdxData*>(obj);
    out.push_back(Commented(
        "index " + i->Schema() + "." + i->TblName + "." + i->ObjName() + (i->Unique ? " unique" : "") +
            (i->IndexType.empty() ? "" : " " + i->IndexType) + " (" + Joined(i->Flds, true) + ")",
        details(i->Description)));
  }
  // Minimum and maximum are printed as they stand, so the model has to hold them empty for the
  // defaults that Read blanks out.
  for (TDbObj* obj : m.Gnr) {
    auto* s = static_cast<TGnrData*>(obj);
    out.push_back(Commented("sequence " + s->Schema() + "." + s->ObjName() + " start " + s->StartWith +
                                " by " + s->IncrementBy + " min " + s->MinValue + " max " + s->MaxValue() +
                                " cache " + s->Cache() + " cycle " + (s->Cycle ? "t" : "f"),
                            details(s->Description)));
  }
  for (TDbObj* obj : m.Dmn) {
    auto* d = static_cast<TDmnData*>(obj);
    if (d->PGOptions.PGType) continue;  // a type (CREATE TYPE), no domain
    std::string line = "domain " + d->Schema() + "." + d->ObjName();
    if (what.Details) {
      // A domain keeps its type, default and check in a field of its own, so PGTypeText serves for
      // it as for a table's column.
      const TFldData& f = *d->fData;
      line += " " + PGTypeText(f) + (f.Nullable ? "" : " not null");
      if (!f.FDefValue.empty()) line += " default " + f.FDefValue;
      if (!f.CheckDef().empty()) line += " " + f.CtrName() + " CHECK " + f.CheckDef();
    }
    out.push_back(Commented(line, details(d->Description)));
  }
  // Has to be the same order as in Read, or equal schemas would give different lists.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace qln::test

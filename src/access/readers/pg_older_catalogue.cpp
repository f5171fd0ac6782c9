/*
 * Reads the schema of a PostgreSQL server older than version 10 from pg_catalog and files it as
 * model objects. Read drives the work: Probe first stores the catalogue ids and owner flags that
 * later queries splice into their SQL, and then each kind has its own step, in a fixed order.
 * Nearly every step composes its query from shared pieces and gives it to the reader with a
 * callback that turns one row into one object; where an object needs further rows, such as columns
 * or checks, they come over a second query while the main one stays on its row. Functions,
 * triggers, rules and views keep the server's text in Body, and ParseStoredTexts later gives those
 * texts to the parser.
 */
#include "access/readers/pg_older_catalogue.h"

#include <string>
#include <utility>
#include <vector>

#include "access/connection/connection.h"
#include "access/readers/catalogue_values.h"
#include "access/readers/pg_catalogue_rules.h"
#include "access/readers/pg_db_extract.h"
#include "access/readers/reader_texts.h"
#include "core/model/constraint.h"
#include "core/model/conversion.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/generator.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/operator.h"
#include "core/model/operator_class.h"
#include "core/model/procedure.h"
#include "core/model/rule.h"
#include "core/model/schema.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "parsers/pg/pg_sql_parser.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

namespace {

using namespace pg_catalogue;
using TLines = std::vector<std::string>;

// The schemas every query leaves out.
const std::string kSystemSchemas = "('information_schema', 'pg_catalog', 'pg_toast', 'pg_temp_1')";
// Key columns read in the row of their index or constraint.
constexpr int kKeyColumns = 16;

using catalogue_values::CrLf;
using catalogue_values::Str;
// Kept in 64 bits because catalogue ids are unsigned 32-bit numbers: one above 2147483647 would
// not fit a signed int. Callers cast down where the value is known to be small, such as a length
// or a strategy number.
std::int64_t Int(TQLNQuery& q, std::string_view aColumn) {
  return q.FieldByName(aColumn).AsInteger();
}
bool Bool(TQLNQuery& q, std::string_view aColumn) {
  return q.FieldByName(aColumn).AsBoolean();
}

// The sixteen key-column sub-selects, as one line: aAlias1 to aAlias16 are
// the names of the columns at positions 1 to 16 of the key array (int2vector
// positions count from 0).
std::string KeyFldsSubSelect(std::string_view aRelation, std::string_view aKeys, std::string_view aAlias,
                             bool aZeroBased) {
  std::string line;
  for (int i = 1; i <= kKeyColumns; ++i) {
    const std::string a = "a" + std::to_string(i);
    // With i.indrelid, i.indkey, fld and zero-based counting, i = 1 gives "(select a1.attname from
    // pg_attribute a1 where a1.attrelid = i.indrelid and a1.attnum = i.indkey[0]) as fld1". Each
    // piece begins with its comma, so the select list before it must end without one. A position
    // past the end of the array is null in SQL, so its sub-select finds no row.
    line += "\r\n ,(select " + a + ".attname from pg_attribute " + a + " where " + a +
            ".attrelid = " + std::string(aRelation) + " and " + a + ".attnum = " + std::string(aKeys) + "[" +
            std::to_string(aZeroBased ? i - 1 : i) + "]) as " + std::string(aAlias) + std::to_string(i);
  }
  return line;
}
// The key columns of the current row, up to the first empty one.
std::vector<std::string> ReadKeyFlds(TQLNQuery& q, std::string_view aAlias) {
  std::vector<std::string> names;
  for (int i = 1; i <= kKeyColumns; ++i) {
    std::string name = Str(q, std::string(aAlias) + std::to_string(i));
    // A key of two columns fills the first two positions and the third comes back empty, which
    // ends the list there. The order of the names is the order of the key.
    if (name.empty()) break;
    names.push_back(std::move(name));
  }
  return names;
}

// The next word of a blank-separated list, which loses it and its blank.
std::string NextWord(std::string& aList) {
  // From "23 25" the first call returns "23" and leaves "25"; the second returns "25" and leaves
  // nothing. An empty list gives an empty word and stays empty, so a caller may go on asking after
  // a list has run out.
  const std::size_t blank = aList.find(' ');
  std::string word = aList.substr(0, blank);
  // The last word has no blank after it. Without the test, npos + 1 would wrap to 0 and erase
  // nothing, and the loop in ExtractParams, which runs until its list is empty, would not end.
  aList.erase(0, blank == std::string::npos ? std::string::npos : blank + 1);
  return word;
}

}  // namespace

// ---- The recurring pieces

bool TPGOlderCatalogue::OldGeneration() const {
  // Chooses between two sets of catalogue columns for the steps that ask. The answer comes from
  // the server version in the model's options and not from Probe, so that option has to be set
  // before Read runs.
  return reader_.Model().PGSQLServerOptions().SQLServerVersion != TPGSQLServerVersionType::st_PostgreSQL_9x;
}

// Both branches deliver the owner under the one name rolname, which TakeOwner reads. The line
// begins with its comma, so the select list before it must end without one. The alias a comes from
// AddOwnerJoin, so a query that calls one of the two needs the other as well; with neither flag
// set, both add nothing.
void TPGOlderCatalogue::AddOwnerColumn(TLines& aLines) const {
  if (is_pg_authid_)
    aLines.push_back(", a.rolname");
  else if (is_pg_shadow_)
    aLines.push_back(", a.usename as rolname");
}

// A left join, so an object whose owner has no row in the owner table is still read, with an empty
// owner. aOwnerColumn is the id column of the catalogue being read, such as c.relowner.
void TPGOlderCatalogue::AddOwnerJoin(TLines& aLines, std::string_view aOwnerColumn,
                                     std::string_view aIndent) const {
  if (is_pg_authid_)
    aLines.push_back(std::string(aIndent) +
                     "LEFT JOIN pg_catalog.pg_authid a on a.oid = " + std::string(aOwnerColumn));
  else if (is_pg_shadow_)
    aLines.push_back(std::string(aIndent) +
                     "LEFT JOIN pg_catalog.pg_shadow a on a.usesysid = " + std::string(aOwnerColumn));
}

// Tests the same flags as AddOwnerColumn, because the row has a column rolname only when one of
// them was set as the query was composed.
void TPGOlderCatalogue::TakeOwner(TDbObj& aObj, TQLNQuery& aRow) const {
  if (is_pg_authid_ || is_pg_shadow_) aObj.SetOwnUser(Str(aRow, "rolname"));
}

// A query of its own for reads made while the reader's main query still stands on a row; opening
// them on the main query would lose that row and those after it. The caller owns the result, and a
// null one is turned into an exception here, so callers use it without a test.
std::unique_ptr<TQLNQuery> TPGOlderCatalogue::SecondQuery() const {
  std::unique_ptr<TQLNQuery> query = reader_.Connection().CreateQuery();
  if (query == nullptr) throw EDatabaseError(std::string(reader_text::kNoQuery));
  return query;
}

// ---- The driver

void TPGOlderCatalogue::Read() {
  using enum TCmpObjType;
  // The kinds the user of the reader asked for. A step whose kind is not in the set is passed
  // over, but its progress number is still reported.
  const TCmpObjSetType kinds = reader_.ExtractObjects();
  // Has to come before the other steps: they write the ids into their joins to pg_description and
  // shape their owner columns by the flags.
  Probe();
  // Schemas are read whatever kinds were chosen.
  ReadSchemas();
  // The single kind coDomain switches the whole type system on or off: conversions, domains,
  // types, operators and operator classes.
  if (kinds.Contains(coDomain)) {
    ReadConversions();
    ReadDomains();
    ReadTypes();
    ReadOperators();
    ReadOperatorClasses();
  }
  // Progress returning false ends the reading at once. What was filed up to then stays in the
  // model, and the texts are not parsed, since that is the last step.
  if (!reader_.Progress(1) || !reader_.Progress(2)) return;
  if (kinds.Contains(coGenerator)) ReadSequences();
  if (kinds.Contains(coTable)) ReadTables();
  if (!reader_.Progress(3)) return;
  if (kinds.Contains(coView)) ReadViews();
  if (!reader_.Progress(4)) return;
  if (kinds.Contains(coProcedure)) ReadFunctions();
  if (!reader_.Progress(5)) return;
  if (kinds.Contains(coTrigger)) ReadTriggers();
  if (!reader_.Progress(6)) return;
  if (kinds.Contains(coRule)) ReadRules();
  // The rules share the triggers' share of the progress.
  if (!reader_.Progress(6)) return;
  if (kinds.Contains(coIndex)) ReadIndexes();
  if (!reader_.Progress(7)) return;
  if (kinds.Contains(coPrimaryKey)) ReadConstraints('p');
  if (!reader_.Progress(8)) return;
  if (kinds.Contains(coUnique)) ReadConstraints('u');
  if (!reader_.Progress(9)) return;
  if (kinds.Contains(coForeignKey)) ReadConstraints('f');
  if (!reader_.Progress(10)) return;
  if (kinds.Contains(coCheck)) ReadConstraints('c');
  if (!reader_.Progress(11) || !reader_.Progress(12) || !reader_.Progress(13)) return;
  reader_.DoLogNextLine("Extracting dependencies...");
  // Comes after the last kind step, so that when a text is parsed the objects of every chosen kind
  // are already in the model, including those read after the text's own object.
  reader_.ParseBodies();
}

// One union query finds the ids of the catalogue tables themselves, with typ telling which table a
// row is about. They are needed because an id is unique only within its own catalogue table:
// pg_description names an object by the pair objoid and classoid, and the ids stored here are the
// classoid half. Without that half, a type could show the comment of a function that has the same
// number.
void TPGOlderCatalogue::Probe() {
  TLines lines;
  const char* const kPlain[] = {"pg_class", "pg_type", "pg_proc", "pg_constraint", "pg_namespace"};
  // These five branches can each end in "union all" without a test, because branch 6 follows them.
  for (int typ = 1; typ <= 5; ++typ) {
    lines.push_back("select cast(" + std::to_string(typ) + " as integer) as typ, c.oid");
    lines.push_back("from pg_catalog.pg_class c, pg_catalog.pg_namespace ns");
    lines.push_back("where c.relname = '" + std::string(kPlain[typ - 1]) + "' and ns.oid = c.relnamespace");
    lines.push_back("      and ns.nspname = 'pg_catalog' ");
    lines.push_back("union all");
  }
  const char* const kJoined[] = {"pg_authid",     "pg_shadow",   "pg_proc",
                                 "pg_conversion", "pg_operator", "pg_opclass"};
  // The name is found at typ - 6, so typ 9 takes kJoined[3], pg_conversion. The numbers must agree
  // with the cases of the switch below. pg_proc stands in both lists: branch 3 fetches its id and
  // branch 8 tests for a column.
  for (int typ = 6; typ <= 11; ++typ) {
    lines.push_back("select cast(" + std::to_string(typ) + " as integer) as typ, c.oid");
    lines.push_back("from pg_catalog.pg_class c");
    lines.push_back("join pg_catalog.pg_namespace ns on ns.oid = c.relnamespace");
    // Row 8 tells whether pg_proc has the column proargmodes.
    if (typ == 8) lines.push_back("join pg_catalog.pg_attribute cc on cc.attrelid = c.oid");
    lines.push_back("where c.relname = '" + std::string(kJoined[typ - 6]) +
                    "' and ns.nspname = 'pg_catalog' ");
    if (typ == 8) lines.push_back("and cc.attname = 'proargmodes' ");
    // Branch 11 is the last, and a "union all" after it would leave the statement incomplete.
    if (typ < 11) lines.push_back("union all");
  }
  // A table or column that the server lacks sends no row, so nothing in the loop would set these
  // back. They start as absent, or an earlier run's answer would remain.
  pg_authid_oid_ = 0;
  is_pg_authid_ = is_pg_shadow_ = is_pg_proargmodes_ = false;
  reader_.OpenQuery(lines);
  TQLNQuery& q = reader_.Query();
  for (; !q.Eof(); q.Next()) {
    const std::int64_t oid = Int(q, "oid");
    switch (Int(q, "typ")) {
      case 1: pg_class_oid_ = oid; break;
      case 2: pg_type_oid_ = oid; break;
      case 3: pg_proc_oid_ = oid; break;
      case 4: pg_constraint_oid_ = oid; break;
      case 5: pg_namespace_oid_ = oid; break;
      case 6: pg_authid_oid_ = oid; break;
      case 7: is_pg_shadow_ = oid != 0; break;
      // The row's presence is the answer. Queries that read the parameter modes add proargmodes to
      // their select list only when this is set, as the server would reject a column it does not
      // have.
      case 8: is_pg_proargmodes_ = true; break;
      case 9: pg_conversion_oid_ = oid; break;
      case 10: pg_operator_oid_ = oid; break;
      case 11: pg_opclass_oid_ = oid; break;
      default: break;
    }
  }
  reader_.CloseQuery();
  is_pg_authid_ = pg_authid_oid_ != 0;
  // A server with roles has both names, and there pg_shadow is a view that lists only the roles
  // that may log in. Joining it would lose the owner of an object that belongs to a group role, so
  // pg_authid is preferred.
  if (is_pg_authid_) is_pg_shadow_ = false;
}

// ---- Schemas and the type system

void TPGOlderCatalogue::ReadSchemas() {
  TLines lines = {"select ns.nspname, ns, ns.nspowner, d.description"};
  AddOwnerColumn(lines);
  lines.push_back("from pg_catalog.pg_namespace ns");
  // The classoid test stands in the join and not in the where clause, so a schema without a
  // comment stays in the result with an empty description. The other kinds' joins to
  // pg_description do the same.
  lines.push_back("left join pg_catalog.pg_description d on d.objoid = ns.oid and d.classoid = " +
                  std::to_string(pg_namespace_oid_));
  AddOwnerJoin(lines, "ns.nspowner", "   ");
  lines.push_back("where ns.nspname not in " + kSystemSchemas);
  reader_.OpenQuery(lines);
  TQLNQuery& q = reader_.Query();
  for (; !q.Eof(); q.Next()) {
    auto sch = std::make_unique<TSchData>(&reader_.Model());
    sch->SetObjName(Str(q, "nspname"));
    sch->Description = CrLf(Str(q, "description"));
    TakeOwner(*sch, q);
    // Ownership passes to the model here; the object must be complete before this call, as sch is
    // empty after it.
    reader_.AddObj(std::move(sch));
  }
  reader_.CloseQuery();
}

void TPGOlderCatalogue::ReadConversions() {
  TLines lines = {"select t.conname, s.nspname, t.condefault,",
                  "t.conproc, d.description, p.proname as conproname,",
                  "pg_encoding_to_char(t.conforencoding) as forencoding,",
                  "pg_encoding_to_char(t.contoencoding) as toencoding"};
  AddOwnerColumn(lines);
  lines.insert(lines.end(),
               {"from pg_catalog.pg_conversion t", "join pg_catalog.pg_namespace s on s.oid = t.connamespace",
                "join pg_catalog.pg_proc p on p.oid = t.conproc",
                "left join pg_catalog.pg_description d on d.objoid = t.oid and d.classoid = " +
                    std::to_string(pg_conversion_oid_)});
  AddOwnerJoin(lines, "t.conowner");
  lines.push_back("where s.nspname not in " + kSystemSchemas);
  // The shape shared by the kind steps: ReadKind is given the plural for the log, the SQL lines
  // and a callback. The callback reads the current row, builds one object and gives up its
  // ownership by returning it.
  reader_.ReadKind("conversions", lines, [this](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
    auto cnv = std::make_unique<TCnvData>(&reader_.Model());
    cnv->SetObjName(Str(q, "conname"));
    TakeOwner(*cnv, q);
    cnv->SetSchema(Str(q, "nspname"));
    cnv->Description = CrLf(Str(q, "description"));
    cnv->DefConv = Bool(q, "condefault");
    cnv->ConvFunc = Str(q, "conproname");
    // The catalogue stores encodings as numbers; the query has the server turn them into names, so
    // ForSource and ToDest hold text such as UTF8.
    cnv->ForSource = Str(q, "forencoding");
    cnv->ToDest = Str(q, "toencoding");
    return cnv;
  });
}

void TPGOlderCatalogue::ReadDomains() {
  // Two rows of pg_type meet here: t is the domain and t1 the type it is based on. The character
  // length comes from the domain's own modifier, which for varchar holds the length plus four: a
  // domain over varchar(40) stores 44, and the server function gives back 40.
  TLines lines = {"select t.oid, t.typname, t.typbasetype, t.typnotnull, t.typdefault,",
                  "pg_catalog.format_type(t.typbasetype, null) as data_type,",
                  "information_schema._pg_char_max_length(t.typbasetype, t.typtypmod) as char_length,",
                  "information_schema._pg_numeric_precision(t1.oid, t1.typtypmod) as prec,",
                  "information_schema._pg_numeric_scale(t1.oid, t1.typtypmod) as scale,",
                  "d.description, s.nspname SCHNAME"};
  AddOwnerColumn(lines);
  lines.insert(lines.end(),
               {"from pg_catalog.pg_type t", "join pg_catalog.pg_namespace s on s.oid = t.typnamespace",
                "join pg_catalog.pg_type t1 on t1.oid = t.typbasetype",
                "left join pg_catalog.pg_description d on d.objoid = t.oid and d.classoid = " +
                    std::to_string(pg_type_oid_)});
  AddOwnerJoin(lines, "t.typowner");
  lines.insert(lines.end(), {"where t.typtype = 'd' ", "and s.nspname not in " + kSystemSchemas});
  // Made once and used again for each domain. The callback holds it by reference, so it has to
  // live until ReadKind returns.
  const std::unique_ptr<TQLNQuery> checks = SecondQuery();
  reader_.ReadKind("domains", lines, [this, &checks](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
    auto dmn = std::make_unique<TDmnData>(&reader_.Model());
    dmn->SetObjName(Str(q, "typname"));
    // The alias SCHNAME is written without quotes, so the server folds it to lower case and the
    // row's column is schname.
    dmn->SetSchema(Str(q, "schname"));
    TakeOwner(*dmn, q);
    // A domain keeps its type, default, nullability and check in this inner field, so the helpers
    // that fill a table column serve here too.
    TFldData& fld = *dmn->fData;
    fld.Nullable = !Bool(q, "typnotnull");
    dmn->Description = CrLf(Str(q, "description"));
    PGFieldType(fld, Str(q, "data_type"), static_cast<int>(Int(q, "char_length")),
                static_cast<int>(Int(q, "prec")), static_cast<int>(Int(q, "scale")));
    // The default the domain was made with, as a column's.
    fld.FDefValue = ColumnDefault(Str(q, "typdefault"));
    checks->SQL() = {"select c.oid, c.contypid, c.conname, c.connamespace,", "c.contype, c.consrc",
                     "from pg_catalog.pg_constraint c", "where c.contypid=:CONTYPID and c.contype='c' "};
    // The main query is still on the domain's row, so its id can be read here and bound to the
    // second query. contype 'c' in the SQL limits the rows to checks.
    checks->ParamByName("CONTYPID").SetAsInteger(Int(q, "oid"));
    checks->Open();
    int count = 0;
    // Each round overwrites the name and text set by the round before. With three checks the third
    // one read remains and count ends at 3, which brings the warning below; with none, the field
    // keeps no check.
    for (; !checks->Eof(); checks->Next(), ++count) {
      fld.SetCtrName(Str(*checks, "conname"));
      fld.SetCheckDef(Str(*checks, "consrc"));
    }
    checks->Close();
    checks->SQL().clear();
    // The model holds one check per domain: the others are named, not lost unseen.
    if (count > 1)
      reader_.Warn("The domain " + dmn->ObjFullName() + " has " + std::to_string(count) +
                   " checks: only the last one read (" + fld.CtrName() + ") is kept.");
    return dmn;
  });
}

// Types are filed in the same class as domains, and PGOptions.PGType is what tells the two apart.
// Two sorts are read: base types, whose details are in pg_type itself, and composite types, whose
// attributes are columns of a relation.
void TPGOlderCatalogue::ReadTypes() {
  TLines lines = {"select t.typname, ns.nspname as schemaname, t.typrelid, t.typtype,",
                  "t.typinput, t.typoutput, t.typreceive, t.typsend, t.typanalyze,",
                  "t.typalign, t.typstorage, t.typdefault, t.typlen, t.typbyval, t.typdelim,",
                  "pi.proname as typ_input, po.proname as typ_output, pa.proname as typ_analyze,",
                  "pr.proname as typ_receive, ps.proname as typ_send"};
  AddOwnerColumn(lines);
  lines.insert(lines.end(),
               {"from pg_catalog.pg_type t", "join pg_catalog.pg_namespace ns on ns.oid = t.typnamespace",
                "left join pg_catalog.pg_class c on c.oid = t.typrelid",
                "left join pg_catalog.pg_proc pi on pi.oid = t.typinput",
                "left join pg_catalog.pg_proc po on po.oid = t.typoutput",
                "left join pg_catalog.pg_proc pr on pr.oid = t.typreceive",
                "left join pg_catalog.pg_proc ps on ps.oid = t.typsend",
                "left join pg_catalog.pg_proc pa on pa.oid = t.typanalyze"});
  AddOwnerJoin(lines, "t.typowner");
  // typelem = 0 keeps out the array type that the server makes beside each type. relkind 'c'
  // admits a composite type made on its own, while the row type that belongs to a table points to
  // a relation of kind 'r' and is left out.
  lines.insert(lines.end(),
               {"where ns.nspname not in " + kSystemSchemas,
                "and ((t.typrelid = 0 and t.typtype = 'b' and t.typelem = 0) or (c.relkind = 'c'))"});
  // For the attributes of composite types: ExtractFlds runs them here while the main query stays
  // on the type's row.
  const std::unique_ptr<TQLNQuery> attributes = SecondQuery();
  reader_.ReadKind("types", lines, [this, &attributes](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
    auto type = std::make_unique<TDmnData>(&reader_.Model());
    TPGTypeOptions& o = type->PGOptions;
    o.PGType = true;
    type->SetObjName(Str(q, "typname"));
    type->SetSchema(Str(q, "schemaname"));
    TakeOwner(*type, q);
    const std::string kind = Str(q, "typtype");
    if (kind == "b") {
      // "-" names no function.
      auto function = [&q](std::string_view column) {
        std::string name = Str(q, column);
        return name == "-" ? std::string() : name;
      };
      o.Input = function("typ_input");
      o.Output = function("typ_output");
      o.Receive = function("typ_receive");
      o.Send = function("typ_send");
      o.Analyze = function("typ_analyze");
      const std::string align = Str(q, "typalign");
      if (align == "c") o.Alignment = TDBFieldType::iftChar;
      if (align == "s") o.Alignment = TDBFieldType::iftInt2;
      if (align == "i") o.Alignment = TDBFieldType::iftInt4;
      if (align == "d") o.Alignment = TDBFieldType::iftDouble;
      o.Default = Str(q, "typdefault");
      // The server writes -1 here for a type of variable length, and the number is kept as it is,
      // so the target has to be signed.
      o.InternalLength = static_cast<std::int32_t>(Int(q, "typlen"));
      o.PassedByValue = Bool(q, "typbyval");
      // A comma is the server's default delimiter, so only a different one is recorded.
      if (const std::string delim = Str(q, "typdelim"); delim != ",") o.Delimiter = delim;
      const std::string storage = Str(q, "typstorage");
      o.Storage = storage == "p" ? "plain" : storage == "x" ? "extended" : "";
    } else if (kind == "c") {
      // typrelid is the id of the relation behind the composite type. ExtractFlds recognises the
      // owner as a TDmnData and puts the attributes into PGOptions.Flds.
      ExtractFlds(*attributes, *type, Int(q, "typrelid"));
    }
    return type;
  });
}

void TPGOlderCatalogue::ReadOperators() {
  // Read once and captured by the callback, so the select list, the joins and the reading of the
  // row all follow the same answer.
  const bool old = OldGeneration();
  TLines lines = {"select o.oprname, s.nspname, d.description, o.oprkind, o.oprcanhash,",
                  "o.oprleft, o.oprright, o.oprresult, o.oprcode, o.oprrest, o.oprjoin,",
                  "p1.proname as opr_code, p2.proname as opr_rest, p3.proname as opr_join,",
                  "t1.typname as opr_left, t2.typname as opr_right, t3.typname as opr_result,",
                  "o1.oprname as opr_com, o2.oprname as opr_negate"};
  // Sort operators went with 8.3's catalogue.
  if (old)
    lines.insert(lines.end(), {", o3.oprname as opr_lsortop, o4.oprname as opr_rsortop,",
                               "o5.oprname as opr_ltcmpop, o6.oprname as opr_gtcmpop"});
  AddOwnerColumn(lines);
  // Functions, types and partner operators are ids in the catalogue, and 0 means none. The left
  // joins turn them into names and keep the row when there is no match: a prefix operator has
  // oprleft 0 and comes out with an empty LeftArg.
  lines.insert(lines.end(),
               {"from pg_catalog.pg_operator o", "join pg_catalog.pg_namespace s on s.oid = o.oprnamespace",
                "left join pg_catalog.pg_description d on d.objoid = o.oid and d.classoid = " +
                    std::to_string(pg_operator_oid_),
                "left join pg_catalog.pg_proc p1 on p1.oid = o.oprcode",
                "left join pg_catalog.pg_proc p2 on p2.oid = o.oprrest",
                "left join pg_catalog.pg_proc p3 on p3.oid = o.oprjoin",
                "left join pg_catalog.pg_type t1 on t1.oid = o.oprleft",
                "left join pg_catalog.pg_type t2 on t2.oid = o.oprright",
                "left join pg_catalog.pg_type t3 on t3.oid = o.oprresult",
                "left join pg_catalog.pg_operator o1 on o1.oid = o.oprcom",
                "left join pg_catalog.pg_operator o2 on o2.oid = o.oprnegate"});
  // Supplies the aliases o3 to o6 which the select list names under the same condition. A change
  // to one of the two tests needs the same change in the other, or the query names a table it does
  // not join.
  if (old)
    lines.insert(lines.end(), {"left join pg_catalog.pg_operator o3 on o3.oid = o.oprlsortop",
                               "left join pg_catalog.pg_operator o4 on o4.oid = o.oprrsortop",
                               "left join pg_catalog.pg_operator o5 on o5.oid = o.oprltcmpop",
                               "left join pg_catalog.pg_operator o6 on o6.oid = o.oprgtcmpop"});
  AddOwnerJoin(lines, "o.oprowner");
  lines.push_back("where s.nspname not in " + kSystemSchemas);
  reader_.ReadKind("operators", lines, [this, old](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
    auto opr = std::make_unique<TOprData>(&reader_.Model());
    opr->SetObjName(Str(q, "oprname"));
    TakeOwner(*opr, q);
    opr->SetSchema(Str(q, "nspname"));
    opr->Description = CrLf(Str(q, "description"));
    opr->LeftArg = Str(q, "opr_left");
    opr->RightArg = Str(q, "opr_right");
    opr->Commutator = Str(q, "opr_com");
    opr->Negator = Str(q, "opr_negate");
    opr->Proc = Str(q, "opr_code");
    opr->Restrict = Str(q, "opr_rest");
    opr->Join = Str(q, "opr_join");
    // These four columns are in the row only when the older select list was used.
    if (old) {
      opr->Sort1 = Str(q, "opr_lsortop");
      opr->Sort2 = Str(q, "opr_rsortop");
      opr->LtCmp = Str(q, "opr_ltcmpop");
      opr->GtCmp = Str(q, "opr_gtcmpop");
    }
    return opr;
  });
}

void TPGOlderCatalogue::ReadOperatorClasses() {
  // The column for the access method has one name per generation. The select list gives both the
  // alias opcmethod, while the join has to use the real name.
  const bool old = OldGeneration();
  TLines lines = {"select o.oid, o.opcname, s.nspname, d.description,",
                  old ? "o.opcamid opcmethod," : "o.opcmethod opcmethod,", "am.amname,",
                  "o.opcintype, o.opckeytype, t1.typname as opc_intype, t2.typname as opc_keytype,",
                  "o.opcdefault"};
  AddOwnerColumn(lines);
  lines.insert(lines.end(),
               {"from pg_catalog.pg_opclass o", "join pg_catalog.pg_namespace s on s.oid = o.opcnamespace",
                old ? "join pg_catalog.pg_am am on am.oid = o.opcamid"
                    : "join pg_catalog.pg_am am on am.oid = o.opcmethod",
                "left join pg_catalog.pg_description d on d.objoid = o.oid and d.classoid = " +
                    std::to_string(pg_opclass_oid_),
                "left join pg_catalog.pg_type t1 on t1.oid = o.opcintype",
                "left join pg_catalog.pg_type t2 on t2.oid = o.opckeytype"});
  AddOwnerJoin(lines, "o.opcowner");
  lines.push_back("where s.nspname not in " + kSystemSchemas);
  // Two extra queries are needed, because three are open at once: the main one on the class,
  // members on one of its functions, and types on a parameter's type inside ExtractParams.
  const std::unique_ptr<TQLNQuery> members = SecondQuery();
  const std::unique_ptr<TQLNQuery> types = SecondQuery();
  reader_.ReadKind("operator classes", lines, [&](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
    auto opc = std::make_unique<TOpcData>(&reader_.Model());
    opc->SetObjName(Str(q, "opcname"));
    TakeOwner(*opc, q);
    opc->SetSchema(Str(q, "nspname"));
    opc->Description = CrLf(Str(q, "description"));
    opc->DefOpClass = Bool(q, "opcdefault");
    opc->IdxMethod = Str(q, "amname");
    opc->ForType = Str(q, "opc_intype");
    // opckeytype is 0 when the index stores the same type as the class's input. The left join then
    // finds nothing, and Storage stays empty instead of repeating ForType.
    opc->Storage = Str(q, "opc_keytype");
    // Written into the text of both member queries below as a number, so they need no parameter.
    const std::string oid = std::to_string(Int(q, "oid"));

    members->SQL() = {"select o.amopstrategy, o.amopopr, op.oprname, o.amopreqcheck,",
                      "t1.typname as opr_left, t2.typname as opr_right",
                      "from pg_catalog.pg_amop o",
                      "left join pg_catalog.pg_operator op on op.oid = o.amopopr",
                      "left join pg_catalog.pg_type t1 on t1.oid = op.oprleft",
                      "left join pg_catalog.pg_type t2 on t2.oid = op.oprright",
                      "where o.amopclaid = " + oid,
                      "order by o.amopstrategy"};
    members->Open();
    for (; !members->Eof(); members->Next()) {
      TOpcOprData& member =
          opc->AddOperator(static_cast<int>(Int(*members, "amopstrategy")), Str(*members, "oprname"),
                           Str(*members, "opr_left"), Str(*members, "opr_right"));
      // AddOperator hands back a reference to the entry, so the flag is set on that entry after it
      // was added.
      member.ReCheck = Bool(*members, "amopreqcheck");
    }
    members->Close();

    // The same query object is used a second time, now for the support functions. Its operator
    // rows have been read and closed by this point.
    TLines function_lines = {"select o.amprocnum, o.amproc, p.proname, o.amprocsubtype,",
                             "t1.typname as proc_subtype,",
                             "array_to_string(p.proargnames, cast(' ' as text)) as argnames,"};
    if (is_pg_proargmodes_)
      function_lines.push_back("array_to_string(p.proargmodes, cast(' ' as text)) as argmodes,");
    function_lines.insert(function_lines.end(),
                          {"p.proargtypes as argtypes", "from pg_catalog.pg_amproc o",
                           "left join pg_catalog.pg_proc p on p.oid = o.amproc",
                           "left join pg_catalog.pg_type t1 on t1.oid = o.amprocsubtype",
                           "where o.amopclaid = " + oid, "order by o.amprocnum"});
    members->SQL() = function_lines;
    members->Open();
    for (; !members->Eof(); members->Next()) {
      // The member names its function by the parameter types, so the link
      // to the function holds whether its arguments have names or not.
      std::vector<std::string> param_types;
      // The vector returned by ExtractParams lives until the loop ends. Only the type texts are
      // taken from it; the fields themselves are dropped with it.
      for (const std::unique_ptr<TFldData>& p :
           ExtractParams(*types, is_pg_proargmodes_ ? Str(*members, "argmodes") : std::string(),
                         Str(*members, "argnames"), Str(*members, "argtypes")))
        param_types.push_back(p->TypeDef());
      opc->AddFunction(static_cast<int>(Int(*members, "amprocnum")), Str(*members, "proname"),
                       std::move(param_types));
    }
    members->Close();
    // Leaves the query empty, so the next class starts from a clear text.
    members->SQL().clear();
    return opc;
  });
}

// Takes three blank-separated lists apart in step. Types "23 25" with names "id" and no modes give
// two parameters: the first is called id, the second has no name, and both keep the field's own
// InOut. The lists are taken by value because NextWord eats them. aQuery must not be the query
// that the lists are being read from, since it is closed and opened for each type.
std::vector<std::unique_ptr<TFldData>> TPGOlderCatalogue::ExtractParams(TQLNQuery& aQuery, std::string aModes,
                                                                        std::string aNames,
                                                                        std::string aTypes) {
  // One parameter per type: names and modes are optional and may be fewer.
  std::vector<std::unique_ptr<TFldData>> params;
  while (!aTypes.empty()) {
    const std::string type = NextWord(aTypes);
    const std::string name = NextWord(aNames);
    const std::string mode = NextWord(aModes);
    // Two blanks in a row would make an empty word, on which std::stoll throws. Id 0 is used in
    // its place; no type has it, so the field is left without a type.
    std::unique_ptr<TFldData> fld = ParamByTypeOID(aQuery, type.empty() ? 0 : std::stoll(type));
    CheckSerial(*fld);
    fld->SetObjName(name);
    // An absent or unknown mode yields ioUnknown, and the field then keeps the value it was made
    // with.
    if (const TParamInOutType io = ParamMode(mode); io != TParamInOutType::ioUnknown) fld->InOut = io;
    params.push_back(std::move(fld));
  }
  // Closes the result but keeps the SQL, which ParamByTypeOID uses again at the next call.
  aQuery.Close();
  return params;
}

std::unique_ptr<TFldData> TPGOlderCatalogue::ParamByTypeOID(TQLNQuery& aQuery, std::int64_t aTypeOid) {
  auto fld = std::make_unique<TFldData>(&reader_.Model());
  // The result of the previous call may still be open; it is closed before the parameter is
  // changed and the query opened again.
  aQuery.Close();
  // The text is set at the first call, and later calls change only the id. A query passed here
  // must therefore be kept for this purpose: any other SQL found in it would be run as it stands.
  if (aQuery.SQL().empty())
    aQuery.SQL() = {"select t.oid, t.typtypmod, t.typname,",
                    "pg_catalog.format_type(t.oid, null) as data_type,",
                    "information_schema._pg_char_max_length(t.oid, t.typtypmod) as char_length,",
                    "information_schema._pg_numeric_precision(t.oid, t.typtypmod) as prec,",
                    "information_schema._pg_numeric_scale(t.oid, t.typtypmod) as scale,",
                    "t.typnotnull as is_notnull, t.typdefault",
                    "from pg_catalog.pg_type t",
                    "where t.oid = :OID"};
  aQuery.ParamByName("OID").SetAsInteger(aTypeOid);
  aQuery.Open();
  // An id without a row gives back a field with no type set, and not null, so callers can use the
  // result without a test. The type goes in under its catalogue name: id 23 arrives as int4.
  if (!aQuery.Eof())
    PGFieldType(*fld, Str(aQuery, "typname"), static_cast<int>(Int(aQuery, "char_length")),
                static_cast<int>(Int(aQuery, "prec")), static_cast<int>(Int(aQuery, "scale")));
  return fld;
}

// ---- Sequences, tables and views

void TPGOlderCatalogue::ReadSequences() {
  // Works in two passes. The first files every sequence from pg_class; the second selects from
  // each sequence itself, because on these servers its increment, limits and cache are stored in
  // the sequence's own row. The passes cannot be merged, as both use the reader's main query, and
  // opening a sequence inside the first loop would lose the remaining rows.
  reader_.LogExtracting("sequences");
  reader_.OpenQuery(
      {" SELECT n.nspname AS schemaname, c.relname AS SEQNAME, pg_get_userbyid(c.relowner) AS seqowner", " ",
       " FROM pg_catalog.pg_class c", " LEFT JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace",
       " WHERE c.relkind = 'S' ", " AND n.nspname not in " + kSystemSchemas});
  TQLNQuery& q = reader_.Query();
  // Pointers for the second pass only; the objects belong to the model once they are filed.
  std::vector<TGnrData*> read;
  for (; !q.Eof(); q.Next()) {
    auto seq = std::make_unique<TGnrData>(&reader_.Model());
    seq->SetObjName(Str(q, "seqname"));
    // The owner's name comes from pg_get_userbyid in this query, so this step does not depend on
    // the owner flags.
    seq->SetOwnUser(Str(q, "seqowner"));
    seq->SetSchema(Str(q, "schemaname"));
    // Gives the object away and returns the filed one, or null when there is none to go on with.
    // Only filed sequences are asked for their values.
    if (auto* filed = static_cast<TGnrData*>(reader_.AddReadObj(std::move(seq)))) read.push_back(filed);
    DoProcessMessages();
    if (reader_.StopRequested()) break;
  }
  reader_.CloseQuery();
  for (TGnrData* seq : read) {
    // Tested before the next query is opened, so a stop costs no further statement. Sequences not
    // reached stay in the model without their values.
    if (reader_.StopRequested()) return;
    reader_.OpenQuery({"SELECT * FROM " + seq->ObjFullName()});
    if (!q.Eof()) {
      // The values as text: a bigint sequence does not fit 32 bits.
      ApplySequenceValues(*seq, {Str(q, "start_value"), Str(q, "increment_by"), Str(q, "min_value"),
                                 Str(q, "max_value"), Str(q, "cache_value"), Bool(q, "is_cycled")});
    }
    // Closed for each sequence, since the next round opens the same query with another text.
    reader_.CloseQuery();
  }
}

// The FROM clause shared by tables and views: c is the relation, n its schema, t its tablespace, d
// its comment. Comments on columns have the same objoid as the table's and carry the column number
// in objsubid, so without the test for 0 a table with a comment and three commented columns would
// come out four times. The owner join is included, so callers add the owner column but not the
// join.
void TPGOlderCatalogue::AddRelationJoins(TLines& aLines) const {
  aLines.insert(
      aLines.end(),
      {"   FROM pg_catalog.pg_class c", "   LEFT JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace",
       "   LEFT JOIN pg_catalog.pg_tablespace t ON t.oid = c.reltablespace",
       "   LEFT JOIN pg_catalog.pg_description d ON d.objoid = c.oid",
       "                                            and (d.objsubid = 0 or d.objsubid is null)",
       "                                            and d.classoid = " + std::to_string(pg_class_oid_)});
  AddOwnerJoin(aLines, "c.relowner");
}

void TPGOlderCatalogue::ReadTables() {
  TLines lines = {
      " SELECT n.nspname AS schemaname, c.relname AS tablename, pg_get_userbyid(c.relowner) AS tableowner,",
      "        t.spcname AS \"tablespace\", c.relhasindex AS hasindexes, c.relhasrules AS hasrules,",
      // reltriggers went with 8.4's catalogue.
      OldGeneration() ? "        c.reltriggers > 0 AS hastriggers,"
                      : "        c.relhastriggers AS hastriggers,",
      "        c.oid, d.description, c.relhasoids"};
  AddOwnerColumn(lines);
  AddRelationJoins(lines);
  lines.insert(lines.end(), {"  WHERE c.relkind = 'r' ", "  AND n.nspname not in " + kSystemSchemas});
  // The owner is taken from the owner table joined, as for every other kind;
  // the query's tableowner is not read.
  const std::unique_ptr<TQLNQuery> columns = SecondQuery();
  reader_.ReadKind("tables", lines, [this, &columns](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
    auto tbl = std::make_unique<TTblData>(&reader_.Model());
    tbl->SetObjName(Str(q, "tablename"));
    TakeOwner(*tbl, q);
    tbl->SetSchema(Str(q, "schemaname"));
    tbl->Description = CrLf(Str(q, "description"));
    // Read from relhasoids, which the catalogue of these servers still has.
    tbl->WithOids = Bool(q, "relhasoids");
    // Runs on the second query while the main one waits on the table's row. The table has its name
    // by now, which ExtractFlds copies into each column.
    ExtractFlds(*columns, *tbl, Int(q, "oid"));
    return tbl;
  });
}

// Serves tables, views and composite types alike: all three are relations with rows in
// pg_attribute, and the class of aOwner decides where the fields go. It expects a closed query
// that it may overwrite, and leaves it closed and empty. aOwner must have its name before the
// call.
void TPGOlderCatalogue::ExtractFlds(TQLNQuery& aQuery, TDbObj& aOwner, std::int64_t aRelOid) {
  aQuery.SetParamCheck(false);
  // System columns such as ctid have negative numbers, so attnum >= 1 leaves them out. A dropped
  // column keeps its row and its number, so it has to be filtered by attisdropped. The order by
  // attnum gives the columns in the order the table declares them, with gaps where one was
  // dropped. The comment is matched by table id and column number together.
  aQuery.SQL() = {"select a.attname AS column_name, a.atttypid, a.atttypmod,",
                  "pg_catalog.format_type(a.atttypid, null) as data_type,",
                  "information_schema._pg_char_max_length(a.atttypid, a.atttypmod) as char_length,",
                  "information_schema._pg_numeric_precision(a.atttypid, a.atttypmod) as prec,",
                  "information_schema._pg_numeric_scale(a.atttypid, a.atttypmod) as scale,",
                  "ad.adsrc, a.attnotnull as is_notnull, d.description",
                  "from pg_attribute a",
                  "join pg_type t on t.oid = a.atttypid",
                  "left join pg_attrdef ad on ad.adrelid = a.attrelid and ad.adnum = a.attnum",
                  "left join pg_description d on d.objoid = a.attrelid and d.objsubid = a.attnum",
                  "                              and d.classoid = " + std::to_string(pg_class_oid_),
                  "where a.attrelid = " + std::to_string(aRelOid) + " and a.attnum >= 1",
                  "and not a.attisdropped",
                  "order by a.attnum"};
  aQuery.Open();
  for (; !aQuery.Eof(); aQuery.Next()) {
    auto fld = std::make_unique<TFldData>(&reader_.Model());
    fld->OwnName = aOwner.ObjName();
    // A plain pointer back to the owner. It stays valid when the owner is returned as a
    // unique_ptr, because moving the pointer does not move the object.
    fld->OwnObj = &aOwner;
    fld->SetObjName(Str(aQuery, "column_name"));
    fld->Description = CrLf(Str(aQuery, "description"));
    fld->Nullable = !Bool(aQuery, "is_notnull");
    fld->FDefValue = ColumnDefault(Str(aQuery, "adsrc"));
    PGFieldType(*fld, Str(aQuery, "data_type"), static_cast<int>(Int(aQuery, "char_length")),
                static_cast<int>(Int(aQuery, "prec")), static_cast<int>(Int(aQuery, "scale")));
    // The server stores a serial column as an integer column whose default calls nextval, so this
    // comes after both the type and the default have been set.
    CheckSerial(*fld);
    // Each branch hands the field over to the owner. For an owner of any other class no branch
    // takes it, and it is destroyed at the end of the round.
    if (auto* table = dynamic_cast<TTblData*>(&aOwner))
      table->AddFld(std::move(fld));
    else if (auto* view = dynamic_cast<TViwData*>(&aOwner))
      view->AddFld(std::move(fld));
    else if (auto* type = dynamic_cast<TDmnData*>(&aOwner))
      type->PGOptions.Flds.push_back(std::move(fld));
  }
  aQuery.Close();
  aQuery.SQL().clear();
}

void TPGOlderCatalogue::ReadViews() {
  // pg_get_viewdef returns the select alone, without a CREATE VIEW header, and that is what Body
  // holds.
  TLines lines = {" SELECT n.nspname AS schemaname, c.relname AS tablename,",
                  "        pg_get_userbyid(c.relowner) AS tableowner,",
                  "        t.spcname AS \"tablespace\", d.description,",
                  "        c.oid, pg_catalog.pg_get_viewdef(c.oid) as view_def"};
  AddOwnerColumn(lines);
  AddRelationJoins(lines);
  lines.insert(lines.end(), {"  WHERE c.relkind = 'v'", "  AND n.nspname not in " + kSystemSchemas});
  const std::unique_ptr<TQLNQuery> columns = SecondQuery();
  reader_.ReadKind("views", lines, [this, &columns](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
    auto viw = std::make_unique<TViwData>(&reader_.Model());
    viw->SetObjName(Str(q, "tablename"));
    TakeOwner(*viw, q);
    viw->SetSchema(Str(q, "schemaname"));
    viw->Body = Trim(Str(q, "view_def"));
    viw->Description = CrLf(Str(q, "description"));
    // A view's columns come from the catalogue like a table's, so their names and types are known
    // before its select is parsed.
    ExtractFlds(*columns, *viw, Int(q, "oid"));
    return viw;
  });
}

// ---- Functions, triggers and rules: the parser reads their texts

void TPGOlderCatalogue::ReadFunctions() {
  // The select list is built in parts around the optional argmodes line. The part before it ends
  // with a comma and the part after it does not, because AddOwnerColumn brings its own.
  TLines lines = {"select p.proname, p.prosrc, ns.nspname, l.lanname, p.provolatile,",
                  "p.proisstrict, p.pronargs, p.proretset, p.probin,", "p.prorettype,",
                  "array_to_string(p.proargnames, cast(' ' as text)) as argnames,"};
  if (is_pg_proargmodes_) lines.push_back("array_to_string(p.proargmodes, cast(' ' as text)) as argmodes,");
  lines.push_back("p.proargtypes as argtypes, pg_catalog.pg_get_functiondef(p.oid) as func_defn");
  AddOwnerColumn(lines);
  lines.insert(lines.end(),
               {"from pg_catalog.pg_proc p", "join pg_catalog.pg_namespace ns on ns.oid = p.pronamespace",
                "left join pg_catalog.pg_language l on l.oid = p.prolang"});
  AddOwnerJoin(lines, "p.proowner");
  lines.push_back("where ns.nspname not in " + kSystemSchemas);
  reader_.ReadKind("functions", lines, [this](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
    auto fn = std::make_unique<TPrcData>(&reader_.Model());
    fn->Func = true;
    fn->SetObjName(Str(q, "proname"));
    fn->SetSchema(Str(q, "nspname"));
    TakeOwner(*fn, q);
    fn->Language = Str(q, "lanname");
    std::string source = CrLf(Str(q, "prosrc"));
    // Drops one semicolon if it is the very last character, so "BEGIN ... END;" becomes "BEGIN ...
    // END". This text reaches the model only when the server gives no full definition.
    if (source.ends_with(';')) source.pop_back();
    // A "-" in probin stands for no object file, so it is not stored as a name.
    if (const std::string file = Str(q, "probin"); file != "-") fn->ObjFile = file;
    const std::string volatility = Str(q, "provolatile");
    // Volatile functions are the server's default, so the letter for them sets nothing and the
    // field stays as it was made.
    if (volatility == "i") fn->Volatile = "IMMUTABLE";
    if (volatility == "s") fn->Volatile = "STABLE";
    fn->ProcStrict = Bool(q, "proisstrict");
    fn->RetSetOf = Bool(q, "proretset");
    // The whole definition when the server writes one: the parser fills the
    // parameters, result and options from its header, the body from its AS.
    const std::string definition = Trim(CrLf(Str(q, "func_defn")));
    fn->Body = definition.empty() ? source : definition;
    return fn;
  });
}

void TPGOlderCatalogue::ReadTriggers() {
  // The server makes its own triggers to enforce a foreign key, and on those tgconstrrelid holds
  // the id of the other table. They come with the constraint, so only rows with 0 or null there
  // are read.
  reader_.ReadKind(
      "triggers",
      {"select t.tgname, t.tgtype, tb.relname,", "pg_catalog.pg_get_triggerdef(t.oid) as trg_defn",
       "from pg_catalog.pg_trigger t", "join pg_catalog.pg_class tb on tb.oid = t.tgrelid",
       "join pg_catalog.pg_namespace ns on ns.oid = tb.relnamespace",
       "where ns.nspname not in " + kSystemSchemas, "and (t.tgconstrrelid = 0 or t.tgconstrrelid is Null)"},
      [this](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
        auto trg = std::make_unique<TTrgData>(&reader_.Model());
        trg->SetObjName(Str(q, "tgname"));
        trg->SetOwnName(Str(q, "relname"));
        // A sum of bits: 1 for each row, 2 before, 4 insert, 8 delete, 16 update. A value of 29 is
        // 1 + 4 + 8 + 16, a row trigger after insert, delete or update; 7 is 1 + 2 + 4, a row
        // trigger before insert.
        const std::int64_t type = Int(q, "tgtype");
        trg->ForEachRow = (type & 1) != 0;
        trg->ForEachStatement = !trg->ForEachRow;
        trg->BefAft = (type & 2) != 0 ? TBefAftType::baBefore : TBefAftType::baAfter;
        if ((type & 4) != 0) trg->InsUpdDel.Include(TInsUpdDelType::iudInsert);
        if ((type & 8) != 0) trg->InsUpdDel.Include(TInsUpdDelType::iudDelete);
        if ((type & 16) != 0) trg->InsUpdDel.Include(TInsUpdDelType::iudUpdate);
        // The full CREATE TRIGGER statement, which ParseStoredTexts gives to the parser later. The
        // fields above are set from the catalogue without waiting for it.
        trg->Body = Trim(CrLf(Str(q, "trg_defn")));
        return trg;
      });
}

void TPGOlderCatalogue::ReadRules() {
  // A view's select is itself stored as a rule named _RETURN. ReadViews has already taken it, so
  // it is excluded here.
  reader_.ReadKind(
      "rules",
      {"select r.oid, r.rulename, r.ev_class, r.ev_type,",
       "r.ev_enabled, r.is_instead, r.ev_qual, r.ev_action, c.relname,",
       "pg_catalog.pg_get_ruledef(r.oid) rule_defn, n.nspname SCHNAME", "from pg_catalog.pg_rewrite r",
       "left join pg_catalog.pg_class c on c.oid=r.ev_class",
       "LEFT JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace", " where r.rulename <> '_RETURN' ",
       "  AND n.nspname not in " + kSystemSchemas, "order by r.rulename"},
      [this](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
        auto rul = std::make_unique<TRulData>(&reader_.Model());
        rul->SetObjName(Str(q, "rulename"));
        rul->TblName = Str(q, "relname");
        rul->SetSchema(Str(q, "schname"));
        // The server numbers the events 1 select, 2 update, 3 insert, 4 delete. This is a plain
        // number and not a sum of bits as for triggers, so a rule has exactly one event.
        switch (Int(q, "ev_type")) {
          case 1: rul->Event = TInsUpdDelType::iudSelect; break;
          case 2: rul->Event = TInsUpdDelType::iudUpdate; break;
          case 3: rul->Event = TInsUpdDelType::iudInsert; break;
          case 4: rul->Event = TInsUpdDelType::iudDelete; break;
          default: break;
        }
        // A rule that runs in addition to the statement leaves Action as it was made.
        if (Bool(q, "is_instead")) rul->Action = "INSTEAD";
        rul->Body = Trim(CrLf(Str(q, "rule_defn")));
        return rul;
      });
}

// Goes through the four kinds whose Body holds text written by the server and lets the parser read
// each object in turn. The objects are already in the model and stay there; they are passed by
// pointer.
void TPGOlderCatalogue::ParseStoredTexts(TPGSQLParser& aParser) {
  TCustomObjs& model = reader_.Model();
  // The braces hold the addresses of the model's lists, so no list is copied. The order is
  // functions, triggers, rules, views.
  for (TObjList* list : {&model.Prc, &model.Trg, &model.Rul, &model.Viw}) {
    for (TDbObj* obj : *list) {
      aParser.ParseObjText(obj);
      // Gives pending messages a turn after each object, as parsing a large schema takes a while.
      DoProcessMessages();
    }
  }
}

// ---- Indexes and constraints

void TPGOlderCatalogue::ReadIndexes() {
  // indkey is an int2vector, whose positions count from 0, hence the true passed to
  // KeyFldsSubSelect. The index of a primary key is excluded, since the key is read as a
  // constraint.
  reader_.ReadKind("indexes",
                   {"select ic.relname as index_name, tc.relname as table_name, i.indnatts,",
                    "i.indisunique, i.indisprimary, i.indisclustered, i.indkey,",
                    "i.indexrelid, i.indrelid, ic.relam, am.amname, n.nspname",
                    KeyFldsSubSelect("i.indrelid", "i.indkey", "fld", true), "from pg_index i",
                    "join pg_class ic on ic.oid = indexrelid", "join pg_class tc on tc.oid = indrelid",
                    // An index named like a constraint is the constraint's.
                    "left join pg_constraint c on c.conname = ic.relname",
                    "left join pg_catalog.pg_am am on am.oid = ic.relam",
                    "join pg_catalog.pg_namespace n on n.oid = tc.relnamespace", "where (not i.indisprimary)",
                    " and c.conname is null", "and n.nspname not in " + kSystemSchemas,
                    " and tc.relname not like 'pg\\\\_%' ", "order by ic.relname"},
                   [this](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
                     auto idx = std::make_unique<TIdxData>(&reader_.Model());
                     idx->SetObjName(Str(q, "index_name"));
                     idx->TblName = Str(q, "table_name");
                     // The query takes the schema from the table, which serves for the index too:
                     // the server keeps an index in the schema of its table.
                     idx->SetSchema(Str(q, "nspname"));
                     idx->Unique = Bool(q, "indisunique");
                     // btree is the server's default method, so only another one, such as gin or
                     // hash, is recorded.
                     if (const std::string method = Str(q, "amname"); method != "btree")
                       idx->IndexType = method;
                     // These servers keep no order per column: each is its name alone.
                     for (const std::string& name : ReadKeyFlds(q, "fld")) idx->Flds.Add(name);
                     return idx;
                   });
}

void TPGOlderCatalogue::ReadConstraints(char aKind) {
  // One routine for four kinds. aKind is the letter the server uses in contype: it selects the
  // columns here and is written into the where clause below. Read passes 'p', 'u', 'f' and 'c',
  // and the last of these is served by the default branch.
  std::string_view plural;
  TConstraintType type = TConstraintType::ctPKey;
  TLines lines;
  // Each select list has to end without a comma, because KeyFldsSubSelect begins each of its
  // columns with one.
  switch (aKind) {
    case 'p':
      plural = "primary keys";
      lines = {"select c.oid, c.conname, t1.relname, c.conrelid,", "n.nspname"};
      break;
    case 'u':
      plural = "unique constraints";
      type = TConstraintType::ctUnique;
      lines = {"select c.oid, c.conname, t1.relname, c.conrelid, n.nspname"};
      break;
    case 'f':
      plural = "foreign keys";
      type = TConstraintType::ctFKey;
      lines = {"select c.oid, c.conname, t1.relname, c.conrelid,",
               "t2.relname as relfname, c.confrelid, n.nspname,",
               "c.confupdtype, c.confdeltype, c.confmatchtype"};
      break;
    default:
      plural = "check constraints";
      type = TConstraintType::ctCheck;
      lines = {"select c.oid, c.conname, t1.relname, c.conrelid, c.consrc,", "n.nspname"};
      break;
  }
  const bool foreign = type == TConstraintType::ctFKey;
  // conkey is an ordinary array that counts from 1, unlike indkey, hence the false. A conkey of
  // {3,1} gives fld1 the name of column 3 and fld2 that of column 1, so the key's own order is
  // kept.
  lines.push_back(KeyFldsSubSelect("c.conrelid", "c.conkey", "fld", false));
  // The referenced columns are looked up in the other table, under the prefix ffld so that they do
  // not clash with the key's own.
  if (foreign) lines.push_back(KeyFldsSubSelect("c.confrelid", "c.confkey", "ffld", false));
  // A check on a domain has conrelid 0, so this inner join leaves it out. Such checks are read by
  // ReadDomains.
  lines.insert(lines.end(),
               {"from pg_catalog.pg_constraint c", "join pg_catalog.pg_class t1 on t1.oid = c.conrelid"});
  // Supplies t2 for relfname, which only the foreign-key select list names.
  if (foreign) lines.push_back("join pg_catalog.pg_class t2 on t2.oid = c.confrelid");
  lines.insert(lines.end(), {"join pg_catalog.pg_namespace n on n.oid = t1.relnamespace",
                             "where c.contype = '" + std::string(1, aKind) + "' ",
                             "and n.nspname not in " + kSystemSchemas});
  reader_.ReadKind(plural, lines, [this, type, foreign](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
    auto ctr = std::make_unique<TCtrData>(&reader_.Model());
    ctr->SetctType(type);
    ctr->SetObjName(Str(q, "conname"));
    ctr->SetTblName(Str(q, "relname"));
    ctr->SetSchema(Str(q, "nspname"));
    for (const std::string& name : ReadKeyFlds(q, "fld")) ctr->Flds.Add(name);
    if (foreign) {
      ctr->SetRefTblName(Str(q, "relfname"));
      // Added in the order of confkey, which runs parallel to conkey: the first column of Flds
      // refers to the first of RefFlds, and so on.
      for (const std::string& name : ReadKeyFlds(q, "ffld")) ctr->RefFlds.Add(name);
      ctr->OnUpdate = ReferentialAction(Str(q, "confupdtype"));
      ctr->OnDelete = ReferentialAction(Str(q, "confdeltype"));
    }
    // consrc is selected for check constraints only, so it must not be asked for on the other
    // kinds.
    if (type == TConstraintType::ctCheck) ctr->Body = Trim(CrLf(Str(q, "consrc")));
    // Left until the name, table and columns are set, as a name the server makes is built from
    // them: the primary key of a table orders becomes orders_pkey.
    ctr->CheckSysName();
    return ctr;
  });
}

}  // namespace qln

#include "access/readers/pg_db_extract.h"

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "access/connection/connection.h"
#include "access/connection/sql_text.h"
#include "access/readers/catalogue_values.h"
#include "access/readers/pg_catalogue_rules.h"
#include "access/readers/pg_older_catalogue.h"
#include "core/keywords/quoting.h"
#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/generator.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/schema.h"
#include "core/model/table.h"
#include "core/model/view.h"
#include "parsers/pg/pg_sql_parser.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

namespace {

using namespace pg_catalogue;
using TLines = std::vector<std::string>;

constexpr std::string_view kExtractingDependencies = "Extracting dependencies...";

// The session as the reader reads in it (CopyServerInfo).
constexpr std::string_view kEmptySearchPath = "select pg_catalog.set_config('search_path', '', false)";
// The catalogue queries read every object of a kind at once: their plans cost
// enough for the server (11 on) to compile them first, which takes longer
// than running them.
constexpr std::string_view kJitOff = "select pg_catalog.set_config('jit', 'off', false)";

// The select columns and joins that describe the type aTypeOid (an
// expression): format_type's text and the element type of an array.
std::string TypeColumns(std::string_view aTypeOid) {
  return "pg_catalog.format_type(" + std::string(aTypeOid) +
         ", NULL) as data_type, et.oid as elem_oid, etn.nspname as elem_schema, et.typname as elem_name";
}
TLines TypeJoins(std::string_view aTypeOid) {
  return {"join pg_catalog.pg_type t on t.oid = " + std::string(aTypeOid),
          "join pg_catalog.pg_type et on et.oid = case when t.typcategory = 'A' and t.typelem <> 0 "
          "then t.typelem else t.oid end",
          "join pg_catalog.pg_namespace etn on etn.oid = et.typnamespace"};
}

TPGTypeRow TypeRow(TQLNQuery& q, std::string_view aTypmodColumn) {
  TPGTypeRow row;
  row.Text = q.FieldByName("data_type").AsString();
  row.ElemOid = q.FieldByName("elem_oid").AsInteger();
  row.Typmod = static_cast<std::int32_t>(q.FieldByName(aTypmodColumn).AsInteger());
  row.ElemSchema = q.FieldByName("elem_schema").AsString();
  row.ElemName = q.FieldByName("elem_name").AsString();
  return row;
}

using catalogue_values::Str;

// A collation as the parser names it: "default" is none, the built-in ones
// go without their schema.
std::string CollationName(const std::string& aSchema, const std::string& aName) {
  if (aName.empty() || aName == "default") return {};
  return aSchema.empty() || aSchema == "pg_catalog" ? aName : JoinSchemaName(aSchema, aName);
}

// Names aggregated with this separator, which no sensible name holds.
constexpr char kNameSeparator = '\x01';
std::string NameList(std::string_view aArray, std::string_view aRelation) {
  return "(select pg_catalog.string_agg(a.attname, pg_catalog.chr(1) order by k.o) from pg_catalog.unnest(" +
         std::string(aArray) +
         ") with ordinality k(attnum, o) join pg_catalog.pg_attribute a on a.attrelid = " +
         std::string(aRelation) + " and a.attnum = k.attnum)";
}
std::vector<std::string> SplitOn(const std::string& aText, char aSeparator) {
  std::vector<std::string> names;
  if (aText.empty()) return names;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = aText.find(aSeparator, begin);
    names.push_back(aText.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  return names;
}
std::vector<std::string> SplitNameList(const std::string& aText) {
  return SplitOn(aText, kNameSeparator);
}

// The columns of the table r of the table query, in their order, on a server
// of version aServerVersion (generated columns came with 12).
TLines ColumnQuery(int aServerVersion) {
  const bool generated = aServerVersion >= 120000;
  TLines lines = {
      "select a.attname, a.attnum, a.attnotnull, a.atttypmod, a.attidentity::text as attidentity,",
      std::string(generated ? "a.attgenerated::text" : "''::text") + " as attgenerated, " +
          TypeColumns("a.atttypid") + ",",
      // A default names no column (the server refuses one that does), so it
      // is written without its table, which the server would otherwise open
      // for each; a generated column's expression names columns.
      generated ? "case when a.attgenerated = 's' then pg_catalog.pg_get_expr(ad.adbin, ad.adrelid)"
                  "  else pg_catalog.pg_get_expr(ad.adbin, 0) end as def,"
                : "pg_catalog.pg_get_expr(ad.adbin, 0) as def,",
      "co.collname, con.nspname as collschema, a.attcollation <> t.typcollation as own_coll,",
      "pg_catalog.col_description(a.attrelid, a.attnum) as column_description,",
      "sq.seq_regclass, sq.seq_schema, sq.seq_name, sq.seq_start, sq.seq_increment, sq.seq_min,",
      "sq.seq_max, sq.seq_cache, sq.seq_cycle, sq.seq_deptype", "from pg_catalog.pg_attribute a"};
  for (std::string& j : TypeJoins("a.atttypid")) lines.push_back(std::move(j));
  lines.insert(
      lines.end(),
      {"left join pg_catalog.pg_attrdef ad on ad.adrelid = a.attrelid and ad.adnum = a.attnum",
       "left join pg_catalog.pg_collation co on co.oid = a.attcollation",
       "left join pg_catalog.pg_namespace con on con.oid = co.collnamespace",
       // The sequence the column owns: a serial's (deptype a) or an identity's
       // (i), the identity's first. Found for all columns at once: a lookup
       // per column costs more than the whole of them.
       "left join (select distinct on (dep.refobjid, dep.refobjsubid) dep.refobjid, dep.refobjsubid,",
       "  s.oid::pg_catalog.regclass::text as seq_regclass, sn.nspname as seq_schema,",
       "  s.relname as seq_name, q.seqstart::text as seq_start, q.seqincrement::text as seq_increment,",
       "  q.seqmin::text as seq_min, q.seqmax::text as seq_max, q.seqcache::text as seq_cache,",
       "  q.seqcycle as seq_cycle, dep.deptype::text as seq_deptype", "  from pg_catalog.pg_depend dep",
       "  join pg_catalog.pg_class s on s.oid = dep.objid and s.relkind = 'S'",
       "  join pg_catalog.pg_namespace sn on sn.oid = s.relnamespace",
       "  join pg_catalog.pg_sequence q on q.seqrelid = s.oid",
       "  where dep.classid = 'pg_catalog.pg_class'::pg_catalog.regclass",
       "    and dep.refclassid = 'pg_catalog.pg_class'::pg_catalog.regclass and dep.deptype in ('a', 'i')",
       "  order by dep.refobjid, dep.refobjsubid, dep.deptype desc) sq",
       "  on sq.refobjid = a.attrelid and sq.refobjsubid = a.attnum",
       "where a.attrelid = r.oid and a.attnum > 0 and not a.attisdropped"});
  return lines;
}

}  // namespace

TPGDBExtract::TPGDBExtract() : TCustomDBExtract(TDatabaseType::dbPostgreSQL) {}

TPGDBExtract::~TPGDBExtract() = default;

// ---- The session and the driver

void TPGDBExtract::CopyServerInfo() {
  Query().SetParamCheck(false);
  // As pg_dump: with no schema on the path the server writes every name in
  // types, defaults and texts with its schema, as a dump holds them.
  OpenQuery({std::string(kEmptySearchPath)});
  CloseQuery();
  // Servers before 8.2 have no server_version_num: no row, an old server.
  OpenQuery({"select s.setting::integer as version from pg_catalog.pg_settings s",
             "where s.name = 'server_version_num'"});
  server_version_ = Query().Eof() ? 0 : static_cast<int>(Query().FieldByName("version").AsInteger());
  CloseQuery();
  for (const TLines& statement : VersionSettings()) {
    OpenQuery(statement);
    CloseQuery();
  }
}

std::vector<TLines> TPGDBExtract::VersionSettings() const {
  if (server_version_ >= 110000) return {{std::string(kJitOff)}};
  return {};
}

std::vector<TLines> TPGDBExtract::SessionSetup() const {
  std::vector<TLines> setup = {{std::string(kEmptySearchPath)}};
  for (TLines& statement : VersionSettings()) setup.push_back(std::move(statement));
  return setup;
}

void TPGDBExtract::ReadCatalogue() {
  using enum TCmpObjType;
  // A run an error ended may have left the older queries behind.
  older_.reset();
  if (server_version_ < kOldestServer) {
    older_ = std::make_unique<TPGOlderCatalogue>(*this);
    older_->Read();
    older_.reset();
    return;
  }
  for (std::vector<std::string>& kind : definitions_) kind.clear();
  WarnExtensions();
  // The queries that keep the server of a large catalogue busy longest (the
  // columns, the indexes, the keys: seconds each at 20,000 tables) run ahead
  // on connections of their own while the kinds before them are read.
  std::vector<std::vector<TLines>> lanes;
  if (ExtractObjects().Contains(coTable)) lanes.push_back({TablesQuery()});
  if (ExtractObjects().Contains(coIndex)) lanes.push_back({IndexesQuery()});
  std::vector<TLines> keys;
  for (const auto& [kind, gate] : {std::pair{'p', coPrimaryKey}, std::pair{'u', coUnique},
                                   std::pair{'f', coForeignKey}, std::pair{'c', coCheck}})
    if (ExtractObjects().Contains(gate)) keys.push_back(ConstraintsQuery(kind));
  if (!keys.empty()) lanes.push_back(std::move(keys));
  PrefetchQueries(SessionSetup(), lanes);
  const TCatalogueStep steps[] = {
      {"Schemas", std::nullopt, 1, [this] { ReadSchemas(); }},
      // The type system hangs on the one kind: conversions, domains, types,
      // operators and operator classes.
      {"Conversions", coDomain, 1, [this] { ReadConversions(); }},
      {"Domains", coDomain, 1, [this] { ReadDomains(); }},
      {"Types", coDomain, 1, [this] { ReadTypes(); }},
      {"Operators", coDomain, 1, [this] { ReadOperators(); }},
      {"Operator classes", coDomain, 2, [this] { ReadOperatorClasses(); }},
      {"Sequences", coGenerator, 2, [this] { ReadSequences(); }},
      {"Tables", coTable, 3, [this] { ReadTables(); }},
      {"Views", coView, 4, [this] { ReadViews(); }},
      {"Functions", coProcedure, 5, [this] { ReadFunctions(); }},
      {"Triggers", coTrigger, 6, [this] { ReadTriggers(); }},
      {"Rules", coRule, 6, [this] { ReadRules(); }},
      {"Indexes", coIndex, 7, [this] { ReadIndexes(); }},
      {"Primary keys", coPrimaryKey, 8, [this] { ReadConstraints('p'); }},
      {"Unique constraints", coUnique, 9, [this] { ReadConstraints('u'); }},
      {"Foreign keys", coForeignKey, 10, [this] { ReadConstraints('f'); }},
      {"Check constraints", coCheck, 13, [this] { ReadConstraints('c'); }},
      {"Parsing bodies", std::nullopt, 16,
       [this] {
         DoLogNextLine(std::string(kExtractingDependencies));
         ParseBodies();
       }},
  };
  RunSteps(steps);
}

void TPGDBExtract::ParseStoredTexts(TCustomParser& aParser) {
  auto* parser = dynamic_cast<TPGSQLParser*>(&aParser);
  if (parser == nullptr) return;
  if (older_ != nullptr) {
    older_->ParseStoredTexts(*parser);
    return;
  }
  // The routines and types first: a view may read a function.
  ParseDefinitions(*parser);
  for (TDbObj* view : Model().Viw) {
    parser->ParseObjText(view);
    DoProcessMessages();
  }
  // Reading a text again starts its object's links afresh: these come after.
  if (!Model().Viw.Empty()) LinkViewUses();
}

// ---- Schemas and extensions

void TPGDBExtract::WarnExtensions() {
  // plpgsql comes with every database; its objects live in pg_catalog.
  OpenQuery({"select e.extname from pg_catalog.pg_extension e where e.extname <> 'plpgsql' order by 1"});
  for (; !Query().Eof(); Query().Next())
    Warn("The objects of the extension " + Str(Query(), "extname") +
         " are not read: the extension makes them.");
  CloseQuery();
}

void TPGDBExtract::ReadSchemas() {
  OpenQuery({"select n.oid, n.nspname, pg_catalog.pg_get_userbyid(n.nspowner) as owner,",
             "pg_catalog.obj_description(n.oid, 'pg_namespace') as description",
             "from pg_catalog.pg_namespace n", "where " + std::string(kUserSchema),
             "and " + NotInExtension("pg_namespace", "n.oid"), "order by n.nspname"});
  for (; !Query().Eof(); Query().Next()) {
    auto sch = std::make_unique<TSchData>(&Model());
    sch->SetObjName(Str(Query(), "nspname"));
    sch->ObjID = static_cast<int>(Query().FieldByName("oid").AsInteger());
    sch->SetOwnUser(Str(Query(), "owner"));
    sch->Description = Str(Query(), "description");
    AddObj(std::move(sch));
  }
  CloseQuery();
}

// ---- Domains

void TPGDBExtract::ReadDomains() {
  ReadKind(
      "domains",
      [] {
        TLines lines = {
            "select d.oid, n.nspname, d.typname, pg_catalog.pg_get_userbyid(d.typowner) as owner,",
            // The default's tree, not the text kept from its CREATE: that text
            // still names a sequence or function renamed since.
            "d.typnotnull, coalesce(pg_catalog.pg_get_expr(d.typdefaultbin, 0), d.typdefault) as typdefault,",
            "d.typtypmod, " + TypeColumns("d.typbasetype") + ",",
            "co.collname, con.nspname as collschema, d.typcollation <> t.typcollation as own_coll,",
            "pg_catalog.obj_description(d.oid, 'pg_type') as description", "from pg_catalog.pg_type d",
            "join pg_catalog.pg_namespace n on n.oid = d.typnamespace"};
        for (std::string& j : TypeJoins("d.typbasetype")) lines.push_back(std::move(j));
        lines.insert(lines.end(),
                     {"left join pg_catalog.pg_collation co on co.oid = d.typcollation",
                      "left join pg_catalog.pg_namespace con on con.oid = co.collnamespace",
                      "where d.typtype = 'd' and " + std::string(kUserSchema),
                      "and " + NotInExtension("pg_type", "d.oid"), "order by n.nspname, d.typname"});
        return lines;
      }(),
      [this](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
        auto dmn = std::make_unique<TDmnData>(&Model());
        dmn->SetObjName(Str(q, "typname"));
        dmn->SetSchema(Str(q, "nspname"));
        dmn->ObjID = static_cast<int>(q.FieldByName("oid").AsInteger());
        dmn->SetOwnUser(Str(q, "owner"));
        dmn->Description = Str(q, "description");
        TFldData& fld = *dmn->fData;
        fld.SetObjName(dmn->ObjName());
        PGFieldType(fld, TypeRow(q, "typtypmod"));
        fld.Nullable = !q.FieldByName("typnotnull").AsBoolean();
        fld.FDefValue = ColumnDefault(Str(q, "typdefault"));
        if (q.FieldByName("own_coll").AsBoolean())
          fld.Collation = CollationName(Str(q, "collschema"), Str(q, "collname"));
        return dmn;
      });

  // The checks of the domains: the model holds one per domain. Only the
  // domains filed count: one the accept filter refused is gone.
  std::map<int, TDmnData*> read;
  for (TDbObj* obj : Model().Dmn) read[obj->ObjID] = static_cast<TDmnData*>(obj);
  OpenQuery({"select c.contypid, c.conname, pg_catalog.pg_get_constraintdef(c.oid) as def",
             "from pg_catalog.pg_constraint c", "where c.contypid <> 0 and c.contype = 'c'",
             "order by c.contypid, c.conname"});
  for (; !Query().Eof(); Query().Next()) {
    const auto found = read.find(static_cast<int>(Query().FieldByName("contypid").AsInteger()));
    if (found == read.end()) continue;
    TFldData& fld = *found->second->fData;
    if (!fld.CheckDef().empty()) {
      Warn("The domain " + JoinSchemaName(found->second->Schema(), found->second->ObjName()) +
           " has more than one check; the model holds the first, " + fld.CtrName() + ", and not " +
           Str(Query(), "conname") + ".");
      continue;
    }
    fld.SetCheckDef(CheckBody(Str(Query(), "def")));
    fld.SetCtrName(Str(Query(), "conname"));
  }
  CloseQuery();
}

// ---- Sequences

void TPGDBExtract::ReadSequences() {
  ReadKind(
      "sequences",
      {"select c.oid, n.nspname, c.relname, pg_catalog.pg_get_userbyid(c.relowner) as owner,",
       "q.seqstart::text as seq_start, q.seqincrement::text as seq_increment, q.seqmin::text as seq_min,",
       "q.seqmax::text as seq_max, q.seqcache::text as seq_cache, q.seqcycle as seq_cycle,",
       "otn.nspname as owner_schema, ot.relname as owner_table, oa.attname as owner_column,",
       "pg_catalog.obj_description(c.oid, 'pg_class') as description", "from pg_catalog.pg_class c",
       "join pg_catalog.pg_namespace n on n.oid = c.relnamespace",
       "join pg_catalog.pg_sequence q on q.seqrelid = c.oid",
       "left join pg_catalog.pg_depend dep on dep.classid = 'pg_catalog.pg_class'::pg_catalog.regclass",
       "  and dep.objid = c.oid and dep.refobjsubid > 0 and dep.deptype in ('a', 'i')",
       "left join pg_catalog.pg_class ot on ot.oid = dep.refobjid",
       "left join pg_catalog.pg_namespace otn on otn.oid = ot.relnamespace",
       "left join pg_catalog.pg_attribute oa on oa.attrelid = dep.refobjid and oa.attnum = dep.refobjsubid",
       "where c.relkind = 'S' and " + std::string(kUserSchema),
       // An identity column's sequence is part of its column.
       "and (dep.deptype is null or dep.deptype <> 'i')", "and " + NotInExtension("pg_class", "c.oid"),
       "order by n.nspname, c.relname"},
      [this](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
        // A sequence of a column whose table the reader leaves out goes with
        // it, as the parser leaves it out.
        if (!q.FieldByName("owner_table").IsNull() &&
            !DoAcceptObj(Str(q, "owner_table"), TDbObject::dboTable))
          return nullptr;
        auto seq = std::make_unique<TGnrData>(&Model());
        seq->SetObjName(Str(q, "relname"));
        seq->SetSchema(Str(q, "nspname"));
        seq->ObjID = static_cast<int>(q.FieldByName("oid").AsInteger());
        seq->SetOwnUser(Str(q, "owner"));
        seq->Description = Str(q, "description");
        ApplySequenceValues(
            *seq, {Str(q, "seq_start"), Str(q, "seq_increment"), Str(q, "seq_min"), Str(q, "seq_max"),
                   Str(q, "seq_cache"), q.FieldByName("seq_cycle").AsBoolean()});
        if (!q.FieldByName("owner_table").IsNull())
          seq->OwnedBy = PGQuoteIdent(Str(q, "owner_schema")) + "." + PGQuoteIdent(Str(q, "owner_table")) +
                         "." + PGQuoteIdent(Str(q, "owner_column"));
        return seq;
      });
}

// ---- Tables, views and their columns

TLines TPGDBExtract::TablesQuery() const {
  // One query for every table and its columns: a table's rows come together,
  // its columns in their order, so each row goes to the table being built.
  // The table's own values are made once per table (the subquery is kept
  // apart by its offset), not once per column.
  TLines lines = {
      "select r.oid, r.nspname, r.relname, r.relkind, r.relispartition, r.owner, r.description, col.*",
      "from (select c.oid, n.nspname, c.relname, c.relkind::text as relkind, c.relispartition,",
      "  pg_catalog.pg_get_userbyid(c.relowner) as owner,",
      "  pg_catalog.obj_description(c.oid, 'pg_class') as description", "  from pg_catalog.pg_class c",
      "  join pg_catalog.pg_namespace n on n.oid = c.relnamespace",
      "  where c.relkind in ('r', 'p') and " + std::string(kUserSchema),
      "  and " + NotInExtension("pg_class", "c.oid"), "  offset 0) r",
      // A table without columns still has its row, with no column in it.
      "left join lateral ("};
  for (std::string& line : ColumnQuery(server_version_)) lines.push_back("  " + line);
  lines.insert(lines.end(), {") col on true", "order by r.nspname, r.relname, col.attnum"});
  return lines;
}

void TPGDBExtract::ReadTables() {
  const TLines lines = TablesQuery();
  CollectSequences();
  LogExtracting("tables");
  OpenQuery(lines);
  while (!Query().Eof()) {
    TQLNQuery& q = Query();
    const std::int64_t oid = q.FieldByName("oid").AsInteger();
    auto tbl = std::make_unique<TTblData>(&Model());
    tbl->SetObjName(Str(q, "relname"));
    tbl->SetSchema(Str(q, "nspname"));
    tbl->ObjID = static_cast<int>(oid);
    tbl->SetOwnUser(Str(q, "owner"));
    tbl->Description = Str(q, "description");
    const std::string full = JoinSchemaName(tbl->Schema(), tbl->ObjName());
    if (Str(q, "relkind") == "p")
      Warn("The table " + full + " is partitioned: it is read as a plain table, without its partitioning.");
    else if (q.FieldByName("relispartition").AsBoolean())
      Warn("The table " + full + " is a partition: it is read as a plain table of its own.");
    for (; !q.Eof() && q.FieldByName("oid").AsInteger() == oid; q.Next())
      if (!q.FieldByName("attnum").IsNull()) tbl->AddFld(ReadColumn(q, *tbl));
    AddReadObj(std::move(tbl));
    DoProcessMessages();
    if (StopRequested()) break;
  }
  CloseQuery();
  DropTakenSequences();
}

void TPGDBExtract::ReadViews() {
  ReadKind("views",
           {"select c.oid, n.nspname, c.relname, pg_catalog.pg_get_userbyid(c.relowner) as owner,",
            "pg_catalog.pg_get_viewdef(c.oid) as view_def,",
            "pg_catalog.obj_description(c.oid, 'pg_class') as description", "from pg_catalog.pg_class c",
            "join pg_catalog.pg_namespace n on n.oid = c.relnamespace",
            "where c.relkind = 'v' and " + std::string(kUserSchema),
            "and " + NotInExtension("pg_class", "c.oid"), "order by n.nspname, c.relname"},
           [this](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
             auto view = std::make_unique<TViwData>(&Model());
             view->SetObjName(Str(q, "relname"));
             view->SetSchema(Str(q, "nspname"));
             view->ObjID = static_cast<int>(q.FieldByName("oid").AsInteger());
             view->SetOwnUser(Str(q, "owner"));
             view->Description = Str(q, "description");
             // The parse step reads the select again; it stops at the server's
             // ";". No columns: a dump's CREATE VIEW names none, and a view
             // with a column list writes another statement than one without.
             view->Body = Trim(Str(q, "view_def"));
             return view;
           });
}

std::unique_ptr<TFldData> TPGDBExtract::ReadColumn(TQLNQuery& aRow, TDbObj& aOwner) {
  auto fld = std::make_unique<TFldData>(&Model());
  fld->SetObjName(Str(aRow, "attname"));
  fld->OwnName = aOwner.ObjName();
  fld->OwnObj = &aOwner;
  fld->DBPosition = static_cast<std::int32_t>(aRow.FieldByName("attnum").AsInteger());
  fld->Description = Str(aRow, "column_description");
  fld->Nullable = !aRow.FieldByName("attnotnull").AsBoolean();
  PGFieldType(*fld, TypeRow(aRow, "atttypmod"));
  if (aRow.FieldByName("own_coll").AsBoolean())
    fld->Collation = CollationName(Str(aRow, "collschema"), Str(aRow, "collname"));

  const std::string def = Str(aRow, "def");
  const std::string identity = Str(aRow, "attidentity");
  if (Str(aRow, "attgenerated") == "s") {
    // A stored generated column: its expression is no default.
    fld->Generated = 'A';
    fld->SetGeneratedAs(Trim(def));
  } else {
    fld->FDefValue = ColumnDefault(def);
  }
  if (identity == "a" || identity == "d") {
    fld->Identity = true;
    fld->Generated = identity == "a" ? 'A' : 'D';
    fld->Nullable = false;
    if (Str(aRow, "seq_deptype") == "i") TakeColumnSequence(*fld, aRow);
  } else if (Str(aRow, "seq_deptype") == "a" && CheckSerial(*fld, Str(aRow, "seq_regclass"))) {
    TakeColumnSequence(*fld, aRow);
  }
  return fld;
}

void TPGDBExtract::TakeColumnSequence(TFldData& aFld, TQLNQuery& aRow) {
  const std::string schema = Str(aRow, "seq_schema");
  const std::string name = Str(aRow, "seq_name");
  auto seq = std::make_unique<TGnrData>(&Model());
  seq->SetObjName(name);
  seq->SetSchema(schema);
  ApplySequenceValues(
      *seq, {Str(aRow, "seq_start"), Str(aRow, "seq_increment"), Str(aRow, "seq_min"), Str(aRow, "seq_max"),
             Str(aRow, "seq_cache"), aRow.FieldByName("seq_cycle").AsBoolean()});
  // The sequence step read a serial's sequence as an object of its own.
  if (const auto read = read_sequences_.find({seq->Schema(), seq->ObjName()});
      read != read_sequences_.end()) {
    seq->Description = read->second->Description;
    seq->OwnedBy = read->second->OwnedBy;
    taken_sequences_.insert(read->second);
    read_sequences_.erase(read);
  }
  aFld.SeqData = std::move(seq);
}

void TPGDBExtract::CollectSequences() {
  read_sequences_.clear();
  taken_sequences_.clear();
  for (TDbObj* obj : Model().Gnr)
    read_sequences_.emplace(std::make_pair(obj->Schema(), obj->ObjName()), static_cast<TGnrData*>(obj));
}

void TPGDBExtract::DropTakenSequences() {
  // In one pass: taking each out of the list on its own walks the list each time.
  Model().Gnr.Extract(taken_sequences_);
  read_sequences_.clear();
  taken_sequences_.clear();
}

void TPGDBExtract::LinkViewUses() {
  // The parser reads a view's select for its text only; the server knows what
  // it uses, and a view is dropped and made again in that order.
  std::map<int, TDbObj*> by_oid;
  for (TObjList* list : {&Model().Tbl, &Model().Viw})
    for (TDbObj* obj : *list) by_oid[obj->ObjID] = obj;
  OpenQuery({"select distinct rw.ev_class as view_oid, d.refobjid as used_oid, a.attname",
             "from pg_catalog.pg_depend d", "join pg_catalog.pg_rewrite rw on rw.oid = d.objid",
             "join pg_catalog.pg_class c on c.oid = rw.ev_class and c.relkind = 'v'",
             "join pg_catalog.pg_namespace n on n.oid = c.relnamespace",
             "left join pg_catalog.pg_attribute a on a.attrelid = d.refobjid and a.attnum = d.refobjsubid",
             "  and d.refobjsubid > 0", "where d.classid = 'pg_catalog.pg_rewrite'::pg_catalog.regclass",
             "and d.refclassid = 'pg_catalog.pg_class'::pg_catalog.regclass and d.refobjid <> rw.ev_class",
             "and " + std::string(kUserSchema), "order by 1, 2, 3"});
  for (; !Query().Eof(); Query().Next()) {
    const auto view = by_oid.find(static_cast<int>(Query().FieldByName("view_oid").AsInteger()));
    const auto used = by_oid.find(static_cast<int>(Query().FieldByName("used_oid").AsInteger()));
    if (view == by_oid.end() || used == by_oid.end() || view->second->HomeList() != TModelList::mlViw)
      continue;
    // The server records the columns used; the relation is used as a whole too.
    Model().LinkDepend(view->second, used->second);
    Model().LinkDepend(view->second, used->second, Str(Query(), "attname"));
  }
  CloseQuery();

  // The functions a view calls: every function of the name, as overloads are
  // told apart by no more than the order they must be made in.
  std::multimap<std::pair<std::string, std::string>, TDbObj*> functions;
  for (TDbObj* fn : Model().Prc) functions.emplace(std::make_pair(fn->Schema(), fn->ObjName()), fn);
  OpenQuery({"select distinct rw.ev_class as view_oid, pn.nspname as fn_schema, p.proname as fn_name",
             "from pg_catalog.pg_depend d", "join pg_catalog.pg_rewrite rw on rw.oid = d.objid",
             "join pg_catalog.pg_class c on c.oid = rw.ev_class and c.relkind = 'v'",
             "join pg_catalog.pg_namespace n on n.oid = c.relnamespace",
             "join pg_catalog.pg_proc p on p.oid = d.refobjid",
             "join pg_catalog.pg_namespace pn on pn.oid = p.pronamespace",
             "where d.classid = 'pg_catalog.pg_rewrite'::pg_catalog.regclass",
             "and d.refclassid = 'pg_catalog.pg_proc'::pg_catalog.regclass and " + std::string(kUserSchema),
             "order by 1, 2, 3"});
  for (; !Query().Eof(); Query().Next()) {
    const auto view = by_oid.find(static_cast<int>(Query().FieldByName("view_oid").AsInteger()));
    if (view == by_oid.end() || view->second->HomeList() != TModelList::mlViw) continue;
    const auto [first, last] = functions.equal_range({Str(Query(), "fn_schema"), Str(Query(), "fn_name")});
    for (auto fn = first; fn != last; ++fn) Model().LinkDepend(view->second, fn->second);
  }
  CloseQuery();
}

// ---- Indexes

TLines TPGDBExtract::IndexesQuery() const {
  const std::string nulls_not_distinct =
      server_version_ >= 150000 ? "i.indnullsnotdistinct" : "false as indnullsnotdistinct";
  return {
      "select i.indexrelid, n.nspname, t.relname as table_name, ic.relname as index_name, i.indisunique,",
      "am.amname, i.indexprs is not null as has_expression, i.indpred is not null as has_predicate,",
      "i.indnkeyatts < i.indnatts as has_include, " + nulls_not_distinct + ",",
      NameList("i.indkey::pg_catalog.int2[]", "i.indrelid") + " as cols,",
      "(select pg_catalog.string_agg((i.indoption[k.o - 1])::text, ',' order by k.o)",
      "  from pg_catalog.unnest(i.indkey::pg_catalog.int2[]) with ordinality k(attnum, o)",
      "  where k.o <= i.indnkeyatts) as options,",
      "exists (select 1 from pg_catalog.unnest(i.indclass::pg_catalog.oid[]) with ordinality k(opc, o)",
      "  join pg_catalog.pg_opclass oc on oc.oid = k.opc where k.o <= i.indnkeyatts and not oc.opcdefault)",
      "  as other_class,",
      "exists (select 1 from pg_catalog.unnest(i.indcollation::pg_catalog.oid[]) with ordinality k(coll, o)",
      "  join pg_catalog.pg_attribute a on a.attrelid = i.indrelid and a.attnum = i.indkey[k.o - 1]",
      "  where k.coll <> 0 and k.coll <> a.attcollation) as other_collation,",
      "pg_catalog.obj_description(i.indexrelid, 'pg_class') as description", "from pg_catalog.pg_index i",
      "join pg_catalog.pg_class ic on ic.oid = i.indexrelid",
      "join pg_catalog.pg_class t on t.oid = i.indrelid",
      "join pg_catalog.pg_namespace n on n.oid = t.relnamespace",
      "join pg_catalog.pg_am am on am.oid = ic.relam",
      "where t.relkind in ('r', 'p') and " + std::string(kUserSchema),
      // The index of a key of its own table is the key's.
      "and not exists (select 1 from pg_catalog.pg_constraint c",
      "  where c.conindid = i.indexrelid and c.conrelid = i.indrelid)",
      "and " + NotInExtension("pg_class", "t.oid"), "order by n.nspname, ic.relname"};
}

void TPGDBExtract::ReadIndexes() {
  ReadKind("indexes", IndexesQuery(), [this](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
    const std::string name = Str(q, "index_name");
    const std::string full = JoinSchemaName(Str(q, "nspname"), name);
    const std::vector<std::string> cols = SplitNameList(Str(q, "cols"));
    const std::vector<std::string> options = SplitOn(Str(q, "options"), ',');
    // What the model cannot write again: the index is left out.
    std::string left_out;
    if (q.FieldByName("has_expression").AsBoolean())
      left_out = "it is on an expression";
    else if (q.FieldByName("has_predicate").AsBoolean())
      left_out = "it has a condition (WHERE)";
    else if (q.FieldByName("has_include").AsBoolean())
      left_out = "it includes columns (INCLUDE)";
    else if (q.FieldByName("indnullsnotdistinct").AsBoolean())
      left_out = "its nulls are not distinct";
    else if (q.FieldByName("other_class").AsBoolean())
      left_out = "a column has an operator class of its own";
    else if (q.FieldByName("other_collation").AsBoolean())
      left_out = "a column has a collation of its own";
    for (const std::string& o : options) {
      const int bits = std::atoi(o.c_str());
      // Descending sorts nulls first, ascending last; anything else is not held.
      if (left_out.empty() && ((bits & 1) != 0) != ((bits & 2) != 0))
        left_out = (bits & 2) != 0 ? "a column sorts NULLS FIRST" : "a column sorts NULLS LAST";
    }
    if (!left_out.empty()) {
      Warn("The index " + full + " is left out: " + left_out + ".");
      return nullptr;
    }
    auto idx = std::make_unique<TIdxData>(&Model());
    idx->SetObjName(name);
    idx->SetSchema(Str(q, "nspname"));
    idx->TblName = Str(q, "table_name");
    idx->ObjID = static_cast<int>(q.FieldByName("indexrelid").AsInteger());
    idx->Unique = q.FieldByName("indisunique").AsBoolean();
    if (Str(q, "amname") != "btree") idx->IndexType = Str(q, "amname");
    idx->Description = Str(q, "description");
    for (std::size_t i = 0; i < cols.size(); ++i) {
      const int bits = i < options.size() ? std::atoi(options[i].c_str()) : 0;
      idx->Flds.AddInOrder(cols[i], (bits & 1) != 0, &Model());
    }
    return idx;
  });
}

// ---- Constraints

TLines TPGDBExtract::ConstraintsQuery(char aKind) const {
  return {
      "select c.oid, c.conname, n.nspname, t.relname, pg_catalog.pg_get_constraintdef(c.oid) as def,",
      NameList("c.conkey", "c.conrelid") + " as cols,",
      NameList("c.confkey", "c.confrelid") + " as ref_cols,",
      "rn.nspname as ref_schema, rt.relname as ref_table, c.confupdtype::text as confupdtype,",
      "c.confdeltype::text as confdeltype, c.confmatchtype::text as confmatchtype, c.condeferred,",
      "pg_catalog.obj_description(c.oid, 'pg_constraint') as description", "from pg_catalog.pg_constraint c",
      "join pg_catalog.pg_class t on t.oid = c.conrelid",
      "join pg_catalog.pg_namespace n on n.oid = t.relnamespace",
      "left join pg_catalog.pg_class rt on rt.oid = c.confrelid",
      "left join pg_catalog.pg_namespace rn on rn.oid = rt.relnamespace",
      "where c.contype = '" + std::string(1, aKind) + "' and " + std::string(kUserSchema),
      // A partition's copy of its parent's key comes with the partition
      // (partitions' keys came with 11).
      std::string(server_version_ >= 110000 ? "and c.conparentid = 0 and c.conislocal" : "and c.conislocal"),
      "and " + NotInExtension("pg_class", "t.oid"), "order by n.nspname, t.relname, c.conname"};
}

void TPGDBExtract::ReadConstraints(char aKind) {
  std::string_view plural;
  TConstraintType type = TConstraintType::ctPKey;
  switch (aKind) {
    case 'p': plural = "primary keys"; break;
    case 'u':
      plural = "unique constraints";
      type = TConstraintType::ctUnique;
      break;
    case 'f':
      plural = "foreign keys";
      type = TConstraintType::ctFKey;
      break;
    default:
      plural = "check constraints";
      type = TConstraintType::ctCheck;
      break;
  }
  ReadKind(plural, ConstraintsQuery(aKind), [this, type](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
    auto ctr = std::make_unique<TCtrData>(&Model());
    ctr->SetctType(type);
    ctr->SetObjName(Str(q, "conname"));
    ctr->SetSchema(Str(q, "nspname"));
    ctr->SetTblName(Str(q, "relname"));
    ctr->ObjID = static_cast<int>(q.FieldByName("oid").AsInteger());
    ctr->Description = Str(q, "description");
    if (type == TConstraintType::ctCheck) {
      // A check names its columns in its text only, as a script writes it.
      ctr->Body = CheckBody(Str(q, "def"));
    } else {
      for (const std::string& c : SplitNameList(Str(q, "cols"))) ctr->Flds.Add(c);
    }
    if (type == TConstraintType::ctFKey) {
      ctr->SetRefTblName(Str(q, "ref_table"));
      ctr->SetRefSchema(Str(q, "ref_schema"));
      for (const std::string& c : SplitNameList(Str(q, "ref_cols"))) ctr->RefFlds.Add(c);
      ctr->OnUpdate = ReferentialAction(Str(q, "confupdtype"));
      ctr->OnDelete = ReferentialAction(Str(q, "confdeltype"));
      const std::string match = Str(q, "confmatchtype");
      if (match == "f") ctr->Match = TMatchAction::maFull;
      if (match == "p") ctr->Match = TMatchAction::maPartial;
    }
    ctr->DeferrableInitiallyDeferred = q.FieldByName("condeferred").AsBoolean();
    ctr->CheckSysName();
    return ctr;
  });
}

}  // namespace qln

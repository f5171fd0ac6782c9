// The PostgreSQL catalogue reader's routines and type-system objects:
// functions, triggers, rules, composite, base and shell types, operators,
// operator classes and conversions.
//
// The server writes these as definitions (pg_get_functiondef,
// pg_get_triggerdef, pg_get_ruledef), or the reader writes them from the
// catalogue as pg_dump does; the PostgreSQL parser then reads them as it
// reads a dump, in a dump's order. So the model holds exactly what a dump of
// the same database gives, and what a body uses is linked by the same code.
#include <string>
#include <vector>

#include "access/connection/connection.h"
#include "access/readers/pg_catalogue_rules.h"
#include "access/readers/pg_db_extract.h"
#include "core/model/objs.h"
#include "parsers/pg/pg_sql_parser.h"
#include "rtl/text.h"

namespace qln {

namespace {

using namespace pg_catalogue;

// "COMMENT ON <what> IS '<text>';" when the object of catalogue aCatalog, id
// aOid, has a comment, else NULL; aWhat is an SQL text expression.
std::string CommentColumn(std::string_view aWhat, std::string_view aCatalog, std::string_view aOid) {
  return "(select 'COMMENT ON ' || " + std::string(aWhat) +
         " || ' IS ' || pg_catalog.quote_literal(d.description) || ';' from pg_catalog.pg_description d "
         "where d.objoid = " +
         std::string(aOid) + " and d.classoid = 'pg_catalog." + std::string(aCatalog) +
         "'::pg_catalog.regclass and d.objsubid = 0) as comment";
}

}  // namespace

void TPGDBExtract::CollectDefinitions(std::string_view aKindPlural, TDefinitionOrder aOrder,
                                      const std::vector<std::string>& aLines) {
  LogExtracting(aKindPlural);
  OpenQuery(aLines);
  std::vector<std::string>& into = definitions_[static_cast<std::size_t>(aOrder)];
  for (; !Query().Eof(); Query().Next()) {
    into.push_back(Query().FieldByName("def").AsString());
    const std::string comment = Query().FieldByName("comment").AsString();
    if (!comment.empty()) into.push_back(comment);
    if (StopRequested()) break;
  }
  CloseQuery();
}

void TPGDBExtract::ReadTypes() {
  const std::string type_name = "pg_catalog.format('%I.%I', n.nspname, t.typname)";
  // A base type's input and output functions name the type: a dump makes it
  // a shell first, the functions next, then the whole type.
  CollectDefinitions(
      "types", TDefinitionOrder::Shells,
      {"select case",
       "  when t.typtype = 'c' then pg_catalog.format('CREATE TYPE %I.%I AS (%s);', n.nspname, t.typname,",
       "    (select pg_catalog.string_agg(pg_catalog.format('%I %s%s', a.attname,",
       "       pg_catalog.format_type(a.atttypid, a.atttypmod),",
       "       case when a.attcollation <> at.typcollation then",
       "         (select ' COLLATE ' || case when cn.nspname = 'pg_catalog' then pg_catalog.quote_ident(co.collname)",
       "          else pg_catalog.format('%I.%I', cn.nspname, co.collname) end",
       "          from pg_catalog.pg_collation co join pg_catalog.pg_namespace cn on cn.oid = co.collnamespace",
       "          where co.oid = a.attcollation) else '' end), ', ' order by a.attnum)",
       "     from pg_catalog.pg_attribute a join pg_catalog.pg_type at on at.oid = a.atttypid",
       "     where a.attrelid = t.typrelid and a.attnum > 0 and not a.attisdropped))",
       "  when t.typtype = 'e' then pg_catalog.format('CREATE TYPE %I.%I AS ENUM (%s);', n.nspname, t.typname,",
       "    (select pg_catalog.string_agg(pg_catalog.quote_literal(e.enumlabel), ', ' order by e.enumsortorder)",
       "     from pg_catalog.pg_enum e where e.enumtypid = t.oid))",
       "  when t.typtype = 'r' then pg_catalog.format('CREATE TYPE %I.%I AS RANGE (SUBTYPE = %s);', n.nspname,",
       "    t.typname, (select pg_catalog.format_type(r.rngsubtype, NULL) from pg_catalog.pg_range r",
       "     where r.rngtypid = t.oid))",
       "  else pg_catalog.format('CREATE TYPE %I.%I;', n.nspname, t.typname) end as def,",
       "  " + CommentColumn("'TYPE ' || " + type_name, "pg_type", "t.oid"),
       "from pg_catalog.pg_type t", "join pg_catalog.pg_namespace n on n.oid = t.typnamespace",
       "left join pg_catalog.pg_class c on c.oid = t.typrelid",
       "where " + std::string(kUserSchema) + " and " + NotInExtension("pg_type", "t.oid"),
       // Composite types of their own (not a table's row type), enums, ranges,
       // base types (not the array type the server makes for a type) and shells.
       "and (c.relkind = 'c' or t.typtype in ('e', 'r', 'p')",
       "  or (t.typtype = 'b' and not exists (select 1 from pg_catalog.pg_type o where o.typarray = t.oid)))",
       "order by n.nspname, t.typname"});
  // The whole of each base type, read after the functions.
  CollectDefinitions(
      "base types", TDefinitionOrder::BaseTypes,
      {"select pg_catalog.format('CREATE TYPE %I.%I (INTERNALLENGTH = %s, INPUT = %s, OUTPUT = %s%s%s%s, '",
       "  'ALIGNMENT = %s, STORAGE = %s%s%s);', n.nspname, t.typname,",
       "  case when t.typlen = -1 then 'variable' else t.typlen::text end, t.typinput::pg_catalog.regproc,",
       "  t.typoutput::pg_catalog.regproc,",
       "  case when t.typreceive <> 0 then ', RECEIVE = ' || t.typreceive::pg_catalog.regproc::text else '' end,",
       "  case when t.typsend <> 0 then ', SEND = ' || t.typsend::pg_catalog.regproc::text else '' end,",
       "  case when t.typanalyze <> 0 then ', ANALYZE = ' || t.typanalyze::pg_catalog.regproc::text else '' end,",
       "  case t.typalign when 'c' then 'char' when 's' then 'int2' when 'i' then 'int4' else 'double' end,",
       "  case t.typstorage when 'p' then 'plain' when 'e' then 'external' when 'm' then 'main'",
       "    else 'extended' end,",
       "  case when t.typdelim <> ',' then ', DELIMITER = ' || pg_catalog.quote_literal(t.typdelim::text) else '' end,",
       "  case when t.typbyval then ', PASSEDBYVALUE' else '' end) as def, null::text as comment",
       "from pg_catalog.pg_type t", "join pg_catalog.pg_namespace n on n.oid = t.typnamespace",
       "where t.typtype = 'b' and " + std::string(kUserSchema) + " and " + NotInExtension("pg_type", "t.oid"),
       "and not exists (select 1 from pg_catalog.pg_type o where o.typarray = t.oid)",
       "order by n.nspname, t.typname"});
}

void TPGDBExtract::ReadFunctions() {
  // Plain functions only: an aggregate or a window function has no
  // definition text (pg_get_functiondef refuses it, which would end the run)
  // and, like a procedure, is no object of the model.
  CollectDefinitions(
      "functions", TDefinitionOrder::Functions,
      {"select pg_catalog.pg_get_functiondef(p.oid) || ';' as def,",
       "  " + CommentColumn("'FUNCTION ' || p.oid::pg_catalog.regprocedure::text", "pg_proc", "p.oid"),
       "from pg_catalog.pg_proc p", "join pg_catalog.pg_namespace n on n.oid = p.pronamespace",
       // prokind came with 11 (and procedures with it).
       "where " + std::string(server_version_ >= 110000 ? "p.prokind = 'f'" : "not p.proisagg and not p.proiswindow") +
           " and " + std::string(kUserSchema) + " and " + NotInExtension("pg_proc", "p.oid", true),
       "order by n.nspname, p.proname, p.oid"});
}

void TPGDBExtract::ReadOperators() {
  CollectDefinitions(
      "operators", TDefinitionOrder::Operators,
      {"select pg_catalog.format('CREATE OPERATOR %I.%s (FUNCTION = %s%s%s%s%s%s%s%s%s);', n.nspname, o.oprname,",
       "  o.oprcode::pg_catalog.regproc,",
       "  case when o.oprleft <> 0 then ', LEFTARG = ' || pg_catalog.format_type(o.oprleft, NULL) else '' end,",
       "  case when o.oprright <> 0 then ', RIGHTARG = ' || pg_catalog.format_type(o.oprright, NULL) else '' end,",
       "  (select pg_catalog.format(', COMMUTATOR = OPERATOR(%I.%s)', cn.nspname, co.oprname)",
       "   from pg_catalog.pg_operator co join pg_catalog.pg_namespace cn on cn.oid = co.oprnamespace",
       "   where co.oid = o.oprcom),",
       "  (select pg_catalog.format(', NEGATOR = OPERATOR(%I.%s)', nn.nspname, no.oprname)",
       "   from pg_catalog.pg_operator no join pg_catalog.pg_namespace nn on nn.oid = no.oprnamespace",
       "   where no.oid = o.oprnegate),",
       "  case when o.oprrest <> 0 then ', RESTRICT = ' || o.oprrest::pg_catalog.regproc::text else '' end,",
       "  case when o.oprjoin <> 0 then ', JOIN = ' || o.oprjoin::pg_catalog.regproc::text else '' end,",
       "  case when o.oprcanmerge then ', MERGES' else '' end, case when o.oprcanhash then ', HASHES' else '' end)",
       "  as def, null::text as comment",
       "from pg_catalog.pg_operator o", "join pg_catalog.pg_namespace n on n.oid = o.oprnamespace",
       // A commutator named before it was made is a shell without a function.
       "where o.oprcode <> 0 and " + std::string(kUserSchema) + " and " + NotInExtension("pg_operator", "o.oid"),
       "order by n.nspname, o.oprname, o.oid"});
}

void TPGDBExtract::ReadOperatorClasses() {
  // The members of a class are those the server made with it (dependency
  // 'i' on the class), as a dump writes them; loose members of its family
  // are the family's, which the model does not hold.
  CollectDefinitions(
      "operator classes", TDefinitionOrder::Classes,
      {"select pg_catalog.format('CREATE OPERATOR CLASS %I.%I%s FOR TYPE %s USING %I%s AS %s;',",
       "  n.nspname, c.opcname, case when c.opcdefault then ' DEFAULT' else '' end,",
       "  pg_catalog.format_type(c.opcintype, NULL), am.amname,",
       "  case when f.opfname <> c.opcname or f.opfnamespace <> c.opcnamespace then",
       "    pg_catalog.format(' FAMILY %I.%I', fn.nspname, f.opfname) else '' end,",
       "  pg_catalog.concat_ws(', ',",
       "    (select pg_catalog.string_agg(pg_catalog.format('OPERATOR %s %s%s', ao.amopstrategy,",
       "       ao.amopopr::pg_catalog.regoperator, case when ao.amoppurpose = 'o' then",
       "       ' FOR ORDER BY ' || (select pg_catalog.format('%I.%I', sn.nspname, sf.opfname)",
       "        from pg_catalog.pg_opfamily sf join pg_catalog.pg_namespace sn on sn.oid = sf.opfnamespace",
       "        where sf.oid = ao.amopsortfamily) else '' end), ', ' order by ao.amopstrategy)",
       "     from pg_catalog.pg_amop ao join pg_catalog.pg_depend dp on dp.objid = ao.oid",
       "       and dp.classid = 'pg_catalog.pg_amop'::pg_catalog.regclass",
       "     where ao.amopfamily = c.opcfamily and dp.refobjid = c.oid",
       "       and dp.refclassid = 'pg_catalog.pg_opclass'::pg_catalog.regclass and dp.deptype = 'i'),",
       "    (select pg_catalog.string_agg(pg_catalog.format('FUNCTION %s %s', ap.amprocnum,",
       "       ap.amproc::pg_catalog.regprocedure), ', ' order by ap.amprocnum)",
       "     from pg_catalog.pg_amproc ap join pg_catalog.pg_depend dp on dp.objid = ap.oid",
       "       and dp.classid = 'pg_catalog.pg_amproc'::pg_catalog.regclass",
       "     where ap.amprocfamily = c.opcfamily and dp.refobjid = c.oid",
       "       and dp.refclassid = 'pg_catalog.pg_opclass'::pg_catalog.regclass and dp.deptype = 'i'),",
       "    case when c.opckeytype <> 0 then 'STORAGE ' || pg_catalog.format_type(c.opckeytype, NULL) end))",
       "  as def, null::text as comment",
       "from pg_catalog.pg_opclass c", "join pg_catalog.pg_namespace n on n.oid = c.opcnamespace",
       "join pg_catalog.pg_am am on am.oid = c.opcmethod",
       "join pg_catalog.pg_opfamily f on f.oid = c.opcfamily",
       "join pg_catalog.pg_namespace fn on fn.oid = f.opfnamespace",
       "where " + std::string(kUserSchema) + " and " + NotInExtension("pg_opclass", "c.oid"),
       "order by n.nspname, c.opcname, am.amname"});
}

void TPGDBExtract::ReadConversions() {
  CollectDefinitions(
      "conversions", TDefinitionOrder::Conversions,
      {"select pg_catalog.format('CREATE %sCONVERSION %I.%I FOR %L TO %L FROM %s;',",
       "  case when c.condefault then 'DEFAULT ' else '' end, n.nspname, c.conname,",
       "  pg_catalog.pg_encoding_to_char(c.conforencoding), pg_catalog.pg_encoding_to_char(c.contoencoding),",
       "  c.conproc::pg_catalog.regproc) as def, null::text as comment",
       "from pg_catalog.pg_conversion c", "join pg_catalog.pg_namespace n on n.oid = c.connamespace",
       "where " + std::string(kUserSchema) + " and " + NotInExtension("pg_conversion", "c.oid"),
       "order by n.nspname, c.conname"});
}

void TPGDBExtract::ReadTriggers() {
  // Internal triggers are a foreign key's own; a partition's copy of its
  // parent's trigger comes with the partition.
  const std::string inherited = server_version_ >= 130000 ? " and t.tgparentid = 0" : "";
  CollectDefinitions(
      "triggers", TDefinitionOrder::Triggers,
      {"select pg_catalog.pg_get_triggerdef(t.oid, false) || ';' as def,",
       "  " + CommentColumn("pg_catalog.format('TRIGGER %I ON %I.%I', t.tgname, n.nspname, c.relname)",
                            "pg_trigger", "t.oid"),
       "from pg_catalog.pg_trigger t", "join pg_catalog.pg_class c on c.oid = t.tgrelid",
       "join pg_catalog.pg_namespace n on n.oid = c.relnamespace",
       "where not t.tgisinternal" + inherited + " and " + std::string(kUserSchema) + " and " +
           NotInExtension("pg_class", "c.oid"),
       "order by n.nspname, c.relname, t.tgname"});
}

void TPGDBExtract::ReadRules() {
  // A view's select is its rule _RETURN: the view step reads it.
  CollectDefinitions(
      "rules", TDefinitionOrder::Rules,
      {"select pg_catalog.pg_get_ruledef(r.oid) as def,",
       "  " + CommentColumn("pg_catalog.format('RULE %I ON %I.%I', r.rulename, n.nspname, c.relname)",
                            "pg_rewrite", "r.oid"),
       "from pg_catalog.pg_rewrite r", "join pg_catalog.pg_class c on c.oid = r.ev_class",
       "join pg_catalog.pg_namespace n on n.oid = c.relnamespace",
       "where r.rulename <> '_RETURN' and " + std::string(kUserSchema) + " and " + NotInExtension("pg_class", "c.oid"),
       "order by n.nspname, c.relname, r.rulename"});
}

void TPGDBExtract::ParseDefinitions(TPGSQLParser& aParser) {
  std::vector<std::string> script;
  for (std::vector<std::string>& kind : definitions_) {
    for (std::string& text : kind) script.push_back(std::move(text));
    kind.clear();
  }
  if (script.empty()) return;
  aParser.ParseScript(script, &Model());
}

}  // namespace qln

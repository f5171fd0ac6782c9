// The SQL Server catalogue reader from the indexes on: indexes, keys, checks
// and default constraints, roles and users, grants, the links of sysdepends
// and the parse step.
#include <memory>
#include <string>
#include <vector>

#include "access/connection/connection.h"
#include "access/readers/mssql_catalogue_rows.h"
#include "access/readers/mssql_db_extract.h"
#include "core/model/constraint.h"
#include "core/model/grant.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/role.h"
#include "core/options/mssql_options.h"
#include "parsers/mssql/mssql_parser.h"
#include "parsers/sql/custom_sql_parser.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

namespace {

using TLines = std::vector<std::string>;
using namespace mssql_rows;

constexpr std::string_view kUnknownPrivilege = "Unknown privige value on grant decode: ";
constexpr std::string_view kDenyLeftOut =
    "Denied privilege left out (the model holds granted privileges only): ";

// The protect types of sysprotects.
constexpr int kGrantWithGrant = 204;
constexpr int kDeny = 206;

// Builds one select-list line that yields the NR column. aLast drops the trailing comma and has to
// be true exactly when the next line of the query is the "from": ReadChecks passes true for 2000
// and false for 2005+, where o.definition still follows.
std::string NotReplLine(std::string_view aId, bool aLast) {
  return "objectproperty(" + std::string(aId) + ", " + Lit("CnstIsNotRepl") + ") NR" + (aLast ? "" : ",");
}
// A condition that is false for objects shipped with the server and also when objectproperty gives
// null, since isnull turns null into 1 and 1 <> 1 fails. Queries that left join the parent table
// and test its id therefore lose the rows for which no parent was found.
std::string NotShipped(std::string_view aId) {
  return "isnull(objectproperty(" + std::string(aId) + ", " + Lit("ISMSShipped") + "), 1) <> 1";
}

// A column name as the parser reads it back whatever it holds (blanks, commas).
std::string Bracketed(std::string_view aName) {
  // A closing bracket inside the name is doubled, the T-SQL escape: a]b becomes [a]]b]. Without
  // that the parser would end the name at the inner bracket.
  return "[" + ReplaceAll(aName, "]", "]]") + "]";
}

// The key list of the server's index help ("a, b(-)": "(-)" marks a
// descending column) as the column list the parser reads: each name
// bracketed, so that a name with blanks stays one name, and DESC written out.
std::string KeyListText(const std::string& aKeys) {
  // For "id, order date(-)" the result is "[id], [order date] DESC". An empty input gives an empty
  // text.
  std::string out;
  std::size_t from = 0;
  // The bound is inclusive so that the last item, which has no comma after it, is still taken. For
  // that item comma becomes the size and from the size plus one, which ends the loop.
  while (from <= aKeys.size()) {
    std::size_t comma = aKeys.find(',', from);
    if (comma == std::string::npos) comma = aKeys.size();
    std::string item = Trim(std::string_view(aKeys).substr(from, comma - from));
    // Moved on before the test for an empty item; after the continue it would be skipped, and two
    // commas in a row would loop forever.
    from = comma + 1;
    if (item.empty()) continue;
    bool descending = false;
    if (item.ends_with("(-)")) {
      // The mark is cut off before the name is bracketed, or it would become part of the name.
      // "b(-)" has four characters, so the first one is kept; the second Trim removes blanks that
      // stood before the mark.
      descending = true;
      item = Trim(item.substr(0, item.size() - 3));
    }
    if (!out.empty()) out += ", ";
    out += Bracketed(item);
    if (descending) out += " DESC";
  }
  return out;
}

}  // namespace

// ---- Indexes

void TMSSQLDBExtract::ReadIndices() {
  // Runs one outer query with a row per index and, for each row, a second query for its columns.
  // The outer result stays open all the while. The two versions fill Flds differently: on 2000 the
  // whole key list is one entry that ParseStoredTexts splits later, on 2005+ each column is an
  // entry of its own.
  LogExtracting("indexes");
  const bool y2000 = Is2000(), inline_desc = InlineDescriptions();
  const bool filegroups = !Model().MSSQLServerOptions().MSSQLCompareOptions().IgnoreFileGroup;
  TLines lines;
  if (y2000) {
    // Entry 0 of sysindexes is the heap and 255 stands for text and image data, so both are cut
    // off by the range on indid. Indexes that carry the name of a key constraint are left out
    // because ReadPrimaryKeys and ReadUniques file those as constraints. The aliases match the
    // 2005+ query, so one loop reads both.
    lines = {"select i.name idx_name, o.name tbl_name,  u.name sch_name,",
             "i.indid id, i.OrigFillFactor, (i.status & 2) as is_unique, o.type otype,",
             QuotedIdentLine("o.id"),
             AnsiNullsLine("o.id", false),
             "IndexProperty(o.id, i.name, " + Lit("IsPadIndex") + ") IsPadIndex,",
             "IndexProperty(o.id, i.name, " + Lit("IsStatistics") + ") IsStatistics,",
             "IndexProperty(o.id, i.name, " + Lit("IsAutoStatistics") + ") IsAutoStatistics,",
             "g.groupname FileGroupName",
             "from dbo.sysindexes i",
             "join dbo.sysobjects o on o.id = i.id and (o.xtype <> 'S')",
             "left join dbo.sysusers u on u.uid = o.uid",
             "left join dbo.sysfilegroups g on g.groupid = i.groupid",
             "where i.indid > 0 and i.indid < 255 and ((i.status & 64) = 0)",
             "and not exists (select c.name from sysobjects c",
             "where c.name = i.name and c.xtype in ('PK','F', 'UQ'))",
             "and " + NotShipped("o.id"),
             "order by o.name, i.name"};
  } else {
    // The catalog views flag the indexes behind primary keys and unique constraints directly, so
    // no comparison by name is needed to leave them to the key readers. An index_id of 0 is a
    // heap, not an index.
    lines = {"select i.name idx_name, o.name tbl_name, s.name sch_name,",
             "i.index_id id, i.object_id, i.fill_factor as OrigFillFactor, i.type, o.type otype,",
             QuotedIdentLine("o.object_id"),
             AnsiNullsLine("o.object_id", false),
             "cast(i.is_padded as integer) IsPadIndex, cast(i.is_unique as integer) is_unique,",
             "IndexProperty(o.object_id, i.name, " + Lit("IsStatistics") + ") IsStatistics,",
             "IndexProperty(o.object_id, i.name, " + Lit("IsAutoStatistics") + ") IsAutoStatistics,"};
    // Adds the description column only at compatibility level 90 or more; the loop reads
    // DESCRIPTION under the same condition, and the two must stay in step. The union has a half
    // for tables and a half for views, and as o.type has one value per row, only one half can
    // deliver, which keeps the subquery scalar.
    AddCl90(lines, {"(select value from [fn_listextendedproperty] ('MS_Description', 'SCHEMA', s.name,",
                    " 'TABLE', o.name, 'INDEX', i.name) where o.type = 'U ' ", "union",
                    "select value from [fn_listextendedproperty] ('MS_Description', 'SCHEMA', s.name,",
                    " 'VIEW', o.name, 'INDEX', i.name) where o.type = 'V ' ) as description,"});
    // The joins on type 3 give secondary_type and idx1_name a value for XML indexes only. The
    // second join goes from a secondary XML index to the primary one it is built on, through
    // using_xml_index_id, to fetch that index's name.
    lines.insert(
        lines.end(),
        {"g.name FileGroupName, i1.secondary_type, i1.using_xml_index_id, x1.name idx1_name,",
         "i.ignore_dup_key, i.is_disabled, i.allow_row_locks, i.allow_page_locks, i.is_hypothetical",
         "from sys.indexes i", "join sys.objects o on o.object_id = i.object_id and (o.type <> 'S ')",
         "left join sys.xml_indexes i1 on i1.object_id = i.object_id and i1.index_id = i.index_id",
         std::string(32, ' ') + "and i.type = 3 and i1.type=3",
         "left join sys.indexes x1 on x1.object_id=i.object_id and x1.index_id = i1.using_xml_index_id",
         std::string(28, ' ') + "and x1.type=3 and i1.type=3",
         "left join sys.schemas s on s.schema_id = o.schema_id",
         "left join sys.data_spaces g on g.data_space_id = i.data_space_id", "where i.index_id > 0",
         "and coalesce(i.is_primary_key, 0) = 0 and coalesce(i.is_unique_constraint, 0) = 0",
         "and coalesce(o.is_ms_shipped, 0) = 0", "order by o.name, i.name"});
  }
  // A query object of its own, since Query() is still positioned on the index rows while the
  // columns are fetched. It is used again for every index.
  std::unique_ptr<TQLNQuery> columns = Connection().CreateQuery();
  OpenQuery(lines);
  for (; !Query().Eof(); Query().Next()) {
    auto index = std::make_unique<TIdxData>(&Model());
    // This is the number of the index within its table, not an object id. The column query below
    // needs it as index_id, and FindObjectById must not search the indexes because of it.
    index->ObjID = Int(Query(), "ID");
    // Name, table and schema are kept as the server spells them for the help procedure and the
    // description lookup; only what goes into the model is folded.
    const std::string name = Str(Query(), "IDX_NAME"), table = Str(Query(), "TBL_NAME");
    const std::string schema = Str(Query(), "SCH_NAME");
    index->SetObjName(name);
    // As the parser stores it, so that a script's index and the catalogue's pair.
    index->TblName = Fold(table);
    index->SetSchema(schema);
    // SQL Server gives the clustered index of a table the number 1; the nonclustered ones have
    // higher numbers.
    index->Clustered = index->ObjID == 1;
    index->FillFactor = Int(Query(), "ORIGFILLFACTOR");
    index->Unique = Int(Query(), "IS_UNIQUE") != 0;
    index->MsQuotedIdent = Flag(Query(), "QI");
    index->MsAnsiNulls = Flag(Query(), "AN");
    // Only switches the option on. A zero leaves the option as the constructor set it.
    if (Int(Query(), "ISPADINDEX") != 0) index->IndexOptions.PadIndex = true;
    // The 2000 query does not select the columns read in this block, so they must not be asked for
    // there.
    if (!y2000) {
      index->IndexOptions.IgnoreDupKey = Flag(Query(), "IGNORE_DUP_KEY");
      index->IndexOptions.AllowRowLocks = Flag(Query(), "ALLOW_ROW_LOCKS");
      index->IndexOptions.AllowPageLocks = Flag(Query(), "ALLOW_PAGE_LOCKS");
      // Type 3 in sys.indexes is an XML index. Xml has to be set before the file group is handled
      // further down, which is skipped for such an index.
      if (Int(Query(), "TYPE") == 3) {
        index->Xml = true;
        const auto& secondary = Query().FieldByName("SECONDARY_TYPE");
        // Null is the sign of a primary XML index, so the test must be made on the field itself
        // before it is read as a string.
        index->Primary = secondary.IsNull();
        if (!index->Primary) {
          const std::string kind = secondary.AsString();
          std::string_view what;
          if (kind.starts_with("P")) what = "PATH";
          if (kind.starts_with("R")) what = "PROPERTY";
          if (kind.starts_with("V")) what = "VALUE";
          // A secondary index of type P on a primary index PX gets "USING XML INDEX", the quoted
          // PX, then "FOR PATH". The letters P, R and V stand for PATH, PROPERTY and VALUE.
          index->UsingIndex = "USING XML INDEX " + index->QuoteIdent(Fold(Str(Query(), "IDX1_NAME"))) +
                              " FOR " + std::string(what);
        }
      }
      // The object type is a two-character column, so a view comes as V and a blank. The kind is
      // needed as the level 1 type when the description is fetched by a separate query.
      const std::string kind = Str(Query(), "OTYPE") == "V " ? "VIEW" : "TABLE";
      index->Description = inline_desc ? Str(Query(), "DESCRIPTION")
                                       : GetDescription("SCHEMA", schema, kind, table, "INDEX", name);
    }
    // With the compare option IgnoreFileGroup set, the name is not stored at all, so it can
    // neither differ in a comparison nor show up in a script made from this model.
    if (!index->Xml && filegroups) index->FileGroup = AsciiUpper(Str(Query(), "FILEGROUPNAME"));

    if (y2000) {
      // The procedure lists all indexes of the table, so the loop below picks the row with this
      // index's name and stops. If no row matches, Flds stays empty.
      columns->SQL() = {"exec sp_helpindex " +
                        Lit(index->QuoteIdent(schema) + "." + index->QuoteIdent(table))};
      columns->Open();
      for (; !columns->Eof(); columns->Next())
        if (SameTextAscii(Str(*columns, "INDEX_NAME"), name)) {
          index->Flds.Add(Fold(KeyListText(Str(*columns, "INDEX_KEYS"))));
          break;
        }
    } else {
      // Included columns sort after the key columns, and key_ordinal gives the order within the
      // key. That order is part of the index definition: a key on (a, b) is not the same as one on
      // (b, a). column_id would give the order in the table instead.
      columns->SQL() = {
          "select ic.column_id, cast(ic.is_included_column as integer) is_included_column, ic.key_ordinal, "
          "oc.name,",
          "ic.is_descending_key",
          "from sys.index_columns ic",
          "join sys.columns oc on oc.object_id = ic.object_id and oc.column_id = ic.column_id",
          "where ic.object_id = " + std::to_string(Int(Query(), "OBJECT_ID")),
          "and ic.index_id = " + std::to_string(index->ObjID),
          "order by ic.is_included_column, ic.key_ordinal"};
      columns->Open();
      for (; !columns->Eof(); columns->Next()) {
        const std::string column = Fold(Str(*columns, "NAME"));
        auto fld = std::make_unique<TFldData>(&Model());
        fld->SetObjName(column);
        // Included columns go to a list of their own, since they are not part of the key and have
        // no sort direction.
        if (Int(*columns, "IS_INCLUDED_COLUMN") != 0) {
          index->IncludeCols.Add(column, std::move(fld));
        } else {
          // A DESC key made from the catalogue must be written DESC again.
          if (Flag(*columns, "IS_DESCENDING_KEY")) fld->IndexSortType = 2;
          index->Flds.Add(column, std::move(fld));
        }
      }
    }
    // Closed and emptied so that the next index starts with a fresh query text on the same object.
    columns->Close();
    columns->SQL().clear();
    // Logged before the move: after AddObj takes the index over, the local pointer is empty. The
    // other readers keep the same order.
    FullLog(index->ObjFullName());
    AddObj(std::move(index));
    DoProcessMessages();
  }
  CloseQuery();
}

// ---- Keys

void TMSSQLDBExtract::ReadHelpIndexKeys(TCtrData& aCtr, const std::string& aTable,
                                        const std::string& aIndexName) {
  // A separate query, because ReadKeyRows calls this while Query() is still open on the constraint
  // rows.
  std::unique_ptr<TQLNQuery> q = Connection().CreateQuery();
  q->SQL() = {"exec sp_helpindex " + Lit(aTable)};
  q->Open();
  // The constraint's index bears the constraint's name, so the row is found by name, without
  // regard to ASCII case. Without a match nothing is added and the key keeps an empty column list.
  for (; !q->Eof(); q->Next())
    if (AsciiUpper(Str(*q, "INDEX_NAME")) == AsciiUpper(aIndexName)) {
      // The complete list, such as "[A], [B] DESC", is added as a single entry on every server
      // version. It becomes separate columns only when ParseStoredTexts parses the constraint.
      aCtr.Flds.Add(Fold(KeyListText(Str(*q, "INDEX_KEYS"))));
      break;
    }
  q->Close();
}

// One primary-key or unique constraint per row of the open query. The help
// procedure is called with the table as the server names it, with its schema
// on 2005+: the stored (upper-cased) name alone fails outside dbo and on a
// case-sensitive collation, and would end the read.
void TMSSQLDBExtract::ReadKeyRows(TConstraintType aType, const char* aNameColumn, bool aY2000) {
  // The caller opens the query and closes it afterwards. It must supply ID, TABLE_NAME, SCH_NAME,
  // ORIGFILLFACTOR, INDID, QI and AN besides the column named by aNameColumn.
  for (; !Query().Eof(); Query().Next()) {
    auto key = std::make_unique<TCtrData>(&Model());
    key->SetctType(aType);
    key->ObjID = Int(Query(), "ID");
    const std::string name = Str(Query(), aNameColumn), table = Str(Query(), "TABLE_NAME");
    const std::string schema = Str(Query(), "SCH_NAME");
    key->SetObjName(name);
    key->SetTblName(table);
    key->SetSchema(schema);
    key->FillFactor = Int(Query(), "ORIGFILLFACTOR");
    // INDID is the number of the index that enforces the key; 1 means that the table is stored in
    // the order of this key.
    key->Clustered = Int(Query(), "INDID") == 1;
    key->MsQuotedIdent = Flag(Query(), "QI");
    key->MsAnsiNulls = Flag(Query(), "AN");
    ReadHelpIndexKeys(
        *key, aY2000 ? key->QuoteIdent(table) : key->QuoteIdent(schema) + "." + key->QuoteIdent(table), name);
    key->MSSQLCheckSysName();
    FullLog(key->Def());
    AddObj(std::move(key));
    DoProcessMessages();
  }
}

// Both queries give their columns the same aliases, so ReadKeyRows can read either. The index
// behind the key supplies the fill factor and the clustered flag: on 2000 it is found by the name
// it shares with the constraint, on 2005+ through unique_index_id.
void TMSSQLDBExtract::ReadPrimaryKeys() {
  LogExtracting("primary keys");
  const bool y2000 = Is2000();
  if (y2000)
    OpenQuery({"select o.id, t.name table_name, o.name pk_name, u.name sch_name,",
               "i.OrigFillFactor, i.status, i.indid,", QuotedIdentLine("o.id"), AnsiNullsLine("o.id", true),
               "from dbo.sysobjects o",
               "join dbo.sysobjects t on t.id = o.parent_obj and t.xtype in ('U ', 'V ') ",
               "left join dbo.sysusers u on u.uid = o.uid", "join dbo.sysindexes i on i.name = o.name",
               "where o.xtype = " + Lit("PK"), "and " + NotShipped("t.id"), "order by t.name, o.name"});
  else
    OpenQuery({"select o.object_id as id, t.name table_name, o.name pk_name,",
               "s.name as sch_name, i.fill_factor as OrigFillFactor, i.index_id as indid,",
               QuotedIdentLine("o.object_id"), AnsiNullsLine("o.object_id", true),
               "from sys.key_constraints o",
               "join sys.objects t on t.object_id = o.parent_object_id and t.type = 'U ' ",
               "join sys.indexes i on i.object_id = o.parent_object_id and i.index_id = o.unique_index_id",
               "left join sys.schemas s on s.schema_id = t.schema_id", "where o.type = " + Lit("PK"),
               "and coalesce(o.is_ms_shipped, 0) <> 1", "order by t.name, o.name"});
  ReadKeyRows(TConstraintType::ctPKey, "PK_NAME", y2000);
  CloseQuery();
}

// One query serves all versions, because 2005 and later still offer the old system tables as
// compatibility views. The version matters only for how ReadKeyRows names the table to the help
// procedure.
void TMSSQLDBExtract::ReadUniques() {
  LogExtracting("unique constraints");
  OpenQuery({"select o.id, t.name table_name, o.name uq_name, u.name sch_name,",
             "i.status, i.OrigFillFactor, i.indid,", QuotedIdentLine("o.id"), AnsiNullsLine("o.id", true),
             "from sysobjects o", "left join sysobjects t on t.id = o.parent_obj",
             "left join sysindexes i on i.name = o.name", "left join sysusers u on u.uid = t.uid",
             "where o.xtype = " + Lit("UQ"), "and " + NotShipped("t.id"), "order by t.name, o.name"});
  ReadKeyRows(TConstraintType::ctUnique, "UQ_NAME", Is2000());
  CloseQuery();
}

// Reads one row per foreign key and fetches its column pairs by a second query. ft is the table
// that holds the key and rt the one it refers to. The referential actions come as words on 2000
// and as numbers on 2005+, hence the two conversions in the loop.
void TMSSQLDBExtract::ReadForeignKeys() {
  LogExtracting("foreign keys");
  const bool y2000 = Is2000();
  if (y2000)
    OpenQuery({"select r.constid id, fk.name fk_name, ft.name ft_name, rt.name rt_name,",
               "i.status, i.OrigFillFactor, i.indid, rc.DELETE_RULE, rc.UPDATE_RULE,",
               QuotedIdentLine("fk.id"), AnsiNullsLine("fk.id", false), NotReplLine("fk.id", false),
               "fu.name as fk_schema, ru.name as fr_schema", "from sysreferences r",
               "left join sysobjects fk on fk.id = r.constid", "left join sysobjects ft on ft.id = r.fkeyid",
               "left join sysobjects rt on rt.id = r.rkeyid", "left join sysindexes i on i.name = fk.name",
               "left join dbo.sysusers fu on fu.uid = ft.uid", "left join dbo.sysusers ru on ru.uid = rt.uid",
               "left join INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS rc on rc.CONSTRAINT_NAME = fk.name",
               "where " + NotShipped("ft.id"), "order by ft.name, fk.name"});
  else
    OpenQuery({"select fk.object_id id, fk.name fk_name,", "fk.parent_object_id, fk.referenced_object_id,",
               "ft.name ft_name, rt.name rt_name,", "fs.name fk_schema, fr.name fr_schema,",
               "fk.update_referential_action, fk.delete_referential_action,", QuotedIdentLine("fk.object_id"),
               AnsiNullsLine("fk.object_id", false), NotReplLine("fk.object_id", true),
               "from sys.foreign_keys fk",
               "join sys.objects ft on ft.object_id = fk.parent_object_id and ft.type = 'U ' ",
               "join sys.objects rt on rt.object_id = fk.referenced_object_id and rt.type = 'U ' ",
               "join sys.schemas fs on fs.schema_id = ft.schema_id",
               "join sys.schemas fr on fr.schema_id = rt.schema_id",
               "where coalesce(fk.is_ms_shipped, 0) <> 1", "order by ft.name, fk.name"});
  // Shared by all keys of the loop; Query() cannot be used for the columns while it walks the
  // keys.
  std::unique_ptr<TQLNQuery> columns = Connection().CreateQuery();
  for (; !Query().Eof(); Query().Next()) {
    auto key = std::make_unique<TCtrData>(&Model());
    key->SetctType(TConstraintType::ctFKey);
    key->ObjID = Int(Query(), "ID");
    key->SetObjName(Str(Query(), "FK_NAME"));
    key->SetTblName(Str(Query(), "FT_NAME"));
    key->SetRefTblName(Str(Query(), "RT_NAME"));
    key->MsQuotedIdent = Flag(Query(), "QI");
    key->MsAnsiNulls = Flag(Query(), "AN");
    key->NotForReplication = Flag(Query(), "NR");
    key->SetSchema(Str(Query(), "FK_SCHEMA"));
    key->SetRefSchema(Str(Query(), "FR_SCHEMA"));
    using enum TUDAction;
    if (y2000) {
      // Any other text, including an empty one from the left join, leaves the action as the
      // constructor set it.
      const auto rule = [](const std::string& aRule, TUDAction& aAction) {
        if (aRule == "NO ACTION") aAction = udaNoAction;
        if (aRule == "CASCADE") aAction = udaCascade;
        if (aRule == "SET NULL") aAction = udaNull;
      };
      rule(Str(Query(), "UPDATE_RULE"), key->OnUpdate);
      rule(Str(Query(), "DELETE_RULE"), key->OnDelete);
      // keyno is the position of the column pair within the key; ordering by it keeps composite
      // keys in their declared order.
      columns->SQL() = {"select fk.constid, fk.fkeyid, fk.rkeyid, fk.fkey, fk.rkey,",
                        "fk.keyno, fc.name fc_name, rc.name rc_name",
                        "from sysforeignkeys fk",
                        "join syscolumns fc on fc.id = fk.fkeyid and fc.colid = fk.fkey",
                        "join syscolumns rc on rc.id = fk.rkeyid and rc.colid = fk.rkey",
                        "where fk.constid = " + std::to_string(key->ObjID),
                        "order by fk.keyno"};
    } else {
      // The catalog's codes 0 to 3 are NO ACTION, CASCADE, SET NULL and SET DEFAULT, the order of
      // the array, so 2 gives udaNull. The range test keeps an unexpected code from reading
      // outside the array; the action is then left alone.
      const auto action = [](int aCode, TUDAction& aAction) {
        constexpr TUDAction kActions[] = {udaNoAction, udaCascade, udaNull, udaDefault};
        if (aCode >= 0 && aCode < 4) aAction = kActions[aCode];
      };
      action(Int(Query(), "UPDATE_REFERENTIAL_ACTION"), key->OnUpdate);
      action(Int(Query(), "DELETE_REFERENTIAL_ACTION"), key->OnDelete);
      columns->SQL() = {
          "select fk.constraint_column_id constid,",
          "fc.name fc_name, rc.name rc_name",
          "from sys.foreign_key_columns fk",
          "join sys.columns fc on fc.object_id = fk.parent_object_id and fc.column_id = fk.parent_column_id",
          "join sys.columns rc on rc.object_id = fk.referenced_object_id and rc.column_id = "
          "fk.referenced_column_id",
          "where fk.constraint_object_id = " + std::to_string(key->ObjID),
          "order by fk.constraint_column_id"};
    }
    columns->Open();
    for (; !columns->Eof(); columns->Next()) {
      // The entries of Flds and RefFlds belong together by position: for a key (a, b) referring to
      // (x, y), a pairs with x and b with y. Both lists must therefore grow in the same pass. Each
      // column is already an entry of its own, so the parse step leaves foreign keys out.
      key->Flds.Add(Fold(Str(*columns, "FC_NAME")));
      key->RefFlds.Add(Fold(Str(*columns, "RC_NAME")));
    }
    columns->Close();
    columns->SQL().clear();
    key->MSSQLCheckSysName();
    FullLog(key->Def());
    AddObj(std::move(key));
    DoProcessMessages();
  }
  CloseQuery();
}

// ---- Checks and default constraints

void TMSSQLDBExtract::ReadChecks() {
  LogExtracting("check constraints");
  // The version decides where the expression comes from: on 2000 it is fetched per constraint by
  // ReadComments, on 2005+ it arrives with the row as DEFINITION.
  const bool y2000 = Is2000();
  if (y2000)
    OpenQuery({"select o.id, t.name table_name, o.name pk_name, u.name as sch_name,", QuotedIdentLine("o.id"),
               AnsiNullsLine("o.id", false), NotReplLine("o.id", true), "from dbo.sysobjects o",
               "left join dbo.sysobjects t on t.id = o.parent_obj",
               "left join dbo.sysusers u on u.uid = t.uid", "where o.xtype = " + Lit("C "),
               "and " + NotShipped("t.id"), "order by t.name, o.name"});
  else
    OpenQuery({"select o.object_id id, t.name table_name, o.name pk_name, s.name as sch_name,",
               QuotedIdentLine("o.object_id"), AnsiNullsLine("o.object_id", false),
               NotReplLine("o.object_id", false), "o.definition", "from sys.check_constraints o",
               "left join sys.objects t on t.object_id = o.parent_object_id",
               "left join sys.schemas s on s.schema_id = t.schema_id", "where o.type = " + Lit("C "),
               "and " + NotShipped("t.object_id"), "order by t.name, o.name"});
  for (; !Query().Eof(); Query().Next()) {
    auto check = std::make_unique<TCtrData>(&Model());
    check->SetctType(TConstraintType::ctCheck);
    check->ObjID = Int(Query(), "ID");
    // In both queries PK_NAME is only an alias; it holds the name of the check constraint itself.
    check->SetObjName(Str(Query(), "PK_NAME"));
    check->SetTblName(Str(Query(), "TABLE_NAME"));
    check->SetSchema(Str(Query(), "SCH_NAME"));
    check->MsQuotedIdent = Flag(Query(), "QI");
    check->MsAnsiNulls = Flag(Query(), "AN");
    check->NotForReplication = Flag(Query(), "NR");
    if (y2000) {
      // ReadComments looks the text up by the object, so ObjID must be set by now. It leaves the
      // result in Text, while a constraint keeps its expression in Body, hence the copy.
      ReadComments(check.get());
      check->Body = check->Text;
    } else {
      check->Body = StripDoubleParens(CrLfTrim(Str(Query(), "DEFINITION")));
    }
    check->MSSQLCheckSysName();
    FullLog(check->Def());
    AddObj(std::move(check));
    DoProcessMessages();
  }
  CloseQuery();
}

void TMSSQLDBExtract::ReadDefaultConstraints() {
  LogExtracting("default constraints");
  // Each default belongs to one column, which both queries join in by table and column number. On
  // 2000 the filter on the low bits of status picks the default constraints out of sysconstraints,
  // which lists the other kinds too.
  const bool y2000 = Is2000();
  if (y2000)
    OpenQuery({"select c.constid id, o.name ctr_name, t.name tbl_name,",
               "col.name col_name, u.name as sch_name,",
               "ObjectProperty(c.constid, 'CnstIsNotTrusted') no_check,", QuotedIdentLine("o.id"),
               AnsiNullsLine("o.id", true), "from sysconstraints c",
               "left join sysobjects o on o.id = c.constid", "left join sysobjects t on t.id = c.id",
               "left join syscolumns col on col.id = t.id and col.colid = c.colid",
               "left join syscomments cc on cc.id = c.constid", "left join dbo.sysusers u on u.uid = t.uid",
               "where (c.status & 7) = 5", "and " + NotShipped("t.id"), "order by t.name, o.name"});
  else
    OpenQuery(
        {"select c.object_id as id, c.name ctr_name, t.name tbl_name,",
         "col.name col_name, c.definition, s.name sch_name,",
         "ObjectProperty(c.object_id, 'CnstIsNotTrusted') no_check,", QuotedIdentLine("c.object_id"),
         AnsiNullsLine("c.object_id", true), "from sys.default_constraints c",
         "left join sys.objects t on t.object_id = c.parent_object_id",
         "left join sys.schemas s on s.schema_id = t.schema_id",
         "left join sys.columns col on col.object_id = t.object_id and col.column_id = c.parent_column_id",
         "where coalesce(c.is_ms_shipped, 0) <> 1", "order by t.name, c.name"});
  for (; !Query().Eof(); Query().Next()) {
    auto def = std::make_unique<TCtrData>(&Model());
    def->SetctType(TConstraintType::ctDefault);
    def->ObjID = Int(Query(), "ID");
    def->SetObjName(Str(Query(), "CTR_NAME"));
    def->SetSchema(Str(Query(), "SCH_NAME"));
    def->SetTblName(Str(Query(), "TBL_NAME"));
    // Taken from the property CnstIsNotTrusted, which both queries select under the alias
    // no_check.
    def->WithNoCheck = Int(Query(), "NO_CHECK") != 0;
    // One entry, which the parse step reads as a column list.
    if (const std::string column = Str(Query(), "COL_NAME"); !column.empty())
      def->Flds.Add(Fold(Bracketed(column)));
    // The column name above and the expression here are both raw until ParseStoredTexts, which
    // parses every constraint except foreign keys.
    if (y2000) {
      ReadComments(def.get());
      def->Body = def->Text;
    } else {
      def->Body = StripDoubleParens(CrLfTrim(Str(Query(), "DEFINITION")));
    }
    def->MSSQLCheckSysName();
    def->MsQuotedIdent = Flag(Query(), "QI");
    def->MsAnsiNulls = Flag(Query(), "AN");
    FullLog(def->Def());
    AddObj(std::move(def));
    DoProcessMessages();
  }
  CloseQuery();
}

// ---- Roles, users, grants

void TMSSQLDBExtract::ReadRoles() {
  // Roles and users are both stored as TRolData; UserType tells a user from a role. They come from
  // two help procedures, read one after the other through the same query object.
  LogExtracting("roles");
  OpenQuery({"exec sp_helprole"});
  for (; !Query().Eof(); Query().Next()) {
    const int id = Int(Query(), "ROLEID");
    const std::string name = AsciiUpper(Str(Query(), "ROLENAME"));
    // The fixed database roles and the two every database has.
    if ((id >= 16384 && id <= 16393) || name == "DBO" || name == "PUBLIC") {
      // The rows that are passed over also let messages through, so a long run of them does not
      // hold up the program.
      DoProcessMessages();
      continue;
    }
    auto role = std::make_unique<TRolData>(&Model());
    role->SetObjName(name);
    role->IsAppRole = Int(Query(), "ISAPPROLE");
    AddObj(std::move(role));
    DoProcessMessages();
  }
  CloseQuery();

  LogExtracting("users");
  // Users come after the roles, from a second procedure. DBO is left out here as it is among the
  // roles, since every database has it.
  OpenQuery({"exec sp_helpuser"});
  const bool y2008 = Model().MSSQLServerOptions().SQLServerVersion == TMSSQLServerVersionType::st_MSSQL2008;
  for (; !Query().Eof(); Query().Next()) {
    const std::string name = AsciiUpper(Str(Query(), "USERNAME"));
    if (name != "DBO") {
      auto user = std::make_unique<TRolData>(&Model());
      user->UserType = TUserType::usrUsr;
      user->SetObjName(name);
      // The result column with the user's role is called ROLENAME on a 2008 server and GROUPNAME
      // on the others. The choice rests on the version set in the model, so that setting has to
      // match the server.
      user->OwnName = AsciiUpper(Str(Query(), y2008 ? "ROLENAME" : "GROUPNAME"));
      user->LoginName = AsciiUpper(Str(Query(), "LOGINNAME"));
      FullLog(user->ObjName());
      AddObj(std::move(user));
    }
    DoProcessMessages();
  }
  CloseQuery();
}

std::optional<TGrantPrivilege> TMSSQLDBExtract::DecodePrivilege(int aAction) {
  using enum TGrantPrivilege;
  // The case labels are the action codes of sysprotects, for objects and statements alike: 193
  // gives gntSelect, 198 gives gntCreateTable. To support a further privilege, add its code here;
  // until then each row with it is reported and skipped.
  switch (aAction) {
    case 26: return gntReferences;
    case 178: return gntCreateFunction;
    case 193: return gntSelect;
    case 195: return gntInsert;
    case 196: return gntDelete;
    case 197: return gntUpdate;
    case 198: return gntCreateTable;
    case 203: return gntCreateDatabase;
    case 207: return gntCreateView;
    case 222: return gntCreateProcedure;
    case 224: return gntExecute;
    case 228: return gntBackupDatabase;
    case 233: return gntCreateDefault;
    case 235: return gntBackupLog;
    case 236: return gntCreateRule;
    default:
      // A privilege nobody granted must not be written: no grant at all.
      DoErrorMessage(std::string(kUnknownPrivilege) + std::to_string(aAction));
      return std::nullopt;
  }
}

// Works in two passes over sysprotects: first the privileges on objects, then those that name no
// object, such as CREATE TABLE. Both build their grants through make_grant and skip a row when it
// returns null.
void TMSSQLDBExtract::ReadGrants() {
  LogExtracting("privileges");
  // A grant of the current row; none for a DENY (the model has no place for
  // it, and written as a grant it would allow what was denied) or an unknown
  // action.
  const auto make_grant = [this](const std::string& aObject,
                                 TDbObject aObjType) -> std::unique_ptr<TGntData> {
    // Decoded first, so that a row with an unknown action ends here, after DecodePrivilege has
    // reported it, and no half-filled grant is made.
    const std::optional<TGrantPrivilege> privilege = DecodePrivilege(Int(Query(), "ACTION"));
    if (!privilege) return nullptr;
    auto grant = std::make_unique<TGntData>(&Model());
    grant->User = Str(Query(), "USER_NAME");
    grant->GntObjName = aObject;
    grant->GntObjType = aObjType;
    grant->Privilege = TGrantPrivilegeSet{*privilege};
    const int protect = Int(Query(), "PROTECTTYPE");
    // Tested only after the grant is filled, because its Def supplies the wording of the warning.
    // The six characters of "GRANT " are replaced, so a text starting "GRANT SELECT" is reported
    // as "DENY SELECT".
    if (protect == kDeny) {
      std::string text = grant->Def();
      if (text.starts_with("GRANT ")) text = "DENY " + text.substr(6);
      Warn(std::string(kDenyLeftOut) + text);
      return nullptr;
    }
    // 1 stands for WITH GRANT OPTION; a plain grant gets 0.
    grant->Option = protect == kGrantWithGrant ? 1 : 0;
    return grant;
  };

  // The inner join keeps rows for tables, procedures and views only. Rows without an object drop
  // out here and are picked up by the second query.
  OpenQuery({"select o.id, p.action, p.protecttype,  o.xtype, o.name obj_name, u.name user_name",
             "from sysprotects p", "join sysobjects o on o.id = p.id and o.xtype in ('U ', 'P ','V ')",
             "left join sysusers u on u.uid = p.uid", "where " + NotShipped("o.id")});
  for (; !Query().Eof(); Query().Next()) {
    const std::string xtype = Str(Query(), "XTYPE");
    // xtype has two characters, so the one-letter kinds are compared with their trailing blank. A
    // kind added to the filter of the query needs a branch here too, or its grants would be filed
    // as dboUnknown.
    const TDbObject kind = xtype == "U "   ? TDbObject::dboTable
                           : xtype == "P " ? TDbObject::dboProcedure
                           : xtype == "V " ? TDbObject::dboView
                                           : TDbObject::dboUnknown;
    if (std::unique_ptr<TGntData> grant = make_grant(Str(Query(), "OBJ_NAME"), kind); grant != nullptr) {
      // Must come before the move below, which leaves grant empty.
      FullLog(grant->Def());
      std::unique_ptr<TDbObj> obj = std::move(grant);
      Model().AddGrant(obj);  // merged into a grant already held: obj is freed here
    }
    DoProcessMessages();
  }
  CloseQuery();

  // Rows with a null or zero id belong to the database as a whole, so these grants get an empty
  // object name and the kind dboUnknown.
  OpenQuery({"select p.action, p.protecttype, u.name user_name", "from sysprotects p",
             "left join sysusers u on u.uid = p.uid", "where (p.id is Null or p.id = 0)"});
  for (; !Query().Eof(); Query().Next()) {
    if (std::unique_ptr<TGntData> grant = make_grant({}, TDbObject::dboUnknown); grant != nullptr) {
      FullLog(grant->Def());
      AddObj(std::move(grant));
    }
    DoProcessMessages();
  }
  CloseQuery();
  // Sorted once, when the grants of both passes are in the model.
  Model().SortGrants();
}

// ---- Dependencies

TDbObj* TMSSQLDBExtract::FindObjectById(int aId) const {
  // Zero means no object. Without this test it would match the first object whose ObjID is still
  // 0.
  if (aId == 0) return nullptr;
  // Index ids (1, 2, ... in every table) and user type ids are no object ids:
  // matched against sysdepends they would link the wrong objects.
  for (const TObjList* list :
       {&Model().Rul, &Model().Def, &Model().Tbl, &Model().Viw, &Model().Prc, &Model().Trg, &Model().Ctr})
    for (TDbObj* obj : *list)
      if (obj->ObjID == aId) return obj;
  // Reached when the id belongs to an object that was not read into the model; callers must expect
  // null.
  return nullptr;
}

// Links objects already in the model, so the tables, views, routines, triggers and constraints
// have to be read first. As in NotShipped, a null property counts as shipped, which drops rows
// whose object no longer exists.
void TMSSQLDBExtract::ReadDependencies() {
  LogExtracting("dependencies");
  OpenQuery({"select d.id, d.depid, o1.xtype, o2.xtype, o1.name o1name, o2.name o2name", "from sysdepends d",
             "left join sysobjects o1 on o1.id = d.id", "left join sysobjects o2 on o2.id = d.depid",
             "where isnull(objectproperty(d.id, 'ISMSShipped'), 1) <> 1",
             "and isnull(objectproperty(d.depid, 'ISMSShipped'), 1) <> 1"});
  for (; !Query().Eof(); Query().Next()) {
    TDbObj* user = FindObjectById(Int(Query(), "ID"));
    TDbObj* used = FindObjectById(Int(Query(), "DEPID"));
    // A row is used only if both ends are known. sysdepends can hold several rows for one pair,
    // one for each column used, so LinkDepend may be called repeatedly with the same two objects.
    if (user != nullptr && used != nullptr) Model().LinkDepend(user, used);
  }
  CloseQuery();
}

// ---- Parse step

void TMSSQLDBExtract::ParseStoredTexts(TCustomParser& aParser) {
  // The cast is unchecked: the caller has to pass a TMSSQLParser, or the behaviour is undefined.
  auto& parser = static_cast<TMSSQLParser&>(aParser);
  // Makes the parser take text in double quotes as a name rather than a string, as T-SQL does with
  // QUOTED_IDENTIFIER ON. It is set once and holds for all the texts below.
  parser.SetQuotedIdent(true);
  const auto parse_all = [this, &parser](const TObjList& aList) {
    // Parsing may file objects (a trigger's table is looked up, not added),
    // but walk a copy all the same.
    std::vector<TDbObj*> objects(aList.begin(), aList.end());
    for (TDbObj* obj : objects) {
      parser.ParseObjText(obj);
      DoProcessMessages();
    }
  };
  parse_all(Model().Rul);
  parse_all(Model().Def);
  // On 2005+ an index's columns come one per row, already split: parsing a
  // single one again would lose its DESC and split a name holding a comma.
  if (Is2000()) parse_all(Model().Idx);
  // A copy of the pointers only; the model goes on owning the constraints. It is made for the same
  // reason as in parse_all, which cannot be used here because foreign keys must be passed over.
  std::vector<TDbObj*> constraints(Model().Ctr.begin(), Model().Ctr.end());
  for (TDbObj* obj : constraints) {
    // ReadForeignKeys has stored its columns one by one and without brackets, so there is nothing
    // left to split. For primary and unique keys this call turns the single entry into columns;
    // for checks and defaults it reads the expression.
    if (static_cast<TCtrData*>(obj)->ctType() != TConstraintType::ctFKey) parser.ParseObjText(obj);
    DoProcessMessages();
  }
  // Parsing can change what a constraint's key is made of.
  Model().Ctr.Rekey();
  parse_all(Model().Viw);
  parse_all(Model().Prc);
  parse_all(Model().Trg);
}

}  // namespace qln

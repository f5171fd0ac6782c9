// The catalogue of a SQL Server database, which cannot run here, answered on
// the recording bridge: each query of the SQL Server catalogue reader gets the
// rows a test gives for its kind, with the columns the server returns (values
// not given are null).
//
//   TMSSQLRecordedCatalogue cat;
//   cat.Rows["tables"] = {{{"ID", I(10)}, {"NAME", S("t")}, {"SCHEMANAME", S("dbo")}}};
//   cat.Rows["columns:10"] = {{{"COLID", I(1)}, {"COLUMN_NAME", S("a")}, {"TYPE_NAME", S("int")}, ...}};
//   cat.Install();
// The queries for one object take it after the kind: "columns:TABLE_ID",
// "filegroup:TABLE_ID", "comments:ID" (a computed column's "comments:TABLE_ID/COLID"),
// "index columns:OBJECT_ID/INDEX_ID", "helpindex:[dbo].[t]" (the named table as
// sent), "fk columns:CONSTRAINT_ID", and the extended-property queries
// "description:SCHEMA/dbo/TABLE/t" and "tools:SCHEMA/dbo/TABLE/t" (the
// arguments that are not null, joined by "/").
#pragma once

#include <map>
#include <string>
#include <vector>

#include "access/readers/kinded_catalogue.h"

namespace qln::test {

// Supplies what is particular to SQL Server for a test catalogue that answers queries by kind. A
// statement is first matched to a kind by a fragment of its text; the kind then gives the result's
// column names and, for queries about one object, the key that tells that object's rows from
// others of the same kind. Most keys are cut out of the SQL text itself, but the key of a column
// query comes from the bound parameters held by the recorder. The fragment table, the column table
// and the key rules share the same kind names, so a new or renamed kind has to be changed in each
// of them that uses it.
class TMSSQLRecordedCatalogue : public TKindedCatalogue {
 public:
  // The kind of a query the reader sends; empty when it is none of them.
  static std::string KindOf(const std::string& sql) {
    // A fragment that could stand in another kind's query comes after that kind.
    static const TKindFragment kKinds[] = {
        {"::fn_listextendedproperty('MS_Description'", "description"},
        {"::fn_listextendedproperty('microsoft_database_tools_support'", "tools"},
        {"INFORMATION_SCHEMA.SCHEMATA", "charset"},
        {"DATABASEPROPERTYEX", "database"},
        {"from master.dbo.sysdatabases", "level"},
        {"xp_msver", "product"},
        {"ServerProperty('Edition')", "server"},
        {"left join sys.database_principals p", "schemas"},
        {"where o.xtype = 'R'", "rules"},
        {"where (o.xtype = 'D')", "defaults"},
        {"from dbo.systypes u", "types"},
        {"where t.is_user_defined = 1", "types"},
        {"from sys.xml_schema_collections c", "xml collections"},
        {"from syscomments c", "comments"},
        {"TableHasRowGuidCol", "tables"},
        {"from syscolumns c", "columns"},
        {"from sys.columns c", "columns"},
        {"FROM sysindexes AS i", "filegroup"},
        {"from sys.views o", "views"},
        {"where o.xtype = 'V '", "views"},
        {"from sys.procedures o", "procedures"},
        {"where o.xtype in ('P ','FN', 'TF', 'IF')", "procedures"},
        {"from sys.triggers o", "triggers"},
        {"where o.xtype = 'TR'", "triggers"},
        {"from sys.index_columns ic", "index columns"},
        {"from sys.indexes i", "indexes"},
        {"from dbo.sysindexes i", "indexes"},
        {"exec sp_helpindex ", "helpindex"},
        {"from sys.key_constraints o", "primary keys"},
        {"where o.xtype = 'PK'", "primary keys"},
        {"where o.xtype = 'UQ'", "uniques"},
        {"from sys.foreign_key_columns fk", "fk columns"},
        {"from sysforeignkeys fk", "fk columns"},
        {"from sys.foreign_keys fk", "foreign keys"},
        {"from sysreferences r", "foreign keys"},
        {"from sys.check_constraints o", "checks"},
        {"where o.xtype = 'C '", "checks"},
        {"from sys.default_constraints c", "default constraints"},
        {"left join sysobjects o on o.id = c.constid", "default constraints"},
        {"exec sp_helprole", "roles"},
        {"exec sp_helpuser", "users"},
        {"where (p.id is Null or p.id = 0)", "statement grants"},
        {"from sysprotects p", "object grants"},
        {"from sysdepends d", "dependencies"},
    };
    // Several kinds have two fragments, such as "from sys.columns c" and "from syscolumns c", so
    // rows given once under "columns" answer either form of the query. Order decides when a
    // statement holds more than one fragment: one with both "where (p.id is Null or p.id = 0)" and
    // "from sysprotects p" has to come out as "statement grants", so that entry stands before
    // "object grants".
    return KindByFragment(sql, kKinds);
  }

  // The columns of each kind's result, as the server names them.
  static std::vector<std::string> ColumnsOf(const std::string& kind) {
    // Where a kind is reached by more than one form of query, its single list serves them all. The
    // map is static, so it is built on the first call and only read afterwards.
    static const std::map<std::string, std::vector<std::string>> kColumns = {
        {"description", {"VALUE"}},
        {"tools", {"VALUE"}},
        {"charset", {"DEFAULT_CHARACTER_SET_NAME"}},
        {"database",
         {"COLLATION", "ANSINULLDEFAULT", "ANSINULLSENABLED", "QUOTEDIDENTIFIERSENABLED",
          "RECURSIVETRIGGERSENABLED", "VERSION"}},
        {"level", {"CMPTLEVEL"}},
        {"product", {"INDEX", "NAME", "INTERNAL_VALUE", "CHARACTER_VALUE"}},
        {"server", {"EDITION", "PRODUCTLEVEL", "PRODUCTVERSION"}},
        {"schemas", {"NAME", "SCHEMA_ID", "PRINCIPAL_ID", "DESCRIPTION", "PNAME"}},
        {"rules", {"ID", "NAME", "SCH_NAME", "QI", "AN"}},
        {"defaults", {"ID", "NAME", "SCH_NAME", "QI", "AN"}},
        {"types",
         {"NAME", "XTYPE", "XUSERTYPE", "TYPE_XTYPE", "TYPE_NAME", "LENGTH", "PREC", "SCALE", "NULLABLE",
          "SCH_NAME", "USER_TYPE_ID", "IS_NULLABLE", "SYS_NAME", "MAX_LENGTH", "PRECISION", "DESCRIPTION",
          "COLLATION_NAME"}},
        {"xml collections", {"ID", "NAME", "SCH_NAME", "DESCRIPTION", "XML_EXPR"}},
        {"comments", {"ID", "COLID", "TEXT"}},
        {"tables", {"ID", "NAME", "SCHEMANAME", "SCHEMA_ID", "DESCRIPTION", "MS_TOOLS", "QI", "AN", "RG"}},
        {"columns",
         {"COLID",          "COLUMN_NAME",   "TYPE_NAME",      "NULLABLE",        "LENGTH",
          "COLLATION_NAME", "IS_ROWGUIDCOL", "SYSTEM_TYPE_ID", "USER_TYPE_ID",    "TYPE_SCHEMA",
          "DESCRIPTION",    "IS_IDENTITY",   "IS_COMPUTED",    "STATUS",          "SEED",
          "INCR",           "CPREC",         "CSCALE",         "IS_XML_DOCUMENT", "XML_COLLECTION_ID",
          "XML_COL_NAME",   "XML_SCHEMA",    "COMPUTED_EXPR",  "IS_PERSISTED"}},
        {"filegroup", {"FILEGROUPNAME", "TABLENAME", "INDEXNAME", "INDID"}},
        {"views", {"ID", "NAME", "SCH_NAME", "DEFINITION", "DESCRIPTION", "QI", "AN"}},
        {"procedures",
         {"ID", "NAME", "TYPE", "DEFINITION", "SCH_NAME", "DESCRIPTION", "MS_TOOLS", "QI", "AN"}},
        {"triggers",
         {"ID", "TRG_NAME", "TBL_NAME", "PARENT_CLASS", "SCH_NAME", "DESCRIPTION", "IS_DISABLED",
          "DEFINITION", "NR", "IS_INSTEAD_OF_TRIGGER", "QI", "AN"}},
        {"indexes",
         {"IDX_NAME",
          "TBL_NAME",
          "SCH_NAME",
          "ID",
          "OBJECT_ID",
          "ORIGFILLFACTOR",
          "TYPE",
          "OTYPE",
          "QI",
          "AN",
          "ISPADINDEX",
          "IS_UNIQUE",
          "ISSTATISTICS",
          "ISAUTOSTATISTICS",
          "DESCRIPTION",
          "FILEGROUPNAME",
          "SECONDARY_TYPE",
          "USING_XML_INDEX_ID",
          "IDX1_NAME",
          "IGNORE_DUP_KEY",
          "IS_DISABLED",
          "ALLOW_ROW_LOCKS",
          "ALLOW_PAGE_LOCKS",
          "IS_HYPOTHETICAL"}},
        {"index columns", {"COLUMN_ID", "IS_INCLUDED_COLUMN", "KEY_ORDINAL", "NAME", "IS_DESCENDING_KEY"}},
        {"helpindex", {"INDEX_NAME", "INDEX_DESCRIPTION", "INDEX_KEYS"}},
        {"primary keys",
         {"ID", "TABLE_NAME", "PK_NAME", "SCH_NAME", "ORIGFILLFACTOR", "STATUS", "INDID", "QI", "AN"}},
        {"uniques",
         {"ID", "TABLE_NAME", "UQ_NAME", "SCH_NAME", "STATUS", "ORIGFILLFACTOR", "INDID", "QI", "AN"}},
        {"foreign keys",
         {"ID", "FK_NAME", "PARENT_OBJECT_ID", "REFERENCED_OBJECT_ID", "FT_NAME", "RT_NAME", "FK_SCHEMA",
          "FR_SCHEMA", "UPDATE_REFERENTIAL_ACTION", "DELETE_REFERENTIAL_ACTION", "STATUS", "ORIGFILLFACTOR",
          "INDID", "DELETE_RULE", "UPDATE_RULE", "QI", "AN", "NR"}},
        {"fk columns", {"CONSTID", "FC_NAME", "RC_NAME"}},
        {"checks", {"ID", "TABLE_NAME", "PK_NAME", "SCH_NAME", "QI", "AN", "NR", "DEFINITION"}},
        {"default constraints",
         {"ID", "CTR_NAME", "TBL_NAME", "COL_NAME", "DEFINITION", "SCH_NAME", "NO_CHECK", "QI", "AN"}},
        {"roles", {"ROLENAME", "ROLEID", "ISAPPROLE"}},
        {"users", {"USERNAME", "GROUPNAME", "ROLENAME", "LOGINNAME", "DEFDBNAME", "USERID", "SID"}},
        {"object grants", {"ID", "ACTION", "PROTECTTYPE", "XTYPE", "OBJ_NAME", "USER_NAME"}},
        {"statement grants", {"ACTION", "PROTECTTYPE", "USER_NAME"}},
        {"dependencies", {"ID", "DEPID", "XTYPE", "O1NAME", "O2NAME"}},
    };
    // The map is const, so the lookup goes through find; a kind without an entry, the empty kind
    // included, gives an empty list.
    const auto it = kColumns.find(kind);
    return it == kColumns.end() ? std::vector<std::string>{} : it->second;
  }

  // The string literals of a statement, in order ('it''s' gives it's).
  static std::vector<std::string> Literals(const std::string& sql) {
    std::vector<std::string> out;
    // Both loops advance the same index. The inner one stops on the closing quote and this loop's
    // increment then steps over it; otherwise that quote would be taken for the start of another
    // literal.
    for (std::size_t i = 0; i < sql.size(); ++i) {
      // Text outside quotes is passed over, including a prefix such as the N in N'dbo', which
      // gives dbo.
      if (sql[i] != '\'') continue;
      std::string value;
      for (++i; i < sql.size(); ++i) {
        // The doubled quote has to be tested before the single one, or 'a''b' would end after a.
        // Here it adds one quote and skips the second, giving a'b. The length check keeps the
        // look-ahead inside the string when the quote is the last character.
        if (sql[i] == '\'' && i + 1 < sql.size() && sql[i + 1] == '\'') {
          value += '\'';
          ++i;
        } else if (sql[i] == '\'') {
          break;
        } else {
          value += sql[i];
        }
      }
      // An empty literal is kept as an empty string, so the positions of later literals do not
      // shift. A literal with no closing quote gives the text up to the end of the statement.
      out.push_back(value);
    }
    return out;
  }

 protected:
  std::string Kind(const std::string& sql) const override { return KindOf(sql); }
  std::vector<std::string> Columns(const std::string& kind) const override { return ColumnsOf(kind); }

  std::string Object(const std::string& kind, const std::string& sql) const override {
    // The text of a column query does not supply the table here, so its key is read from the last
    // parameter list in the recorder. That list must already be the one for the statement being
    // answered, and there must be at least one, since back() needs a non-empty container.
    if (kind == "columns") {
      // :ID is the last parameter of every column query.
      const std::vector<std::string>& params = Recorder().params.back();
      return params.empty() ? std::string() : params.back();
    }
    if (kind == "filegroup") return NumberAfter(sql, "i.id = ");
    if (kind == "comments") {
      // A computed column's query also restricts c.number: "where c.id = 10 and c.number = 3"
      // gives 10/3, while without the second condition the key is just 10. The parentheses below
      // are needed because + binds tighter than ?:.
      const std::string column = NumberAfter(sql, "and c.number = ");
      return NumberAfter(sql, "where c.id = ") + (column.empty() ? "" : "/" + column);
    }
    // Index ids repeat from table to table, so the key needs both numbers: object 10 with index 2
    // gives 10/2.
    if (kind == "index columns")
      return NumberAfter(sql, "where ic.object_id = ") + "/" + NumberAfter(sql, "and ic.index_id = ");
    if (kind == "helpindex") {
      // The first literal is the table name, kept with its brackets exactly as sent, so a test's
      // key must be spelled the same way.
      const std::vector<std::string> literals = Literals(sql);
      return literals.empty() ? std::string() : literals.front();
    }
    if (kind == "fk columns") {
      // The two forms of this query name the constraint's column differently; whichever condition
      // is present supplies the id, and tests use one key for both.
      const std::string id = NumberAfter(sql, "where fk.constid = ");
      return id.empty() ? NumberAfter(sql, "where fk.constraint_object_id = ") : id;
    }
    if (kind == "description" || kind == "tools") {
      std::vector<std::string> literals = Literals(sql);
      std::string key;
      // Literal 0 is the property name, already expressed by the kind, so the key starts at
      // literal 1. For ('MS_Description', 'SCHEMA', 'dbo', 'TABLE', 't', null, null) it becomes
      // SCHEMA/dbo/TABLE/t; an unquoted null is no literal and leaves no trace. With only the
      // property name quoted, the key is empty.
      for (std::size_t i = 1; i < literals.size(); ++i) key += (i > 1 ? "/" : "") + literals[i];
      return key;
    }
    // The remaining kinds list the whole catalogue rather than one object, so they have no key
    // beyond the kind.
    return {};
  }
};

}  // namespace qln::test

#include "core/model/rule.h"

#include "core/keywords/quoting.h"
#include "rtl/text.h"

namespace qln {

using enum TDatabaseType;

namespace {

std::string_view EventWord(TInsUpdDelType event) {
  using enum TInsUpdDelType;
  switch (event) {
    case iudSelect: return "SELECT ";
    case iudInsert: return "INSERT ";
    case iudUpdate: return "UPDATE ";
    case iudDelete: return "DELETE ";
    default: return {};
  }
}

// The rule's table, each part of its name quoted: "Orders" must not become orders.
std::string QuotedTable(const TDbObj& rule, const std::string& schema, const std::string& table) {
  return schema.empty() ? rule.QuoteIdent(table) : rule.QuoteIdent(schema) + "." + rule.QuoteIdent(table);
}

}  // namespace

TRulData::TRulData(TCustomObjs* aObjs) : TDbObj(aObjs) {
  ObjType = TDbObject::dboRule;
}

TRulData::~TRulData() = default;

std::string TRulData::Def() const {
  switch (DatabaseType()) {
    case dbMSSQL:
      // Always in brackets, whatever the name: a "]" in it is doubled.
      if (RuleExpr.empty()) return Text;
      return "CREATE RULE " + BracketQuoted(ObjName()) + " AS " + RuleExpr;
    case dbPostgreSQL: {
      std::string s = "CREATE RULE " + QuoteIdent(ObjName()) + " AS ON " + std::string(EventWord(Event)) +
                      "TO " + QuotedTable(*this, SchName, TblName);
      if (!Cond.empty()) s += " WHERE " + Cond;
      s += " DO";
      if (!Action.empty()) s += " " + Action;
      if (Nothing) s += " NOTHING";
      if (!RuleExpr.empty()) s += std::string(kCrLf) + " " + RuleExpr;
      return s;
    }
    default: return "CREATE RULE " + ObjFullName() + " AS " + RuleExpr;
  }
}

std::string TRulData::CreateDef() {
  if (CompExclude) return {};
  return Def();
}

std::string TRulData::DropDef() const {
  if (DatabaseType() != dbPostgreSQL) return TDbObj::DropDef();
  // The rule's table: in the table's schema, else in the rule's own.
  const std::string& schema = SchName.empty() ? Schema() : SchName;
  return "DROP RULE IF EXISTS " + QuoteIdent(ObjName()) + " ON " + QuotedTable(*this, schema, TblName);
}

}  // namespace qln

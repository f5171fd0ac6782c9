/*
 * Renders one sequence or generator as DDL in the model's dialect: the CREATE text, the DROP text
 * and, for DB2, the parenthesised identity options. SetMaxValue and SetCache turn the catalogue's
 * marker values into an empty text plus a flag, and the renderers leave out what is empty. The
 * number texts go into the DDL as they stand, with no parsing or range check.
 */
#include "core/model/generator.h"

#include "core/model/objs.h"
#include "core/vocabulary/dialect_text.h"

namespace qln {

using enum TDatabaseType;

namespace {

// What the catalogues report for a sequence without a maximum.
constexpr std::string_view kNoMaxValue = "999999999999999999999999999";

}  // namespace

TGnrData::TGnrData(TCustomObjs* aObjs) : TDbObj(aObjs) {
  ObjType = TDbObject::dboGenerator;
  SetNoCache(false);
  SetCache("20");
}

TGnrData::~TGnrData() = default;

void TGnrData::SetMaxValue(std::string_view value) {
  if (value == kNoMaxValue) {
    max_value_.clear();
    NoMaxValue = true;
    return;
  }
  max_value_ = value;
}

void TGnrData::SetCache(std::string_view value) {
  if (value == "0") {
    cache_.clear();
    SetNoCache(true);
    return;
  }
  // NoCache survives a later size: after "0" and then "50" the flag is still set, yet Oracle
  // writes "cache 50" because Def looks at the text first.
  cache_ = value;
}

void TGnrData::SetNoCache(bool value) {
  no_cache_ = value;
  if (value) cache_.clear();
}

std::string TGnrData::Def() const {
  switch (DatabaseType()) {
    case dbOracle: {
      std::string s = "CREATE SEQUENCE " + ObjFullName();
      auto line = [&s](std::string_view text) { s += "\r\n" + std::string(text); };
      // A minimum and a step of 1 are Oracle's defaults for an ascending sequence.
      if (!MinValue.empty() && MinValue != "1") line("minvalue " + MinValue);
      if (!max_value_.empty()) line("maxvalue " + max_value_);
      if (!IncrementBy.empty() && IncrementBy != "1") line("increment by " + IncrementBy);
      if (!cache_.empty())
        line("cache " + cache_);
      else if (no_cache_)
        line("nocache");
      if (Order) line("order");
      if (Cycle) line("cycle");
      return s;
    }
    case dbPostgreSQL: {
      std::string s = std::string("CREATE ") + (Temporary ? "TEMPORARY " : "") + "SEQUENCE " + ObjFullName();
      // Only empty values are dropped here, so a step of "1" is written out, unlike in the Oracle
      // branch.
      auto clause = [&s](std::string_view word, const std::string& value) {
        if (!value.empty()) s += std::string(word) + value;
      };
      clause(" INCREMENT BY ", IncrementBy);
      clause(" MINVALUE ", MinValue);
      clause(" MAXVALUE ", max_value_);
      clause(" START WITH ", StartWith);
      clause(" CACHE ", cache_);
      if (Cycle) s += " CYCLE";
      clause(" OWNED BY ", OwnedBy);
      return s;
    }
    default: {
      std::string s = "CREATE GENERATOR " + QuoteIdent(ObjName());
      // Outside Firebird 3 the bare statement is all. There, no start value and a step of "5" add
      // just " INCREMENT 5", since the start falls back to "0" and is skipped.
      if (!HoldsStartAndStep()) return s;
      if (FbStartWith() != "0") s += " START WITH " + FbStartWith();
      if (FbIncrementBy() != "1") s += " INCREMENT " + FbIncrementBy();
      return s;
    }
  }
}

bool TGnrData::HoldsStartAndStep() const {
  const TIBServerOptions* ib = IBserverOptions();
  return DatabaseType() == dbInterBase && ib != nullptr &&
         ib->SQLServerVersion == TIBSQLServerVersionType::st_Firebird_30;
}

std::string TGnrData::DropDef() const {
  switch (DatabaseType()) {
    case dbInterBase: {
      const TIBServerOptions* ib = IBserverOptions();
      // Without server options the version counts as st_FireBird_15. The test below compares
      // ordinals, so it relies on the order in which the enum lists the versions.
      const auto version = ib != nullptr ? ib->SQLServerVersion : TIBSQLServerVersionType::st_FireBird_15;
      // InterBase up to 6 has no DROP GENERATOR: the generator is a row of its own.
      if (static_cast<int>(version) < static_cast<int>(TIBSQLServerVersionType::st_FireBird_1x))
        return "/* Drop generator: " + QuoteIdent(ObjName()) +
               " */\r\nDELETE FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = " +
               DBQuotedStr(ObjName(), dbInterBase);
      return "DROP GENERATOR " + QuoteIdent(ObjName());
    }
    case dbPostgreSQL:
    case dbOracle: return "DROP SEQUENCE " + ObjFullName();
    default: return {};
  }
}

std::string TGnrData::ParamDef() const {
  if (DatabaseType() != dbDB2) return {};
  std::string options;
  // A value the source did not give is left out: "START WITH ," is no DB2.
  auto option = [&options](std::string_view word, const std::string& value) {
    if (value.empty()) return;
    if (!options.empty()) options += ", ";
    options += std::string(word) + value;
  };
  // With no start value, a step of "5" and the constructor's cache the result is "(INCREMENT BY 5,
  // CACHE 20)".
  option("START WITH ", StartWith);
  option("INCREMENT BY ", IncrementBy);
  option("CACHE ", cache_);
  return options.empty() ? std::string() : "(" + options + ")";
}

}  // namespace qln

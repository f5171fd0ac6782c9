/*
 * Copies and resets the Sybase ASE option objects and translates a database option into its
 * server-side name. The server options delegate to their nested objects, so clearing them also
 * leaves the nested ASEDBOptions set as it was.
 */
#include "core/options/ase_options.h"

#include <array>

namespace qln {

namespace {

// Indexed by the numeric value of TASEDBOption, so the order must follow the enum. A name too few
// would leave an empty last entry without a compile error.
constexpr std::array<std::string_view, kASEDBOptionCount> kASEDBOptionProcNames = {
    "abort tran on log full",
    "allow nulls by default",
    "async log service",
    "auto identity",
    "dbo use only",
    "ddl in tran",
    "disable alias access",
    "identity in nonunique index",
    "no chkpt on recovery",
    "no free space acctg",
    "read only",
    "select into/bulkcopy/pllsort",
    "single user",
    "trunc log on chkpt",
    "unique auto_identity index",
};

}  // namespace

void TASECompareOptions::Assign(const TASECompareOptions& source) {
  if (&source == this) return;
  TASECompareOptions::operator=(source);
}

void TASECompareOptions::Clear() {
  IgnoreFileGroup = false;
  IgnoreSysName = true;
  CaseSensitiveIdentifiers = false;
  CompareDBOptions = true;
}

void TASEDatabaseOptions::Assign(const TASEDatabaseOptions& source) {
  if (&source == this) return;
  TASEDatabaseOptions::operator=(source);
}

void TASEDatabaseOptions::Clear() {
  // The assignment from a fresh object resets every member, this set included, so it is saved
  // first and put back afterwards.
  const TASEDBOptions kept = ASEDBOptions;
  TASEDatabaseOptions::operator=(TASEDatabaseOptions{});
  ASEDBOptions = kept;
}

std::string_view TASEDatabaseOptions::DBOptionStr(TASEDBOption aOption) {
  const auto i = static_cast<unsigned>(aOption);
  // Value 0 gives "abort tran on log full"; a value past the table gives an empty view.
  return i < kASEDBOptionProcNames.size() ? kASEDBOptionProcNames[i] : std::string_view{};
}

void TASEServerOptions::Assign(const TASEServerOptions& source) {
  if (&source == this) return;
  SQLServerVersion = source.SQLServerVersion;
  ase_compare_options_.Assign(source.ase_compare_options_);
  ase_database_options_.Assign(source.ase_database_options_);
}

void TASEServerOptions::Clear() {
  SQLServerVersion = TASEServerVersionType::st_ASE12;
  ase_compare_options_.Clear();
  ase_database_options_.Clear();
}

}  // namespace qln

// What the recorded catalogues of the dialects with no server here share:
// the rows a test gives for each kind of query (and for each object of a kind,
// "kind:object"), a statement refused on purpose, and the answer on the
// recording bridge with the columns the server returns (values not given are
// null). Each dialect says how its queries are told apart.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "access/recording_bridge.h"

namespace qln::test {

using TKindFragment = std::pair<std::string_view, std::string_view>;

// The kind of the first fragment the statement holds; empty when none.
template <std::size_t N>
std::string KindByFragment(const std::string& sql, const TKindFragment (&kinds)[N]) {
  for (const auto& [fragment, kind] : kinds)
    if (sql.find(fragment) != std::string::npos) return std::string(kind);
  return {};
}

class TKindedCatalogue {
 public:
  std::map<std::string, std::vector<TCatalogueRow>> Rows;
  // A statement holding this text is refused with RefusalText.
  std::string Refuse, RefusalText;

  virtual ~TKindedCatalogue() = default;

  void Install() {
    Recorder().answer = [this](const std::string& sql, TResultSet& rs) { Answer(sql, rs); };
  }

 protected:
  virtual std::string Kind(const std::string& sql) const = 0;
  virtual std::vector<std::string> Columns(const std::string& kind) const = 0;
  // The one object a query of the kind is sent for; empty for the whole kind.
  virtual std::string Object(const std::string& kind, const std::string& sql) const = 0;

 private:
  void Answer(const std::string& sql, TResultSet& rs) {
    if (!Refuse.empty() && sql.find(Refuse) != std::string::npos) throw EDatabaseError(RefusalText);
    rs.HasRows = true;
    const std::string kind = Kind(sql);
    if (kind.empty()) return;
    std::string key = kind;
    if (const std::string object = Object(kind, sql); !object.empty()) key += ":" + object;
    const auto found = Rows.find(key);
    FillResult(rs, Columns(kind), found == Rows.end() ? std::vector<TCatalogueRow>{} : found->second);
  }
};

}  // namespace qln::test

// What the recorded catalogues of the dialects with no server here share:
// the rows a test gives for each kind of query (and for each object of a kind,
// "kind:object"), a statement refused on purpose, and the answer on the
// recording bridge with the columns the server returns (values not given are
// null). Each dialect says how its queries are told apart. TRecordedRead is
// what a reader test keeps around the reader: the connection on the recording
// bridge, the model holder, and what the reader reported.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "access/bridges.h"
#include "access/connection/connection.h"
#include "access/readers/custom_db_extract.h"
#include "access/recording_bridge.h"
#include "core/extract/db_structure.h"
#include "core/model/field.h"
#include "core/model/obj_list.h"
#include "core/model/table.h"

namespace qln::test {

using TKindFragment = std::pair<std::string_view, std::string_view>;

// The kind of the first fragment the statement holds; empty when none.
template <std::size_t N>
std::string KindByFragment(const std::string& sql, const TKindFragment (&kinds)[N]) {
  for (const auto& [fragment, kind] : kinds)
    if (sql.find(fragment) != std::string::npos) return std::string(kind);
  return {};
}

// The number after a marker in a statement; empty when the marker is not there.
inline std::string NumberAfter(const std::string& sql, std::string_view marker) {
  std::size_t at = sql.find(marker);
  if (at == std::string::npos) return {};
  at += marker.size();
  std::string value;
  while (at < sql.size() && sql[at] >= '0' && sql[at] <= '9') value += sql[at++];
  return value;
}

// The statements sent whose kind (by aKindOf) is aKind, in order.
template <class KindOf>
std::vector<std::string> StatementsOf(KindOf aKindOf, const std::string& aKind) {
  std::vector<std::string> out;
  for (const std::string& sql : Recorder().statements)
    if (aKindOf(sql) == aKind) out.push_back(sql);
  return out;
}

// A reader test's surroundings: a fresh recording, a connection "Conn" to
// database "shop" on the recording bridge, the model holder, and the reader's
// errors, log lines, progress values and step captions. Declare the reader
// after it, so that the reader goes first.
struct TRecordedRead {
  TQLNConnection conn;
  TDBStructure holder;
  std::vector<std::string> errors, log, captions;
  std::vector<int> progress;

  void Wire(TCustomDBExtract& aReader, TDatabaseType aDialect) {
    RegisterStandardBridges();
    StartRecording();
    conn.Name = "Conn";
    conn.SetDatabaseType(aDialect);
    conn.SetConnectionType(kRecordingLayer);
    conn.ConnectionOptions().DatabaseName = "shop";
    aReader.SetQLNConnection(&conn);
    aReader.SetDBStructure(&holder);
    aReader.OnErrorMessage = [this](TObject*, const std::string& t) { errors.push_back(t); };
    aReader.OnLogNextLine = [this](TObject*, const std::string& t) { log.push_back(t); };
    aReader.OnProgressUpdate = [this](TObject*, int aValue, int) { progress.push_back(aValue); };
    aReader.OnProgressUpdateEx = [this](TObject*, bool, const std::string& t, int, int) {
      captions.push_back(t);
    };
  }
  std::string FirstError() const { return errors.empty() ? std::string() : errors.front(); }

  // The object of the list named so, as T; null when none is.
  template <class T>
  static T* Named(const TObjList& list, std::string_view name) {
    for (TDbObj* obj : list)
      if (obj->ObjName() == name) return dynamic_cast<T*>(obj);
    return nullptr;
  }
  // The table's column named so; null for no table or no such column.
  static TFldData* Field(TTblData* aTable, std::string_view aName) {
    if (aTable == nullptr) return nullptr;
    for (const auto& f : aTable->Flds)
      if (f->ObjName() == aName) return f.get();
    return nullptr;
  }
};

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

// aRow with aMore's values over its own.
inline TCatalogueRow With(TCatalogueRow aRow, const TCatalogueRow& aMore) {
  for (const auto& [k, v] : aMore) aRow[k] = v;
  return aRow;
}

}  // namespace qln::test

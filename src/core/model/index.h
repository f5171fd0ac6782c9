// An index of a table: its CREATE INDEX and DROP INDEX in every dialect, with
// the physical options of MS SQL, Oracle, MySQL and DB2 and the InterBase/
// Firebird ACTIVE / INACTIVE state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/model/db_object.h"
#include "core/model/key_columns.h"
#include "core/model/table.h"
#include "core/vocabulary/option_records.h"

namespace qln {

class TIdxData : public TDbObj, public TMySQLInlineKey {
 public:
  // Active, of kind dboIndex.
  explicit TIdxData(TCustomObjs* Objs);
  ~TIdxData() override;

  std::string_view ClassName() const override { return "TIdxData"; }
  TModelList HomeList() const override { return TModelList::mlIdx; }
  std::string TableNameOf() const override { return TblName; }

  TTableSpace TblSpace;  // Oracle physical attributes
  std::string TblName;
  // Index columns in order; an attached field gives the sort order
  // (IndexSortType 2 = descending) and, on MySQL, a prefix length (CharLength).
  TKeyColumns Flds;
  TKeyColumns IncludeCols;        // MS SQL included columns
  TIndexOptions XmlIndexOptions;  // carried
  TIndexOptions IndexOptions;     // only Using is written (MySQL)
  std::int32_t SegmentCount = 0;
  std::int32_t FillFactor = 0;  // carried
  // One bit each: an index is one of thousands in a model.
  bool Unique : 1 = false;
  bool Desc : 1 = false;        // InterBase/Firebird descending
  bool Active : 1 = true;       // InterBase/Firebird ACTIVE / INACTIVE
  bool Clustered : 1 = false;   // MS SQL
  bool Primary : 1 = false;     // MS SQL primary XML index
  bool Xml : 1 = false;         // MS SQL XML index
  bool NoLogging : 1 = false;   // Oracle
  bool Compress : 1 = false;    // Oracle
  bool NoCompress : 1 = false;  // Oracle
  bool FullText : 1 = false;
  bool Spatial : 1 = false;
  bool AllowReverseScans : 1 = false;  // DB2
  // MySQL (MariaDB): the server may have dropped the index by the time the
  // script drops it (the one it made for a foreign key goes once another
  // index serves the key), so its drop is DROP INDEX IF EXISTS.
  bool MayBeGone : 1 = false;
  // Each dialect's own texts, empty in most indexes.
  TCompactString FileGroup;    // MS SQL
  TCompactString UsingIndex;   // MS SQL: the WITH clause as read, written after the columns
  TCompactString IndexType;    // Oracle domain index INDEXTYPE
  TCompactString Parameters;   // Oracle domain index PARAMETERS
  TCompactString ClusterName;  // Oracle (carried)
  TCompactString TableSpace;   // Oracle

  // Frees the fields attached to Flds and IncludeCols and empties both.
  void ClearFlds();

  // ---- Texts
  // The quoted columns with their sort order (and MySQL prefix length).
  std::string FieldsSeq() const;
  std::string IncludeColsSeq() const;
  // MySQL: "table.name" (index names are unique per table only); else the base key.
  std::string ObjKeyDef() const override;
  std::string Def() const override;
  std::string DropDef() const override;
  // The base walk; on InterBase/Firebird a reconnect before the drop.
  void DoBeforeDrop() override;

  // ---- MySQL indexes written inside CREATE TABLE
  TKind InlineKind() const override { return TKind::ikIndex; }
  std::string InlineFieldsSeq() const override { return FieldsSeq(); }
  std::string_view InlineIndexKind() const override {
    return Unique ? "UNIQUE" : FullText ? "FULLTEXT" : Spatial ? "SPATIAL" : "";
  }
  std::string InlineUsing() const override { return IndexOptions.Using; }

 private:
  std::string TableRef() const;
  // The texts above, appended to `out`.
  void AppendFieldsSeq(std::string& out) const;
  void AppendIncludeColsSeq(std::string& out) const;
  void AppendTableRef(std::string& out) const;
};

}  // namespace qln

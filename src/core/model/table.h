// A table and its columns. The table writes its own CREATE TABLE in every
// dialect (temporary tables, the InterBase/Firebird external file, Oracle
// physical options, PostgreSQL WITH OIDS, MySQL's keys and indexes inline) and
// takes part in the dependency-ordered script: it is created with or without its
// computed columns, and before it is dropped its triggers, indexes, constraints,
// computed columns and publications go.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/db_object.h"
#include "core/options/mysql_options.h"
#include "core/vocabulary/option_records.h"
#include "core/vocabulary/types.h"

namespace qln {

// What a MySQL CREATE TABLE needs of a key or an index of the table to write
// it inside the table's column list. The constraint and index kinds implement
// it; an object that answers ikNone is left to its own pass.
class TMySQLInlineKey {
 public:
  enum class TKind : std::uint8_t { ikNone = 0, ikPrimaryKey = 1, ikUnique = 2, ikIndex = 3 };
  virtual ~TMySQLInlineKey() = default;
  virtual TKind InlineKind() const = 0;
  // The column list as written between the parentheses.
  virtual std::string InlineFieldsSeq() const = 0;
  // Indexes: the word before KEY (UNIQUE, FULLTEXT, SPATIAL or none), and
  // the index option USING.
  virtual std::string_view InlineIndexKind() const { return {}; }
  virtual std::string InlineUsing() const { return {}; }
};

// A view that can be marked to be dropped and created again from the master
// (views are never altered in place). The view kind implements it.
class TReCreateFlag {
 public:
  virtual ~TReCreateFlag() = default;
  virtual void SetReCreate(bool value) = 0;
};
// Sets the mark of an object that is such a view; any other object is left as it is.
inline void MarkReCreate(TDbObj* view, bool value) {
  if (auto* flag = dynamic_cast<TReCreateFlag*>(view)) flag->SetReCreate(value);
}

class TTblData : public TDbObj {
 public:
  explicit TTblData(TCustomObjs* aObjs);
  ~TTblData() override;  // frees the columns first

  std::string_view ClassName() const override { return "TTblData"; }
  TModelList HomeList() const override { return TModelList::mlTbl; }

  // ---- Columns, in column order, owned. Names compare case-sensitively except
  // in an MS SQL model.
  std::vector<std::unique_ptr<TFldData>> Flds;
  // Appends a column; the table becomes its owner (OwnObj, OwnName).
  TFldData* AddFld(std::unique_ptr<TFldData> fld);
  TFldData* FindFld(std::string_view name) const;
  int FldCount() const { return static_cast<int>(Flds.size()); }
  // Moves one of the table's columns to the place given (counted from 0; past
  // the last column is the last place) and numbers the columns again.
  void MoveFld(const TFldData& aColumn, std::size_t aPlace);
  // Numbers the columns (Position) in their order, from 0.
  void RenumberFlds();

  // ---- Settings of the script builder
  // CREATE TABLE leaves computed columns out and does not mark them created.
  bool SkipComputedDef = false;
  // The column positions must be written again. Setting it on one table raises
  // it on the counterpart too (whatever the value), so a change noticed on the
  // target side reaches the master, whose flag the position pass reads.
  bool UpdateFieldPosition() const { return upd_fld_pos_; }
  void SetUpdateFieldPosition(bool value);

  // ---- Set by the table pre-pass of a comparison
  bool Exists = false;   // the master table has a counterpart in the target
  bool Compare = false;  // the table was found unchanged

  // ---- Definition
  TTableSpace TblSpace;             // Oracle physical attributes
  TMySQLTableOptions MySQLOptions;  // MySQL table options
  TGrantPrivilegeSet Grant;         // privileges recorded with the table (carried)
  TTblOnCommit TblOnCommit = TTblOnCommit::tocUnknown;
  bool GlobalTemporary = false;      // written
  bool LocalTemporary = false;       // carried, not written
  bool Temporary = false;            // carried, not written
  bool NoLogging = false;            // Oracle
  bool Compress = false;             // Oracle
  bool VolatileCardinality = false;  // DB2 (carried, not written)
  bool WithOids = false;             // PostgreSQL
  // Each dialect's own texts, empty in most tables.
  TCompactString ExternalFile;  // InterBase/Firebird external file
  TCompactString FileGroup;     // MS SQL (carried, not written)
  TCompactString OfType;        // Oracle object table type
  TCompactString AsSelect;      // query of CREATE TABLE ... AS
  // Oracle clauses as parsed; each is written unchanged after its keyword.
  TCompactString NestedTable, NestedTableExpr, StoreAs, Storage, ClusterName, ClusterFlds, Lob;
  TCompactString TableSpace;  // Oracle
  TCompactString Partition1;  // Oracle range partitioning: key text
  TCompactString Partition2;  // and partition list text

  // ---- Questions and helpers
  bool HasIdentity() const;
  bool HasComputedColumns() const;
  // Every view that uses the table is to be dropped and created again.
  void SetViewsReCreateFlag();
  // Creates every computed column not created yet.
  void CreateComputedFields();

  // ---- Texts
  // CREATE TABLE without "CREATE "; also the type of a table-valued return.
  std::string TableBodyDef() const;
  // The MySQL CREATE TABLE, keys and indexes of the table inline.
  std::string MySQLCreateDef() const;
  std::string Def() const override;
  // As Def; on MySQL the keys and indexes written inline count as created.
  std::string CreateDef() override;
  std::string DropDef() const override;

  // ---- Dependency walk
  void DoBeforeCreate() override;
  void DoBeforeDrop() override;
  void ForEachField(const std::function<void(TDbObj&)>& fn) const override;
  TDbObj* FindField(std::string_view name) const override;
  void CreateWithComputedSkipped(bool skip) override;

 protected:
  // Created: adds the computed columns whose used objects exist now.
  // Not created: CREATE TABLE, then a blank line.
  void DoCreateDependDef() override;

 private:
  // The keys and indexes of this table that MySQL writes inline, in model order.
  void ForEachInlineKey(const std::function<void(TDbObj&, const TMySQLInlineKey&)>& fn) const;

  bool upd_fld_pos_ = false;
};

}  // namespace qln

// A view and its columns. A view is never altered in place: a changed view, or
// one marked ReCreate because something it uses was taken apart, is dropped and
// created again from the master. Creating a view creates what it uses first
// (a used view whose master and target texts differ is rebuilt from the
// master before it) and the stubs of its master triggers; dropping it empties
// or drops the routines and triggers that use it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/db_object.h"
#include "core/model/table.h"
#include "core/vocabulary/types.h"

namespace qln {

class TViwData : public TDbObj, public TReCreateFlag {
 public:
  explicit TViwData(TCustomObjs* aObjs);
  ~TViwData() override;  // frees the columns first

  std::string_view ClassName() const override { return "TViwData"; }
  TModelList HomeList() const override { return TModelList::mlViw; }

  // ---- To be dropped and created again although its own text is the same.
  // Writing it writes the counterpart's flag too when that one differs.
  bool ReCreate() const { return re_create_; }
  void SetReCreate(bool value) override;

  // ---- Columns, in column order, owned. Names compare case-sensitively except
  // in an MS SQL model.
  std::vector<std::unique_ptr<TFldData>> Flds;
  // Appends a column; the view becomes its owner.
  TFldData* AddFld(std::unique_ptr<TFldData> fld);
  TFldData* FindFld(std::string_view name) const;

  TGrantPrivilegeSet Grant;               // privileges read with the view (carried)
  bool Force = false;                     // Oracle FORCE (carried)
  bool WithEncryption = false;            // MS SQL
  bool WithSchemaBinding = false;         // MS SQL
  bool WithViewMetadata = false;          // MS SQL
  TCompactString OfType;                  // Oracle object view: the type of OF
  TCompactString ObjIdent;                // Oracle object view: the identifier word; empty: IDENTIFIER
  std::vector<std::string> ObjIdentFlds;  // Oracle object view: the identifier columns
  TCompactString Algorithm;               // MySQL ALGORITHM
  TCompactString Definer;                 // MySQL definer (carried)
  TCompactString SqlSecurity;             // MySQL SQL SECURITY

  // ---- Texts
  // "(\r\nA,\r\nB)"; empty without columns.
  std::string GetFlds() const;
  std::string FldsSeq() const { return GetFlds(); }
  std::string Def() const override;
  // Empty for an excluded view.
  std::string DropDef() const override;
  // Firebird 2.5 and later: ALTER VIEW giving every column as a NULL read
  // from RDB$DATABASE. A view so altered reads no other view, which breaks a
  // cycle of views that read each other so that they can be dropped. Empty
  // where the server has no ALTER VIEW or the view's columns are not known.
  std::string EmptyAlterDef() const;

  // ---- Dependency walk
  // What it uses first: views (a used view that changed is rebuilt from the
  // master), table columns the target lacks, generators.
  void DoBeforeCreate() override;
  // Views and domains that use it take part in the walk again.
  void DoAfterCreate() override;
  // Routines and triggers that use it are emptied (dropped on Sybase ASE), its
  // constraints and its own triggers dropped.
  void DoBeforeDrop() override;
  // Master grants on it are given again.
  void DoAfterDrop() override;
  void ForEachField(const std::function<void(TDbObj&)>& fn) const override;
  TDbObj* FindField(std::string_view name) const override;

 protected:
  // The view with its comment, then stubs of its master triggers, whose bodies
  // the trigger alter pass writes. Nothing when the view exists.
  void DoCreateDependDef() override;

 private:
  std::string MSSQLOptions() const;

  bool re_create_ = false;
};

// A view `user` (a view or a routine, named by `user_kind` in the comments)
// uses: created when missing; when the master's and the target's texts of it
// differ, the target's copy is dropped and the master's created, so the user
// is written against the view as the master has it.
void PrepareUsedView(TDbObj& user, TDbObj& view, std::string_view user_kind);

}  // namespace qln

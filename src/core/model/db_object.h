// The base of every schema object, and the dependency link between two objects.
//
// TDbObj holds what every kind shares and writes the update script in a valid
// order: CreateDependDef creates what an object uses before the object,
// DropDependDef takes apart what uses an object before the object is dropped.
// Both append to the model's statement list and switch ObjCreated, the simulated
// existence of the object in the target at the current point of the script.
//
// The kinds (core/model/<kind>.h) override the text operations (Def, CreateDef,
// DropDef, AlterDef, ...) and, where the walk needs to know what an object is or
// to act on it, the hooks of the "Dependency walk" section below. The walk never
// looks at ObjType to learn an object's class (constraint kinds rewrite it); it
// asks the class through those hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/model_fwd.h"
#include "core/model/scoped_value.h"
#include "core/vocabulary/types.h"
#include "rtl/compact_string.h"
#include "rtl/object.h"
#include "rtl/object_pool.h"

namespace qln {

class TCustomSQLExec;
class TStatement;
class TIBServerOptions;

using TDependList = std::vector<std::unique_ptr<TDependObj>>;

// A model holds many objects of a few sizes, made and freed together: they
// come from the object pool (rtl/object_pool.h), not one by one from the heap.
class TDbObj : public TObject, public object_pool::TPooled {
 public:
  // aObjs: the model the object belongs to (may be nil for a free object).
  explicit TDbObj(TCustomObjs* aObjs);
  // Detaches the object: the links of other objects that point at it go, and a
  // counterpart forgets it.
  ~TDbObj() override;
  TDbObj(const TDbObj&) = delete;
  TDbObj& operator=(const TDbObj&) = delete;

  std::string_view ClassName() const override { return "TDbObj"; }

  // ---- Identity
  const std::string& ObjName() const { return obj_name_; }
  // On an MS SQL model without case-sensitive identifiers the name is stored
  // upper-cased, as the server compares it.
  void SetObjName(std::string_view value);
  // Another name for one scope: the object is rendered under it (a temporary
  // copy written with this object's definition) and has its own name back
  // when the scope ends. The name is taken as given, not stored as
  // SetObjName stores names.
  [[nodiscard]] ScopedValue<std::string> TemporaryName(std::string_view name) {
    return ScopedValue<std::string>(obj_name_, std::string(name));
  }
  const std::string& Schema() const { return schema_; }
  void SetSchema(std::string_view value);  // upper-cased as SetObjName

  TCustomObjs* Objs() const { return objs_; }  // not owned: the owning model

  // The counterpart in the other model after pairing. Setting it does not set
  // the counterpart's; the pairing sets both.
  TDbObj* RefObj() const { return ref_obj_; }
  void SetRefObj(TDbObj* value);

  // The data members are ordered to leave no padding: the model holds hundreds
  // of thousands of objects, most of them columns.
  TCompactString Description;
  TCompactString Body;     // body or source text
  TCompactString SysName;  // server-generated name
  TCompactString Text;     // source text of the object's statement
  int ObjID = 0;           // catalogue identifier
  int Line = 0;            // line of that statement in its script
  TDbObject ObjType = TDbObject::dboUnknown;
  bool MsQuotedIdent = false;  // MS SQL QUOTED_IDENTIFIER in force at definition
  bool MsAnsiNulls = false;    // MS SQL ANSI_NULLS in force at definition
  bool CompExclude = false;    // left out of the comparison by the user

  // ---- Texts of the few objects that are no columns, kept out of line with
  // the link lists (see TOutOfLine): empty until set.
  // A definition kept from the source (views, routines, triggers).
  const std::string& SourceDefinition() const { return OutOfLineText(&TOutOfLine::source_definition); }
  void SetSourceDefinition(std::string_view value) {
    SetOutOfLineText(&TOutOfLine::source_definition, value);
  }
  // Snapshot for the alter passes of views, routines, triggers.
  const std::string& CurrentDefinition() const { return OutOfLineText(&TOutOfLine::current_definition); }
  void SetCurrentDefinition(std::string_view value) {
    SetOutOfLineText(&TOutOfLine::current_definition, value);
  }
  // Owning user (SQL Anywhere, ASE, MS SQL tables; the owner PostgreSQL names).
  const std::string& OwnUser() const { return OutOfLineText(&TOutOfLine::own_user); }
  void SetOwnUser(std::string_view value) { SetOutOfLineText(&TOutOfLine::own_user, value); }
  // DB2 function path of a view.
  const std::string& SchemaPath() const { return OutOfLineText(&TOutOfLine::schema_path); }
  void SetSchemaPath(std::string_view value) { SetOutOfLineText(&TOutOfLine::schema_path, value); }

  // ---- Simulated existence in the target while the script is built. Writing
  // it writes the counterpart's too, so the two sides of a pair agree.
  virtual bool ObjCreated() const { return obj_created_; }
  virtual void SetObjCreated(bool value);
  // This object's flag alone: for a walk that sets every object of both
  // models, each model on a thread of its own, where writing the counterpart
  // would write into the other walk's model.
  void SetOwnObjCreated(bool value);
  // How often any object's ObjCreated has been cleared in this process: a pass
  // that keeps the positions of the objects not yet created knows by it when
  // an object it passed over may need creating again.
  static std::uint64_t CreatedClears();
  // How often any object's name, schema or counterpart has changed in this
  // process: with the lists' versions (TCustomObjs::ListsVersion) it tells
  // whether models keyed and paired earlier may key or pair otherwise now.
  static std::uint64_t IdentityChanges();

  // ---- Dependency links: who uses this object, and what it uses. Each end of
  // a link is an entry of its own, owned by the object whose list holds it.
  // Links are made in pairs by TCustomObjs::LinkDepend, so that freeing either
  // end can always find and remove the other.
  const TDependList& UseIn() const { return out_of_line_ ? out_of_line_->use_in : kNoLinks; }
  const TDependList& UseOf() const { return out_of_line_ ? out_of_line_->use_of : kNoLinks; }
  // Removes (and frees) this object's links whose other end is obj.
  void RemoveLinksTo(const TDbObj* obj);
  // Some Active user (not this object) exists in the target.
  bool UseInActive() const;
  // Some Active used object (not this object) does not exist in the target yet.
  bool UseOfActive() const;

  // ---- Names and display
  virtual std::string Caption() const;
  // The pairing key, and the key of the model's kind lists.
  virtual std::string ObjKeyDef() const;
  // The name without the holder's db_prefix.
  std::string ShortObjName() const;
  // The short name with the other model's db_prefix: the name in the other database.
  std::string RefObjName() const;
  // The quoted, qualified name used in statements.
  std::string ObjFullName() const;

  // ---- The model's settings as this object sees them (defaults without a model)
  TDatabaseType DatabaseType() const;
  TCmpObjSetType CompareObjects() const;
  TCustomSQLExec* SQLExec() const;
  const TIBServerOptions* IBserverOptions() const;
  TUpdateDescriptionType UpdateDescriptionMode() const;
  std::string db_prefix() const;

  // ---- Texts
  virtual std::string Def() const { return {}; }
  virtual std::string CompareDef() const;
  // Switches the statement list's schema to this object's (that is why it is
  // not const), then Def; empty for an object excluded from comparison.
  virtual std::string CreateDef();
  virtual std::string DropDef() const;
  // Not const: kinds record what their ALTER changed (bodies emptied, and so on).
  virtual std::string AlterDef();
  virtual std::string SourceDef() const;
  virtual std::string GenComment(std::string_view aComment) const;
  virtual std::string QuoteIdent(std::string_view Ident) const;
  // The description statement of the dialect; empty where there is none.
  virtual std::string DescriptionDef() const;

  // ---- Dependency-ordered DDL. Callers use these two; a kind changes what
  // they do by overriding DoCreateDependDef / DoDropDependDef and the hooks.
  // Each is guarded per object while it runs, so a dependency cycle (routines
  // calling each other, views of a bad script using each other) ends instead
  // of recursing without bound.
  void CreateDependDef();
  void DropDependDef();
  // DropDependDef of an object that is dropped to be created anew (a table
  // that becomes a temporary one): dropped even though the master keeps an
  // object of its key, which DropDependDef refuses to lose.
  void DropToRebuild();

  virtual void DoBeforeDrop();
  virtual void DoAfterDrop();
  virtual void DoBeforeCreate();
  virtual void DoAfterCreate();

  // ---- Dependency walk: what the object is and what it does for the walk.
  // Each kind overrides the few that concern it.

  // The model list that holds this class's objects (tables mlTbl, views mlViw...);
  // mlNone for fields and links. It is how the model files an object and how
  // the walk tells a table from a view.
  virtual TModelList HomeList() const { return TModelList::mlNone; }
  // Columns, parameters, return values and data types (TFldData).
  virtual bool IsFieldObj() const { return false; }
  // A field's owner (OwnObj; not owned) and owner name (OwnName).
  virtual TDbObj* FieldOwner() const { return nullptr; }
  virtual std::string FieldOwnerName() const { return {}; }
  // The table an index or a constraint belongs to (TblName).
  virtual std::string TableNameOf() const { return {}; }
  // Tables and views: visit the columns in order; find one by name.
  virtual void ForEachField(const std::function<void(TDbObj&)>& /*fn*/) const {}
  virtual TDbObj* FindField(std::string_view /*name*/) const { return nullptr; }
  // Routines: visit parameters and return values; find one by name.
  virtual void ForEachParam(const std::function<void(TDbObj&)>& /*fn*/) const {}
  virtual TDbObj* FindParam(std::string_view /*name*/) const { return nullptr; }
  // Domains and user types: the data type they stand for (not owned); nil for
  // every other kind.
  virtual TFldData* DataTypeField() const { return nullptr; }
  // Tables: create once with computed columns left out (skip) or written, the
  // table's own setting restored afterwards.
  virtual void CreateWithComputedSkipped(bool /*skip*/) { CreateDependDef(); }
  // Routines and triggers: whether the body is already the empty body, and
  // replacing it by the empty body (the text only, no statement).
  virtual bool HasEmptyBody() const { return true; }
  virtual void SetEmptyBody() {}
  // Procedures and triggers that exist in the target: the body emptied, the
  // master's object of the key marked for restoring, and with gen_sql the
  // ALTER statement written. An excluded object is left as it is.
  virtual void AssignEmptyBody(bool /*gen_sql*/) {}
  // Procedures: the empty stub created first; marking the body for the alter
  // pass that writes the real one; a function returning a table (MS SQL).
  virtual std::string EmptyDef() const { return {}; }
  virtual void MarkRestoreBody() {}
  virtual bool ReturnsTableResult() const { return false; }
  // Triggers: remember the body the CREATE was written with.
  virtual void KeepCreateBody() {}
  // Grants: the name of the object the privileges are on (GntObjName).
  virtual std::string GrantObjectName() const { return {}; }
  // Grants: take in an equal grant given again (same object, grantee and
  // option: privileges joined, or, with equal privileges, column lists
  // joined). True when `other` is merged and need not be added.
  virtual bool AbsorbGrant(const TDbObj& /*other*/) { return false; }

 protected:
  // The walk itself; a kind may replace it (tables do) and keeps the guard.
  virtual void DoCreateDependDef();
  virtual void DoDropDependDef();
  // Appends to the model's statement list; nil without a list or when refused.
  TStatement* AddStatement(std::string_view aText, TStatType aTyp, std::string_view aObjName,
                           TDbObject aObjType, TDbOperation aOperation, std::string_view aOwnName = {});
  // The creation statement of step 3 of CreateDependDef, by class.
  void AddCreateStatement();
  void AddCreateDescriptions();
  // One rule set each for a link of UseOf (creation) and of UseIn (drop).
  void HandleUseOfForCreate(TDependObj& link);
  void HandleUseInForDrop(TDependObj& link);
  void EmptyProcedureBeforeDrop();

 private:
  friend class TCustomObjs;  // makes the link pairs
  TDependObj* AddUseIn(std::unique_ptr<TDependObj> link);
  TDependObj* AddUseOf(std::unique_ptr<TDependObj> link);
  // The text as it is stored in this model (MS SQL names upper-cased).
  std::string StoredName(std::string_view value) const;

  // The objects whose RefObj is one object: almost always none or one (its
  // counterpart). One word holds that one object itself, or, with its low bit
  // set, a list on the heap once there are two or more.
  class TReferrers {
   public:
    TReferrers() = default;
    ~TReferrers();
    TReferrers(const TReferrers&) = delete;
    TReferrers& operator=(const TReferrers&) = delete;
    void Add(TDbObj* obj);
    void Remove(const TDbObj* obj);
    // Every referrer's RefObj is cleared, and the set emptied.
    void DetachAll();

   private:
    using TList = std::vector<TDbObj*>;
    static constexpr std::uintptr_t kListBit = 1;
    bool IsList() const { return (bits_ & kListBit) != 0; }
    TList& List() const { return *reinterpret_cast<TList*>(bits_ & ~kListBit); }
    std::uintptr_t bits_ = 0;
  };

  // Both link lists, and the texts only some objects that are no columns
  // have, made with the object's first link or first such text: most columns
  // have neither and pay one pointer for them all; the objects with such a
  // text (views, routines, owned tables) mostly have links anyway. Once made
  // it stays, so a list a caller is walking never goes away under it.
  struct TOutOfLine : object_pool::TPooled {
    TDependList use_in;  // owned
    TDependList use_of;  // owned
    TCompactString source_definition, current_definition, own_user, schema_path;
  };
  TOutOfLine& OutOfLine();
  // One of the record's texts; empty without a record.
  const std::string& OutOfLineText(TCompactString TOutOfLine::*text) const {
    return out_of_line_ ? (*out_of_line_).*text : kNoText;
  }
  // An empty text makes no record where there is none.
  void SetOutOfLineText(TCompactString TOutOfLine::*text, std::string_view value);
  // What UseIn and UseOf answer for an object without links.
  static const TDependList kNoLinks;
  static const std::string kNoText;

  TCompactString schema_;      // most objects (columns) have none; fills the word the public flags began
  TCustomObjs* objs_;          // not owned
  TDbObj* ref_obj_ = nullptr;  // not owned: counterpart
  TReferrers referrers_;       // not owned: objects whose RefObj is this one
  std::unique_ptr<TOutOfLine> out_of_line_;
  std::string obj_name_;
  bool obj_created_ = true;
  bool creating_ = false;    // CreateDependDef is running for this object
  bool dropping_ = false;    // DropDependDef is running for this object
  bool rebuilding_ = false;  // DropToRebuild is running for this object
};

// Whether obj is an object of the kind list `list`; false for none.
inline bool IsOfList(const TDbObj* obj, TModelList list) {
  return obj != nullptr && obj->HomeList() == list;
}

// One end of a dependency link: an entry of UseIn or UseOf naming the object
// at the other end. A model of a large schema holds a million of them, so an
// end holds what the walk reads and nothing more (it is no model object: its
// name and kind are those of the object it names).
class TDependObj : public object_pool::TPooled {
 public:
  explicit TDependObj(TDbObj* aObj) : Obj(aObj) {}

  // The other object's name, and how the object tree shows the link.
  const std::string& ObjName() const { return Obj->ObjName(); }
  std::string Caption() const;

  TDbObj* Obj;              // not owned: the object at the other end; never nil
  TCompactString ObjField;  // field of the used table or view; empty for a whole object (most links)
  bool Active = true;       // cleared once the walk has handled the link
};

}  // namespace qln

// The schema model of one database: one sorted kind list per object kind, keyed
// by each object's ObjKeyDef, the dialect option objects, the dialect and the
// role in a comparison, the model of the other side and the statement list that
// receives the model's statements.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/model/list_lookup.h"
#include "core/model/model_fwd.h"
#include "core/model/obj_list.h"
#include "core/options/dialect_options.h"
#include "core/options/script_options.h"
#include "core/vocabulary/events.h"
#include "core/vocabulary/messages.h"
#include "core/vocabulary/types.h"
#include "rtl/object.h"

namespace qln {

class TCustomSQLExec;
class TCompareRun;

class TCustomObjs : public TObject, public TDialectOptionsHolder<TIBServerOptions> {
 public:
  TCustomObjs();
  ~TCustomObjs() override;
  TCustomObjs(const TCustomObjs&) = delete;
  TCustomObjs& operator=(const TCustomObjs&) = delete;

  std::string_view ClassName() const override { return "TCustomObjs"; }

  // Frees every object, clears the database options of InterBase/Firebird, MS SQL
  // and SQL Anywhere, and resets TermString, ExtractFrom, CurrentSchema,
  // CurrentSchemaPath and DBDescription. A model of at least
  // kObjectsWorthReturningMemory objects in its kind lists then hands back the
  // memory the process keeps unused (ReturnFreedMemory).
  virtual void Clear();
  static constexpr std::size_t kObjectsWorthReturningMemory = 1000;
  // Lets go of every object without freeing it (TObjList::Abandon): only for
  // a process that ends next. The model is empty afterwards.
  void AbandonObjects();
  // Grows whenever any kind list changes (TObjList::Version).
  std::uint64_t ListsVersion() const;
  // Whether the structural links (LinkStructure) were made on the model as it
  // stands: no object added, removed or re-keyed since, and the same dialect
  // and name prefix, which decide how a key finds its table. A reader links
  // its model as its last step; the engine links again only a model changed
  // since (a conversion changes the dialect). Objects' own fields are not
  // watched: a reader sets them before it links.
  bool StructureLinked() const;
  // Also files the keys and indexes of a MySQL model's tables (TablePartsOf).
  void MarkStructureLinked();
  // The keys (Ctr) and the indexes (Idx) that name the table aTable
  // (TableNameOf), each in list order, as they stood when the model was
  // marked linked: a MySQL CREATE TABLE writes them inside the table, and
  // finding them by a walk of both lists for every table grew with the
  // square of the schema. Nil while the model is not linked as it stands,
  // and for a model of another dialect: the caller walks the lists then.
  struct TTableParts {
    std::vector<TDbObj*> Keys, Indexes;  // not owned
  };
  const TTableParts* TablePartsOf(const std::string& aTable) const;
  // The triggers whose FieldOwner is aOwner (a table or view of this model),
  // in list order. Each drop of a table asked every trigger of the model for
  // its owner, a search of the tables each: the triggers are filed by owner
  // at the first question, again after any list changed. Not for callers
  // on several threads at once.
  std::vector<TDbObj*> TriggersOf(const TDbObj* aOwner) const;
  virtual void SetSourceDefinition() {}
  virtual void ExtractMetadata() {}
  virtual void ExtractMetadata(std::vector<std::string>& /*Script*/) {}

  // ---- Filling the model
  // The only way into the kind lists. The object is tested (extractor masks,
  // OnAccept_Obj, "IBE$" objects) and filed in the list of its class under its
  // ObjKeyDef. Answers the filed object, or nil: a refused object, one of a
  // class without a list, or a second object of a key already held (a warning
  // names it) is freed, or handed back through `refused` when that is given.
  TDbObj* AddObj(std::unique_ptr<TDbObj> aObj, std::unique_ptr<TDbObj>* refused = nullptr);
  // d1Obj uses d2Obj (or its field FldName). A link
  // to a table's or view's field goes to the field object; a table's link to
  // an external function keeps the name of the computed column that calls it
  // (ObjField on both ends); a link already there is not made twice. Answers
  // d1Obj's new UseOf entry (nil when none).
  TDependObj* LinkDepend(TDbObj* d1Obj, TDbObj* d2Obj, std::string_view FldName = {});
  // Removes every link to aObj held by other objects (and its links to
  // itself); aObj keeps its own ends of the others.
  void RemoveDepend(const TDbObj* aObj);
  // Removes what aObj uses (its UseOf links, both ends); what uses aObj
  // keeps its links: an object defined again in place reads its uses anew.
  void RemoveUses(TDbObj* aObj);
  // Merges a grant into the first existing grant that absorbs it (the result is
  // nil and gntData stays with the caller), else files it like AddObj and
  // answers the filed grant (gntData is then empty). Only grants of the same
  // object to the same grantee are asked, through a lookup the model keeps
  // while grants are added; CompleteKeys and Clear let go of it.
  TDbObj* AddGrant(std::unique_ptr<TDbObj>& gntData);
  // Takes aObj out of the list aList without freeing it (nil when the list
  // does not hold it), found by aKeyWhenFiled (TObjList::Extract), and keeps
  // the model's own lookups of that list in step: a reader that takes grants
  // out (a REVOKE) by turns with AddGrant had them made anew from the whole
  // list each time. aObj itself is not read before the list hands it back.
  std::unique_ptr<TDbObj> Extract(TModelList aList, const TDbObj* aObj, std::string_view aKeyWhenFiled);
  // The same for a grant that is alive, found by its key as it stands.
  std::unique_ptr<TDbObj> ExtractGrant(const TDbObj* aGrant);
  // The grants (TGntData) whose GntObjName equals one of aNames but for ASCII
  // letter case, in list order: those a REVOKE can name by their object (or,
  // for CONNECT, by the grantee such a grant holds there). Through a lookup
  // kept in step by AddGrant and ExtractGrant; a change past them has it
  // made anew at the next question. The caller tests the rest.
  std::vector<TDbObj*> GrantsNamed(std::span<const std::string> aNames);
  // Gives every grant its current ObjKeyDef and sorts the grant list again.
  void SortGrants() { Gnt.Rekey(); }
  // Gives every object of every list its current ObjKeyDef and sorts the lists
  // again. A reader or parser may finish an object after filing it (the name
  // of a server-named key moved to SysName makes its definition the key; a
  // grant's columns come later): the keys are made complete here, once, after
  // the model is read, and pairing and lookups rely on them from then on.
  void CompleteKeys();
  void DoLogNextLine(const std::string& aText);
  // The ODS major version of the target side; 0 when neither side is the target.
  int ODSMajorVersionOfTarget() const;
  // The model the statements written from this one run on: the target of the
  // comparison this model takes part in, else this model itself (a whole
  // schema written as a script).
  const TCustomObjs& ScriptTarget() const;

  // ---- Kind lists. Each list's order (its collation: obj_list.h) is the order
  // in which the compare passes visit its objects.
  TObjList Sch, Dmn, Udf, Trg, Prc, Tbl, Exc, Gnr, Idx, Viw, Rol, Gnt, Ctr;
  // Lists by constraint type: nothing in the model fills them (an object has one
  // owner: the constraints live in Ctr); the window's object tree reads them.
  TObjList Prk, Frk, Unq, Chk, Ref, Cdf;
  TObjList Rul, Def, Pkg, Pbl, Opr, Opc, Cnv, Evt;
  // The list of a TModelList value (nil for mlNone).
  TObjList* List(TModelList which);
  const TObjList* List(TModelList which) const;
  // Visits every kind list in declaration order.
  template <typename F>
  void ForEachList(F&& f) {
    for (TModelList l : kAllLists) f(*List(l));
  }

  // ---- Dialect and role
  TDatabaseType DatabaseType() const { return database_type_; }
  // Stores the dialect; the lists of the case-insensitive dialects (SQL Anywhere,
  // MS SQL, ASE) fold case, except schemas, operators, operator classes,
  // conversions and events, which stay case-sensitive.
  void SetDatabaseType(TDatabaseType value);
  TCompareRoleType CompareRole = TCompareRoleType::crUnknownRole;
  // The other side's model (not owned). Whichever model is freed first, the
  // other forgets it.
  TCustomObjs* LinkedObjs() const { return linked_objs_; }
  void SetLinkedObjs(TCustomObjs* value);
  // This model when it is the master (target), else the linked model.
  TCustomObjs* ObjsMaster();
  TCustomObjs* ObjsTarget();
  // The statement list that receives the statements (not owned). A list being
  // freed detaches itself from the models that point at it.
  TCustomSQLExec* SQLExec() const { return sql_exec_; }
  void SetSQLExec(TCustomSQLExec* value);
  TCustomDBStructure* DBStructure = nullptr;  // not owned: the holder
  // The comparison run writing a script from this model (compare_run.h); nil
  // outside a run.
  TCompareRun* Run() const { return run_; }
  // The holder's db_prefix; empty without a holder.
  std::string db_prefix() const;
  TCmpObjSetType CompareObjects = TCmpObjSetType::All();
  TIdentQuoteType IdentQuote = TIdentQuoteType::iqAutoQuote;  // custom OLE DB quoting
  std::string TermString = ";";

  TLogNextLineEvent OnLogNextLine;
  TAccept_ObjEvent OnAccept_Obj;

  // ---- Options, each owned: ConnectionOptions, IBServerOptions, ... from
  // TDialectOptionsHolder.

  // Problems met while filling the model (duplicate keys), also passed to the
  // holder's extractor when there is one.
  TMsgManager& MsgManager() { return msg_mngr_; }
  const TMsgManager& MsgManager() const { return msg_mngr_; }

  std::vector<std::string> MetaData;  // the model written as a script
  std::string CurrentSchema;          // in force while a script is read or written
  std::string CurrentSchemaPath;
  std::string DBDescription;
  TExtractFromType ExtractFrom = TExtractFromType::efUnknown;

  static constexpr std::array<TModelList, 27> kAllLists = {
      TModelList::mlSch, TModelList::mlDmn, TModelList::mlUdf, TModelList::mlTrg, TModelList::mlPrc,
      TModelList::mlTbl, TModelList::mlExc, TModelList::mlGnr, TModelList::mlIdx, TModelList::mlViw,
      TModelList::mlRol, TModelList::mlGnt, TModelList::mlCtr, TModelList::mlPrk, TModelList::mlFrk,
      TModelList::mlUnq, TModelList::mlChk, TModelList::mlRef, TModelList::mlCdf, TModelList::mlRul,
      TModelList::mlDef, TModelList::mlPkg, TModelList::mlPbl, TModelList::mlOpr, TModelList::mlOpc,
      TModelList::mlCnv, TModelList::mlEvt};

 private:
  // The refusal of AddObj: hand back or free (links to the object removed first).
  void Refuse(std::unique_ptr<TDbObj> aObj, std::unique_ptr<TDbObj>* refused);
  // The reader filling this model through its holder; nil without either.
  TCustomExtract* HolderExtractor() const;
  void ReportError(const std::string& text);
  void ReportWarning(const std::string& text, const TDbObj* obj);
  // What StructureLinked compares.
  struct TStructureStamp {
    std::uint64_t Lists = 0;
    TDatabaseType Dialect = TDatabaseType::dbAbstract;
    std::string Prefix;
    bool operator==(const TStructureStamp&) const = default;
  };
  TStructureStamp StructureStampNow() const;
  // Lets go of the lookups beside the lists (AddGrant, GrantsNamed,
  // TablePartsOf, TriggersOf).
  void ReleaseLookups();

  friend class TCustomSQLExec;             // detaches itself when freed
  friend class TCompareRun;                // hangs itself on the models of its run
  TCustomSQLExec* sql_exec_ = nullptr;     // not owned
  TCompareRun* run_ = nullptr;             // not owned
  TCustomObjs* linked_objs_ = nullptr;     // not owned
  std::vector<TCustomObjs*> linked_from_;  // not owned: models whose LinkedObjs is this one
  TDatabaseType database_type_ = TDatabaseType::dbAbstract;
  std::optional<TStructureStamp> structure_linked_;  // as the model stood when last linked
  TMsgManager msg_mngr_;
  std::unordered_map<std::string, TTableParts> table_parts_;  // TablePartsOf, valid while StructureLinked
  struct TTriggersByOwner {
    std::optional<std::uint64_t> Lists;  // ListsVersion when filed; none before
    std::unordered_map<const TDbObj*, std::vector<TDbObj*>> ByOwner;  // not owned
  };
  mutable TTriggersByOwner triggers_by_owner_;  // TriggersOf
  // The grants by object and grantee (AddGrant); nil until the first grant.
  std::unique_ptr<TListGroups> grants_by_grantee_;
  // The grants by their object's name, letter case folded (GrantsNamed); nil
  // until the first question.
  std::unique_ptr<TListGroups> grants_by_name_;
};

// The concrete model: the source-definition snapshot, the script options and the
// lookups by key. A lookup takes the text in ObjKeyDef form (the plain name in
// most dialects; "schema.name" for MS SQL and PostgreSQL objects with a schema,
// and for SQL Anywhere, Oracle and DB2) and folds case where the list does.
class TObjs : public TCustomObjs {
 public:
  TObjs();
  ~TObjs() override;

  std::string_view ClassName() const override { return "TObjs"; }

  // Views, procedures and triggers keep their Def as SourceDefinition and
  // CurrentDefinition (the alter passes compare against these).
  void SetSourceDefinition() override;
  // ---- The whole schema as a script (metadata_script.cpp)
  // Writes every object into MetaData, kind by kind in the order a database is
  // built and, within a kind, each object after those it uses; with
  // MetadataSaveDir set, also one file per object there. Nothing is added to
  // the model's statement list.
  void ExtractMetadata() override;
  // The same, appended to Script; MetaData is left empty.
  void ExtractMetadata(std::vector<std::string>& Script) override;
  // The opening lines of a script of the model's dialect (character set, SQL
  // dialect, CREATE DATABASE or USE, server information).
  void ExtractScriptHeader(std::vector<std::string>& aScript);
  // One table with the constraints, indexes, triggers and descriptions that
  // aTableObjs names; a table not found gives a comment line.
  void ExtractTable(std::vector<std::string>& aScript, std::string_view aTableName, TCmpObjSetType aTableObjs,
                    bool aScriptHeader);

  TDbObj* GetDomain(std::string_view aDomain) const { return Dmn.Find(aDomain); }
  TDbObj* GetTable(std::string_view aName) const { return Tbl.Find(aName); }
  TDbObj* GetView(std::string_view aName) const { return Viw.Find(aName); }
  TDbObj* GetProcedure(std::string_view aName) const { return Prc.Find(aName); }
  TDbObj* GetTrigger(std::string_view aName) const { return Trg.Find(aName); }
  TDbObj* GetGenerator(std::string_view aName) const { return Gnr.Find(aName); }
  TDbObj* GetException(std::string_view aName) const { return Exc.Find(aName); }
  TDbObj* GetIndex(std::string_view aName) const { return Idx.Find(aName); }
  TDbObj* GetFunction(std::string_view aName) const { return Udf.Find(aName); }
  TDbObj* GetPackage(std::string_view aName) const { return Pkg.Find(aName); }
  TDbObj* GetConstraint(std::string_view aName) const { return Ctr.Find(aName); }
  TDbObj* GetPublication(std::string_view aName) const { return Pbl.Find(aName); }
  TDbObj* GetSchema(std::string_view aName) const { return Sch.Find(aName); }
  TDbObj* GetOperator(std::string_view aName) const { return Opr.Find(aName); }
  TDbObj* GetEvent(std::string_view aName) const { return Evt.Find(aName); }
  // The role, login or database user of exactly this name (letter case
  // counts, whatever the dialect): the role list holds all three sorts.
  TRolData* GetRole(std::string_view aName) const { return FindRole(aName, TUserType::usrRol); }
  TRolData* GetLogin(std::string_view aName) const { return FindRole(aName, TUserType::usrLgn); }
  TRolData* GetUser(std::string_view aName) const { return FindRole(aName, TUserType::usrUsr); }
  TDbObj* GetTableField(std::string_view aTable, std::string_view aField) const;
  TDbObj* GetViewField(std::string_view aView, std::string_view aField) const;
  // A parameter of the procedure, else its return value of that name.
  TDbObj* GetProcParam(std::string_view aProc, std::string_view aParam) const;

  TScriptOptions& ScriptOptions() { return script_options_; }
  const TScriptOptions& ScriptOptions() const { return script_options_; }
  std::string MetadataSaveDir;  // folder of the one-file-per-object script

 private:
  TRolData* FindRole(std::string_view aName, TUserType aType) const;

  friend class TMetadataWriter;  // keeps the MS SQL SET state below

  TScriptOptions script_options_;
  // MS SQL QUOTED_IDENTIFIER and ANSI_NULLS in force while the whole-schema
  // script is written.
  bool ms_quoted_ident_ = false;
  bool ms_ansi_nulls_ = false;
};

}  // namespace qln

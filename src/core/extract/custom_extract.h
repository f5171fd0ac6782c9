// The base of every reader that fills a model: catalogue readers and script
// readers derive from it, and the parsers hand the objects they build to it.
// It holds the kinds to read, the include and exclude name masks, the
// acceptance events, the progress, log, error and debug events and the message
// list, and links itself to the holder of the model it fills.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/model_fwd.h"
#include "core/vocabulary/events.h"
#include "core/vocabulary/messages.h"
#include "core/vocabulary/types.h"
#include "rtl/object.h"

namespace qln {

class TCustomExtract : public TObject {
 public:
  TCustomExtract();
  // Releases the holder (its Extractor and its model's acceptance handler).
  ~TCustomExtract() override;
  TCustomExtract(const TCustomExtract&) = delete;
  TCustomExtract& operator=(const TCustomExtract&) = delete;

  std::string_view ClassName() const override { return "TCustomExtract"; }

  // Reads the whole source into DBStructure's model (readers override); the
  // base clears the messages and answers False.
  virtual bool ExtractDatabase();
  // True for a reader that shares nothing with other readers or the program's
  // connection while it reads, so that it may read on a thread of its own
  // (TBackgroundRead) while another reader reads.
  virtual bool ReadsOnAnyThread() const { return false; }

  // The holder to fill. Linking makes this extractor the holder's Extractor and
  // puts AcceptObjByKind in charge of its model's acceptance; a holder left for
  // another is released.
  TCustomDBStructure* DBStructure() const { return structure_; }
  virtual void SetDBStructure(TCustomDBStructure* value);

  // Passes an object that AcceptObjByKind accepts to the holder's model (which
  // frees what it refuses); frees a refused one. Without a holder the object
  // is freed and the error reported. Answers the object as filed, or nil.
  TDbObj* AddObj(std::unique_ptr<TDbObj> aObj);
  // The name masks, the holder's db_prefix (for tables, routines, exceptions,
  // domains, views, generators, events) and OnAcceptObj decide.
  virtual bool DoAcceptObj(std::string_view aName, TDbObject aKind);

  // ---- Name masks, one per line. Writing joins the lines, trims blanks and line
  // breaks at both ends and splits again, so blank first or last lines go.
  const std::vector<std::string>& IncludeObjsNames() const { return incl_names_; }
  void SetIncludeObjsNames(const std::vector<std::string>& lines);
  const std::vector<std::string>& ExcludeObjsNames() const { return excl_names_; }
  void SetExcludeObjsNames(const std::vector<std::string>& lines);

  // ---- Reports
  virtual void DoProgressUpdate(int Value, int MaxValue);
  virtual void DoProgressUpdateEx(bool Detailed, const std::string& aText, int Value, int MaxValue);
  virtual void DoDebugMessage(const std::string& text);
  // OnErrorMessage, or the default error display; then an error entry.
  virtual void DoErrorMessage(const std::string& ErrMsg);
  virtual TMsgManager& MsgManager() { return msg_mngr_; }

  // ---- Properties
  TDatabaseType DatabaseType() const { return database_type_; }
  virtual TCmpObjSetType ExtractObjects() const { return extract_objects_; }
  void SetExtractObjects(TCmpObjSetType value) { extract_objects_ = value; }
  bool ShowFullLog = true;
  std::string Name;          // component name, for messages
  int ProgressMaxValue = 0;  // kept for the readers' progress
  int ProgressValue = 0;

  // Plain handlers: a script reader that gives its parser handlers of its own
  // forwards to these at call time, so a later write reaches the parser too.
  TProgressUpdateEvent OnProgressUpdate;
  TLogNextLineEvent OnLogNextLine;
  TErrorMessageEvent OnErrorMessage;
  TProgressUpdateExEvent OnProgressUpdateEx;
  TLogNextLineEvent OnDebugMessage;
  TAcceptObjEvent OnAcceptObj;
  TAccept_ObjEvent OnAccept_Obj;

 protected:
  void SetDatabaseType(TDatabaseType value) { database_type_ = value; }

 private:
  friend class TCustomDBStructure;  // a holder being freed unlinks its extractors
  void ReleaseStructure();

  TCustomDBStructure* structure_ = nullptr;  // not owned
  TDatabaseType database_type_ = TDatabaseType::dbAbstract;
  TCmpObjSetType extract_objects_ = TCmpObjSetType::All();
  TMsgManager msg_mngr_;
  std::vector<std::string> incl_names_;
  std::vector<std::string> excl_names_;
};

// Whether a name mask matches a name, case-sensitively. "%" (or "*") stands for
// any run of characters, anywhere and any number of times: "ORD%" is a prefix,
// "%_LOG" a suffix, a lone "%" every name; a mask without one is the name
// itself. "_" is an ordinary character. An empty mask matches nothing.
bool MatchNameMask(std::string_view mask, std::string_view name);

// The acceptance of a whole object: OnAccept_Obj when assigned, otherwise
// DoAcceptObj with the name and kind of its class (an index or constraint is
// judged by its table).
bool AcceptObjByKind(TCustomExtract& extractor, TDbObj* aObj);

}  // namespace qln

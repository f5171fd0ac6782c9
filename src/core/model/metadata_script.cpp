// The whole-database script of a model. The writer lives in a file of its own:
// it walks every kind list in the order a database must be built and, inside
// a kind, puts each object after the objects of that kind it uses, so that a
// server can replay the script from top to bottom.
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/keywords/quoting.h"
#include "core/model/constraint.h"
#include "core/model/db_object.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/generator.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/operator.h"
#include "core/model/operator_class.h"
#include "core/model/package.h"
#include "core/model/procedure.h"
#include "core/model/schema.h"
#include "core/model/scoped_value.h"
#include "core/model/trigger.h"
#include "core/script/sql_exec.h"
#include "core/vocabulary/dialect_text.h"
#include "rtl/encoding.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TDatabaseType;
using enum TConstraintType;


// True when the text ends inside a "--" comment: a terminator appended on the
// same line would be part of the comment and the statement would swallow the
// next one.
bool EndsInLineComment(std::string_view text) {
  enum class TState { Code, Single, Double, Block, Line } state = TState::Code;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    switch (state) {
      case TState::Code:
        if (c == '\'') {
          state = TState::Single;
        } else if (c == '"') {
          state = TState::Double;
        } else if (c == '-' && next == '-') {
          state = TState::Line;
          ++i;
        } else if (c == '/' && next == '*') {
          state = TState::Block;
          ++i;
        }
        break;
      // A doubled quote leaves the literal and enters it again.
      case TState::Single:
        if (c == '\'') state = TState::Code;
        break;
      case TState::Double:
        if (c == '"') state = TState::Code;
        break;
      case TState::Block:
        if (c == '*' && next == '/') {
          state = TState::Code;
          ++i;
        }
        break;
      case TState::Line:
        if (c == '\n' || c == '\r') state = TState::Code;
        break;
    }
  }
  return state == TState::Line;
}

// The statement with its terminator. A terminator that would land inside a
// trailing "--" comment goes on a line of its own.
std::string Terminated(std::string_view text, std::string_view term) {
  std::string s(text);
  if (!term.starts_with(kCrLf) && EndsInLineComment(text)) s += kCrLf;
  s += term;
  return s;
}

// An object name as part of a file name: path separators, control characters
// and ".." become "_", so no name can write outside the folder; ordinary
// names stay as they are.
std::string FileNamePart(std::string_view name) {
  std::string s;
  s.reserve(name.size());
  for (char c : name) {
    const bool unsafe = c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    s += unsafe ? '_' : c;
  }
  return ReplaceAll(s, "..", "__");
}

// The database name as an identifier of the dialect's USE and CREATE DATABASE.
std::string DatabaseIdent(std::string_view name, TDatabaseType db) {
  switch (db) {
    case dbMSSQL: return MSSQLQuoteIdent(name);
    case dbSybaseASE: return ASEQuoteIdent(name);
    case dbMySQL: return MySQLQuoteIdent(name);
    default: return std::string(name);
  }
}

// The objects an object uses through its own links and those of its columns
// and parameters; a link to a column counts as a link to its table or view.
std::vector<TDbObj*> UsedObjects(const TDbObj& obj) {
  std::vector<TDbObj*> out;
  auto add_links = [&out](const TDbObj& from) {
    for (const auto& link : from.UseOf()) {
      TDbObj* used = link->Obj;
      if (used != nullptr && used->IsFieldObj()) used = used->FieldOwner();
      if (used != nullptr) out.push_back(used);
    }
  };
  add_links(obj);
  obj.ForEachField(add_links);
  obj.ForEachParam(add_links);
  return out;
}

}  // namespace

// Writes a model, or one table of it, as script entries. One writer serves
// one call; it keeps the per-object file names it has written so that two
// objects whose names map to one file never overwrite each other.
class TMetadataWriter {
 public:
  TMetadataWriter(TObjs& objs, std::vector<std::string>& out)
      : m_(objs),
        out_(out),
        // Writing a script must not touch the model's statement list (creation
        // texts switch its schema on PostgreSQL).
        saved_exec_(objs.SQLExec()),
        mode_(objs.IBServerOptions().IBCompareOptions().UpdateDescriptionMode, ScriptDescriptionMode(objs)) {
    m_.SetSQLExec(nullptr);
  }
  ~TMetadataWriter() { m_.SetSQLExec(saved_exec_); }
  TMetadataWriter(const TMetadataWriter&) = delete;
  TMetadataWriter& operator=(const TMetadataWriter&) = delete;

  void WriteAll();
  void WriteHeader();
  void WriteTable(std::string_view aTableName, TCmpObjSetType aTableObjs, bool aScriptHeader);

 private:
  // The description statements of a script: a script has no system tables
  // to update. Firebird 2 and 3 take COMMENT, the others DESCRIBE.
  static TUpdateDescriptionType ScriptDescriptionMode(const TObjs& objs) {
    const TUpdateDescriptionType mode = objs.IBServerOptions().IBCompareOptions().UpdateDescriptionMode;
    if (objs.DatabaseType() != dbInterBase || mode != TUpdateDescriptionType::udSysTables) return mode;
    using enum TIBSQLServerVersionType;
    switch (objs.IBServerOptions().SQLServerVersion) {
      case st_Firebird_20:
      case st_Firebird_21:
      case st_Firebird_25:
      case st_Firebird_30: return TUpdateDescriptionType::udComment;
      default: return TUpdateDescriptionType::udDescribe;
    }
  }

  // How the objects of one list are written.
  struct TKindStyle {
    std::string_view Word;  // of the per-object file names
    bool BlankAfter = true;
    bool MsState = true;    // MS SQL SET state before each object
  };
  static TKindStyle StyleOf(TModelList list);

  TDatabaseType Db() const { return m_.DatabaseType(); }
  bool IsIB() const { return Db() == dbInterBase; }
  void Add(std::string entry) { out_.push_back(std::move(entry)); }
  void Blank() { out_.emplace_back(); }
  void Statement(std::string_view text) { Add(Terminated(text, m_.TermString)); }

  // Writes every object of a list that is not written yet, each after what it uses.
  void PlaceAll(const TObjList& list);
  // Writes an object unless it is written already or is not part of the
  // script, after the objects of the script it uses. A dependency cycle is cut
  // where it closes: the server reports it, as it would for any order.
  void Place(TDbObj& obj);
  void PlaceUses(const std::vector<TDbObj*>& uses);
  // What must exist before the object's creation text runs. An
  // InterBase/Firebird procedure is created empty first: only what its header
  // names counts.
  std::vector<TDbObj*> CreationUses(const TDbObj& obj) const;
  // The object's creation text in the script, by its kind.
  void WriteCreation(TDbObj& obj);

  // The steps every object goes through: its files, the MS SQL SET state,
  // its text with the terminator (nothing for an empty text), an empty line,
  // its owner and descriptions.
  void WriteObject(TDbObj& obj, std::string_view kind_word, const std::string& text, bool blank_after,
                   bool ms_state);
  void WriteConstraint(TCtrData& ctr);
  // PostgreSQL: the owning columns of the sequences written so far.
  void WriteSequenceOwners();
  void WriteConstraints();
  void WritePackage(TPkgData& pkg);
  // InterBase/Firebird: the real bodies of the procedures, created empty
  // before, once every object they may read exists.
  void WriteIBProcedureBodies();

  // Procedures and triggers go inside SET TERM (InterBase/Firebird) or take
  // the "/" terminator (Oracle); every other statement goes outside. A block
  // stays open over consecutive statements that need it.
  bool NeedsTermBlock(const TDbObj& obj) const;
  void TermBlock(bool needed);

  void MsSetState(bool quoted_ident, bool ansi_nulls);
  void OwnerAndDescription(TDbObj& obj);
  std::string OwnerStatement(TDbObj& obj) const;
  void SaveFiles(TDbObj& obj, std::string_view kind_word);
  void SaveFile(const TDbObj& obj, const std::string& file_name, const std::string& text);

  TObjs& m_;
  std::vector<std::string>& out_;
  TCustomSQLExec* saved_exec_;
  ScopedValue<TUpdateDescriptionType> mode_;
  std::set<std::string> saved_files_;
  bool in_term_block_ = false;
  std::unordered_set<const TDbObj*> pending_;   // part of the script, not written yet
  std::unordered_set<const TDbObj*> visiting_;  // being placed
  std::vector<const TGnrData*> owned_sequences_;  // written without OWNED BY
};

// ---- Whole model

TMetadataWriter::TKindStyle TMetadataWriter::StyleOf(TModelList list) {
  using enum TModelList;
  switch (list) {
    case mlSch: return {"", true, false};
    case mlUdf: return {"udf", true, false};
    case mlDmn: return {"domain"};
    case mlTbl: return {"table"};
    case mlIdx: return {"index", false};
    case mlCtr: return {"constraint"};
    case mlExc: return {"exception"};
    case mlGnr: return {"generator", false};
    case mlViw: return {"view"};
    case mlPrc: return {"procedure"};
    case mlTrg: return {"trigger"};
    case mlOpr: return {"operator"};
    case mlOpc: return {"opclass"};
    case mlCnv: return {"conversion"};
    case mlRul: return {"rule"};
    case mlDef: return {"default"};
    case mlPbl: return {"publication"};
    case mlEvt: return {"event", false};
    case mlRol: return {"role", false};
    case mlGnt: return {"grant", false, false};
    default: return {"", true, false};
  }
}

void TMetadataWriter::WriteAll() {
  const TDatabaseType db = Db();
  m_.TermString = db == dbSybaseASA || db == dbMSSQL || db == dbSybaseASE ? "\r\ngo" : ";";
  WriteHeader();
  Blank();

  const TObjList* lists[] = {&m_.Sch, &m_.Udf, &m_.Dmn, &m_.Tbl, &m_.Idx, &m_.Ctr, &m_.Exc,
                             &m_.Gnr, &m_.Viw, &m_.Prc, &m_.Trg, &m_.Opr, &m_.Opc, &m_.Cnv,
                             &m_.Rul, &m_.Def, &m_.Pbl, &m_.Evt, &m_.Rol, &m_.Gnt};
  for (const TObjList* list : lists) pending_.insert(list->begin(), list->end());
  if (db == dbOracle) pending_.insert(m_.Pkg.begin(), m_.Pkg.end());

  // The kinds in the order a database is built; an object that uses one of
  // a later kind (a view reading a procedure, a column computed by a
  // function) brings it forward.
  PlaceAll(m_.Sch);
  Blank();
  PlaceAll(m_.Udf);
  Blank();
  PlaceAll(m_.Dmn);
  if (db == dbPostgreSQL) {
    // Function bodies may read views and tables written after them, as in a
    // dump; the server checks them when they run.
    if (!m_.Prc.Empty()) {
      Statement("SET check_function_bodies = false");
      Blank();
    }
    // Column defaults read sequences; a sequence's owning column is named
    // once its table exists.
    PlaceAll(m_.Gnr);
  }
  PlaceAll(m_.Tbl);
  WriteSequenceOwners();
  PlaceAll(m_.Idx);
  if (db == dbOracle) PlaceAll(m_.Pkg);
  WriteConstraints();
  PlaceAll(m_.Exc);
  Blank();
  PlaceAll(m_.Gnr);
  Blank();
  // PostgreSQL views call functions, which name no view in their headers.
  if (db == dbPostgreSQL) PlaceAll(m_.Prc);
  PlaceAll(m_.Viw);
  PlaceAll(m_.Prc);
  if (IsIB()) WriteIBProcedureBodies();
  PlaceAll(m_.Trg);
  TermBlock(false);
  Blank();
  // Operators, their classes and conversions name functions; rules name
  // tables and views, defaults and rules bind to columns and types,
  // publications name tables and columns.
  PlaceAll(m_.Opr);
  PlaceAll(m_.Opc);
  PlaceAll(m_.Cnv);
  PlaceAll(m_.Def);
  PlaceAll(m_.Rul);
  PlaceAll(m_.Pbl);
  PlaceAll(m_.Evt);
  PlaceAll(m_.Rol);
  Blank();
  PlaceAll(m_.Gnt);
  TermBlock(false);
  Blank();
  m_.ms_quoted_ident_ = false;
  m_.ms_ansi_nulls_ = false;
}

void TMetadataWriter::PlaceAll(const TObjList& list) {
  const std::vector<TDbObj*> objs(list.begin(), list.end());
  for (TDbObj* obj : objs) Place(*obj);
}

void TMetadataWriter::Place(TDbObj& obj) {
  if (!pending_.contains(&obj) || !visiting_.insert(&obj).second) return;
  PlaceUses(CreationUses(obj));
  visiting_.erase(&obj);
  if (pending_.erase(&obj) != 0) WriteCreation(obj);
}

void TMetadataWriter::PlaceUses(const std::vector<TDbObj*>& uses) {
  for (TDbObj* used : uses) Place(*used);
}

std::vector<TDbObj*> TMetadataWriter::CreationUses(const TDbObj& obj) const {
  // A PostgreSQL sequence is written without its owning column.
  if (Db() == dbPostgreSQL && obj.HomeList() == TModelList::mlGnr) return {};
  const auto* prc = dynamic_cast<const TPrcData*>(&obj);
  if (!IsIB() || prc == nullptr) return UsedObjects(obj);
  // The empty procedure needs the types its header names: domains, and the
  // tables and views of TYPE OF COLUMN.
  std::vector<TDbObj*> out;
  for (const auto* fields : {&prc->Params, &prc->Returns}) {
    for (const auto& field : *fields) {
      if (!field->TypeOfTbl().empty()) {
        if (TDbObj* view = m_.GetView(field->TypeOfTbl())) out.push_back(view);
        if (TDbObj* table = m_.GetTable(field->TypeOfTbl())) out.push_back(table);
      }
      if (!field->DomainName.empty())
        if (TDbObj* domain = m_.GetDomain(field->DomainName)) out.push_back(domain);
    }
  }
  return out;
}

void TMetadataWriter::WriteCreation(TDbObj& obj) {
  const TModelList list = obj.HomeList();
  if (auto* ctr = dynamic_cast<TCtrData*>(&obj)) return WriteConstraint(*ctr);
  if (auto* pkg = dynamic_cast<TPkgData*>(&obj)) return WritePackage(*pkg);
  const TKindStyle style = StyleOf(list);
  TermBlock(NeedsTermBlock(obj));
  if (IsIB() && list == TModelList::mlPrc) {
    // Empty now; WriteIBProcedureBodies gives the body.
    if (auto* prc = dynamic_cast<TPrcData*>(&obj)) {
      Statement(prc->DefWithBody(prc->EmptyBody()));
      Blank();
    }
    return;
  }
  std::string text;
  switch (list) {
    case TModelList::mlSch:
      // The PostgreSQL "public" schema and the MS SQL schemas of the server
      // exist in every database.
      if (!(Db() == dbPostgreSQL && obj.ObjName() == "public") && !(Db() == dbMSSQL && obj.ObjName() == obj.SysName))
        text = obj.Def();
      break;
    case TModelList::mlEvt:
    case TModelList::mlRol:
    case TModelList::mlGnt: text = obj.CreateDef(); break;
    case TModelList::mlGnr:
      if (auto* seq = dynamic_cast<TGnrData*>(&obj); seq != nullptr && Db() == dbPostgreSQL && !seq->OwnedBy.empty()) {
        const ScopedValue<std::string> unowned(seq->OwnedBy, std::string());
        text = obj.Def();
        owned_sequences_.push_back(seq);
      } else {
        text = obj.Def();
      }
      break;
    default: text = obj.Def(); break;
  }
  WriteObject(obj, style.Word, text, style.BlankAfter, style.MsState);
}

bool TMetadataWriter::NeedsTermBlock(const TDbObj& obj) const {
  const TModelList list = obj.HomeList();
  return (Db() == dbInterBase || Db() == dbOracle) && (list == TModelList::mlPrc || list == TModelList::mlTrg);
}

void TMetadataWriter::WriteObject(TDbObj& obj, std::string_view kind_word, const std::string& text,
                                  bool blank_after, bool ms_state) {
  SaveFiles(obj, kind_word);
  if (ms_state) MsSetState(obj.MsQuotedIdent, obj.MsAnsiNulls);
  if (!text.empty()) {
    Statement(text);
    if (blank_after) Blank();
  }
  OwnerAndDescription(obj);
}

void TMetadataWriter::WriteSequenceOwners() {
  for (const TGnrData* seq : owned_sequences_) {
    Statement("ALTER SEQUENCE " + seq->ObjFullName() + " OWNED BY " + seq->OwnedBy);
    Blank();
  }
  owned_sequences_.clear();
}

void TMetadataWriter::WriteConstraint(TCtrData& ctr) {
  TermBlock(false);
  SaveFiles(ctr, "constraint");
  if (!ctr.ObjName().empty()) Add("/* " + CommentSafe(ctr.ObjName()) + " */");
  if (!ctr.SysName.empty()) Add("/* " + CommentSafe(ctr.SysName) + " */");
  MsSetState(ctr.MsQuotedIdent, ctr.MsAnsiNulls);
  Statement(ctr.Def());
  Blank();
}

void TMetadataWriter::WriteConstraints() {
  std::vector<TConstraintType> order;
  if (Db() == dbMSSQL) order.push_back(ctDefault);
  order.insert(order.end(), {ctPKey, ctUnique, ctFKey, ctCheck});
  const std::vector<TDbObj*> all(m_.Ctr.begin(), m_.Ctr.end());
  for (TConstraintType type : order)
    for (TDbObj* obj : all)
      if (auto* ctr = dynamic_cast<TCtrData*>(obj); ctr != nullptr && ctr->ctType() == type) Place(*ctr);
}

void TMetadataWriter::WritePackage(TPkgData& pkg) {
  TermBlock(false);
  SaveFiles(pkg, "");
  Add(pkg.HeaderDef() + std::string(kCrLf) + "/");
  Blank();
  if (const std::string body = pkg.BodyDef(); !body.empty()) {
    Add(body + std::string(kCrLf) + "/");
    Blank();
  }
  OwnerAndDescription(pkg);
}

void TMetadataWriter::TermBlock(bool needed) {
  if (needed == in_term_block_) return;
  if (needed) {
    if (Db() == dbInterBase) {
      Add("SET TERM ^ ;" + std::string(kCrLf));
      m_.TermString = "\r\n^";
    } else if (Db() == dbOracle) {
      m_.TermString = "\r\n/";
    } else {
      return;
    }
  } else {
    if (Db() == dbInterBase) Add("SET TERM ; ^" + std::string(kCrLf));
    m_.TermString = ";";
  }
  in_term_block_ = needed;
}

void TMetadataWriter::WriteIBProcedureBodies() {
  // Every procedure exists now, so the bodies may call each other in any
  // order; what else a body reads is made first.
  const std::vector<TDbObj*> procedures(m_.Prc.begin(), m_.Prc.end());
  for (TDbObj* prc : procedures) {
    PlaceUses(UsedObjects(*prc));
    TermBlock(true);
    WriteObject(*prc, "procedure", prc->AlterDef(), true, false);
  }
}

void TMetadataWriter::MsSetState(bool quoted_ident, bool ansi_nulls) {
  if (Db() != dbMSSQL) return;
  if (quoted_ident != m_.ms_quoted_ident_) {
    Add("SET QUOTED_IDENTIFIER " + std::string(quoted_ident ? "ON" : "OFF") + m_.TermString +
        std::string(kCrLf));
    m_.ms_quoted_ident_ = quoted_ident;
  }
  if (ansi_nulls != m_.ms_ansi_nulls_) {
    Add("SET ANSI_NULLS " + std::string(ansi_nulls ? "ON" : "OFF") + m_.TermString + std::string(kCrLf));
    m_.ms_ansi_nulls_ = ansi_nulls;
  }
}

std::string TMetadataWriter::OwnerStatement(TDbObj& obj) const {
  if (Db() != dbPostgreSQL || obj.OwnUser().empty()) return {};
  std::string word;
  std::string target = obj.ObjFullName();
  switch (obj.HomeList()) {
    case TModelList::mlSch:
      if (obj.ObjName() == "public") return {};
      word = "SCHEMA";
      break;
    case TModelList::mlTbl: word = "TABLE"; break;
    case TModelList::mlViw: word = "VIEW"; break;
    case TModelList::mlDmn: {
      const auto* dmn = dynamic_cast<const TDmnData*>(&obj);
      word = dmn != nullptr && dmn->PGOptions.PGType ? "TYPE" : "DOMAIN";
      break;
    }
    case TModelList::mlPrc:
      // A function is named by its argument types; its result is no part of the name.
      word = "FUNCTION";
      if (const auto* prc = dynamic_cast<const TPrcData*>(&obj)) target += prc->ParamDef(false);
      break;
    case TModelList::mlOpr:
      // An operator name is no identifier: it is never quoted.
      word = "OPERATOR";
      if (const auto* opr = dynamic_cast<const TOprData*>(&obj))
        target = SchemaPrefixed(obj, obj.ObjName()) + opr->ParamDef();
      break;
    case TModelList::mlOpc:
      word = "OPERATOR CLASS";
      if (const auto* opc = dynamic_cast<const TOpcData*>(&obj)) target += " USING " + opc->IdxMethod;
      break;
    default: return {};
  }
  return "ALTER " + word + " " + target + " OWNER TO " + obj.QuoteIdent(obj.OwnUser());
}

void TMetadataWriter::OwnerAndDescription(TDbObj& obj) {
  if (const std::string owner = OwnerStatement(obj); !owner.empty()) {
    Statement(owner);
    Blank();
  }
  auto describe = [this](TDbObj& o) {
    if (o.Description.empty()) return;
    if (const std::string text = o.DescriptionDef(); !text.empty()) {
      Statement(text);
      Blank();
    }
  };
  describe(obj);
  obj.ForEachField(describe);
  if (obj.HomeList() == TModelList::mlPrc) obj.ForEachParam(describe);
}

// ---- Per-object files

void TMetadataWriter::SaveFiles(TDbObj& obj, std::string_view kind_word) {
  if (m_.MetadataSaveDir.empty()) return;
  const std::string name = FileNamePart(obj.ObjName().empty() ? obj.ObjKeyDef() : obj.ObjName());
  const std::string stem = std::string(kind_word) + "_" + name + "_";
  if (const std::string body = obj.Def(); !body.empty()) SaveFile(obj, stem + "body.sql", body);
  const TModelList home = obj.HomeList();
  if (home == TModelList::mlPrc || home == TModelList::mlTrg)
    if (const std::string header = obj.EmptyDef(); !header.empty()) SaveFile(obj, stem + "header.sql", header);
}

void TMetadataWriter::SaveFile(const TDbObj& obj, const std::string& file_name, const std::string& text) {
  const std::string path = (std::filesystem::path(m_.MetadataSaveDir) / file_name).string();
  if (!saved_files_.insert(file_name).second) {
    LogNextLineProc("File " + path + " of " + obj.ObjName() +
                    " not written: another object of this script was written to it");
    return;
  }
  if (!WriteFileBytesAtomic(path, EncodeText(text, TextEncoding::Utf16LE)))
    LogNextLineProc("Cannot write file " + path);
}

// ---- Header

void TMetadataWriter::WriteHeader() {
  const TScriptOptions& so = m_.ScriptOptions();
  const TConnectionOptions& conn = m_.ConnectionOptions();
  const std::string& d = conn.DatabaseName;
  const std::string term = m_.TermString;
  const std::string line_end = term + std::string(kCrLf);
  switch (Db()) {
    case dbInterBase: {
      const TIBServerOptions& ib = m_.IBServerOptions();
      const TIBDatabaseOptions& dbo = ib.IBDatabaseOptions();
      if (so.DBCharSet && !ib.DBCharSetDef().empty()) Add(ib.DBCharSetDef() + line_end);
      if (so.SQLDialect && (ib.SQLDialect == 2 || ib.SQLDialect == 3))
        Add("SET SQL DIALECT " + std::to_string(ib.SQLDialect) + line_end);
      if (so.Connect && !d.empty()) {
        std::string s = "CREATE DATABASE " + IBQuotedString(d);
        if (!conn.UserName.empty() || !conn.Password.empty()) {
          s += kCrLf;
          if (!conn.UserName.empty()) s += " USER " + IBQuotedString(conn.UserName);
          if (!conn.Password.empty()) s += " PASSWORD " + IBQuotedString(conn.Password);
        }
        if (dbo.PageSize != 0) s += std::string(kCrLf) + "PAGE_SIZE " + std::to_string(dbo.PageSize);
        if (!ib.DBCharSet().empty()) s += "  DEFAULT CHARACTER SET " + ib.DBCharSet();
        Add(s + line_end);
      }
      if (dbo.ODSMajorVersion != 0)
        Add("/* Server Version: " + CommentSafe(dbo.ServerVersion) + ".  ODS Version: " +
            std::to_string(dbo.ODSMajorVersion) + "." + std::to_string(dbo.ODSMinorVersion) + ". */" +
            std::string(kCrLf));
      break;
    }
    case dbMySQL:
    case dbMSSQL:
      if (so.Connect && !d.empty()) Add("USE " + DatabaseIdent(d, Db()) + line_end);
      if (Db() == dbMSSQL) {
        // The script states both settings, whatever the session it runs in has.
        m_.ms_quoted_ident_ = true;
        m_.ms_ansi_nulls_ = true;
        MsSetState(false, false);
      }
      break;
    case dbOracle:
      if (so.Connect && !conn.UserName.empty() && !conn.Password.empty())
        Add("-- CONNECT " + conn.UserName + "/*****@" + d + line_end);
      break;
    case dbPostgreSQL:
      if (!d.empty()) Add("/* Database: " + CommentSafe(d) + " */");
      break;
    case dbSybaseASE: {
      const TASEDatabaseOptions& ase = m_.ASEServerOptions().ASEDatabaseOptions();
      auto comment = [this](std::string_view head, const std::string& value) {
        if (!value.empty()) Add(std::string(head) + ReplaceAll(ReplaceAll(value, "\r", " "), "\n", " "));
      };
      comment("-- ", ase.ServerVersion);
      comment("-- Database: ", d);
      comment("-- Size    : ", ase.Db_Size);
      comment("-- Owner   : ", ase.DbOwner);
      comment("-- Created : ", ase.DbCreated);
      comment("-- Options : ", ase.DbOptions);
      if (!ase.ServerVersion.empty()) Blank();
      if (so.Connect && !d.empty()) {
        const std::string ident = DatabaseIdent(d, dbSybaseASE);
        Add("use " + ident + line_end);
        Add("use master" + line_end);
        Add("if exists( select 1 from master.dbo.sysdatabases where name = " + DBQuotedStr(d, dbSybaseASE) +
            ")" + std::string(kCrLf) + "  drop database " + ident + line_end);
        Add("create database " + ident + line_end);
        Add("use " + ident + line_end);
        if (!ase.ASEDBOptions.Empty()) {
          ase.ASEDBOptions.ForEach([&](TASEDBOption option) {
            Add("exec master.dbo.sp_dboption " + DBQuotedStr(d, dbSybaseASE) + ", " +
                DBQuotedStr(TASEDatabaseOptions::DBOptionStr(option), dbSybaseASE) + ", True" + line_end);
          });
          Add("checkpoint" + line_end);
        }
      }
      break;
    }
    default: break;
  }
}

// ---- One table

void TMetadataWriter::WriteTable(std::string_view aTableName, TCmpObjSetType aTableObjs, bool aScriptHeader) {
  TDbObj* table = m_.GetTable(aTableName);
  if (table == nullptr) table = m_.GetTable(AsciiUpper(aTableName));
  if (table == nullptr) {
    Add("/* Table \"" + CommentSafe(aTableName) + "\" not found */");
    return;
  }
  if (aScriptHeader) WriteHeader();
  const std::string term(DefaultTermStr(Db()));
  const bool describe = aTableObjs.Contains(TCmpObjType::coDescription);
  Add(Terminated(table->Def(), term));
  if (describe) OwnerAndDescription(*table);
  // What belongs to the table is matched on the name the table was found
  // under, not on the name as the caller typed it.
  auto of_table = [table](const TDbObj& obj) {
    return obj.TableNameOf() == table->ObjName() && (obj.Schema().empty() || obj.Schema() == table->Schema());
  };
  const std::pair<TCmpObjType, TConstraintType> groups[] = {
      {TCmpObjType::coPrimaryKey, ctPKey},
      {TCmpObjType::coUnique, ctUnique},
      {TCmpObjType::coForeignKey, ctFKey},
      {TCmpObjType::coCheck, ctCheck}};
  for (const auto& [kind, type] : groups) {
    if (!aTableObjs.Contains(kind)) continue;
    bool first = true;
    for (TDbObj* obj : m_.Ctr) {
      auto* ctr = dynamic_cast<TCtrData*>(obj);
      if (ctr == nullptr || ctr->ctType() != type || !of_table(*ctr)) continue;
      if (std::exchange(first, false)) Blank();
      Add(Terminated(ctr->Def(), term));
    }
  }
  if (aTableObjs.Contains(TCmpObjType::coIndex)) {
    bool first = true;
    for (TDbObj* idx : m_.Idx) {
      if (!of_table(*idx)) continue;
      if (std::exchange(first, false)) Blank();
      Add(Terminated(idx->Def(), term));
      if (describe) OwnerAndDescription(*idx);
    }
  }
  if (aTableObjs.Contains(TCmpObjType::coTrigger)) {
    for (TDbObj* obj : m_.Trg) {
      auto* trg = dynamic_cast<TTrgData*>(obj);
      if (trg == nullptr || trg->OwnName() != table->ObjName()) continue;
      Blank();
      if (Db() == dbInterBase) {
        Add("SET TERM ^ ;");
        Blank();
        Add(trg->Def());
        Add("^");
        Blank();
        Add("SET TERM ; ^");
      } else {
        Add(Terminated(trg->Def(), term));
      }
      if (describe) OwnerAndDescription(*trg);
    }
  }
}

// ---- TObjs

void TObjs::ExtractMetadata() {
  MetaData.clear();
  TMetadataWriter(*this, MetaData).WriteAll();
}

void TObjs::ExtractMetadata(std::vector<std::string>& Script) {
  ExtractMetadata();
  Script.insert(Script.end(), MetaData.begin(), MetaData.end());
  MetaData.clear();
}

void TObjs::ExtractScriptHeader(std::vector<std::string>& aScript) {
  TMetadataWriter(*this, aScript).WriteHeader();
}

void TObjs::ExtractTable(std::vector<std::string>& aScript, std::string_view aTableName,
                         TCmpObjSetType aTableObjs, bool aScriptHeader) {
  TMetadataWriter(*this, aScript).WriteTable(aTableName, aTableObjs, aScriptHeader);
}

}  // namespace qln

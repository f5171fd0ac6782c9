// The whole-database script of a model. The writer lives in a file of its own:
// it walks every kind list in the order a database must be built and, inside
// a kind, puts each object after the objects of that kind it uses, so that a
// server can replay the script from top to bottom.
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/keywords/quoting.h"
#include "core/model/constraint.h"
#include "core/model/db_object.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/objs.h"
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

// Puts each object after the objects of `items` it uses (depth first, list
// order otherwise). A cycle is cut where it closes: the server reports it,
// as it would for any order.
std::vector<TDbObj*> DependencyOrder(const std::vector<TDbObj*>& items,
                                     const std::function<std::vector<TDbObj*>(TDbObj&)>& uses) {
  const std::unordered_set<TDbObj*> members(items.begin(), items.end());
  std::unordered_map<TDbObj*, bool> seen;  // false while being visited, true when placed
  std::vector<TDbObj*> out;
  out.reserve(items.size());
  std::function<void(TDbObj*)> visit = [&](TDbObj* obj) {
    if (seen.contains(obj)) return;
    seen[obj] = false;
    for (TDbObj* used : uses(*obj))
      if (used != obj && members.contains(used)) visit(used);
    seen[obj] = true;
    out.push_back(obj);
  };
  for (TDbObj* obj : items) visit(obj);
  return out;
}

// The objects an object uses through its own links and those of its columns
// and parameters; a link to a column counts as a link to its table or view.
std::vector<TDbObj*> UsedObjects(TDbObj& obj) {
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

std::vector<TDbObj*> ListObjects(const TObjList& list) {
  return {list.begin(), list.end()};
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

  TDatabaseType Db() const { return m_.DatabaseType(); }
  void Add(std::string entry) { out_.push_back(std::move(entry)); }
  void Blank() { out_.emplace_back(); }
  void Statement(std::string_view text) { Add(Terminated(text, m_.TermString)); }

  // The steps every object goes through: its files, the MS SQL SET state,
  // its text with the terminator (nothing for an empty text), an empty line,
  // its owner and descriptions.
  void WriteObject(TDbObj& obj, std::string_view kind_word, const std::string& text, bool blank_after,
                   bool ms_state);
  void WriteKind(const std::vector<TDbObj*>& objs, std::string_view kind_word, bool blank_after, bool ms_state,
                 const std::function<std::string(TDbObj&)>& text);
  void WriteConstraints();
  void WritePackages();
  // Procedures and triggers inside SET TERM (InterBase/Firebird) or with the
  // "/" terminator (Oracle).
  void BeginTermBlock();
  void EndTermBlock();
  // InterBase/Firebird views and procedures: each procedure created empty
  // after what its header names and before the views that read it, the views
  // in the order they read each other, then the procedures' real bodies.
  void WriteIBViewsAndProcedures();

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
};

// ---- Whole model

void TMetadataWriter::WriteAll() {
  const TDatabaseType db = Db();
  m_.TermString = db == dbSybaseASA || db == dbMSSQL || db == dbSybaseASE ? "\r\ngo" : ";";
  WriteHeader();
  Blank();
  auto def = [](TDbObj& o) { return o.Def(); };
  auto create_def = [](TDbObj& o) { return o.CreateDef(); };

  // Schemas: the PostgreSQL "public" schema and the MS SQL schemas of the
  // server exist in every database.
  WriteKind(ListObjects(m_.Sch), "", true, false, [db](TDbObj& o) {
    if (db == dbPostgreSQL && o.ObjName() == "public") return std::string();
    if (db == dbMSSQL && o.ObjName() == o.SysName) return std::string();
    return o.Def();
  });
  Blank();
  WriteKind(ListObjects(m_.Udf), "udf", true, false, def);
  Blank();
  WriteKind(ListObjects(m_.Dmn), "domain", true, true, def);
  WriteKind(DependencyOrder(ListObjects(m_.Tbl), UsedObjects), "table", true, true, def);
  WriteKind(ListObjects(m_.Idx), "index", false, true, def);
  if (db == dbOracle) WritePackages();
  WriteConstraints();
  WriteKind(ListObjects(m_.Exc), "exception", true, true, def);
  Blank();
  WriteKind(ListObjects(m_.Gnr), "generator", false, true, def);
  Blank();
  if (db == dbInterBase && !m_.Prc.Empty()) {
    WriteIBViewsAndProcedures();
  } else {
    WriteKind(DependencyOrder(ListObjects(m_.Viw), UsedObjects), "view", true, true, def);
    if (!m_.Prc.Empty()) {
      BeginTermBlock();
      WriteKind(DependencyOrder(ListObjects(m_.Prc), UsedObjects), "procedure", true, true, def);
      EndTermBlock();
    }
  }
  if (!m_.Trg.Empty()) {
    BeginTermBlock();
    WriteKind(ListObjects(m_.Trg), "trigger", true, true, def);
    EndTermBlock();
  }
  Blank();
  WriteKind(ListObjects(m_.Evt), "event", false, true, create_def);
  WriteKind(ListObjects(m_.Rol), "role", false, true, create_def);
  Blank();
  WriteKind(ListObjects(m_.Gnt), "grant", false, false, create_def);
  Blank();
  m_.ms_quoted_ident_ = false;
  m_.ms_ansi_nulls_ = false;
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

void TMetadataWriter::WriteKind(const std::vector<TDbObj*>& objs, std::string_view kind_word, bool blank_after,
                                bool ms_state, const std::function<std::string(TDbObj&)>& text) {
  for (TDbObj* obj : objs) WriteObject(*obj, kind_word, text(*obj), blank_after, ms_state);
}

void TMetadataWriter::WriteConstraints() {
  std::vector<TConstraintType> order;
  if (Db() == dbMSSQL) order.push_back(ctDefault);
  order.insert(order.end(), {ctPKey, ctUnique, ctFKey, ctCheck});
  for (TConstraintType type : order) {
    for (TDbObj* obj : m_.Ctr) {
      auto* ctr = dynamic_cast<TCtrData*>(obj);
      if (ctr == nullptr || ctr->ctType() != type) continue;
      SaveFiles(*ctr, "constraint");
      if (!ctr->ObjName().empty()) Add("/* " + CommentSafe(ctr->ObjName()) + " */");
      if (!ctr->SysName.empty()) Add("/* " + CommentSafe(ctr->SysName) + " */");
      MsSetState(ctr->MsQuotedIdent, ctr->MsAnsiNulls);
      Statement(ctr->Def());
      Blank();
    }
  }
}

void TMetadataWriter::WritePackages() {
  for (TDbObj* obj : m_.Pkg) {
    auto* pkg = dynamic_cast<TPkgData*>(obj);
    if (pkg == nullptr) continue;
    SaveFiles(*pkg, "");
    Add(pkg->HeaderDef() + std::string(kCrLf) + "/");
    Blank();
    if (const std::string body = pkg->BodyDef(); !body.empty()) {
      Add(body + std::string(kCrLf) + "/");
      Blank();
    }
    OwnerAndDescription(*pkg);
  }
}

void TMetadataWriter::BeginTermBlock() {
  if (in_term_block_) return;
  if (Db() == dbInterBase) {
    Add("SET TERM ^ ;" + std::string(kCrLf));
    m_.TermString = "\r\n^";
  } else if (Db() == dbOracle) {
    m_.TermString = "\r\n/";
  } else {
    return;
  }
  in_term_block_ = true;
}

void TMetadataWriter::EndTermBlock() {
  if (!in_term_block_) return;
  if (Db() == dbInterBase) Add("SET TERM ; ^" + std::string(kCrLf));
  m_.TermString = ";";
  in_term_block_ = false;
}

void TMetadataWriter::WriteIBViewsAndProcedures() {
  // What an empty procedure needs: the views its parameters and outputs take
  // their types from (TYPE OF COLUMN); tables and domains are made earlier.
  auto header_uses = [this](const TPrcData& prc) {
    std::vector<TDbObj*> out;
    for (const auto* fields : {&prc.Params, &prc.Returns})
      for (const auto& field : *fields)
        if (!field->TypeOfTbl.empty())
          if (TDbObj* view = m_.GetView(field->TypeOfTbl)) out.push_back(view);
    return out;
  };
  std::vector<TDbObj*> items = ListObjects(m_.Prc);
  const std::vector<TDbObj*> views = ListObjects(m_.Viw);
  items.insert(items.end(), views.begin(), views.end());
  const auto order = DependencyOrder(items, [&header_uses](TDbObj& obj) {
    if (const auto* prc = dynamic_cast<const TPrcData*>(&obj)) return header_uses(*prc);
    return UsedObjects(obj);
  });
  for (TDbObj* obj : order) {
    if (auto* prc = dynamic_cast<TPrcData*>(obj)) {
      BeginTermBlock();
      Statement(prc->DefWithBody(prc->EmptyBody()));
      Blank();
    } else {
      EndTermBlock();
      WriteObject(*obj, "view", obj->Def(), true, false);
    }
  }
  // Every procedure exists now, so the bodies may call each other in any order.
  BeginTermBlock();
  WriteKind(ListObjects(m_.Prc), "procedure", true, false, [](TDbObj& o) { return o.AlterDef(); });
  EndTermBlock();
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
  if (Db() != dbPostgreSQL || obj.OwnUser.empty()) return {};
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
    default: return {};
  }
  return "ALTER " + word + " " + target + " OWNER TO " + obj.QuoteIdent(obj.OwnUser);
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

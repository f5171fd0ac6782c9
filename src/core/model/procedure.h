// A stored procedure or function in every dialect, and the member routine of an
// Oracle object type.
//
// Routines call each other, and a changed parameter list breaks every routine
// that calls the one changed. The script answers this with empty bodies: a new
// procedure is first created as a stub whose body does nothing, the routines
// and triggers that use a procedure about to change are first altered to an
// empty body, and their real bodies are written once everything they use
// exists in its new form. RestoreBody on the master procedure records that its
// body is still to be written; the procedure alter pass writes it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/db_object.h"
#include "core/vocabulary/option_records.h"
#include "core/vocabulary/types.h"

namespace qln {

class TPrcData : public TDbObj {
 public:
  explicit TPrcData(TCustomObjs* aObjs);
  ~TPrcData() override;  // frees the parameters and return values first

  std::string_view ClassName() const override { return "TPrcData"; }
  TModelList HomeList() const override { return TModelList::mlPrc; }

  // ---- The body still to be written. Writing it writes the counterpart's
  // flag too, so either side of a pair can be marked.
  bool RestoreBody() const { return restore_body_; }
  void SetRestoreBody(bool value);
  // An MS SQL function returning a table: ReturnsTable, or a first return
  // value of type TABLE (false without return values).
  bool HasReturnsTable() const;

  std::string SourceBody;  // the body as the reader took it from the source
  // Parameters in declaration order and return values (output columns), owned.
  std::vector<std::unique_ptr<TFldData>> Params;
  std::vector<std::unique_ptr<TFldData>> Returns;
  bool ReturnsTable = false;  // MS SQL: a function returning a table
  int Number = 0;             // MS SQL procedure group number; 0 = none
  bool Func = false;          // a function rather than a procedure
  std::string ObjFile;        // PostgreSQL: object file of a function written in C
  std::string LinkSymbol;     // PostgreSQL: link symbol in that file
  std::string Language;       // PostgreSQL; ASE and MS SQL external routines
  std::string Volatile;       // PostgreSQL volatility word
  bool ProcStrict = false;    // PostgreSQL STRICT; ASE "returns null on null input"
  std::string RetValue;       // PostgreSQL return type text
  bool RetSetOf = false;      // PostgreSQL SETOF return
  std::string ProcOption;     // MS SQL and ASE WITH options text
  // External routine clauses (MS SQL, ASE).
  bool ModifiesSqlData = false;
  int DynamicResultSets = 0;  // written when above 0
  bool Deterministic = false;
  bool Exportable = false;
  std::string ParameterStyle;
  std::string ExternalName;
  TMySqlProcOptionsSet MySqlOptions;

  // Appends a parameter or return value; the routine becomes its owner.
  TFldData* AddParam(std::unique_ptr<TFldData> param);
  TFldData* AddReturn(std::unique_ptr<TFldData> ret);
  // Frees every parameter and return value (a parser reading a header again).
  void ClearParams();

  // ---- Texts
  // The parameter and return part of the header in the model's dialect.
  std::string ParamDef(bool ReturnsDef) const;
  // The body of a routine that does nothing.
  std::string EmptyBody() const;
  // The CREATE text around another body than the stored one (the object is
  // not touched: a text "for that moment" never changes the model).
  std::string DefWithBody(std::string_view body) const;
  // The stub: the routine with its header and an empty body; empty when excluded.
  std::string EmptyDef() const override;
  std::string AlterEmptyDef() const;
  std::string Caption() const override { return ObjKeyDef(); }
  // PostgreSQL: schema, name and the lower-cased parameter types, so that
  // overloads are objects of their own; MS SQL: ";" and the group number.
  std::string ObjKeyDef() const override;
  std::string Def() const override { return DefWithBody(Body); }
  std::string DropDef() const override;
  // Not const: on PostgreSQL it switches the statement list's schema first.
  std::string AlterDef() override;

  // ---- Empty bodies
  // On a target routine that exists: the body becomes the empty body, it uses
  // nothing any more, and the master's routine of its key is marked for
  // restoring; with GenSQL the ALTER statement is written and the current
  // definition follows it. An excluded routine is never emptied.
  void AssignEmptyBody(bool GenSQL) override;
  bool HasEmptyBody() const override { return Body == EmptyBody(); }
  void SetEmptyBody() override { Body = EmptyBody(); }
  void MarkRestoreBody() override { SetRestoreBody(true); }
  bool ReturnsTableResult() const override { return HasReturnsTable(); }

  // ---- Dependency walk
  // Creates the views it uses; a used view whose master and target texts
  // differ is dropped and created again from the master first.
  void DoBeforeCreate() override;
  // Computed columns that call the routine go first.
  void DoBeforeDrop() override;
  // Parameters, then return values.
  void ForEachParam(const std::function<void(TDbObj&)>& fn) const override;
  // A parameter of the name, else a return value.
  TDbObj* FindParam(std::string_view name) const override;

 private:
  // The header of every statement around body B.
  std::string Header(std::string_view body) const;
  std::string MSSQLBodyPart(std::string_view body) const;
  std::string KindWord() const { return Func ? "FUNCTION " : "PROCEDURE "; }

  bool restore_body_ = false;
};

// A member routine of an Oracle object type, owned by the type's domain.
class TMemberPrcData : public TPrcData {
 public:
  explicit TMemberPrcData(TCustomObjs* aObjs);
  ~TMemberPrcData() override;

  std::string_view ClassName() const override { return "TMemberPrcData"; }

  std::string TypeName;   // the owning type
  std::string ParamText;  // the parameter list as written, parentheses included
  TTypeDirective ProcDirective;

  // "   " + directives + "MEMBER FUNCTION name(...) RETURN type".
  std::string Def() const override;
};

}  // namespace qln

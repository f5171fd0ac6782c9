// A user-defined operator of PostgreSQL. Two operators of one name with other
// operand types are two objects: the operand types are part of the key.
#pragma once

#include <string>
#include <string_view>

#include "core/model/db_object.h"

namespace qln {

class TOprData : public TDbObj {
 public:
  explicit TOprData(TCustomObjs* aObjs);
  ~TOprData() override;

  std::string_view ClassName() const override { return "TOprData"; }
  TModelList HomeList() const override { return TModelList::mlOpr; }

  std::string Caption() const override { return ObjKeyDef(); }
  // "schema.name (left, right)", nothing quoted; NONE for a missing operand.
  std::string ObjKeyDef() const override;
  std::string Def() const override;
  std::string DropDef() const override;
  // "(left, right)" with NONE for a missing operand.
  std::string ParamDef() const;

  std::string Proc;  // the implementing function
  std::string LeftArg;
  std::string RightArg;  // operand types; empty: none
  std::string Commutator;
  std::string Negator;
  std::string Restrict;
  std::string Join;
  bool Hashes = false;
  bool Merges = false;
  std::string Sort1;
  std::string Sort2;
  std::string LtCmp;
  std::string GtCmp;

  // The operator classes that use the operator are taken apart first: the
  // server refuses to drop an operator a class still names. Their master
  // counterparts are created again by CreateOperatorClasses.
  void DoBeforeDrop() override;
};

// The object's quoted schema, a point and `name_text` as given; the name alone
// when the object has no schema.
std::string SchemaPrefixed(const TDbObj& obj, std::string_view name_text);

// A name that a PostgreSQL catalogue or script holds as text (a function, a
// type): each dot-separated part quoted where it needs it. A text already
// written as SQL (quoted, or a type with blanks, a length or array brackets,
// like "character varying(10)") is written as it stands.
std::string PGQuoteNameText(const TDbObj& obj, std::string_view text);

}  // namespace qln

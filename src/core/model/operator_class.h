// An operator class of PostgreSQL: how an index method uses the operators and
// support functions of a type. Its operator and function members are plain
// objects owned by the class.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/db_object.h"

namespace qln {

class TOpcData;

// One operator of a class (OPERATOR strategy name [(left, right)]).
class TOpcOprData {
 public:
  explicit TOpcOprData(TOpcData* aOwner) : owner_(aOwner) {}

  TOpcData* Owner() const { return owner_; }  // not owned
  std::string Def() const;
  // " (left, right)" with NONE for a missing operand; empty without operands.
  std::string ParamDef() const;
  // The key of the operator the member names, as TOprData::ObjKeyDef writes it.
  std::string ObjKeyDef() const;

  int Number = 0;  // strategy number
  std::string ObjName;
  std::string lArg;
  std::string rArg;      // operand types; empty: none
  bool ReCheck = false;  // not written by Def

 private:
  TOpcData* owner_;  // not owned
};

// One support function of a class (FUNCTION number name(types)).
class TOpcFncData {
 public:
  explicit TOpcFncData(TOpcData* aOwner) : owner_(aOwner) {}

  TOpcData* Owner() const { return owner_; }  // not owned
  std::string Def() const;
  // "(type, type)".
  std::string ParamDef() const;
  // The key of the function the member names: "schema.name(types)".
  std::string ObjKeyDef() const;

  int Number = 0;  // support number
  std::string ObjName;
  std::vector<std::string> Params;  // argument type names

 private:
  TOpcData* owner_;  // not owned
};

class TOpcData : public TDbObj {
 public:
  explicit TOpcData(TCustomObjs* aObjs);
  ~TOpcData() override;

  std::string_view ClassName() const override { return "TOpcData"; }
  TModelList HomeList() const override { return TModelList::mlOpc; }

  std::string Caption() const override { return ObjKeyDef(); }
  // "name(method)": a class name is unique per index method, not per schema.
  std::string ObjKeyDef() const override;
  std::string Def() const override;
  std::string DropDef() const override;

  // New members at the end of their lists, owned by the class.
  TOpcOprData& AddOperator(int number, std::string_view name, std::string_view left = {},
                           std::string_view right = {});
  TOpcFncData& AddFunction(int number, std::string_view name, std::vector<std::string> params = {});

  bool DefOpClass = false;  // the default class for the type
  std::string ForType;
  std::string IdxMethod;
  std::vector<std::unique_ptr<TOpcOprData>> Opr;  // owned
  std::vector<std::unique_ptr<TOpcFncData>> Fnc;  // owned
  std::string Storage;                            // empty: none
};

}  // namespace qln

// Every class of the schema model, declared once. Headers that only pass these
// around by pointer or reference include this instead of the class headers.
#pragma once

#include <cstdint>

namespace qln {

// The base and the dependency link.
class TDbObj;
class TDependObj;

// The kinds, one class each (each in its own file pair under core/model/).
class TFldData;        // column, parameter, return value, data type
class TTblData;        // table
class TCtrData;        // table constraint
class TIdxData;        // index
class TViwData;        // view
class TPrcData;        // procedure or function
class TMemberPrcData;  // member routine of an object type
class TTrgData;        // trigger
class TDmnData;        // domain or user type
class TGnrData;        // generator or sequence
class TExcData;        // exception
class TUdfData;        // external function
class TRolData;        // role, login or user
class TGntData;        // grant
class TRulData;        // rule
class TDefData;        // default
class TPkgData;        // package
class TSchData;        // schema
class TPblData;        // publication
class TEvtData;        // event
class TOprData;        // operator
class TOpcData;        // operator class
class TCnvData;        // conversion
class TDataBaseObj;    // the database itself

// The model and its holders.
class TObjList;
class TCustomObjs;
class TObjs;
class TCustomDBStructure;
class TDBStructure;
class TCustomExtract;

// The kind lists of a model. A class names the list that holds its objects by
// overriding TDbObj::HomeList (fields and links live in no list). The order is
// the order of the lists in the model, not a script order.
enum class TModelList : std::uint8_t {
  mlNone = 0,
  mlSch = 1,
  mlDmn = 2,
  mlUdf = 3,
  mlTrg = 4,
  mlPrc = 5,
  mlTbl = 6,
  mlExc = 7,
  mlGnr = 8,
  mlIdx = 9,
  mlViw = 10,
  mlRol = 11,
  mlGnt = 12,
  mlCtr = 13,
  mlPrk = 14,
  mlFrk = 15,
  mlUnq = 16,
  mlChk = 17,
  mlRef = 18,
  mlCdf = 19,
  mlRul = 20,
  mlDef = 21,
  mlPkg = 22,
  mlPbl = 23,
  mlOpr = 24,
  mlOpc = 25,
  mlCnv = 26,
  mlEvt = 27,
};

}  // namespace qln

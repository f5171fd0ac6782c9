// A generator or sequence: an InterBase/Firebird generator, an Oracle or
// PostgreSQL sequence, and the identity options of a DB2 column (the column
// keeps them in TFldData::SeqData). The numbers are texts, as the source or
// the catalogue gives them.
#pragma once

#include <string>
#include <string_view>

#include "core/model/db_object.h"

namespace qln {

class TGnrData : public TDbObj {
 public:
  // Cache "20", NoMinValue and NoMaxValue set, everything else empty or off.
  explicit TGnrData(TCustomObjs* aObjs);
  ~TGnrData() override;

  std::string_view ClassName() const override { return "TGnrData"; }
  TModelList HomeList() const override { return TModelList::mlGnr; }

  // The catalogues report "no maximum" as 27 nines: stored as empty, with
  // NoMaxValue set. Any other value is stored as given.
  const std::string& MaxValue() const { return max_value_; }
  void SetMaxValue(std::string_view value);
  // The catalogues report "no cache" as "0": stored as empty, with NoCache set.
  // Any other value is stored as given and leaves NoCache as it was.
  const std::string& Cache() const { return cache_; }
  void SetCache(std::string_view value);
  bool NoCache() const { return no_cache_; }
  // Setting it also empties Cache.
  void SetNoCache(bool value);

  std::string MinValue;
  std::string StartWith;
  std::string IncrementBy;
  // InterBase/Firebird: the value a script's SET GENERATOR gives (carried).
  std::string Value;
  // PostgreSQL: the column that owns the sequence ("table.column", optionally
  // with the schema in front).
  std::string OwnedBy;
  bool NoMinValue = true;  // NO MINVALUE as parsed (carried)
  bool NoMaxValue = true;  // NO MAXVALUE as parsed or read (carried)
  bool Order = false;      // Oracle ORDER
  bool Cycle = false;
  bool Temporary = false;  // PostgreSQL temporary sequence

  // Firebird 3 keeps a generator's start value and step: the values as the
  // server takes them when none is given ("0" and "1").
  std::string FbStartWith() const { return StartWith.empty() ? "0" : StartWith; }
  std::string FbIncrementBy() const { return IncrementBy.empty() ? "1" : IncrementBy; }
  // True when the model renders for a server that keeps them.
  bool HoldsStartAndStep() const;

  // CREATE SEQUENCE (Oracle, PostgreSQL) or CREATE GENERATOR (on Firebird 3
  // with START WITH and INCREMENT where they are not the server's own).
  std::string Def() const override;
  // DROP SEQUENCE; DROP GENERATOR on Firebird, on InterBase up to 6 the row of
  // RDB$GENERATORS deleted; empty on dialects without sequences.
  std::string DropDef() const override;
  // DB2: the identity options after "AS IDENTITY", "(START WITH 1, INCREMENT
  // BY 1, CACHE 20)", each option left out when it has no value; empty
  // elsewhere.
  std::string ParamDef() const;

 private:
  std::string max_value_;
  std::string cache_;
  bool no_cache_ = false;
};

}  // namespace qln

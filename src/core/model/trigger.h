// A trigger on a table, on a view, or (InterBase/Firebird, MS SQL) on the
// database, with its CREATE text in every dialect.
//
// Like a routine, a trigger that uses an object about to change is first
// altered to an empty body and later restored: RestoreBody on the master
// trigger records that its body is still to be written, and the trigger alter
// pass writes it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/db_object.h"
#include "core/vocabulary/types.h"
#include "rtl/enum_set.h"

namespace qln {

// When a trigger fires.
enum class TBefAftType : std::uint8_t {
  baUnknown = 0,
  baBefore = 1,
  baAfter = 2,
  baResolve = 3,
  baFor = 4,
  baInsteadOf = 5,
};
inline constexpr unsigned kBefAftTypeCount = 6;
inline constexpr std::array<std::string_view, kBefAftTypeCount> kBefAftTypeNames = {
    "baUnknown", "baBefore", "baAfter", "baResolve", "baFor", "baInsteadOf"};
inline std::string_view ToString(TBefAftType v) {
  auto i = static_cast<unsigned>(v);
  return i < kBefAftTypeCount ? kBefAftTypeNames[i] : std::string_view{};
}

// The events a trigger fires on (iudInsert, iudUpdate, iudDelete are written).
using TInsUpdDelSet = EnumSet<TInsUpdDelType, kInsUpdDelTypeCount>;

class TTrgData : public TDbObj {
 public:
  // Active, kind dboTrigger, no columns.
  explicit TTrgData(TCustomObjs* aObjs);
  ~TTrgData() override;

  std::string_view ClassName() const override { return "TTrgData"; }
  TModelList HomeList() const override { return TModelList::mlTrg; }

  // ---- The owner: a table or view name; "DATABASE" for a database trigger
  // ("ALL SERVER" too on MS SQL).
  const std::string& OwnName() const { return own_name_; }
  void SetOwnName(std::string_view value) { own_name_ = value; }
  // The owning table, else view, of the trigger's model, looked up when asked:
  // a reader may file the trigger before its table. Nil when there is none.
  TDbObj* OwnObj() const;
  bool IsDatabaseTrigger() const;

  // ---- The body still to be written; writing it writes the counterpart's too.
  bool RestoreBody() const { return restore_body_; }
  void SetRestoreBody(bool value);

  std::string SourceBody;  // the body as read from the source
  std::string CreateBody;  // the body the script created the trigger with
  bool Active = true;
  TBefAftType BefAft = TBefAftType::baUnknown;
  TInsUpdDelSet InsUpdDel;
  int Position = 0;               // firing order (POSITION, SQL Anywhere ORDER)
  int Typ = 0;                    // InterBase/Firebird RDB$TRIGGER_TYPE
  std::vector<std::string> Flds;  // the columns of UPDATE OF
  std::string RefNew, RefOld, RefRem, RefNewTbl, RefOldTbl, RefParent;  // REFERENCING names
  std::string WhenExpr;
  bool ForEachRow = false;
  bool ForEachStatement = false;
  std::string Mode;  // DB2 MODE
  TASASQLDialect ASADialect = TASASQLDialect::asaSybaseSQL;
  bool WithAppend = false;         // MS SQL and ASE
  bool NotForReplication = false;  // MS SQL and ASE
  std::string EventType;           // the event of a database trigger

  // Copies kind, name, owner, SourceBody, Typ, Body, Active, BefAft,
  // InsUpdDel, Position and Description.
  void Assign(const TTrgData& TrgData);

  // ---- Texts
  // The CREATE text around another body than the stored one (the object is
  // not touched).
  std::string DefWithBody(std::string_view body) const;
  std::string Def() const override { return DefWithBody(Body); }
  // The CREATE text around the body as read from the source.
  std::string SourceDef() const override;
  std::string DropDef() const override;
  std::string AlterDef() override;
  std::string EmptyBody() const;
  // The CREATE text with the empty body: the header alone decides whether two
  // triggers differ beside their bodies.
  std::string EmptyDef() const override { return DefWithBody(EmptyBody()); }

  // ---- Empty bodies
  // On a target trigger that exists: the body becomes the empty body, it uses
  // nothing any more, the master's trigger of its name is marked for
  // restoring, and (with gen_sql) the ALTER is written. An excluded trigger is
  // never emptied.
  void AssignEmptyBody(bool gen_sql) override;
  bool HasEmptyBody() const override { return Body == EmptyBody(); }
  void SetEmptyBody() override { Body = EmptyBody(); }
  void MarkRestoreBody() override { SetRestoreBody(true); }
  void KeepCreateBody() override { CreateBody = Body; }

  // ---- Dependency walk
  // The table the trigger belongs to answers as a column's does.
  TDbObj* FieldOwner() const override { return OwnObj(); }
  std::string FieldOwnerName() const override { return own_name_; }
  // A trigger of a view that uses its view empties itself first.
  void DoBeforeDrop() override;

 private:
  // InterBase/Firebird: "BEFORE INSERT OR UPDATE" from the type code.
  std::string IBEventText() const;
  // The events as words in the order INSERT, UPDATE, DELETE.
  std::vector<std::string> EventWords() const;
  // "INSERT OR UPDATE" (PostgreSQL, DB2) or with UPDATE OF (Oracle).
  std::string OrEvents(bool update_of_quoted) const;
  std::string ASAHeader() const;
  std::string OracleHeader() const;
  std::string PGHeader() const;
  std::string DB2Header() const;
  std::string MSSQLHeader(std::string_view verb) const;

  std::string own_name_;
  bool restore_body_ = false;
};

}  // namespace qln

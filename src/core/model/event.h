// An event of SQL Anywhere: a handler the server runs on its schedules (a
// scheduled event) or when a system event of a type occurs (a system event).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/db_object.h"

namespace qln {

class TEvtData;

// The week-day mask of a schedule, bit by bit: the order of the catalogue's
// SYSSCHEDULE.days_of_week (bit 0 Sunday to bit 6 Saturday). The SQL Anywhere
// reader stores that column in TEvtSdlData::DaysOfWeek unchanged, and the
// schedule writes the days from this table, so the two cannot disagree.
struct TEventWeekDay {
  std::uint32_t Bit;
  std::string_view Name;  // as the ON clause takes it
};
inline constexpr std::array<TEventWeekDay, 7> kEventWeekDays = {{
    {0x01, "Sunday"},
    {0x02, "Monday"},
    {0x04, "Tuesday"},
    {0x08, "Wednesday"},
    {0x10, "Thursday"},
    {0x20, "Friday"},
    {0x40, "Saturday"},
}};

// The day-of-month mask: bit d-1 for day d (1 to 31), the top bit for the last
// day of the month (written as day 0).
inline constexpr std::uint32_t kLastDayOfMonthBit = 0x80000000u;

// One schedule of an event; a plain object owned by its event.
class TEvtSdlData {
 public:
  explicit TEvtSdlData(TEvtData* aOwner) : owner_(aOwner) {}

  TEvtData* Owner() const { return owner_; }  // not owned
  // "SCHEDULE [name] [BETWEEN .. AND .. | START TIME ..] [EVERY n unit]
  // [ON(days)] [START DATE ..]".
  std::string Def() const;

  std::string ObjName;  // may be empty
  std::string StartTime;
  std::string EndTime;
  std::string StartDate;
  int EveryHours = 0;  // 0: not set
  int EveryMinutes = 0;
  int EverySeconds = 0;
  std::uint32_t DaysOfWeek = 0;   // kEventWeekDays bits
  std::uint32_t DaysOfMonth = 0;  // bit d-1: day d; kLastDayOfMonthBit: the last day

 private:
  TEvtData* owner_;  // not owned
};

class TEvtData : public TDbObj {
 public:
  explicit TEvtData(TCustomObjs* aObjs);
  ~TEvtData() override;

  std::string_view ClassName() const override { return "TEvtData"; }
  TModelList HomeList() const override { return TModelList::mlEvt; }

  // CREATE EVENT with its type, condition, schedules, state and handler (Body).
  std::string Def() const override;
  std::string DropDef() const override;

  // A new schedule at the end of the list, owned by the event.
  TEvtSdlData& AddSchedule(std::string_view name = {});

  std::vector<std::unique_ptr<TEvtSdlData>> Schedules;  // owned, in the order read
  std::string EnableAt;                                 // the location word written after AT
  bool Enabled = true;
  std::string EventType;       // the system event type
  std::string WhereCondition;  // the trigger condition of a system event
};

}  // namespace qln

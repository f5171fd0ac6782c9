/*
 * Pins the exact SQL an event object writes: its CREATE EVENT text with schedules, type,
 * condition, state and handler, and its DROP. Each test builds a fresh SQL Anywhere model, adds
 * one event through the Event helper and fills public fields directly. The texts are compared
 * whole, so clause order, spaces and the \r\n breaks are part of what is fixed.
 */
#include "core/model/event.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/model/model_builder.h"

namespace qln::test {
namespace {

// The object is moved into the model, so the returned reference is the test's only handle on it
// and must not outlive m.
TEvtData& Event(TModelBuilder& m, std::string_view name) {
  auto e = std::make_unique<TEvtData>(&m.Objs());
  e->SetObjName(name);
  return m.Add(std::move(e));
}

// Day d takes bit d - 1, and 0 stands for the last day of the month, which has a bit of its own.
// Days({1, 15, 0}) sets bits 0 and 14 plus kLastDayOfMonthBit. A negative day would make the shift
// undefined.
std::uint32_t Days(std::initializer_list<int> days) {
  std::uint32_t mask = 0;
  for (int d : days) mask |= d == 0 ? kLastDayOfMonthBit : 1u << (d - 1);
  return mask;
}

TEST(EventTest, WritesAScheduledEventWithItsHandler) {
  TModelBuilder m(TDatabaseType::dbSybaseASA);
  TEvtData& e = Event(m, "E");
  TEvtSdlData& s = e.AddSchedule("S1");
  s.StartTime = "08:00:00";
  s.EveryMinutes = 30;
  // The last day is given last here but written first, as 0: the mask keeps no order, so the
  // writer decides it.
  s.DaysOfMonth = Days({1, 15, 0});
  e.Body = "BEGIN END";
  EXPECT_EQ(
      e.Def(),
      "CREATE EVENT E\r\n SCHEDULE S1 START TIME '08:00:00' EVERY 30 MINUTES ON(0, 1, 15)\r\n ENABLE\r\n"
      "HANDLER\r\nBEGIN END");
  EXPECT_EQ(e.DropDef(), "DROP EVENT E");
}

TEST(EventTest, WritesEachScheduleOnItsOwnLine) {
  TModelBuilder m(TDatabaseType::dbSybaseASA);
  TEvtData& e = Event(m, "E");
  TEvtSdlData& first = e.AddSchedule("S1");
  first.StartTime = "09:00";
  first.EndTime = "17:00";
  first.EveryHours = 1;
  first.EveryMinutes = 5;  // the first interval set is the one written
  TEvtSdlData& second = e.AddSchedule();
  second.StartTime = "23:00";
  second.StartDate = "2024-01-01";
  second.DaysOfMonth = Days({31});
  // With no Body set the text ends at the state line, without a HANDLER part. EnableAt still
  // follows the state as AT when the event is disabled.
  e.Enabled = false;
  e.EnableAt = "CONSOLIDATED";
  EXPECT_EQ(e.Def(),
            "CREATE EVENT E\r\n"
            " SCHEDULE S1 BETWEEN '09:00' AND '17:00' EVERY 1 HOURS,\r\n"
            " SCHEDULE START TIME '23:00' ON(31) START DATE '2024-01-01'\r\n"
            " DISABLE AT CONSOLIDATED");
}

TEST(EventTest, SystemEventWithoutSchedulesGoesStraightToItsState) {
  TModelBuilder m(TDatabaseType::dbSybaseASA);
  TEvtData& e = Event(m, "LowSpace");
  e.EventType = "DBDiskSpace";
  e.WhereCondition = "event_condition('DBFreePercent') < 10";
  EXPECT_EQ(e.Def(),
            "CREATE EVENT LowSpace\r\n TYPE DBDiskSpace\r\n WHERE event_condition('DBFreePercent') < 10\r\n"
            " ENABLE");
}

// A weekly schedule that lost its days would run every day.
TEST(EventTest, WritesTheDaysOfTheWeekInTheCataloguesBitOrder) {
  TModelBuilder m(TDatabaseType::dbSybaseASA);
  TEvtData& e = Event(m, "E");
  TEvtSdlData& s = e.AddSchedule("WEEKLY");
  s.StartTime = "O'Clock";  // quotes in a value are doubled
  // The expected text shows the bits in use: 0x01 is Sunday, 0x02 Monday, 0x20 Friday and 0x40
  // Saturday.
  s.DaysOfWeek = 0x01 | 0x02 | 0x20 | 0x40;
  EXPECT_EQ(s.Def(), "SCHEDULE WEEKLY START TIME 'O''Clock' ON('Sunday', 'Monday', 'Friday', 'Saturday')");
  // With neither days nor interval there is no ON and no EVERY.
  s.DaysOfWeek = 0;
  EXPECT_EQ(s.Def(), "SCHEDULE WEEKLY START TIME 'O''Clock'");
  // Every bit of the seven names its own day.
  std::uint32_t all = 0;
  // The result is 0x7F only if the table covers bits 0 to 6 and sets none above them.
  for (const TEventWeekDay& d : kEventWeekDays) all |= d.Bit;
  EXPECT_EQ(all, 0x7Fu);
}

}  // namespace
}  // namespace qln::test

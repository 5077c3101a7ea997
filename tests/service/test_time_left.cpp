// The service's end time texts and the time left, in known time zones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "service/TimeLeft.h"

namespace mailvane {
namespace {

// Sets the local time zone for one scope (POSIX rules: no zone files needed).
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ScopedTimeZone() {
    if (old_) ::setenv("TZ", old_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::optional<std::string> old_;
};

struct TimeCase {
  const char* text;
  std::optional<std::int64_t> seconds;
};

void ExpectParses(const std::vector<TimeCase>& cases) {
  for (const TimeCase& c : cases) {
    EXPECT_EQ(ParseServiceTime(c.text), c.seconds) << '"' << c.text << '"';
  }
}

TEST(ParseServiceTimeTest, DateTimeTextsAsLocalTime) {
  ScopedTimeZone zone("CST-8");  // UTC+8 all year
  ExpectParses({
      {"2024-01-05 03:04:05", 1704395045},
      {"2024/01/05 03:04:05", 1704395045},
      {"2024-01-05T03:04:05", 1704395045},
      {"2024-01-05 03:04", 1704395040},
      {"2024-1-5 3:4:5", 1704395045},
      {" 2024-01-05 03:04:05\r\n", 1704395045},
      {"2024-02-29 00:00:00", 1709136000},
      {"2000-02-29 00:00", 951753600},
      {"1970-01-01 00:00:00", -28800},
      {"1970-01-01 07:59:59", -1},  // mktime's error value, yet a real time
      {"9999-12-31 23:59:59", 253402271999},
  });
}

TEST(ParseServiceTimeTest, EpochNumbers) {
  ScopedTimeZone zone("CST-8");
  ExpectParses({
      {"1704395045", 1704395045},
      {"1704395045999", 1704395045},  // milliseconds, cut to the second
      {"0000000000", 0},
      {" 1704395045 ", 1704395045},
  });
}

TEST(ParseServiceTimeTest, AnythingElseIsNothing) {
  ScopedTimeZone zone("CST-8");
  ExpectParses({
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"2024-13-01 00:00:00", std::nullopt},
      {"2024-00-01 00:00", std::nullopt},
      {"2024-01-00 00:00", std::nullopt},
      {"2024-01-32 00:00", std::nullopt},
      {"2024-04-31 00:00", std::nullopt},
      {"2023-02-29 00:00", std::nullopt},
      {"2100-02-29 00:00", std::nullopt},
      {"2024-01-05 24:00:00", std::nullopt},
      {"2024-01-05 23:60", std::nullopt},
      {"2024-01-05 23:59:60", std::nullopt},
      {"1969-12-31 23:59:59", std::nullopt},
      {"2024-01-05 03:04:05x", std::nullopt},
      {"2024-01-05 03:04:05 junk", std::nullopt},
      {"2024-01-05 03:04:", std::nullopt},
      {"2024-01-05 03:04:005", std::nullopt},
      {"2024-01-05", std::nullopt},
      {"2024-01/05 03:04", std::nullopt},
      {"2024-01-05  03:04", std::nullopt},
      {"2024.01.05 03:04", std::nullopt},
      {"24-01-05 03:04", std::nullopt},
      {"2024-001-05 03:04", std::nullopt},
      {"+2024-01-05 03:04", std::nullopt},
      {"123456789", std::nullopt},
      {"12345678901", std::nullopt},
      {"170439504512", std::nullopt},
      {"-170439504", std::nullopt},
      {"17043950451234", std::nullopt},
      {"170439504x", std::nullopt},
  });
}

TEST(ParseServiceTimeTest, SummerTimeFollowsTheZoneRules) {
  ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
  ExpectParses({
      {"2024-07-01 12:00:00", 1719849600},  // UTC-4
      {"2024-01-01 12:00:00", 1704128400},  // UTC-5
  });
}

TEST(TimeLeftTextTest, HoursMinutesSeconds) {
  const struct {
    std::int64_t seconds;
    const char* text;
  } cases[] = {
      {59, "0:00:59"},     {1, "0:00:01"},         {60, "0:01:00"},
      {3600, "1:00:00"},   {83645, "23:14:05"},    {169200, "47:00:00"},
      {0, "0:00:00"},      {-5, "0:00:00"},        {3600000, "1000:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(TimeLeftText(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace mailvane

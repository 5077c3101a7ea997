/*
 * Turns the service's time text into seconds since the epoch, and a count of seconds into hours,
 * minutes and seconds. ParseServiceTime trims blanks, then tries a plain epoch number before a
 * local date and time. LocalDateTime walks one view with TakeNumber and TakeChar, each eating from
 * its front, checks the fields, and hands them to mktime. TimeLeftText does not depend on the
 * parser.
 */
#include "service/TimeLeft.h"

#include <cerrno>
#include <ctime>

namespace mailvane {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimBlanks(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Reads minDigits..maxDigits digits from the front of text.
std::optional<int> TakeNumber(std::string_view& text, std::size_t minDigits, std::size_t maxDigits) {
  std::size_t length = 0;
  int value = 0;
  while (length < text.size() && length < maxDigits && IsDigit(text[length]))
    value = value * 10 + (text[length++] - '0');
  if (length < minDigits) return std::nullopt;
  text.remove_prefix(length);
  return value;
}

bool TakeChar(std::string_view& text, char wanted) {
  if (text.empty() || text.front() != wanted) return false;
  text.remove_prefix(1);
  return true;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::optional<std::int64_t> EpochNumber(std::string_view text) {
  // Only 10 or 13 digits count, and 13 are milliseconds: 1700000000123 becomes 1700000000 by
  // integer division.
  if (text.size() != 10 && text.size() != 13) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return text.size() == 13 ? value / 1000 : value;
}

std::optional<std::int64_t> LocalDateTime(std::string_view text) {
  const auto year = TakeNumber(text, 4, 4);
  // The first separator sets the one the date must keep, so "2024-05/01" fails at the second
  // TakeChar.
  const char separator = text.empty() ? '\0' : text.front();
  if (!year || (separator != '-' && separator != '/')) return std::nullopt;
  text.remove_prefix(1);
  const auto month = TakeNumber(text, 1, 2);
  if (!month || !TakeChar(text, separator)) return std::nullopt;
  const auto day = TakeNumber(text, 1, 2);
  if (!day || !(TakeChar(text, ' ') || TakeChar(text, 'T'))) return std::nullopt;
  const auto hour = TakeNumber(text, 1, 2);
  if (!hour || !TakeChar(text, ':')) return std::nullopt;
  const auto minute = TakeNumber(text, 1, 2);
  if (!minute) return std::nullopt;
  // Seconds are 0 when absent, but a ":" with no digits after it fails.
  std::optional<int> second = 0;
  if (TakeChar(text, ':') && !(second = TakeNumber(text, 1, 2))) return std::nullopt;
  if (!text.empty()) return std::nullopt;
  // The day is checked against its month, so 2023-02-29 fails while 2024-02-29 passes.
  if (*year < 1970 || *month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month) ||
      *hour > 23 || *minute > 59 || *second > 59)
    return std::nullopt;

  std::tm fields{};
  fields.tm_year = *year - 1900;
  fields.tm_mon = *month - 1;
  fields.tm_mday = *day;
  fields.tm_hour = *hour;
  fields.tm_min = *minute;
  fields.tm_sec = *second;
  fields.tm_isdst = -1;  // whether summer time applies, the zone's rules say
  // mktime's -1 is also a real time, one second before the epoch, so only a set errno marks
  // failure.
  errno = 0;
  const std::time_t seconds = std::mktime(&fields);
  if (seconds == -1 && errno != 0) return std::nullopt;
  return static_cast<std::int64_t>(seconds);
}

}  // namespace

std::optional<std::int64_t> ParseServiceTime(std::string_view text) {
  text = TrimBlanks(text);
  if (text.empty()) return std::nullopt;
  // Tried first: a date always holds separators, so it never passes as a bare number.
  if (auto number = EpochNumber(text)) return number;
  return LocalDateTime(text);
}

std::string TimeLeftText(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  // 3725 seconds give 62 % 60 = 2 minutes, 5 seconds and 1 hour: "1:02:05".
  const std::int64_t minutes = seconds / 60 % 60;
  const std::int64_t rest = seconds % 60;
  return std::to_string(seconds / 3600) + (minutes < 10 ? ":0" : ":") + std::to_string(minutes) +
         (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

}  // namespace mailvane

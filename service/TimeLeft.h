#pragma once
// The service's end time of a mailbox, and the time left until then.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mailvane {

// The service's time text as seconds since the epoch: "YYYY-MM-DD hh:mm:ss"
// (also "/" as date separator, seconds optional, "T" between date and time;
// one- or two-digit fields after the year), read as local time; or 10-digit
// seconds / 13-digit milliseconds since the epoch. Blanks around the text are
// ignored. nullopt for anything else (out-of-range fields, trailing junk, empty).
std::optional<std::int64_t> ParseServiceTime(std::string_view text);

// A positive number of seconds as "H:MM:SS" with hours unbounded ("23:14:05",
// "47:00:00", "0:00:59"); "0:00:00" for zero or less.
std::string TimeLeftText(std::int64_t seconds);

}  // namespace mailvane

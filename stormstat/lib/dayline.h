// One line of the logger's day file, read back: the header, or an event with
// its date, time of day and strength. The one description of the line that
// both the reader and the logger's own tests go by.
//
//   Datum        Uhrzeit        in h          Staerke
//   1999/07/14 @ 15:32:07:450   15.535403  =  42
//
// The time comes from the hh:mm:ss:mmm text; the hours column is derived
// from it and only checked to agree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace stormstat {

struct Date {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  friend auto operator<=>(const Date&, const Date&) = default;
};

constexpr uint32_t kMillisPerDay = 86'400'000;
constexpr int kMaxStrength = 127;

struct EventLine {
  Date date;
  uint32_t millis = 0;  // of the day, from the time text: 0..86'399'999
  int strength = 0;     // 0..127
};

// The lengths an event line can have (strengths of one to three digits).
constexpr size_t kShortestEventLine = 43;
constexpr size_t kLongestEventLine = 45;

constexpr std::string_view kHeaderLine = "Datum        Uhrzeit        in h          Staerke";

bool IsValidDate(const Date& date);
// Days since 1970-01-01 in the proleptic Gregorian calendar, and back.
int32_t DayNumber(const Date& date);
Date DateOfDayNumber(int32_t days);

// The date a day file's name carries ("19990714.GEW", any case of the
// extension, with or without a folder in front), or false.
bool DateOfFileName(std::string_view path, Date& date);
// The name the logger gives the file of `date`: "19990714.GEW".
std::string DayFileName(const Date& date);
// "YYYY-MM-DD" as the command line takes it, or false.
bool ParseIsoDate(std::string_view text, Date& date);
std::string IsoDate(const Date& date);
// "YYYY/MM/DD" as the event lines write it.
std::string SlashDate(const Date& date);

// False, with `why` set when given, for a line holding a byte no logger
// writes: a file cut by a crash or overwritten holds NULs and such, and a
// message about columns would mislead. Checked before anything else.
bool CheckCharacters(std::string_view line, std::string* why);

enum class LineKind { Event, Header, Bad };

// One line without its line end (a CR before the LF is the caller's to
// take off). For a bad line, `why` (when given) says what is wrong, short
// and lower case; the fast path builds no text.
LineKind ParseLine(std::string_view line, EventLine& event, std::string* why = nullptr);
// An event line of the date whose "YYYY/MM/DD" is `dateText`, on the
// fast path alone: false for any other line (which ParseLine then reads),
// never for one it reads otherwise.
bool ParseEventOfDate(std::string_view line, std::string_view dateText, uint32_t& millis, int& strength);
// ParseEventOfDate for the lines one after the other from the front of
// `data`, each whole (its LF in `data`), up to `most` of them: their
// events (of `date`, whose text is `dateText`) in `events`, the bytes
// they took in `taken`. Stops at the first line it does not take.
size_t ParseEventsOfDate(const char* data, size_t size, std::string_view dateText, const Date& date,
                         EventLine* events, size_t most, size_t& taken);
// The same, field by field with no faster path for the logger's own lines:
// what ParseLine must always agree with.
LineKind ParseLineByFields(std::string_view line, EventLine& event, std::string* why = nullptr);

}  // namespace stormstat

// The day-file reader under arbitrary bytes. A line taken as an event must
// say back exactly what it holds (date, time text, strength); a refused one
// must say why. Fed in two pieces or in one, a file gives the same lines;
// read a run at a time, the same events.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "stormstat/lib/dayfile.h"
#include "stormstat/lib/dayline.h"

namespace {

void Check(bool ok, const char* what, std::string_view input) {
  if (!ok) {
    // The length is passed along because a string_view need not end in a NUL; a line that contains
    // one is printed up to it.
    std::fprintf(stderr, "day-file reader: %s for \"%.*s\"\n", what, static_cast<int>(input.size()), input.data());
    std::abort();
  }
}

// An event is printed again from its parsed fields and compared with the text, so a misread value
// shows even when it is in range.
void CheckLine(std::string_view line) {
  stormstat::EventLine event;
  std::string why;
  switch (stormstat::ParseLine(line, event, &why)) {
    case stormstat::LineKind::Bad:
      Check(!why.empty(), "a refused line without a reason", line);
      return;
    case stormstat::LineKind::Header:
      Check(line == stormstat::kHeaderLine, "a header that is not the header", line);
      return;
    case stormstat::LineKind::Event:
      break;
  }
  Check(stormstat::IsValidDate(event.date), "no such date taken", line);
  Check(event.millis < stormstat::kMillisPerDay, "a time past the day", line);
  Check(event.strength >= 0 && event.strength <= stormstat::kMaxStrength, "a strength out of range", line);
  // The strength starts at index 42 and has one to three digits, hence 43 to 45 characters. This
  // also keeps substr(42) below from throwing on a short line.
  Check(line.size() >= 43 && line.size() <= 45, "an event line of a wrong length", line);
  // For example, 3723004 ms gives 3723 s, printed as 01:02:03:004.
  const uint32_t seconds = event.millis / 1000;
  char text[40];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d @ %02u:%02u:%02u:%03u", event.date.year, event.date.month,
                event.date.day, seconds / 3600, seconds / 60 % 60, seconds % 60, event.millis % 1000);
  Check(line.substr(0, 25) == text, "date or time not what the line says", line);
  Check(line.substr(42) == std::to_string(event.strength), "strength not what the line says", line);
}

// The cut must not exceed size, or size - cut wraps around.
std::vector<std::string> Lines(const uint8_t* data, size_t size, size_t cut) {
  std::vector<std::string> lines;
  stormstat::LineSplitter splitter;
  const auto take = [&](std::string_view line, bool tooLong) {
    Check(line.size() <= stormstat::kMaxLineLength, "a line longer than kept", line);
    // The marks make a cut-off or unfinished line differ from a complete one with the same text
    // when the two runs are compared.
    lines.push_back(std::string(line) + (tooLong ? "<long>" : ""));
    return true;
  };
  const char* bytes = reinterpret_cast<const char*>(data);
  splitter.Feed(bytes, cut, take);
  splitter.Feed(bytes + cut, size - cut, take);
  if (splitter.HasOpenLine()) lines.push_back(std::string(splitter.OpenLine()) + "<open>");
  return lines;
}

// The reader of a run of lines takes, of the date the bytes start with,
// the lines the one-line reader takes, with the same events, and stops at
// the first it does not.
void CheckRun(std::string_view input) {
  if (input.size() < 10) return;
  const std::string date(input.substr(0, 10));
  std::vector<stormstat::EventLine> events(input.size() / stormstat::kShortestEventLine + 1);
  size_t taken = 0;
  const size_t count = stormstat::ParseEventsOfDate(input.data(), input.size(), date, stormstat::Date{}, events.data(),
                                                    events.size(), taken);
  size_t at = 0, lines = 0;
  for (size_t lf = input.find('\n'); lf != std::string_view::npos; lf = input.find('\n', at)) {
    std::string_view line = input.substr(at, lf - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    uint32_t millis = 0;
    int strength = 0;
    if (!stormstat::ParseEventOfDate(line, date, millis, strength)) break;
    Check(lines < count, "a line of the date not taken in a run", line);
    Check(events[lines].millis == millis && events[lines].strength == strength, "a line read otherwise in a run", line);
    ++lines;
    at = lf + 1;
  }
  Check(lines == count && at == taken, "a run took a line the one-line reader does not", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckLine(input);
  CheckRun(input);
  const std::vector<std::string> whole = Lines(data, size, size);
  const std::vector<std::string> cut = Lines(data, size, size == 0 ? 0 : data[0] % size);
  Check(whole == cut, "the lines depend on where the bytes were cut", input);
  for (const std::string& line : whole) {
    if (line.find('<') == std::string::npos) CheckLine(line);
  }
  return 0;
}

// Reads back a VCD file as the trace writes it, for the tests: the wires by
// their names (a wire of the board scope as "board.NAME") and the groups of
// changes with their stamps, so that an expectation reads as lines do.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tracetest {

struct Group {
  uint64_t stamp = 0;
  std::string changes;  // "p01_strobe=0 p16_init=1", in the file's order
};

struct Vcd {
  std::vector<std::string> header;  // the lines up to $enddefinitions
  std::vector<std::string> wires;   // names in declaration order
  std::string initial;              // the $dumpvars block as "name=level ..."
  std::vector<Group> groups;        // every group after #0
  std::vector<std::string> tail;    // lines that are no change or stamp (comments)
  bool stampsRise = true;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline Vcd ParseVcd(const std::string& text) {
  Vcd vcd;
  std::map<std::string, std::string> names;
  std::vector<std::string> scopes;
  std::istringstream in(text);
  std::string line;
  bool body = false;
  bool inDump = false;
  bool seenZero = false;
  uint64_t last = 0;
  while (std::getline(in, line)) {
    if (!body) {
      vcd.header.push_back(line);
      std::istringstream words(line);
      std::string keyword;
      words >> keyword;
      if (keyword == "$scope") {
        std::string kind, name;
        words >> kind >> name;
        scopes.push_back(name);
      } else if (keyword == "$upscope") {
        scopes.pop_back();
      } else if (keyword == "$var") {
        std::string type, width, code, name;
        words >> type >> width >> code >> name;
        const std::string full = scopes.size() > 1 ? scopes.back() + "." + name : name;
        names[code] = full;
        vcd.wires.push_back(full);
      } else if (keyword == "$enddefinitions") {
        body = true;
      }
      continue;
    }
    if (line == "$dumpvars") {
      inDump = true;
    } else if (line == "$end") {
      inDump = false;
    } else if (!line.empty() && line[0] == '#') {
      const uint64_t stamp = std::stoull(line.substr(1));
      if (!seenZero && stamp == 0) {
        seenZero = true;
        continue;
      }
      if (stamp <= last && !vcd.groups.empty()) vcd.stampsRise = false;
      last = stamp;
      vcd.groups.push_back(Group{stamp, ""});
    } else if (!line.empty() && (line[0] == '0' || line[0] == '1' || line[0] == 'x')) {
      const std::string change = names[line.substr(1)] + "=" + line.substr(0, 1);
      if (!inDump && vcd.groups.empty()) {
        vcd.tail.push_back("change before a stamp: " + line);
        continue;
      }
      std::string& to = inDump ? vcd.initial : vcd.groups.back().changes;
      to += (to.empty() ? "" : " ") + change;
    } else {
      vcd.tail.push_back(line);
    }
  }
  return vcd;
}

inline Vcd ReadVcd(const std::string& path) { return ParseVcd(ReadFile(path)); }

}  // namespace tracetest

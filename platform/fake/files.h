// The fake's disk: files in memory by DOS path, case-insensitive like DOS,
// with failures and a full disk a test can ask for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace platform::fake {

void AddFolder(const std::string& dosFolder);    // e.g. "c:\\Zorodavi"
void RemoveFolder(const std::string& dosFolder);
// Files present, and their bytes.
std::map<std::string, std::string> Files();
std::string FileContent(const std::string& dosPath);
// The next file step of that kind ("create", "open", "write", "close",
// "delete") fails with the DOS error number; steps of other kinds are
// untouched.
void FailNextFileStep(const std::string& step, uint16_t dosError);
// Every step after this many bytes of file data fails with 101 (disk full).
void SetDiskSpace(size_t bytes);
// Each close takes this long in virtual time (a slow disk); 0 by default.
void SetCloseMicros(uint64_t micros);

}  // namespace platform::fake

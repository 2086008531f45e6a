// How every backend reads the game's files: under one data root, only regular
// files, never blocking on a pipe or device, never more than a cap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datafiles {

// Larger than any picture, sound or stage the game could use.
constexpr int64_t kMaxFileBytes = int64_t{64} << 20;

void SetRoot(const char* folder);
// The root joined with a path relative to it (an absolute path stays as it is).
std::string Resolve(const char* path);

// Why a file could not be read, for the log; "" when it was.
struct Refusal {
  const char* why = "";
  bool missing = false;  // no such file: the rules' quiet case, not worth a log line
};

// Opens a file under the root for reading: a descriptor and its size, or -1
// with the reason.
int Open(const char* path, int64_t& size, Refusal& refusal);
// Reads the whole file into `bytes`; false with the reason.
bool ReadWhole(const char* path, std::vector<uint8_t>& bytes, Refusal& refusal);
// Only the first `count` bytes (or fewer), with the same refusals: for a
// backend that checks headers but decodes nothing.
bool ReadStart(const char* path, std::vector<uint8_t>& bytes, size_t count, Refusal& refusal);
// The same for any path, root or not (scripts, logs of the tools).
bool ReadWholeAt(const std::string& fullPath, std::vector<uint8_t>& bytes, Refusal& refusal,
                 int64_t maxBytes = kMaxFileBytes);

// A table of open stage files behind the handles of OpenDataFile.
int OpenHandle(const char* path, Refusal& refusal);
int ReadHandle(int handle, char* buffer, int size);
int CloseHandle(int handle);

}  // namespace datafiles

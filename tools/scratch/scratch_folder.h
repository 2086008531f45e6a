// A private temporary folder for the tests, benchmarks and tools that write
// files: made when it is constructed, removed with everything in it when it
// ends. The game itself never uses one.
#pragma once

#include <filesystem>
#include <string>

struct ScratchFolder {
  std::filesystem::path path;

  // A fresh folder "sorakake-<purpose>-XXXXXX" in the system's temporary
  // folder ($TMPDIR, else /tmp), so a leftover says who left it. Throws
  // std::runtime_error when none can be made.
  explicit ScratchFolder(const std::string& purpose);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The full path of a UTF-8 path relative to the folder.
  std::filesystem::path At(const std::string& relative) const;
  // Writes a file at a UTF-8 path relative to the folder, making the folders
  // on its way; returns its full path.
  std::filesystem::path Write(const std::string& relative, const std::string& bytes) const;
};

// The temporary folder the tests, benchmarks and tools share.
#include "tools/scratch/scratch_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

// mkdtemp replaces the trailing XXXXXX in place and creates the folder with owner-only rights. It
// fails rather than reuse a name that already exists, and errno then gives the reason.
ScratchFolder::ScratchFolder(const std::string& purpose) {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  // Uses /tmp when the system's temporary folder cannot be found.
  if (ec) base = "/tmp";
  std::string pattern = (base / ("sorakake-" + purpose + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) {
    throw std::runtime_error("cannot make a scratch folder " + pattern + ": " + std::strerror(errno));
  }
  path = pattern;
}

// Errors are ignored here so that the destructor never throws.
ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // A test may have taken its own rights away to see a refusal.
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path, ignored);
}

// u8path reads the string as UTF-8 whatever the platform's narrow encoding is.
fs::path ScratchFolder::At(const std::string& relative) const { return path / fs::u8path(relative); }

fs::path ScratchFolder::Write(const std::string& relative, const std::string& bytes) const {
  const fs::path full = At(relative);
  // create_directories throws std::filesystem::filesystem_error when a folder on the way cannot be
  // made.
  fs::create_directories(full.parent_path());
  std::ofstream(full, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return full;
}

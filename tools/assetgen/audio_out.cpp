// WAV writing and reading, and MP3 coding by running lame with fixed arguments.
#include "audio_out.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

// Passed to posix_spawnp so lame inherits this process's environment, including the PATH used to
// find it.
extern char** environ;

namespace assetgen {

void WriteWav(const Wave& w, const std::string& path) {
  // The whole file is built little-endian in memory, then written in one go.
  std::vector<uint8_t> b;
  auto put16 = [&](uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); };
  auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i]));
  };
  const uint32_t dataBytes = uint32_t(w.size() * 2);
  // The RIFF size counts everything after its own 8 bytes: 4 for "WAVE", 24 for the fmt chunk, 8
  // for the data chunk header, then the samples; 1000 samples give 36 + 2000 = 2036.
  tag("RIFF"), put32(36 + dataBytes), tag("WAVE");
  // Format 1 (PCM), one channel, kRate samples a second, kRate * 2 bytes a second, 2-byte frames,
  // 16 bits.
  tag("fmt "), put32(16), put16(1), put16(1), put32(kRate), put32(kRate * 2), put16(2), put16(16);
  tag("data"), put32(dataBytes);
  for (float s : w) {
    // Clamped before scaling, so 1.0 gives 32767 and -1.0 gives -32767; going through int16_t and
    // uint16_t keeps the two's-complement bits that put16 splits.
    long v = std::lround(std::clamp(double(s), -1.0, 1.0) * 32767.0);
    put16(uint32_t(uint16_t(int16_t(v))));
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  size_t written = std::fwrite(b.data(), 1, b.size(), f);
  // Closed before the length check, so a short write still releases the handle.
  std::fclose(f);
  if (written != b.size()) throw std::runtime_error("short write " + path);
}

namespace {

// Runs lame with these arguments and waits for it.
void RunLame(std::vector<std::string> args, const std::string& what) {
  args.insert(args.begin(), "lame");
  std::vector<char*> argv;
  // argv points into the strings in args, which stay alive until lame has been waited for.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, "lame", nullptr, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot run lame (is it installed?)");
  int status = 0;
  waitpid(pid, &status, 0);
  // Anything but a normal exit with status 0, such as death by a signal, counts as failure.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("lame failed for " + what);
}

uint32_t Le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) { return Le16(b, at) | Le16(b, at + 2) << 16; }

}  // namespace

void WriteMp3(const Wave& w, const std::string& path, int kbps) {
  const std::string wav = path + ".tmp.wav";
  WriteWav(w, wav);
  // The scratch WAV sits beside the output and is removed whether lame succeeds or throws; the
  // catch rethrows the same error.
  try {
    RunLame({"--quiet", "-m", "m", "-b", std::to_string(kbps), "--cbr", "--resample", "44.1", "-q", "2",
             "--noreplaygain", wav, path},
            path);
  } catch (...) {
    std::remove(wav.c_str());
    throw;
  }
  std::remove(wav.c_str());
}

Wave ReadWav(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw std::runtime_error("cannot read " + path);
  std::vector<uint8_t> b;
  uint8_t chunk[65536];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;) b.insert(b.end(), chunk, chunk + got);
  std::fclose(f);
  auto bad = [&](const char* why) { return std::runtime_error(path + ": " + why); };
  // Twelve bytes hold the RIFF tag, its size and the WAVE tag; chunks start after them.
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    throw bad("not a RIFF WAVE file");
  bool format = false;
  // Walk the chunks; a size that runs past the end is damage, not a reason to read on.
  for (size_t at = 12; at + 8 <= b.size();) {
    const size_t size = Le32(b, at + 4), body = at + 8;
    // Compared against the bytes left rather than as body + size, so a huge size cannot overflow
    // the sum.
    if (size > b.size() - body) throw bad("a chunk runs past the end of the file");
    if (std::memcmp(&b[at], "fmt ", 4) == 0) {
      // Only the format code, channel count, rate and bit depth are checked; the byte rate and
      // frame size are not.
      if (size < 16 || Le16(b, body) != 1 || Le16(b, body + 2) != 1 || Le32(b, body + 4) != uint32_t(kRate) ||
          Le16(b, body + 14) != 16)
        throw bad("not 16-bit mono PCM at 44100 Hz");
      format = true;
    } else if (std::memcmp(&b[at], "data", 4) == 0) {
      if (!format) throw bad("sound data before its format");
      // An odd trailing byte is dropped; dividing by 32768 maps -32768 to exactly -1.
      Wave w(size / 2);
      for (size_t i = 0; i < w.size(); ++i) w[i] = float(int16_t(uint16_t(Le16(b, body + 2 * i)))) / 32768.0f;
      return w;
    }
    // Chunk bodies are padded to even length: a 5-byte chunk at offset 12 puts the next one at 12
    // + 8 + 5 + 1 = 26.
    at = body + size + (size & 1);
  }
  // Reached when the chunks run out with no data chunk, including a file that is only the 12-byte
  // header.
  throw bad("no sound data");
}

Wave DecodeMp3(const std::string& path) {
  std::string wav = (std::filesystem::temp_directory_path() / "sorakake-decode-XXXXXX.wav").string();
  // The 4 keeps the ".wav" suffix while XXXXXX is replaced; the file is closed at once because
  // lame writes to it by name.
  const int fd = mkstemps(wav.data(), 4);
  if (fd < 0) throw std::runtime_error("cannot make a scratch file to decode " + path);
  close(fd);
  try {
    RunLame({"--quiet", "--decode", path, wav}, path);
    Wave w = ReadWav(wav);
    std::remove(wav.c_str());
    return w;
  } catch (...) {
    std::remove(wav.c_str());
    throw;
  }
}

Wave ReadSound(const std::string& path) {
  // Any name not ending in ".mp3" is read as WAV.
  return path.ends_with(".mp3") ? DecodeMp3(path) : ReadWav(path);
}

}  // namespace assetgen

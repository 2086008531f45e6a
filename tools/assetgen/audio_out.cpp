// WAV writing and MP3 encoding by running lame with fixed arguments.
#include "audio_out.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace assetgen {

void WriteWav(const Wave& w, const std::string& path) {
  std::vector<uint8_t> b;
  auto put16 = [&](uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); };
  auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i]));
  };
  const uint32_t dataBytes = uint32_t(w.size() * 2);
  tag("RIFF"), put32(36 + dataBytes), tag("WAVE");
  tag("fmt "), put32(16), put16(1), put16(1), put32(kRate), put32(kRate * 2), put16(2), put16(16);
  tag("data"), put32(dataBytes);
  for (float s : w) {
    long v = std::lround(std::clamp(double(s), -1.0, 1.0) * 32767.0);
    put16(uint32_t(uint16_t(int16_t(v))));
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  size_t written = std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
  if (written != b.size()) throw std::runtime_error("short write " + path);
}

void WriteMp3(const Wave& w, const std::string& path, int kbps) {
  const std::string wav = path + ".tmp.wav";
  WriteWav(w, wav);
  const std::string rate = std::to_string(kbps);
  std::vector<std::string> args = {"lame",   "--quiet", "-m",          "m",  "-b",
                                   rate,     "--cbr",   "--resample",  "44.1", "-q",
                                   "2",      "--noreplaygain", wav, path};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, "lame", nullptr, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot run lame (is it installed?)");
  int status = 0;
  waitpid(pid, &status, 0);
  std::remove(wav.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("lame failed for " + path);
}

}  // namespace assetgen

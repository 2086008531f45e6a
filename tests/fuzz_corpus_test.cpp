// Replays every input of the fuzz corpora (seeds and past findings) through
// both fuzz bodies as an ordinary test, so the sanitizers check them on
// every run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fuzz/reader_fuzz.h"
#include "fuzz/stage_fuzz.h"

TEST(FuzzCorpus, EveryInputLoadsAndPlaysCleanly) {
  namespace fs = std::filesystem;
  int inputs = 0;
  for (const char* corpus : {"corpus", "corpus-headers"}) {
    for (const auto& entry : fs::directory_iterator(fs::path(SORAKAKE_SOURCE_DIR) / "fuzz" / corpus)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      std::string data = bytes.str();
      SCOPED_TRACE(entry.path().filename().string());
      const auto* input = reinterpret_cast<const uint8_t*>(data.data());
      FuzzReadersOnce(input, data.size());
      FuzzStageOnce(input, data.size());
      ++inputs;
    }
  }
  EXPECT_GT(inputs, 0);
}

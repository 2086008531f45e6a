// The body shared by the reader fuzz target and the corpus replay test.
#include "fuzz/reader_fuzz.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/common/asset_checks.h"
#include "stagemodel/stage.h"

namespace {

// Hands the bytes over in chunks of a size the input picks, so chunk edges
// fall inside numbers, signs and blanks.
struct Chunks {
  const uint8_t* data;
  size_t size;
  size_t at;
  int chunk;
};

int ReadChunk(void* context, char* buffer, int size) {
  auto* c = static_cast<Chunks*>(context);
  const size_t n = std::min({static_cast<size_t>(size), static_cast<size_t>(c->chunk), c->size - c->at});
  std::memcpy(buffer, c->data + c->at, n);
  c->at += n;
  return static_cast<int>(n);
}

}  // namespace

void FuzzReadersOnce(const uint8_t* data, size_t size) {
  // Kept between inputs, as in the game: a header field the file cannot set keeps the last one.
  static auto whole = std::make_unique<Stage>();
  static auto chunked = std::make_unique<Stage>();
  chunked->header = whole->header;  // all that carries over from one load to the next
  LoadStageFromBytes(*whole, reinterpret_cast<const char*>(data), size);
  Chunks chunks{data, size, 0, size > 0 ? 1 + data[size - 1] % 64 : 1};
  const StageByteSource source{&chunks, ReadChunk};
  LoadStageFromSource(*chunked, &source);
  if (std::memcmp(whole.get(), chunked.get(), sizeof(Stage)) != 0) std::abort();  // chunking changed the stage

  const assetchecks::Check picture = assetchecks::CheckPicture(data, size);
  const assetchecks::Check sound = assetchecks::CheckSound(data, size);
  if (!picture.why || !sound.why) std::abort();
}

// The stage file reader: a header "width,height,timeLimit" and then the tile
// codes, read with the exact tolerance of the C library's "%d," so that stage
// files written for the game load the same everywhere.
#include <cstdio>
#include <cstring>

#include "stagemodel/stage.h"
#include "stagemodel/tiles.h"

namespace {

struct Scanner {
  const char* p;
  const char* end;
};

bool AtEnd(const Scanner& s) { return s.p >= s.end; }

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

enum class Read { Ok, Failed, Stuck };

// "%d": blanks, an optional sign, decimal digits. A sign without digits is
// consumed and the read fails; a read that cannot start a number consumes
// nothing, so every later read fails at the same place (Stuck). Values beyond
// 32 bits saturate.
Read ReadNumber(Scanner& s, int32_t& out) {
  while (!AtEnd(s) && IsBlank(*s.p)) ++s.p;
  if (AtEnd(s)) return Read::Stuck;
  bool negative = false;
  if (*s.p == '+' || *s.p == '-') {
    negative = *s.p == '-';
    ++s.p;
    if (AtEnd(s)) return Read::Stuck;
    if (!IsDigit(*s.p)) return Read::Failed;
  } else if (!IsDigit(*s.p)) {
    return Read::Stuck;
  }
  int64_t value = 0;
  while (!AtEnd(s) && IsDigit(*s.p)) {
    if (value <= INT64_C(1) << 32) value = value * 10 + (*s.p - '0');
    ++s.p;
  }
  out = Saturate32(negative ? -value : value);
  return Read::Ok;
}

// A literal comma in the format: taken only when it follows directly.
bool ReadComma(Scanner& s) {
  if (AtEnd(s) || *s.p != ',') return false;
  ++s.p;
  return true;
}

// The grid has room for kGridCols x kGridRows. A larger header is clamped:
// only the cells that fit are kept, the rest of each over-long row is read
// and dropped, rows past the last are not read, and the header stores the
// clamped size so every later user of it stays inside the grid.
int32_t ClampTo(int32_t v, int32_t limit) { return v > limit ? limit : v; }

void ReadStage(Stage& stage, Scanner& s) {
  StageHeader& h = stage.header;
  int32_t width = h.width;
  int32_t height = h.height;
  int32_t v = 0;
  if (ReadNumber(s, v) == Read::Ok) {
    width = v;
    if (ReadComma(s) && ReadNumber(s, v) == Read::Ok) {
      height = v;
      if (ReadComma(s) && ReadNumber(s, v) == Read::Ok) h.timeLimit = v;
    }
  }
  h.width = ClampTo(width, kGridCols);
  h.height = ClampTo(height, kGridRows);

  int apples = 0;
  for (int32_t row = 0; row < h.height; ++row) {
    for (int32_t col = 0; col < width; ++col) {
      Read r = ReadNumber(s, v);
      if (r == Read::Stuck) return;
      if (r == Read::Ok) {
        if (col < kGridCols) {
          stage.grid.cells[row * kGridCols + col] = v;
          // Cells are read in row-major order and every other cell stays
          // empty, so the apples enter the table in the order of the grid.
          if (IsMovingApple(v) && apples < kHazardSlots) {
            stage.hazards.slots[apples++] = {v, col * kTileSize, row * kTileSize, 0};
          }
        }
        ReadComma(s);
      }
    }
  }
}

}  // namespace

int32_t CellAt(const StageGrid& grid, int64_t row, int64_t col) {
  if (!InGrid(row, col)) return TILE_EMPTY;
  return grid.cells[row * kGridCols + col];
}

void SetCell(StageGrid& grid, int64_t row, int64_t col, int32_t code) {
  if (InGrid(row, col)) grid.cells[row * kGridCols + col] = code;
}

void FindStartCell(const Stage& stage, int32_t& row, int32_t& col) {
  const StageHeader& h = stage.header;
  for (row = 0; row < h.height; ++row) {
    for (col = 0; col < h.width; ++col) {
      if (stage.grid.cells[row * kGridCols + col] == TILE_START) return;
    }
  }
  if (h.height < 1) row = 0;
  col = h.width < 1 ? 0 : h.width;
}

void ClearStage(Stage& stage) {
  // One row by hand, the others copied from it: a load clears 30000 cells.
  int32_t* cells = stage.grid.cells;
  for (int col = 0; col < kGridCols; ++col) cells[col] = TILE_EMPTY;
  for (int row = 1; row < kGridRows; ++row) std::memcpy(cells + row * kGridCols, cells, sizeof(int32_t) * kGridCols);
  std::memset(&stage.hazards, 0, sizeof stage.hazards);
}

int StagePath(int stageNumber, char* out, size_t size) {
  if (stageNumber < 1 || stageNumber > kStageCount || !out || size == 0) return 0;
  const int n = std::snprintf(out, size, "stage/stage%d.txt", stageNumber);
  return n > 0 && static_cast<size_t>(n) < size ? n : 0;
}

void LoadStageFromBytes(Stage& stage, const char* data, size_t size) {
  ClearStage(stage);
  Scanner scanner{data, data + size};
  ReadStage(stage, scanner);
}

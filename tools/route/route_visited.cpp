// The visited table: linear probing, doubled when half full.
#include "tools/route/route_visited.h"

namespace {
// A power of two, so Slot can wrap with a mask.
constexpr size_t kFirstSlots = size_t{1} << 16;

// Since 0 marks a free slot, key 0 is stored as 1 and shares key 1's entry.
uint64_t NonZero(uint64_t key) { return key == 0 ? 1 : key; }

// Probes forward from the key folded with its own high bits, wrapping, until it finds the key or a
// free slot; a free slot always exists, since Grow runs before the table passes half full.
size_t Slot(const VisitedTable& table, uint64_t key) {
  size_t mask = table.keys.size() - 1;
  size_t i = static_cast<size_t>(key ^ (key >> 29)) & mask;
  while (table.keys[i] != 0 && table.keys[i] != key) i = (i + 1) & mask;
  return i;
}

// Reinserts every key with its time into twice the slots; no key is lost or merged, so used stays
// the same.
void Grow(VisitedTable& table) {
  VisitedTable bigger;
  bigger.keys.assign(table.keys.size() * 2, 0);
  bigger.timeLeft.assign(table.keys.size() * 2, 0);
  for (size_t i = 0; i < table.keys.size(); ++i) {
    if (table.keys[i] == 0) continue;
    size_t j = Slot(bigger, table.keys[i]);
    bigger.keys[j] = table.keys[i];
    bigger.timeLeft[j] = table.timeLeft[i];
  }
  bigger.used = table.used;
  table = std::move(bigger);
}
}  // namespace

void StartVisited(VisitedTable& table) {
  table.keys.assign(kFirstSlots, 0);
  table.timeLeft.assign(kFirstSlots, 0);
  table.used = 0;
}

// A key seen again keeps the larger time left. Example: the 32769th key in 65536 slots passes half
// and doubles the table to 131072.
void PutVisited(VisitedTable& table, uint64_t key, int32_t timeLeft) {
  key = NonZero(key);
  size_t i = Slot(table, key);
  if (table.keys[i] == 0) {
    table.keys[i] = key;
    table.timeLeft[i] = timeLeft;
    ++table.used;
  } else if (timeLeft > table.timeLeft[i]) {
    table.timeLeft[i] = timeLeft;
  }
  if (table.used * 2 > table.keys.size()) Grow(table);
}

bool SeenVisited(const VisitedTable& table, uint64_t key, int32_t timeLeft) {
  size_t i = Slot(table, NonZero(key));
  return table.keys[i] != 0 && table.timeLeft[i] >= timeLeft;
}

int64_t VisitedBytes(const VisitedTable& table) {
  return static_cast<int64_t>(table.keys.capacity() * (sizeof(uint64_t) + sizeof(int32_t)));
}

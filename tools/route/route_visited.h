// The states a search has reached, by their key: a state already reached with
// as much time left is not searched again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Open addressing over 64-bit keys (0 marks a free slot), with the most time
// left any state of the key had; 12 bytes a slot, at most half of them used.
struct VisitedTable {
  std::vector<uint64_t> keys;
  std::vector<int32_t> timeLeft;
  size_t used = 0;
};

void StartVisited(VisitedTable& table);
// Notes the key with this much time left (a key of 0 is taken as 1).
void PutVisited(VisitedTable& table, uint64_t key, int32_t timeLeft);
// True when the key was seen with at least as much time left.
bool SeenVisited(const VisitedTable& table, uint64_t key, int32_t timeLeft);
int64_t VisitedBytes(const VisitedTable& table);

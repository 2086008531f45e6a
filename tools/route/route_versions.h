// Versions of an array of words that a frame may rewrite (the stage grid, the
// apple table), stored as a tree: each version holds only the words it changes
// from its parent, and the working array moves between versions along the tree.
// A search keeps millions of states whose grids differ in a few cells.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

struct WordChange {
  int32_t index, before, after;
};

struct Version {
  uint32_t parent, depth;
  uint64_t hash;          // of the whole array: the sum of WordHash over every word
  uint64_t keyHash;       // the same over the words that count
  uint32_t first, count;  // its changes
};

struct VersionTree {
  int32_t* working = nullptr;  // the array the game reads and writes
  int32_t size = 0;
  std::vector<int32_t> mirror;  // the array of version `current`, as the tree has it
  // Per word, 1 when it does not count in keyHash (set before StartVersions).
  std::vector<uint8_t> uncounted;
  std::vector<Version> versions;
  std::vector<WordChange> changes;
  std::unordered_map<uint64_t, uint32_t> byHash;
  uint32_t current = 0;
  std::vector<uint32_t> path;     // scratch of SwitchVersion
  std::vector<WordChange> diffs;  // scratch of InternWorking
};

// A word's part of the array hash.
uint64_t WordHash(int32_t index, int32_t value);
// Mixes 64 bits well; the search's hashes are built from it.
uint64_t MixBits(uint64_t z);

// Version 0 is the working array as it is now.
void StartVersions(VersionTree& tree, int32_t* working, int32_t size);
// Moves the working array (and the mirror) to version `target`.
void SwitchVersion(VersionTree& tree, uint32_t target);
// The version that the working array is in, a child of `current` holding the
// words among `candidates` that differ from it (`current` itself when none
// does), found again by hash when another path made the same array.
// Candidates may repeat; every other word must equal the mirror.
uint32_t InternWorking(VersionTree& tree, std::vector<int32_t>& candidates);
// The working array back to version `current`, where only `candidates` may differ.
void ResetWorking(VersionTree& tree, const std::vector<int32_t>& candidates);
// Every word that differs from the mirror, appended to `candidates`.
void CompareAll(const VersionTree& tree, std::vector<int32_t>& candidates);
// Bytes held, for the progress line.
int64_t VersionBytes(const VersionTree& tree);

// The version tree of a word array: walks, interning and resets.
#include "tools/route/route_versions.h"

#include <algorithm>

// Adds a fixed offset, then runs three xor-shift rounds, with a multiply after the first two, so
// that inputs differing in a few bits, such as neighbouring indices, spread over all 64 bits.
uint64_t MixBits(uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Packs the index into the high 32 bits and the value's bit pattern into the low 32 before mixing,
// so index 3 holding 5 and index 5 holding 3 hash apart, and negative values count by their
// unsigned bits.
uint64_t WordHash(int32_t index, int32_t value) {
  return MixBits((uint64_t{static_cast<uint32_t>(index)} << 32) | static_cast<uint32_t>(value));
}

namespace {
// Gives 0 for a word marked uncounted, so that word drops out of keyHash; an empty uncounted table
// means every word counts.
uint64_t CountedHash(const VersionTree& tree, int32_t index, int32_t value) {
  return tree.uncounted.empty() || tree.uncounted[index] == 0 ? WordHash(index, value) : 0;
}
}  // namespace

// The hashes are sums of per-word parts, so a later change of one word adjusts them by taking off
// its old part and adding its new one, with no rescan of the array.
void StartVersions(VersionTree& tree, int32_t* working, int32_t size) {
  tree.working = working;
  tree.size = size;
  tree.mirror.assign(working, working + size);
  // A set table is fitted to the array, any added words counting; an empty table stays empty.
  if (!tree.uncounted.empty()) tree.uncounted.resize(static_cast<size_t>(size), 0);
  uint64_t hash = 0, keyHash = 0;
  for (int32_t i = 0; i < size; ++i) {
    hash += WordHash(i, working[i]);
    keyHash += CountedHash(tree, i, working[i]);
  }
  // Version 0 is its own parent at depth 0 with no changes, which is where the walks in
  // SwitchVersion meet when two branches share only the root.
  tree.versions.assign(1, {0, 0, hash, keyHash, 0, 0});
  tree.changes.clear();
  tree.byHash.clear();
  tree.byHash.emplace(hash, 0);
  tree.current = 0;
}

namespace {
// Writes the before values in reverse order, into both the working array and the mirror; only
// right when the array is at version v.
void Undo(VersionTree& tree, uint32_t v) {
  const Version& version = tree.versions[v];
  for (uint32_t i = version.first + version.count; i-- > version.first;) {
    const WordChange& c = tree.changes[i];
    tree.working[c.index] = tree.mirror[c.index] = c.before;
  }
}
void Apply(VersionTree& tree, uint32_t v) {
  const Version& version = tree.versions[v];
  for (uint32_t i = version.first; i < version.first + version.count; ++i) {
    const WordChange& c = tree.changes[i];
    tree.working[c.index] = tree.mirror[c.index] = c.after;
  }
}
}  // namespace

// Climbs from the deeper side to equal depths, then from both sides until they meet. Current's
// side is undone on the way up; target's side is collected and applied from the root end down.
// Example: current at depth 3, target at depth 1 in another branch: two undos reach depth 1, then
// one more undo and one collected step meet at the root, and that one version is applied.
void SwitchVersion(VersionTree& tree, uint32_t target) {
  if (target == tree.current) return;
  const std::vector<Version>& v = tree.versions;
  uint32_t a = tree.current, b = target;
  tree.path.clear();
  while (v[a].depth > v[b].depth) {
    Undo(tree, a);
    a = v[a].parent;
  }
  while (v[b].depth > v[a].depth) {
    tree.path.push_back(b);
    b = v[b].parent;
  }
  while (a != b) {
    Undo(tree, a);
    a = v[a].parent;
    tree.path.push_back(b);
    b = v[b].parent;
  }
  for (size_t i = tree.path.size(); i-- > 0;) Apply(tree, tree.path[i]);
  tree.current = target;
}

uint32_t InternWorking(VersionTree& tree, std::vector<int32_t>& candidates) {
  // Sorting and dropping repeats diffs each word once, so no change is recorded twice.
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  tree.diffs.clear();
  for (int32_t i : candidates) {
    if (tree.working[i] != tree.mirror[i]) tree.diffs.push_back({i, tree.mirror[i], tree.working[i]});
  }
  if (tree.diffs.empty()) return tree.current;
  // New hashes come from the current version's by swapping each changed word's part, with unsigned
  // wrap-around.
  uint64_t hash = tree.versions[tree.current].hash, keyHash = tree.versions[tree.current].keyHash;
  for (const WordChange& c : tree.diffs) {
    hash += WordHash(c.index, c.after) - WordHash(c.index, c.before);
    keyHash += CountedHash(tree, c.index, c.after) - CountedHash(tree, c.index, c.before);
  }
  auto it = tree.byHash.find(hash);
  // A known hash returns that version, so two paths to an equal array share it. In both cases
  // current and the mirror stay where they were.
  if (it != tree.byHash.end()) return it->second;
  uint32_t id = static_cast<uint32_t>(tree.versions.size());
  // A new child of current, one deeper, whose changes are appended to the shared list.
  tree.versions.push_back({tree.current, tree.versions[tree.current].depth + 1, hash, keyHash,
                           static_cast<uint32_t>(tree.changes.size()), static_cast<uint32_t>(tree.diffs.size())});
  tree.changes.insert(tree.changes.end(), tree.diffs.begin(), tree.diffs.end());
  tree.byHash.emplace(hash, id);
  return id;
}

// Only the listed words are copied back from the mirror; any other word must already equal it.
void ResetWorking(VersionTree& tree, const std::vector<int32_t>& candidates) {
  for (int32_t i : candidates) tree.working[i] = tree.mirror[i];
}

// A full scan, the slow way of finding words that a candidate list would have left out.
void CompareAll(const VersionTree& tree, std::vector<int32_t>& candidates) {
  for (int32_t i = 0; i < tree.size; ++i) {
    if (tree.working[i] != tree.mirror[i]) candidates.push_back(i);
  }
}

// An estimate: the capacities of the two vectors, plus 32 bytes for each map entry; the mirror and
// the scratch vectors are left out.
int64_t VersionBytes(const VersionTree& tree) {
  return static_cast<int64_t>(tree.versions.capacity() * sizeof(Version) +
                              tree.changes.capacity() * sizeof(WordChange) + tree.byHash.size() * 32);
}

// The transposition table: buckets of four 16-byte entries, one cache line
// each, a power of two of them. An entry keeps the key, the depth, the kind
// of bound, the value and the best move; a new result takes the slot of its
// own key, else the shallowest slot of an older search, so deep entries stay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "plus/types.h"

namespace plus {

enum Bound : uint8_t { BoundNone = 0, BoundUpper = 1, BoundLower = 2, BoundExact = 3 };

struct TTEntry {
    uint64_t key;
    int16_t value;
    Square move;
    int8_t depth;
    uint8_t bound;      // Bound
    uint8_t generation; // the search that wrote it
    uint8_t unused;
};
static_assert(sizeof(TTEntry) == 16, "an entry is two words");

constexpr int BucketEntries = 4;
struct TTBucket {
    TTEntry entry[BucketEntries];
};
static_assert(sizeof(TTBucket) == 64, "a bucket is one cache line");

struct FreeBuckets {
    void operator()(TTBucket* p) const { std::free(p); }
};

// The buckets come zeroed from calloc, which for a large block maps pages
// the system zeroes on first touch: laying out or clearing the table costs
// nothing up front, and untouched pages take no memory.
struct TranspositionTable {
    std::unique_ptr<TTBucket, FreeBuckets> buckets;
    size_t count = 0;
    uint64_t mask = 0; // count - 1
    uint8_t generation = 0;
    bool used = false; // a store since the last clear
    // Where the buckets come from, zeroed (calloc's contract; a test may
    // put an allocator that refuses large blocks).
    void* (*allocate)(size_t count, size_t size) = std::calloc;
};

// The largest power of two of buckets that fits in `bytes` (at least one);
// when the system refuses that many, the largest half of it that it grants.
// Returns the bytes the table has (0: not even one bucket was granted).
size_t ResizeTable(TranspositionTable& tt, size_t bytes);
void ClearTable(TranspositionTable& tt);
size_t TableBytes(const TranspositionTable& tt);
// A new search: entries of earlier searches become the first to be replaced.
inline void NewSearch(TranspositionTable& tt) {
    ++tt.generation;
}

// The entry of `key`, or nullptr.
const TTEntry* Probe(const TranspositionTable& tt, uint64_t key);
void Store(TranspositionTable& tt, uint64_t key, Value value, Bound bound, int depth, Square move);

// Proven values are stored as distances from the node, not from the root.
Value ValueToTable(Value v, int ply);
Value ValueFromTable(Value v, int ply);

} // namespace plus

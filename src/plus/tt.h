// The transposition table: buckets of four 16-byte slots, one cache line
// each, as many as the memory holds (not only a power of two: a key's high
// half, multiplied by the count, picks its bucket). An entry keeps the key,
// the depth, the kind of bound, the value and the best move; a new result
// takes the slot of its own key, else the shallowest slot of an older
// search, so deep entries stay.
//
// The search's threads share one table without a lock: a slot is two words,
// the entry's data packed in one and the key XOR the data in the other, each
// read and written whole (relaxed atomics). A slot that two writers tore
// apart, or that a reader caught half written, no longer gives back its key
// and reads as empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "plus/types.h"

namespace plus {

enum Bound : uint8_t { BoundNone = 0, BoundUpper = 1, BoundLower = 2, BoundExact = 3 };

// An entry as the search reads it, unpacked from its slot.
struct TTEntry {
    uint64_t key;
    int16_t value;
    Square move;
    int8_t depth;
    uint8_t bound;      // Bound
    uint8_t generation; // the search that wrote it
    uint8_t unused;
};

// A slot as it lies in the table: `check` is the key XOR `data`.
struct TTSlot {
    uint64_t check;
    uint64_t data;
};
static_assert(sizeof(TTSlot) == 16, "a slot is two words");

constexpr int BucketEntries = 4;
struct TTBucket {
    TTSlot slot[BucketEntries];
};
static_assert(sizeof(TTBucket) == 64, "a bucket is one cache line");

// A block for `count` buckets of `size` bytes, not zeroed, that std::free
// lets go; nullptr when the system refuses it. The platform's large block:
// on huge pages where the system has them, which spares a probe into a
// table of tens of MiB a walk of the page tables.
void* AllocateBuckets(size_t count, size_t size);

struct FreeBuckets {
    void operator()(TTBucket* p) const { std::free(p); }
};

// The buckets come from AllocateBuckets and are zeroed page by page when the
// table is laid out (at START or a new max_memory), and cleared in place: a
// search never faults a page of the table in (on several threads of several
// engines at once, those faults stalled whole turns). A copy of the table
// shares its buckets (each search thread holds one) and keeps its own
// generation and `used` mark; resizing gives a copy buckets of its own,
// clearing zeroes the shared ones.
struct TranspositionTable {
    std::shared_ptr<TTBucket> buckets;
    size_t count = 0; // below 2^32
    uint8_t generation = 0;
    bool used = false; // a store since the last clear
    // Where the buckets come from (a block that std::free lets go; a test
    // may put an allocator that refuses large blocks).
    void* (*allocate)(size_t count, size_t size) = AllocateBuckets;
};

// As many buckets as fit in `bytes` (at least one, fewer than 2^32); when
// the system refuses that many, the largest half of it that it grants.
// Returns the bytes the table has (0: not even one bucket was granted).
size_t ResizeTable(TranspositionTable& tt, size_t bytes);
void ClearTable(TranspositionTable& tt);
size_t TableBytes(const TranspositionTable& tt);
// A new search: entries of earlier searches become the first to be replaced.
inline void NewSearch(TranspositionTable& tt) {
    ++tt.generation;
}

// The entry of `key` unpacked into `copy`, and a pointer to it; nullptr when
// the table has none.
const TTEntry* Probe(const TranspositionTable& tt, uint64_t key, TTEntry& copy);

// The bucket of `key`: its high half scaled to the count, so that any count
// of buckets takes the keys evenly.
inline size_t BucketIndex(const TranspositionTable& tt, uint64_t key) {
    return static_cast<size_t>(((key >> 32) * static_cast<uint64_t>(tt.count)) >> 32);
}

// Asks the memory for the bucket of `key` ahead of its probe: made with the
// child's key before the move (HashAfter), the move's pattern work runs
// while the line is on its way.
inline void PrefetchBucket(const TranspositionTable& tt, uint64_t key) {
    if (tt.count != 0)
        __builtin_prefetch(tt.buckets.get() + BucketIndex(tt, key));
}
void Store(TranspositionTable& tt, uint64_t key, Value value, Bound bound, int depth, Square move);

// Proven values are stored as distances from the node, not from the root.
Value ValueToTable(Value v, int ply);
Value ValueFromTable(Value v, int ply);

} // namespace plus

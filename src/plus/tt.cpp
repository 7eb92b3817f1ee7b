#include "plus/tt.h"

#include <algorithm>

namespace plus {

namespace {

TTBucket& BucketOf(TranspositionTable& tt, uint64_t key) {
    return tt.buckets.get()[static_cast<size_t>(key & tt.mask)];
}

// `count` buckets, or the largest half of it that the system grants (none
// when not even one bucket is granted).
void Allocate(TranspositionTable& tt, size_t count) {
    tt.buckets.reset();
    while (count > 0) {
        tt.buckets.reset(static_cast<TTBucket*>(tt.allocate(count, sizeof(TTBucket))));
        if (tt.buckets)
            break;
        count /= 2;
    }
    tt.count = count;
    tt.mask = tt.count > 0 ? tt.count - 1 : 0;
    tt.generation = 0;
    tt.used = false;
}

// How much a slot is worth keeping: deep entries of the current search most.
int KeepWorth(const TranspositionTable& tt, const TTEntry& e) {
    const int age = static_cast<uint8_t>(tt.generation - e.generation);
    return e.bound == BoundNone ? -1000 : e.depth - 8 * age;
}

} // namespace

size_t ResizeTable(TranspositionTable& tt, size_t bytes) {
    size_t count = 1;
    while (count <= bytes / sizeof(TTBucket) / 2)
        count *= 2;
    Allocate(tt, count);
    return TableBytes(tt);
}

void ClearTable(TranspositionTable& tt) {
    // A fresh zeroed block is cheaper than writing zeros over a used one.
    if (tt.used)
        Allocate(tt, tt.count);
    tt.generation = 0;
}

size_t TableBytes(const TranspositionTable& tt) {
    return tt.count * sizeof(TTBucket);
}

const TTEntry* Probe(const TranspositionTable& tt, uint64_t key) {
    if (tt.count == 0)
        return nullptr;
    const TTBucket& bucket = tt.buckets.get()[static_cast<size_t>(key & tt.mask)];
    for (const TTEntry& e : bucket.entry)
        if (e.key == key && e.bound != BoundNone)
            return &e;
    return nullptr;
}

void Store(TranspositionTable& tt, uint64_t key, Value value, Bound bound, int depth, Square move) {
    if (tt.count == 0)
        return;
    tt.used = true;
    TTBucket& bucket = BucketOf(tt, key);
    TTEntry* slot = &bucket.entry[0];
    for (TTEntry& e : bucket.entry) {
        if (e.key == key && e.bound != BoundNone) {
            slot = &e;
            // A shallower result of the same search keeps the deeper one,
            // unless it is exact; the move is kept when the new one has none.
            if (depth < e.depth && bound != BoundExact && e.generation == tt.generation)
                return;
            if (move == NoSquare)
                move = e.move;
            break;
        }
        if (KeepWorth(tt, e) < KeepWorth(tt, *slot))
            slot = &e;
    }
    slot->key = key;
    slot->value = static_cast<int16_t>(value);
    slot->move = move;
    slot->depth = static_cast<int8_t>(std::clamp(depth, -100, 127));
    slot->bound = bound;
    slot->generation = tt.generation;
    slot->unused = 0;
}

Value ValueToTable(Value v, int ply) {
    if (v >= ValueProven)
        return v + ply;
    if (v <= -ValueProven)
        return v - ply;
    return v;
}

Value ValueFromTable(Value v, int ply) {
    if (v >= ValueProven)
        return v - ply;
    if (v <= -ValueProven)
        return v + ply;
    return v;
}

} // namespace plus

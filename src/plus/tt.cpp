#include "plus/tt.h"

#include "common/platform.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace plus {

namespace {

TTBucket& BucketOf(const TranspositionTable& tt, uint64_t key) {
    return tt.buckets.get()[BucketIndex(tt, key)];
}

// `count` buckets, or the largest half of it that the system grants (none
// when not even one bucket is granted).
void Allocate(TranspositionTable& tt, size_t count) {
    tt.buckets.reset();
    while (count > 0) {
        tt.buckets.reset(static_cast<TTBucket*>(tt.allocate(count, sizeof(TTBucket))),
                         FreeBuckets{});
        if (tt.buckets)
            break;
        count /= 2;
    }
    tt.count = count;
    // Zero and touch every page now, while no search runs: the system maps
    // a fresh block lazily, and faulting it in from inside a search (on several
    // threads of several engines at once) stalled searches for most of
    // their turn.
    if (tt.buckets)
        std::memset(static_cast<void*>(tt.buckets.get()), 0, count * sizeof(TTBucket));
    tt.generation = 0;
    tt.used = false;
}

// Each word of a slot is read and written whole, whatever another thread
// does to the slot meanwhile.
uint64_t LoadWord(const uint64_t& word) {
    return __atomic_load_n(&word, __ATOMIC_RELAXED);
}

void StoreWord(uint64_t& word, uint64_t value) {
    __atomic_store_n(&word, value, __ATOMIC_RELAXED);
}

// The data word: value, move, depth, bound and generation, low bits first.
uint64_t Pack(const TTEntry& e) {
    return static_cast<uint64_t>(static_cast<uint16_t>(e.value)) |
           static_cast<uint64_t>(static_cast<uint16_t>(e.move)) << 16 |
           static_cast<uint64_t>(static_cast<uint8_t>(e.depth)) << 32 |
           static_cast<uint64_t>(e.bound) << 40 | static_cast<uint64_t>(e.generation) << 48;
}

TTEntry Unpack(const TTSlot& slot) {
    const uint64_t data = LoadWord(slot.data);
    TTEntry e;
    e.key = LoadWord(slot.check) ^ data;
    e.value = static_cast<int16_t>(static_cast<uint16_t>(data));
    e.move = static_cast<Square>(static_cast<uint16_t>(data >> 16));
    e.depth = static_cast<int8_t>(static_cast<uint8_t>(data >> 32));
    e.bound = static_cast<uint8_t>(data >> 40);
    e.generation = static_cast<uint8_t>(data >> 48);
    e.unused = 0;
    return e;
}

// How much a slot is worth keeping: deep entries of the current search most.
int KeepWorth(const TranspositionTable& tt, const TTEntry& e) {
    const int age = static_cast<uint8_t>(tt.generation - e.generation);
    return e.bound == BoundNone ? -1000 : e.depth - 8 * age;
}

} // namespace

void* AllocateBuckets(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    return LargeBlock(count * size);
}

size_t ResizeTable(TranspositionTable& tt, size_t bytes) {
    constexpr uint64_t MostBuckets = (uint64_t{1} << 32) - 1;
    const uint64_t fit = bytes / sizeof(TTBucket);
    Allocate(tt, static_cast<size_t>(std::clamp<uint64_t>(fit, 1, MostBuckets)));
    return TableBytes(tt);
}

void ClearTable(TranspositionTable& tt) {
    // Zeros over the block in place: its pages stay mapped, so the next
    // search faults none of them in.
    if (tt.used && tt.buckets)
        std::memset(static_cast<void*>(tt.buckets.get()), 0, tt.count * sizeof(TTBucket));
    tt.used = false;
    tt.generation = 0;
}

size_t TableBytes(const TranspositionTable& tt) {
    return tt.count * sizeof(TTBucket);
}

const TTEntry* Probe(const TranspositionTable& tt, uint64_t key, TTEntry& copy) {
    if (tt.count == 0)
        return nullptr;
    for (const TTSlot& slot : BucketOf(tt, key).slot) {
        copy = Unpack(slot);
        if (copy.key == key && copy.bound != BoundNone)
            return &copy;
    }
    return nullptr;
}

void Store(TranspositionTable& tt, uint64_t key, Value value, Bound bound, int depth, Square move) {
    if (tt.count == 0)
        return;
    tt.used = true;
    TTBucket& bucket = BucketOf(tt, key);
    TTSlot* slot = &bucket.slot[0];
    TTEntry slotEntry = Unpack(*slot);
    for (TTSlot& s : bucket.slot) {
        const TTEntry e = Unpack(s);
        if (e.key == key && e.bound != BoundNone) {
            slot = &s;
            // A shallower result of the same search keeps the deeper one,
            // unless it is exact; the move is kept when the new one has none.
            if (depth < e.depth && bound != BoundExact && e.generation == tt.generation)
                return;
            if (move == NoSquare)
                move = e.move;
            break;
        }
        if (KeepWorth(tt, e) < KeepWorth(tt, slotEntry)) {
            slot = &s;
            slotEntry = e;
        }
    }
    TTEntry entry;
    entry.key = key;
    entry.value = static_cast<int16_t>(value);
    entry.move = move;
    entry.depth = static_cast<int8_t>(std::clamp(depth, -100, 127));
    entry.bound = bound;
    entry.generation = tt.generation;
    entry.unused = 0;
    const uint64_t data = Pack(entry);
    StoreWord(slot->data, data);
    StoreWord(slot->check, key ^ data);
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

// The transposition table: store and probe, the replacement within a bucket,
// proven values kept as distances from the node, and the size taken from the
// memory limit.
#include <gtest/gtest.h>

#include <cstring>

#include "plus/tt.h"
#include "plus_fixtures.h"

namespace plus {
namespace {

TEST(PlusTable, StoreAndProbe) {
    TranspositionTable tt;
    TTEntry copy;
    ResizeTable(tt, 1 << 16);
    EXPECT_EQ(TableBytes(tt), size_t{1} << 16);
    const uint64_t key = 0x123456789ABCDEF0ull;
    EXPECT_EQ(Probe(tt, key, copy), nullptr);
    Store(tt, key, -345, BoundUpper, 7, MakeSquare(3, 4));
    const TTEntry* e = Probe(tt, key, copy);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->value, -345);
    EXPECT_EQ(e->bound, BoundUpper);
    EXPECT_EQ(e->depth, 7);
    EXPECT_EQ(e->move, MakeSquare(3, 4));
    // Another key of the same bucket (the same high half) is not this one.
    EXPECT_EQ(Probe(tt, key ^ 1, copy), nullptr);
    // A deeper result of the same key replaces it; a move-less one keeps the move.
    Store(tt, key, 12, BoundExact, 9, NoSquare);
    e = Probe(tt, key, copy);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->value, 12);
    EXPECT_EQ(e->depth, 9);
    EXPECT_EQ(e->move, MakeSquare(3, 4));
    // A shallower bound of the same search does not push it out.
    Store(tt, key, 50, BoundLower, 3, MakeSquare(1, 1));
    EXPECT_EQ(Probe(tt, key, copy)->depth, 9);
    ClearTable(tt);
    EXPECT_EQ(Probe(tt, key, copy), nullptr);
}

TEST(PlusTable, ReplacementKeepsDeepEntries) {
    TranspositionTable tt;
    TTEntry copy;
    ResizeTable(tt, 64 * 16);
    // Keys of one bucket: the same high half.
    auto key = [](uint64_t n) { return (uint64_t{5} << 60) | n << 8; };
    const int depths[BucketEntries] = {10, 2, 8, 6};
    for (int i = 0; i < BucketEntries; ++i)
        Store(tt, key(static_cast<uint64_t>(i + 1)), i, BoundExact, depths[i], NoSquare);
    Store(tt, key(9), 99, BoundExact, 4, NoSquare);
    EXPECT_NE(Probe(tt, key(9), copy), nullptr);
    EXPECT_EQ(Probe(tt, key(2), copy), nullptr) << "the shallowest entry goes";
    for (uint64_t kept : {1, 3, 4})
        EXPECT_NE(Probe(tt, key(kept), copy), nullptr) << kept;
    // In a later search the old entries give way even to a shallow one, the
    // deep ones last.
    NewSearch(tt);
    NewSearch(tt);
    Store(tt, key(10), 1, BoundLower, 1, NoSquare);
    EXPECT_NE(Probe(tt, key(10), copy), nullptr);
    EXPECT_NE(Probe(tt, key(1), copy), nullptr) << "the deepest old entry stays";
}

// A table of any count of buckets, not only a power of two: the keys spread
// over every bucket, the last included, so that a full table keeps an entry
// in every slot, and none is read or written past the end.
TEST(PlusTable, AnyCountOfBucketsIsFilled) {
    for (const size_t buckets : {size_t{1}, size_t{3}, size_t{5}, size_t{48}}) {
        SCOPED_TRACE(buckets);
        TranspositionTable tt;
        TTEntry copy;
        EXPECT_EQ(ResizeTable(tt, buckets * sizeof(TTBucket) + 10), buckets * sizeof(TTBucket));
        // As many keys as slots, each in the middle of its share of the
        // keys: four a bucket.
        const uint64_t slots = buckets * BucketEntries;
        const uint64_t step = ~uint64_t{0} / slots;
        for (uint64_t i = 0; i < slots; ++i)
            Store(tt, i * step + step / 2, static_cast<Value>(i), BoundExact, 3, NoSquare);
        for (uint64_t i = 0; i < slots; ++i) {
            const TTEntry* e = Probe(tt, i * step + step / 2, copy);
            ASSERT_NE(e, nullptr) << "key " << i << " of " << slots;
            EXPECT_EQ(e->value, static_cast<Value>(i));
        }
    }
}

// The allocator's block is not zeroed (the huge-page one is not): laying the
// table out zeroes it, so that a block handed over full of old bytes reads
// as empty, whatever its size.
void* DirtyBlock(size_t count, size_t size) {
    void* block = AllocateBuckets(count, size);
    if (block != nullptr)
        std::memset(block, 0xA5, count * size);
    return block;
}

TEST(PlusTable, ADirtyBlockIsLaidOutEmpty) {
    for (const size_t bytes : {size_t{64} << 10, size_t{5} << 20}) {
        SCOPED_TRACE(bytes);
        TranspositionTable tt;
        tt.allocate = DirtyBlock;
        ASSERT_EQ(ResizeTable(tt, bytes), bytes);
        TTEntry copy;
        // A slot of the old bytes would give back key 0 (its two words the
        // same) with a bound.
        for (const uint64_t key : {uint64_t{0}, uint64_t{12345}})
            EXPECT_EQ(Probe(tt, key, copy), nullptr) << key;
        size_t nonzero = 0;
        const auto* byte = reinterpret_cast<const unsigned char*>(tt.buckets.get());
        for (size_t i = 0; i < bytes; ++i)
            nonzero += byte[i] != 0;
        EXPECT_EQ(nonzero, 0u);
    }
}

TEST(PlusTable, ProvenValuesAreDistancesFromTheNode) {
    for (int ply : {0, 1, 17, 60}) {
        for (Value v : {WinIn(ply + 5), LossIn(ply + 4), Value{123}, Value{-77}}) {
            EXPECT_EQ(ValueFromTable(ValueToTable(v, ply), ply), v);
        }
        // A win in 5 seen from the node is the same entry at any ply.
        EXPECT_EQ(ValueToTable(WinIn(ply + 5), ply), WinIn(5));
        EXPECT_EQ(ValueFromTable(WinIn(5), ply), WinIn(ply + 5));
    }
}

TEST(PlusTable, SizeFromTheMemoryLimit) {
    constexpr int64_t MiB = int64_t{1} << 20;
    const struct {
        int64_t maxMemory;
        size_t tableBytes;
    } cases[] = {
        {0, size_t{36} << 20},          // the default, 64 MiB
        {64 * MiB, size_t{36} << 20},   // 90 % of what the rest of the process leaves
        {35 * MiB, size_t{9} << 20},    // (a table of 16 MiB went over it)
        {350000000, size_t{278} << 20}, // 350 MB
        {367001600, size_t{293} << 20}, // 350 MiB, the Gomocup limit
        {16 * MiB, size_t{1} << 20},    // the least table
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TableBytesFor(c.maxMemory), c.tableBytes) << c.maxMemory;
        // The table and the rest of the process (21 MiB at START, measured)
        // stay under the limit.
        const int64_t limit = c.maxMemory > 0 ? c.maxMemory : DefaultMaxMemory;
        if (limit >= 32 * MiB) {
            EXPECT_LE(static_cast<int64_t>(TableBytesFor(c.maxMemory)) + 21 * MiB, limit);
        }
    }
}

} // namespace
} // namespace plus

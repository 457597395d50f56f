#include "toolbox/arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "allocation_failure.h"

using toolbox::Arena;

namespace {

struct Block {
    unsigned char *bytes;
    std::size_t size;
    unsigned char fill;
};

Block Take(Arena &arena, std::size_t size, unsigned char fill) {
    auto bytes = static_cast<unsigned char *>(arena.Allocate(size));
    EXPECT_NE(bytes, nullptr);
    if (bytes)
        std::memset(bytes, fill, size);
    return {bytes, size, fill};
}

// Every block still holds what was written into it: no two blocks overlap.
void ExpectIntact(const std::vector<Block> &blocks) {
    for (const Block &block : blocks)
        for (std::size_t i = 0; i < block.size; ++i)
            ASSERT_EQ(block.bytes[i], block.fill) << "block of " << block.size << " bytes, byte " << i;
}

} // namespace

TEST(Arena, BlocksAreAlignedAndDisjointAcrossChunksAndLargeBlocks) {
    Arena arena;
    std::vector<Block> blocks;
    std::mt19937 random(5);
    for (int i = 0; i < 3000; ++i) {
        // Mostly small, now and then past the pooled sizes and past a chunk.
        std::size_t size = i % 97 == 0 ? 70000 : i % 13 == 0 ? 1500 : random() % 300;
        blocks.push_back(Take(arena, size, static_cast<unsigned char>(i)));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(blocks.back().bytes) % Arena::kAlignment, 0u);
    }
    ExpectIntact(blocks);
}

TEST(Arena, FreedBlocksAreReusedBySizeClass) {
    Arena arena;
    void *forty = arena.Allocate(40);
    void *hundred = arena.Allocate(100);
    arena.Free(forty, 40);
    arena.Free(hundred, 100);
    // Sizes that round to the same multiple of 8 share a class.
    EXPECT_EQ(arena.Allocate(97), hundred);
    EXPECT_EQ(arena.Allocate(33), forty);
    // A class with nothing freed is served from fresh space.
    void *other = arena.Allocate(40);
    EXPECT_NE(other, forty);
    EXPECT_NE(other, hundred);
}

// A long-lived owner: blocks of every pooled size come and go a million
// times, with about a thousand alive at once.  After the first rounds the
// arena takes nothing more from the heap, however long it goes on.
TEST(Arena, PooledChurnTakesNoChunkOnceWarm) {
    Arena arena;
    std::mt19937 random(3);
    std::vector<Block> alive;
    auto cycle = [&](int rounds) {
        for (int i = 0; i < rounds; ++i) {
            alive.push_back(Take(arena, 1 + random() % Arena::kLargestPooled, 7));
            if (alive.size() > 1000) {
                std::size_t victim = random() % alive.size();
                arena.Free(alive[victim].bytes, alive[victim].size);
                alive[victim] = alive.back();
                alive.pop_back();
            }
        }
    };
    cycle(200000);
    toolbox::FailAllocationAt(0);
    cycle(1000000);
    // Each class holds at most its peak number of blocks alive; the peaks
    // of a random churn settle long before a million rounds.
    EXPECT_LE(toolbox::AllocationsSinceArmed(), 2);
    ExpectIntact(alive);
}

TEST(Arena, GrowthThatFailsGivesNullAndLeavesTheArenaUsable) {
    ForEachFailingAllocation([] {
        Arena arena;
        std::vector<Block> blocks;
        for (std::size_t size : {10u, 900u, 3000u, 200u, 70000u}) {
            auto bytes = static_cast<unsigned char *>(arena.Allocate(size));
            if (!bytes) {
                // The failure was this request's growth: a retry succeeds.
                bytes = static_cast<unsigned char *>(arena.Allocate(size));
                ASSERT_NE(bytes, nullptr);
            }
            std::memset(bytes, static_cast<int>(size), size);
            blocks.push_back({bytes, size, static_cast<unsigned char>(size)});
        }
        ExpectIntact(blocks);
    });
}

TEST(Arena, CopiesTextsAndReleasesEverythingAtOnce) {
    Arena arena;
    char *copy = arena.CopyText("settings and more", 8);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "settings");
    for (int i = 0; i < 1000; ++i) {
        void *block = arena.Allocate(i % 3 ? 24 : 5000);
        ASSERT_NE(block, nullptr);
        if (i % 2)
            arena.Free(block, i % 3 ? 24 : 5000); // large ones go back to the heap at once
    }
    arena.ReleaseAll(); // LeakSanitizer sees anything left behind
    EXPECT_STREQ(arena.CopyText("again", 5), "again");
}

#if defined(__SANITIZE_ADDRESS__)
TEST(ArenaDeathTest, AFreedBlockCannotBeRead) {
    Arena arena;
    auto text = static_cast<char *>(arena.Allocate(32));
    std::strcpy(text, "a freed tag");
    arena.Free(text, 32);
    EXPECT_DEATH(
        {
            volatile char c = text[12];
            (void)c;
        },
        "use-after-poison");
}

TEST(ArenaDeathTest, AWritePastABlockIsCaught) {
    Arena arena;
    auto text = static_cast<char *>(arena.Allocate(13));
    arena.Allocate(13);
    // Reported as poisoned, or, when the block ends inside an 8-byte
    // granule of the shadow memory, as a bad access to that granule.
    EXPECT_DEATH(text[13] = 'x', "use-after-poison|unknown-crash");
}
#endif

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/ObjectPool.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

struct Small : Component {
    DINO_COMPONENT(Small, Component)
    int value = 7;
};
struct Big : Component {
    DINO_COMPONENT(Big, Component)
    char payload[4096] = {};
};

} // namespace

// Objects of one type come side by side, a destroyed one's room is used again, objects too big
// for the pools still work, and every object is built and destroyed as usual.
TEST(ObjectPoolTest, ObjectsOfOneSizeLieSideBySideAndRoomIsReused) {
    // Rooms freed by tests run before this one in the same process are used first.
    std::vector<std::unique_ptr<Small>> fillers;
    for (int i = 0; i < 4096; ++i)
        fillers.push_back(std::make_unique<Small>());
    std::vector<std::unique_ptr<Small>> smalls;
    for (int i = 0; i < 64; ++i)
        smalls.push_back(std::make_unique<Small>());
    for (auto& s : smalls)
        EXPECT_EQ(s->value, 7);
    if (object_pool::Pooling()) {
        int adjacent = 0;
        for (size_t i = 1; i < smalls.size(); ++i)
            if (reinterpret_cast<uintptr_t>(smalls[i].get()) -
                    reinterpret_cast<uintptr_t>(smalls[i - 1].get()) ==
                (sizeof(Small) + 15) / 16 * 16)
                ++adjacent;
        EXPECT_GE(adjacent, 60); // a block boundary may fall in between
        Small* freed = smalls[10].get();
        smalls[10].reset();
        auto again = std::make_unique<Small>();
        EXPECT_EQ(again.get(), freed);
        EXPECT_EQ(again->value, 7);
    }
    auto big = std::make_unique<Big>();
    big->payload[4095] = 1;
    EXPECT_EQ(big->payload[4095], 1);
    const size_t reserved = object_pool::ReservedBytes();
    smalls.clear();
    EXPECT_EQ(object_pool::ReservedBytes(), reserved); // kept for the next objects
}

#include "engine/render/GroundMarks.h"

#include <map>

#include "engine/core/Time.h"

namespace engine::GroundMarks {

namespace {
struct Laid {
    std::vector<GroundMark> marks;
    long frame = 0;
};
std::map<const World*, Laid>& All() {
    static std::map<const World*, Laid> all;
    return all;
}
} // namespace

void Set(const World& world, std::vector<GroundMark> marks) {
    if (marks.empty()) {
        Clear(world);
        return;
    }
    All()[&world] = {std::move(marks), Time::frameCount()};
}

void Clear(const World& world) {
    All().erase(&world);
}

const std::vector<GroundMark>* Of(const World& world) {
    auto it = All().find(&world);
    if (it == All().end() || Time::frameCount() - it->second.frame > 1) return nullptr;
    return &it->second.marks;
}

} // namespace engine::GroundMarks

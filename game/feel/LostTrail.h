#pragma once
// LostTrail: the health just lost, shown behind a bar's fill. It holds a moment after a blow,
// then runs down to the fill; a heal leaves nothing lost to show. Stepped on real time, so a
// hit-stop or a slow-motion look leaves it as the eye sees it.
#include <algorithm>

namespace Morvane {

struct LostTrail {
    float hold;  // seconds it holds after a blow
    float speed; // share of the bar it runs down per second
    float amount = 1;
    float holdLeft = 0;

    void Reset(float fill) {
        amount = fill;
        holdLeft = 0;
    }
    void Blow() { holdLeft = hold; }
    void Step(float fill, float dt) {
        if (amount < fill)
            amount = fill;
        else if (holdLeft > 0)
            holdLeft -= dt;
        else
            amount = std::max(fill, amount - speed * dt);
    }
};

} // namespace Morvane

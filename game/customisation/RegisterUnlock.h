#pragma once

namespace Morvane {

// The unlock track, its win screen, the A/B sample components and the boss progress track.
void RegisterUnlockComponents();

} // namespace Morvane

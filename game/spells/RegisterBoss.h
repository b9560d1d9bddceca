#pragma once

namespace Morvane {

// The boss, its attacks, the projectiles and the preview-then-strike attacks.
void RegisterBossComponents();

} // namespace Morvane

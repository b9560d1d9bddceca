#pragma once

namespace Morvane {

// Humans, pickups, eggs, life bars and the small level markers.
void RegisterActorComponents();

} // namespace Morvane

#pragma once
namespace Morvane {
// Registers every game component type with the engine's registry (names, factories,
// execution order, driver operations). Called once at start-up.
void RegisterGameComponents();
} // namespace Morvane

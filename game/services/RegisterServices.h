#pragma once
namespace Morvane {
// Registers the frame services' component types (sound, haptics, ads, settings, counters).
void RegisterServicesComponents();
} // namespace Morvane

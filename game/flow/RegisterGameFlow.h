#pragma once
namespace Morvane {
// The game flow's components (progress store, level loader, state machine, level, screens,
// camera) and the joystick, cooldown button and clock widgets.
void RegisterGameFlowComponents();
} // namespace Morvane

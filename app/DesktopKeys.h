#pragma once
// The desktop build's keys, worked off after the input of each frame and before the game's
// updates:
// - W A S D and the arrows steer: while the in-game joystick shows and no finger drags it,
//   they raise its moves as a drag towards that side would, so the user's dinosaur hears one
//   kind of steering whatever drives it;
// - Escape presses the back, close or decline button in view (the topmost dialog's first);
// - Space and Shift press the first and the second spell button.
// A button is pressed only when a tap at its centre would reach it, so keys never press what
// the player cannot see or is covered by a dialog. Nothing happens while the text field of an
// on-screen keyboard request has the keys.
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace engine {
class UiSystem;
}
namespace Morvane {
class UiJoystick;
}

namespace app {

class DesktopKeys final : public engine::Subsystem {
public:
    DesktopKeys(engine::World& world, engine::UiSystem& ui) : _world(world), _ui(ui) {}

    void PreUpdate() override;

    // The steering direction the held keys give (x right, y up; length 1, or 0 for none).
    static engine::Vec2 HeldDirection();

private:
    void Steer(engine::Vec2 direction);
    void PressBackButton();
    bool PressIfInView(const std::string& name);
    Morvane::UiJoystick* Joystick();

    engine::World& _world;
    engine::UiSystem& _ui;
    engine::Ref<Morvane::UiJoystick> _joystick;
    bool _steering = false;
};

} // namespace app

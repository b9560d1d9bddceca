#pragma once
// ButtonCooldown: after a press the button stays disabled for `_cooldown` seconds while its
// fill images sweep from empty to full and its "transparent" images are dimmed; its seconds
// text counts the whole seconds left (empty when ready).
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/flow/Game.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class ButtonCooldown : public MVBehaviour {
public:
    DINO_COMPONENT(ButtonCooldown, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    // The dimmed images show at 1 / DIM of their alpha during the cooldown.
    static constexpr float DIM = 1.5f;

    void OnClickCooldown();
    void ResetCooldown(Game::States state);
    void SetCooldown(float cd) { _cooldown = cd; }

    float cooldown() const { return _cooldown; }
    float time() const { return _time; }
    bool coolingDown() const { return _coolingDown; }
    engine::Button* button() const { return _button.get(); }

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void SetFills(float amount);
    void ScaleAlpha(float factor);

    float _cooldown = 5;
    bool _resetOnStateChange = true;
    std::vector<engine::Ref<engine::Image>> _imagesFill;
    std::vector<engine::Ref<engine::Image>> _imagesTransparent;
    engine::Ref<engine::Button> _button;
    engine::Ref<engine::Text> _seconds;
    void ShowSeconds();
    float _time = 0;
    bool _coolingDown = false;
};

} // namespace Morvane

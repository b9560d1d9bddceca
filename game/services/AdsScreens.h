#pragma once
// The local ads mediation's screens, drawn with the game's own widgets (content/UI):
// AdsPlaceholder stands in for a full-screen placement (a countdown and a close button; the
// reward is earned when the countdown ends), ConsentDialog asks for the advertising consent.
// Both count real time: the game is frozen while a placement is on screen.
#include <functional>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class AdsPlaceholder : public MVBehaviour {
public:
    static constexpr const char* TYPE_NAME = "AdsPlaceholder";
    const char* TypeName() const override { return TYPE_NAME; }
    void Describe(engine::FieldVisitor& v) override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

    engine::Ref<engine::Text> tTitle;
    engine::Ref<engine::Text> tCountdown;
    engine::Ref<engine::Button> bClose;
    // Seconds left before the reward is earned.
    float countdown = 5.f;

    // Called once when the countdown ends, then once when the screen is closed.
    std::function<void()> onReward;
    std::function<void()> onClosed;

    void Begin(float seconds);
    void Start() override;
    void Update() override;
    // The close button: ends the placement (with or without its reward) and removes the screen.
    void Close();
    bool rewarded() const { return _rewarded; }

private:
    void ShowCountdown();
    bool _rewarded = false;
    bool _closed = false;
};

class ConsentDialog : public MVBehaviour {
public:
    static constexpr const char* TYPE_NAME = "ConsentDialog";
    const char* TypeName() const override { return TYPE_NAME; }
    void Describe(engine::FieldVisitor& v) override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

    engine::Ref<engine::Text> tMessage;
    engine::Ref<engine::Button> bAccept;
    engine::Ref<engine::Button> bDecline;

    // The answer: true when the user accepted.
    std::function<void(bool)> onAnswer;

    void Start() override;
    void Answer(bool accepted);

private:
    bool _answered = false;
};

} // namespace Morvane

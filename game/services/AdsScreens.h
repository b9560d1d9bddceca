#pragma once
// The local ads mediation's screens, drawn with the game's own widgets (content/UI):
// AdsPlaceholder shows the stand-in's full-screen placement (its countdown, then the close
// button; the reward is earned when the countdown ends), ConsentDialog asks for the
// advertising consent.
#include <functional>

#include "engine/platform/LocalAdsService.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class AdsPlaceholder : public MVBehaviour {
public:
    DINO_COMPONENT(AdsPlaceholder, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    engine::Ref<engine::Text> tTitle;
    engine::Ref<engine::Text> tCountdown;
    engine::Ref<engine::Button> bClose;

    // The service whose placement this screen shows (not owned; it outlives the screen).
    engine::LocalAdsService* service = nullptr;

    void Start() override;
    void Update() override;
    // The close button: ends the placement (the service ignores it until it may close).
    void Close();

private:
    void Refresh();
};

class ConsentDialog : public MVBehaviour {
public:
    DINO_COMPONENT(ConsentDialog, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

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

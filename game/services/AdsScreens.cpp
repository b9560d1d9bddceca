#include "game/services/AdsScreens.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace Morvane {

void AdsPlaceholder::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("tTitle", tTitle);
    v.Field("tCountdown", tCountdown);
    v.Field("bClose", bClose);
    v.Field("countdown", countdown);
}

void AdsPlaceholder::Begin(float seconds) {
    countdown = seconds;
    _rewarded = false;
    _closed = false;
    ShowCountdown();
}

void AdsPlaceholder::Start() {
    MVBehaviour::Start();
    if (bClose) bClose->onClick.AddListener(this, [this] { Close(); });
    ShowCountdown();
}

void AdsPlaceholder::Update() {
    MVBehaviour::Update();
    if (_rewarded || _closed) return;
    // Real time: the game's own clock stands still behind a placement.
    countdown -= engine::Time::unscaledDeltaTime();
    if (countdown <= 0.f) {
        countdown = 0.f;
        _rewarded = true;
        if (onReward) onReward();
    }
    ShowCountdown();
}

void AdsPlaceholder::ShowCountdown() {
    if (!tCountdown) return;
    tCountdown->text = _rewarded ? "REWARD EARNED" : std::to_string(int(std::ceil(std::max(countdown, 0.f))));
}

void AdsPlaceholder::Close() {
    if (_closed) return;
    _closed = true;
    auto closed = std::move(onClosed);
    engine::Destroy(gameObject());
    if (closed) closed();
}

void ConsentDialog::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("tMessage", tMessage);
    v.Field("bAccept", bAccept);
    v.Field("bDecline", bDecline);
}

void ConsentDialog::Start() {
    MVBehaviour::Start();
    if (bAccept) bAccept->onClick.AddListener(this, [this] { Answer(true); });
    if (bDecline) bDecline->onClick.AddListener(this, [this] { Answer(false); });
}

void ConsentDialog::Answer(bool accepted) {
    if (_answered) return;
    _answered = true;
    auto answer = std::move(onAnswer);
    engine::Destroy(gameObject());
    if (answer) answer(accepted);
}

} // namespace Morvane

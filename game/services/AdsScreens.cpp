#include "game/services/AdsScreens.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Services.h"
#include "game/services/MvTranslatedText.h"

namespace Morvane {

void AdsPlaceholder::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("tTitle", tTitle);
    v.Field("tCountdown", tCountdown);
    v.Field("bClose", bClose);
}

void AdsPlaceholder::Start() {
    MVBehaviour::Start();
    if (bClose) bClose->onClick.AddListener(this, [this] { Close(); });
    MvTranslatedText::Show(tTitle.get(), "AD_TITLE");
    Refresh();
}

void AdsPlaceholder::Update() {
    MVBehaviour::Update();
    Refresh();
}

void AdsPlaceholder::Refresh() {
    // The service may have been replaced (a test's platform gone): then there is nothing to show.
    if (!service || static_cast<engine::AdsService*>(service) != &engine::Services::Ads()) return;
    const engine::AdPlaceholder& p = service->placeholder();
    engine::TranslationService& translation = engine::Services::Translation();
    if (tCountdown) {
        if (p.rewardGranted) {
            tCountdown->text = translation.Translate("AD_REWARD_EARNED");
        } else {
            std::string seconds = std::to_string(int(std::ceil(std::max(p.secondsLeft, 0.f))));
            tCountdown->text = translation.Translate("AD_REWARD_IN", {seconds});
        }
    }
    if (bClose) bClose->gameObject()->SetActive(service->CanClose());
}

void AdsPlaceholder::Close() {
    if (service && static_cast<engine::AdsService*>(service) == &engine::Services::Ads()) service->Close();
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
    // A second click can arrive before the dialog is gone; only the first answer counts.
    if (_answered) return;
    _answered = true;
    // Moved to a local first, so the callback no longer depends on the dialog being destroyed.
    auto answer = std::move(onAnswer);
    engine::Destroy(gameObject());
    if (answer) answer(accepted);
}

} // namespace Morvane

#pragma once
// LoseSummary: what the lose screen tells the player beside its Retry button. The level they
// were on, how many of its enemies they defeated, the unlock track's next part with its bar at
// the progress they keep (a loss takes nothing away), and a tip that changes from one loss to
// the next. It lays the screen out on each showing: the title drops in and bounces, the card
// pops up with a whoosh, the kill bar fills with a tick for each kill, red creeps in from the
// screen's edges, and Retry's arrow turns once before the button breathes so the eye finds it.
// Real time throughout.
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class LoseSummary : public MVBehaviour {
public:
    DINO_COMPONENT(LoseSummary, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    engine::Ref<engine::Transform> title;
    engine::Ref<engine::Text> levelLabel;
    engine::Ref<engine::Transform> card;
    engine::Ref<engine::Text> killsText;
    engine::Ref<engine::Image> killsFill;
    engine::Ref<engine::GameObject> progressRow;
    engine::Ref<engine::Image> picture;
    engine::Ref<engine::Image> progressFill;
    engine::Ref<engine::Text> progressText;
    engine::Ref<engine::GameObject> allUnlocked;
    engine::Ref<engine::Text> tipText;
    engine::Ref<engine::Transform> retry;
    engine::Ref<engine::Image> retryGlow;
    engine::Ref<engine::Transform> retryIcon;
    // The red edges of the screen, fading in.
    engine::Ref<engine::Image> vignette;

    void OnEnable() override;
    void OnDisable() override;

    // The tips, all true of this game; a boss level adds the one about its warnings.
    static std::vector<std::string> TipKeys(bool bossLevel);
    // The tip of the `shown`-th loss of this run on `level`: consecutive losses differ, and a
    // boss level's first one is about its warnings.
    static std::string TipFor(int level, int shown, bool bossLevel);

    // Shows the tip of that key in place of the one chosen.
    void ShowTip(const std::string& key);
    const std::string& tipKey() const { return _tipKey; }
    int kills() const { return _kills; }
    int enemies() const { return _enemies; }

private:
    void ShowLevel();
    void ShowKills();
    void ShowProgress();
    void ChooseTip();
    void Animate();
    void AnimateKills();
    void AnimateRetry();
    void StopAnimations();

    std::string _tipKey;
    int _kills = 0, _enemies = 0;
    int _shown = 0;
    float _titleY = 0;
    bool _titleYKnown = false;
    float _vignetteAlpha = 1;
    bool _vignetteKnown = false;
};

} // namespace Morvane

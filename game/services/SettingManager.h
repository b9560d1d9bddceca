#pragma once
// SettingManager: the frame's settings panel, opened from the home screen: sound effects,
// music, vibration and screen shake switches, the language, "high quality" (where the platform caps the
// screen's pixel density), the privacy (consent) dialog and the version
// label, whose double press opens the ads mediation's debugging screen.
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/frame/BaseManager.h"

namespace Morvane {

class SettingManager : public BaseManager {
public:
    DINO_COMPONENT(SettingManager, BaseManager)
    void Describe(engine::FieldVisitor& v) override;

    static const engine::Color COLOR_ON;
    static const engine::Color COLOR_OFF;
    // The track of a setting's switch, on and off.
    static const engine::Color SWITCH_ON;
    static const engine::Color SWITCH_OFF;
    // Two presses on the version label closer than this (game time) open the debugging screen.
    static constexpr float VERSION_DOUBLE_PRESS = 0.3f;

    engine::Ref<engine::GameObject> content;
    engine::Ref<engine::Button> bClose;
    engine::Ref<engine::Button> bCloseBlackBG;
    engine::Ref<engine::Button> bDataPrivacy;
    engine::Ref<engine::Button> bSoundEffect;
    engine::Ref<engine::Button> bSoundMusic;
    engine::Ref<engine::Button> bVibration;
    engine::Ref<engine::Button> bShake;
    engine::Ref<engine::Button> bHighQuality;
    engine::Ref<engine::GameObject> panelBts;
    engine::Ref<engine::Button> bLang;
    engine::Ref<engine::Text> tVersion;
    engine::Ref<engine::Button> bVersion;

    void Awake() override;
    void Start() override;
    void OnDestroyNotQuitting() override;

    void Show();
    // Colours each enabled setting button by its setting.
    void RefreshButtons();

    // How many times the debugging screen was asked for (inspection and tests).
    int debuggerOpenCount() const { return _debuggerOpenCount; }

private:
    void OnVersionPressed();
    void ShowLanguage();
    void NextLanguage();
    static void SetShown(engine::Button* b, bool on);
    static bool IsShown(engine::Button* b);
    static void Paint(engine::Button* b, bool on);
    static void PaintSwitch(engine::Transform& row, bool on);

    float _versionLastClick = -1000.f;
    int _debuggerOpenCount = 0;
};

} // namespace Morvane

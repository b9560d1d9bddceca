#include "game/services/SettingManager.h"

#include <cmath>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/platform/Services.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/frame/MVConfig.h"
#include "game/frame/MVManager.h"
#include "game/services/AdsManager.h"
#include "game/services/MVDataManager.h"
#include "game/services/MvTranslatedText.h"
#include "game/services/SoundManager.h"
#include "game/services/VibrationManager.h"

namespace Morvane {

const engine::Color SettingManager::COLOR_ON{1.f, 1.f, 1.f, 1.f};
const engine::Color SettingManager::COLOR_OFF{0.7f, 0.7f, 0.7f, 1.f};
const engine::Color SettingManager::SWITCH_ON{0.30f, 0.78f, 0.42f, 1.f};
const engine::Color SettingManager::SWITCH_OFF{0.42f, 0.45f, 0.52f, 1.f};

void SettingManager::Describe(engine::FieldVisitor& v) {
    BaseManager::Describe(v);
    v.Field("content", content);
    v.Field("bClose", bClose);
    v.Field("bCloseBlackBG", bCloseBlackBG);
    v.Field("bDataPrivacy", bDataPrivacy);
    v.Field("bSoundEffect", bSoundEffect);
    v.Field("bSoundMusic", bSoundMusic);
    v.Field("bVibration", bVibration);
    v.Field("bShake", bShake);
    v.Field("bHighQuality", bHighQuality);
    v.Field("panelBts", panelBts);
    v.Field("bLang", bLang);
    v.Field("tVersion", tVersion);
    v.Field("bVersion", bVersion);
    v.Field("_versionLastClick", _versionLastClick);
}

// A null button is accepted, so a panel layout may leave any of them out.
void SettingManager::SetShown(engine::Button* b, bool on) {
    if (b) b->gameObject()->SetActive(on);
}

// Reads the button's own active flag rather than that of its parents, so a button still counts
// while the panel around it is hidden.
bool SettingManager::IsShown(engine::Button* b) {
    return b && b->gameObject()->activeSelf();
}

void SettingManager::Paint(engine::Button* b, bool on) {
    if (!b) return;
    if (b->transform()->Find("Switch")) {
        PaintSwitch(*b->transform(), on);
        return;
    }
    auto* g = b->targetGraphic ? b->targetGraphic.get() : b->gameObject()->GetComponent<engine::Graphic>();
    if (g) g->color = on ? COLOR_ON : COLOR_OFF;
}

// An on/off switch: a green track with the knob on the right, or a grey one with the knob
// on the left; the row's "State" text says "On" or "Off".
void SettingManager::PaintSwitch(engine::Transform& row, bool on) {
    if (engine::Transform* sw = row.Find("Switch")) {
        if (auto* track = sw->gameObject()->GetComponent<engine::Image>())
            track->color = on ? SWITCH_ON : SWITCH_OFF;
        if (engine::Transform* knob = sw->Find("Knob"))
            if (auto* rt = knob->gameObject()->GetComponent<engine::RectTransform>())
                rt->anchoredPosition.x = (on ? 1.f : -1.f) * std::abs(rt->anchoredPosition.x);
    }
    if (engine::Transform* state = row.Find("State"))
        MvTranslatedText::Show(state->gameObject()->GetComponent<engine::Text>(), on ? "ON" : "OFF");
}

void SettingManager::Awake() {
    BaseManager::Awake();
    // Landscape screens keep the panel's height in view; portrait ones its width.
    if (auto* canvas = gameObject()->GetComponentInParent<engine::Canvas>())
        canvas->matchWidthOrHeight = engine::Screen::width() > engine::Screen::height() ? 0.69f : 0.f;
    if (MVManager* hub = mvManager()) hub->settingManager = this;

    const MVConfig& config = MVConfig::Current();
    SetShown(bSoundEffect.get(), config.SoundEffect());
    SetShown(bSoundMusic.get(), config.SoundMusic());
    SetShown(bVibration.get(), config.Vibration());
    SetShown(bLang.get(), false);
    SetShown(bHighQuality.get(), engine::Screen::highQualityOffered());

    if (tVersion) {
        std::string label = "v" + config.versionLabel + "  sdk" + MVConfig::VERSION;
        MVDataManager* data = mvManager() ? mvManager()->GetDataManager() : nullptr;
        if (data && data->HasPlayerSample()) label += " (" + data->GetPlayerSample() + ")";
        tVersion->text = label;
    }
    if (bVersion) bVersion->onClick.AddListener(this, [this] { OnVersionPressed(); });
}

void SettingManager::OnVersionPressed() {
    float now = engine::Time::time();
    // Compares with the previous press only. Every press renews the stored time, so a slow press
    // opens nothing but can serve as the first half of the next pair.
    if (now - _versionLastClick < VERSION_DOUBLE_PRESS) {
        ++_debuggerOpenCount;
        if (AdsManager* ads = mvManager() ? mvManager()->GetAdsManager() : nullptr)
            ads->ShowMediationDebugger();
    }
    _versionLastClick = now;
}

void SettingManager::ShowLanguage() {
    if (!bLang) return;
    engine::TranslationService& translation = engine::Services::Translation();
    const std::string& code = translation.requestedLanguage();
    const engine::Language* language = translation.Find(code);
    // The flag picture when there is one, and the language's own name beside it (its code
    // while the language's glyphs are still on their way).
    engine::Transform* flagChild = bLang->transform()->Find("Flag");
    engine::GameObject* flag = flagChild ? flagChild->gameObject() : bLang->gameObject();
    auto* image = flag->GetComponent<engine::Image>();
    if (image && language && engine::Resources::FindFile(language->flag, {".png", ".jpg"}))
        image->sprite = engine::AssetPath{language->flag};
    if (auto* label = bLang->gameObject()->GetComponentInChildren<engine::Text>(true))
        label->text = language && code == translation.currentLanguage() ? language->name : code;
}

void SettingManager::OnDestroyNotQuitting() {
    BaseManager::OnDestroyNotQuitting();
    engine::Services::Translation().onLanguageChanged.RemoveListeners(this);
}

void SettingManager::NextLanguage() {
    std::string code = engine::Services::Translation().NextLanguage();
    // The choice is saved so that Start can restore it on the next run; without a data manager it
    // lasts for this run only.
    if (MVDataManager* data = mvManager() ? mvManager()->GetDataManager() : nullptr) data->SetLanguage(code);
    ShowLanguage();
}

void SettingManager::Start() {
    BaseManager::Start();
    engine::TranslationService& translation = engine::Services::Translation();
    // The stored choice wins over the default language.
    if (MVDataManager* data = mvManager() ? mvManager()->GetDataManager() : nullptr;
        data && data->HasLanguage())
        translation.SetLanguage(data->GetLanguage());
    if (translation.LanguageCount() > 1 && bLang) {
        SetShown(bLang.get(), true);
        ShowLanguage();
        bLang->onClick.AddListener(this, [this] { NextLanguage(); });
        translation.onLanguageChanged.AddListener(this, [this](const std::string&) { ShowLanguage(); });
    }
    if (panelBts) {
        bool any = IsShown(bSoundEffect.get()) || IsShown(bSoundMusic.get()) || IsShown(bVibration.get()) ||
                   IsShown(bShake.get()) || IsShown(bLang.get());
        panelBts->SetActive(any);
    }
    auto close = [this] {
        if (content) content->SetActive(false);
    };
    if (bClose) bClose->onClick.AddListener(this, close);
    if (bCloseBlackBG) bCloseBlackBG->onClick.AddListener(this, close);
    if (bDataPrivacy)
        bDataPrivacy->onClick.AddListener(this, [this] {
            if (AdsManager* ads = mvManager() ? mvManager()->GetAdsManager() : nullptr) ads->DisplayGDPR();
        });
    if (bSoundEffect)
        bSoundEffect->onClick.AddListener(this, [this] {
            if (MVDataManager* data = mvManager() ? mvManager()->GetDataManager() : nullptr)
                data->ToggleSoundEffect();
            RefreshButtons();
        });
    if (bSoundMusic)
        bSoundMusic->onClick.AddListener(this, [this] {
            MVManager* hub = mvManager();
            if (MVDataManager* data = hub ? hub->GetDataManager() : nullptr) data->ToggleSoundMusic();
            if (SoundManager* sound = hub ? hub->GetSoundManager() : nullptr) sound->CheckStartStopMusic();
            RefreshButtons();
        });
    if (bVibration)
        bVibration->onClick.AddListener(this, [this] {
            MVManager* hub = mvManager();
            if (MVDataManager* data = hub ? hub->GetDataManager() : nullptr) data->ToggleVibration();
            if (VibrationManager* vib = hub ? hub->GetVibrationManager() : nullptr)
                vib->LightImpact(0.03f, "");
            RefreshButtons();
        });
    if (bShake)
        bShake->onClick.AddListener(this, [this] {
            if (MVDataManager* data = mvManager() ? mvManager()->GetDataManager() : nullptr)
                data->ToggleShake();
            RefreshButtons();
        });
    if (bHighQuality)
        bHighQuality->onClick.AddListener(this, [this] {
            if (MVDataManager* data = mvManager() ? mvManager()->GetDataManager() : nullptr)
                data->ToggleHighQuality();
            RefreshButtons();
        });
    RefreshButtons();
}

void SettingManager::Show() {
    // The platform may learn its screen's density after the panel was made.
    SetShown(bHighQuality.get(), engine::Screen::highQualityOffered());
    RefreshButtons();
    if (content) content->SetActive(true);
}

void SettingManager::RefreshButtons() {
    MVDataManager* data = mvManager() ? mvManager()->GetDataManager() : nullptr;
    if (!data) return;
    const MVConfig& config = MVConfig::Current();
    if (config.SoundEffect()) Paint(bSoundEffect.get(), data->GetSoundEffect());
    if (config.SoundMusic()) Paint(bSoundMusic.get(), data->GetSoundMusic());
    if (config.Vibration()) Paint(bVibration.get(), data->GetVibration());
    Paint(bShake.get(), data->GetShake());
    Paint(bHighQuality.get(), data->GetHighQuality());
}

} // namespace Morvane

/*
 * Gives the game plain functions for reaching services and components whose headers may or may not
 * be in the build. Header checks set a macro for each optional service, and the public functions
 * compile their call to it only under that macro. The call then goes through a Try helper that
 * checks the expected signature at compile time and a null pointer at run time. When either check
 * fails, the public function takes its fallback: silence, a default value, a warning or running
 * the follow-up directly.
 */
#include "game/game/Bridges.h"

#include <utility>

#include "engine/assets/Registry.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/frame/MVBehaviour.h"
#include "game/frame/MVManager.h"

#if __has_include("engine/platform/Services.h")
#include "engine/platform/Services.h"
#define DINO_HAS_PLATFORM 1
#endif
#if __has_include("game/services/SoundManager.h")
#include "game/services/SoundManager.h"
#define DINO_HAS_SOUND 1
#endif
#if __has_include("game/services/AdsManager.h")
#include "game/services/AdsManager.h"
#define DINO_HAS_ADS 1
#endif
#if __has_include("game/frame/SettingManager.h")
#include "game/frame/SettingManager.h"
#define DINO_HAS_SETTINGS 1
#elif __has_include("game/services/SettingManager.h")
#include "game/services/SettingManager.h"
// Both header locations set the same macro, so the code below need not know which one was found.
#define DINO_HAS_SETTINGS 1
#endif
#if __has_include("game/game/UI_BossProgress.h")
#include "game/game/UI_BossProgress.h"
#define DINO_HAS_BOSS_TRACK 1
#endif
#if __has_include("game/combat/Player.h")
#include "game/combat/Player.h"
#define DINO_HAS_PLAYER 1
#endif
#if __has_include("game/spells/Spell.h")
#include "game/spells/Spell.h"
#define DINO_HAS_SPELL 1
#endif

namespace Morvane::bridge {

namespace {

MVManager* Hub() {
    return MVManager::instance.get();
}

// Each helper below is a template so that a signature that does not match simply falls back
// instead of breaking the build.
template <class S>
bool TryPlayEffect(S* s, const std::string& song, float volume, const std::string& key, float delta) {
    // The test depends on the template parameter, so a mismatch discards this block instead of
    // failing to compile. False tells the caller that nothing was played, whether from a mismatch
    // or a null service.
    if constexpr (requires { s->PlayEffect(song, volume, key, delta); }) {
        if (!s) return false;
        s->PlayEffect(song, volume, key, delta);
        return true;
    }
    return false;
}

template <class A> bool TryInterstitial(A* ads, std::function<void()>& action, float delay, bool force) {
    // The action is taken by reference and left untouched on failure, so the caller can still run
    // it. After a true result it belongs to the service and must not be run again.
    if constexpr (requires { ads->ShowInterstitial(action, delay, force); }) {
        if (!ads) return false;
        ads->ShowInterstitial(action, delay, force);
        return true;
    }
    return false;
}

template <class A> bool TryAdOnScreen(A* ads, bool& out) {
    if constexpr (requires { bool(ads->IsInterstitialOrRewardedVisible()); }) {
        if (!ads) return false;
        // Written only on success; otherwise the caller's initial value stands.
        out = ads->IsInterstitialOrRewardedVisible();
        return true;
    }
    return false;
}

template <class H> void TryGameStarted(H* hub, int level) {
    if (!hub) return;
    if constexpr (requires { hub->OnGameStarted(level); })
        hub->OnGameStarted(level);
    else
        hub->GameStart(level);
}

template <class H> void TryGameFinished(H* hub, int level, bool won) {
    if (!hub) return;
    // This form carries no level, since the hub uses the one it stored at the start; the other
    // form passes it on.
    if constexpr (requires { hub->OnGameFinished(won, 0); })
        hub->OnGameFinished(won, 0);
    else
        hub->GameFinish(level, won);
}

template <class P> bool TryIsGiant(P* p) {
    if (!p) return false;
    // Accepts IsGiant as either a method or a data member; a type with neither counts as not
    // giant.
    if constexpr (requires { bool(p->IsGiant()); })
        return p->IsGiant();
    else if constexpr (requires { bool(p->IsGiant); })
        return p->IsGiant;
    return false;
}

template <class B> void TryShowProgress(B* track, bool show) {
    if constexpr (requires { track->ShowProgress(show); })
        if (track) track->ShowProgress(show);
}

template <class S> bool TryShow(S* panel) {
    if constexpr (requires { panel->Show(); }) {
        if (!panel) return false;
        panel->Show();
        return true;
    }
    return false;
}

template <class S> engine::AssetPath TrySprite(S* spell) {
    // The sprite member may have any type that converts to an asset path; without one the result
    // is an empty path.
    if constexpr (requires { engine::AssetPath(spell->sprite); })
        if (spell) return engine::AssetPath(spell->sprite);
    return {};
}

} // namespace

void PlayEffect(const std::string& song, float volume, const std::string& key, float delta) {
#ifdef DINO_HAS_SOUND
    if (MVManager* hub = Hub())
        if (TryPlayEffect(hub->Get<SoundManager>(hub->soundManager), song, volume, key, delta)) return;
#endif
    (void)song, (void)volume, (void)key, (void)delta;
}

void ShowInterstitial(std::function<void()> action, float delay, bool force) {
#ifdef DINO_HAS_ADS
    if (MVManager* hub = Hub())
        if (TryInterstitial(hub->Get<AdsManager>(hub->adsManager), action, delay, force)) return;
#endif
    (void)delay, (void)force;
    // Also reached when there is no hub. The check matters because calling an empty std::function
    // throws.
    if (action) action(); // no advertising service: the follow-up runs at once
}

bool IsAdOnScreen() {
    bool shown = false;
#ifdef DINO_HAS_ADS
    if (MVManager* hub = Hub()) TryAdOnScreen(hub->Get<AdsManager>(hub->adsManager), shown);
#endif
    return shown;
}

void ShowSettingsPanel() {
#ifdef DINO_HAS_SETTINGS
    if (MVManager* hub = Hub())
        if (TryShow(hub->Get<SettingManager>(hub->settingManager))) return;
#endif
    engine::Debug::LogWarning("MenuHome: the settings panel is not available");
}

bool IsOnline() {
#ifdef DINO_HAS_PLATFORM
    return engine::Services::Connectivity().IsOnline();
#else
    // Without the platform layer the game counts as online, so checks on this result do not block
    // play.
    return true;
#endif
}

void GameStarted(int level) {
    TryGameStarted(Hub(), level);
}
void GameFinished(int level, bool won) {
    TryGameFinished(Hub(), level, won);
}

void ShowBossProgress(bool show) {
#ifdef DINO_HAS_BOSS_TRACK
    TryShowProgress(UI_BossProgress::Instance(), show);
#endif
    (void)show;
}

engine::Transform* PlayerTransform() {
    // The cast from the untyped reference gives null for an absent player and needs no Player
    // definition here.
    auto* c = dynamic_cast<engine::Component*>(MVBehaviour::PLAYER.GetObject());
    return c ? c->transform() : nullptr;
}

bool PlayerIsGiant() {
#ifdef DINO_HAS_PLAYER
    return TryIsGiant(MVBehaviour::PLAYER.get());
#else
    return false;
#endif
}

std::vector<engine::Component*> ActiveOfType(const char* typeName, engine::GameObject* root) {
    std::vector<engine::Component*> out;
    // Looking the type up by name lets callers search for components whose headers they do not
    // include.
    const engine::ComponentType* type = engine::ComponentRegistry::Find(typeName);
    if (!type) return out; // that folder has not registered the type (yet)
    std::vector<engine::Component*> all;
    // A root limits the search to its own hierarchy; with neither a root nor a current world the
    // list stays empty.
    if (root)
        all = root->GetComponentsInChildren<engine::Component>(false);
    else if (engine::World* w = engine::World::Current())
        all = w->FindObjectsOfType<engine::Component>(false);
    // The query above collects components of all types and this test filters them, so the cost
    // follows the number of components searched, not the number of matches.
    for (engine::Component* c : all)
        if (type->isInstance(c)) out.push_back(c);
    return out;
}

engine::Component* FirstActiveOfType(const char* typeName) {
    auto found = ActiveOfType(typeName);
    // With several matches, the order of the world query decides which one is returned.
    return found.empty() ? nullptr : found.front();
}

engine::AssetPath SpellSprite(engine::GameObject* spellObject) {
    if (!spellObject) return {};
#ifdef DINO_HAS_SPELL
    // An object without a Spell component gives a null pointer here, which TrySprite turns into an
    // empty path.
    return TrySprite(spellObject->GetComponent<Spell>());
#else
    return {};
#endif
}

} // namespace Morvane::bridge

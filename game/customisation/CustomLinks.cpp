#include "game/customisation/CustomLinks.h"

#include <utility>

#include "engine/assets/Resources.h"
#include "engine/core/World.h"
#include "game/frame/MVManager.h"
#include "game/game/Game.h"
#include "game/game/Menus.h"

#if __has_include("game/services/AdsManager.h")
#include "game/services/AdsManager.h"
#define DINO_CUSTOM_HAS_ADS_MANAGER 1
#endif

namespace Morvane::custom {

namespace {

// Templates, so that a partner whose signature differs falls back instead of breaking the build.
template <class A> bool TryReady(A* ads, bool& ready) {
    if constexpr (requires { bool(ads->IsRewardBasedVideo()); }) {
        if (!ads) return false;
        ready = ads->IsRewardBasedVideo();
        return true;
    }
    return false;
}

template <class A> bool TryShow(A* ads, std::function<void(bool)>& done) {
    if constexpr (requires { ads->ShowRewarded(done); }) {
        if (!ads) return false;
        ads->ShowRewarded(done);
        return true;
    }
    return false;
}

template <class M> bool TrySetSprites(M* menu, const std::vector<engine::AssetPath>& spells) {
    if constexpr (requires { menu->SetSprites(spells); }) {
        menu->SetSprites(spells);
        return true;
    }
    return false;
}

#ifdef DINO_CUSTOM_HAS_ADS_MANAGER
AdsManager* Ads() {
    MVManager* hub = MVManager::instance.get();
    return hub ? hub->GetAdsManager() : nullptr;
}
#endif

MenuGame* TheMenuGame() {
    Game* game = MVBehaviour::GAME.get();
    return game ? game->menuGame.get() : nullptr;
}

// The game screen reads each icon off a spell object: the templates are brought in below an
// inactive holder, so no spell comes to life, and removed again at the end of the frame.
void SetSpritesFromObjects(MenuGame* menu, const std::vector<engine::AssetPath>& spells) {
    engine::World* world = engine::World::Current();
    if (!world) return;
    engine::GameObject* holder = world->CreateGameObject("SpellIcons");
    holder->SetActive(false);
    std::vector<engine::GameObject*> objects;
    for (const engine::AssetPath& s : spells)
        if (engine::GameObject* o = engine::InstantiateTemplate(s.path, holder->transform()))
            objects.push_back(o);
    menu->SetSprites(objects);
    engine::Destroy(holder);
}

} // namespace

bool IsRewardBasedVideo() {
    bool ready = false;
#ifdef DINO_CUSTOM_HAS_ADS_MANAGER
    if (TryReady(Ads(), ready)) return ready;
#endif
    return ready;
}

void ShowRewarded(std::function<void(bool)> done) {
#ifdef DINO_CUSTOM_HAS_ADS_MANAGER
    if (TryShow(Ads(), done)) return;
#endif
    if (done) done(false);
}

void EnablePlay(bool value) {
    Game* game = MVBehaviour::GAME.get();
    if (game && game->menuHome) game->menuHome->EnablePlay(value);
}

void SetSpellSprites(const std::vector<engine::AssetPath>& spells) {
    MenuGame* menu = TheMenuGame();
    if (!menu) return;
    if (!TrySetSprites(menu, spells)) SetSpritesFromObjects(menu, spells);
}

} // namespace Morvane::custom

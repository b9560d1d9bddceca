#include "game/combat/CombatLinks.h"

#include <nlohmann/json.hpp>

#include "engine/assets/Registry.h"
#include "engine/core/Log.h"
#include "game/frame/MVBehaviour.h"
#include "game/frame/MVManager.h"
#include "game/game/Bridges.h"
#include "game/game/Game.h"
#include "game/game/Map.h"

#if __has_include("game/services/SoundManager.h") && __has_include("engine/audio/AudioSource.h")
#include "game/services/SoundManager.h"
#define DINO_COMBAT_HAS_SOUND 1
#endif
#if __has_include("game/game/Cam.h")
#include "game/game/Cam.h"
#define DINO_COMBAT_HAS_CAM 1
#endif
#if __has_include("game/game/MenuGame.h")
#include "game/game/MenuGame.h"
#define DINO_COMBAT_HAS_MENU_GAME 1
#endif
#if __has_include("game/combat/LifeBarUi.h")
#include "game/combat/LifeBarUi.h"
#define DINO_COMBAT_HAS_LIFEBAR 1
#elif __has_include("game/widgets/LifeBarUi.h")
#include "game/widgets/LifeBarUi.h"
#define DINO_COMBAT_HAS_LIFEBAR 1
#endif
#if __has_include("engine/render/RenderComponents.h")
#include "engine/render/RenderComponents.h"
#endif
#if __has_include("game/combat/Boss.h")
#include "game/combat/Boss.h"
#define DINO_COMBAT_HAS_BOSS 1
#endif
#if __has_include("game/combat/EnemyHuman.h")
#include "game/combat/EnemyHuman.h"
#define DINO_COMBAT_HAS_HUMAN 1
#endif
#if __has_include("engine/audio/AudioSource.h")
#include <map>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#define DINO_COMBAT_HAS_AUDIO 1
#endif

namespace Morvane::links {

namespace {

Game* TheGame() {
    return MVBehaviour::GAME.get();
}

// Each Try* is a template so that a partner whose signature differs falls back quietly
// instead of breaking the build.
template <class S>
bool TryPlay(S* s, const std::string& song, float volume, float pitch, const std::string& key, float delta) {
    if constexpr (requires { s->PlayEffect(song, volume, pitch, key, delta); }) {
        if (!s) return false;
        s->PlayEffect(song, volume, pitch, key, delta);
        return true;
    }
    return false;
}

template <class C> bool TryCameraAxes(C* cam, engine::Vec3& forward, engine::Vec3& right) {
    if constexpr (requires { cam->mvCamera->transform(); }) {
        if (!cam || !cam->mvCamera) return false;
        engine::Transform* t = cam->mvCamera->transform();
        forward = t->forward();
        right = t->right();
        return true;
    } else if constexpr (requires { cam->transform(); }) {
        if (!cam) return false;
        forward = cam->transform()->forward();
        right = cam->transform()->right();
        return true;
    }
    return false;
}

template <class M> void TrySetCooldown(M* menu, float c1, float c2) {
    if constexpr (requires { menu->SetCooldown(c1, c2); })
        if (menu) menu->SetCooldown(c1, c2);
}

template <class B> bool TryUpdateUI(B* bar, float fraction) {
    if constexpr (requires { bar->UpdateUI(fraction); }) {
        if (!bar) return false;
        bar->UpdateUI(fraction);
        return true;
    }
    return false;
}

// A registered operation of a partner type, for the actors whose headers this folder does not
// include: bosses and humans register their damage entry points for the driver.
bool CallRegistered(engine::Component* c, const char* typeName, const char* method,
                    const engine::Json& args) {
    if (!c) return false;
    const engine::MethodFn* fn = engine::ComponentRegistry::FindMethod(typeName, method);
    if (!fn) {
        engine::Debug::LogWarning(std::string("combat: ") + typeName + "." + method + " is not registered");
        return false;
    }
    (*fn)(*c, args);
    return true;
}

#ifdef DINO_COMBAT_HAS_AUDIO
// Without the sound service (a bare scene), effects play on one shared source of their own,
// throttled the same way: the same name and key do not start again within `delta`.
void PlayDirect(const std::string& song, float volume, float pitch, const std::string& key, float delta) {
    engine::World* world = engine::World::Current();
    if (!world) return;
    static std::map<std::string, float> nextStart;
    const std::string id = song + key;
    const float now = engine::Time::time();
    if (auto it = nextStart.find(id); it != nextStart.end() && now < it->second && it->second - now <= delta)
        return;
    nextStart[id] = now + delta;
    engine::GameObject* holder = world->Find("CombatSounds");
    if (!holder) holder = world->CreateGameObject("CombatSounds");
    auto* source = holder->GetComponent<engine::AudioSource>();
    if (!source) source = holder->AddComponent<engine::AudioSource>();
    auto clip = engine::AudioClip::Load("Sounds/Effects/" + song);
    if (!clip) return;
    source->pitch = pitch;
    source->PlayOneShot(clip, volume);
}
#endif

} // namespace

bool HasGame() {
    return TheGame() != nullptr;
}

bool IsPlaying() {
    Game* g = TheGame();
    return !g || g->state() == Game::States::Playing;
}

void Lose() {
    if (Game* g = TheGame()) g->Lose();
}

void AddAnEnemy() {
    if (Game* g = TheGame()) g->AddAnEnemy();
}

void MobHaveBeenKilled() {
    if (Game* g = TheGame()) g->MobHaveBeenKilled();
}

engine::GameObject* MapObject() {
    Game* g = TheGame();
    return g && g->map ? g->map->gameObject() : nullptr;
}

engine::Transform* MapSpawnPoint() {
    Game* g = TheGame();
    return g && g->map ? g->map->playerMapSpawnPoint.get() : nullptr;
}

engine::GameObject* PlayerDino() {
    Game* g = TheGame();
    return g ? g->playerDino.get() : nullptr;
}

bool CameraAxes(engine::Vec3& forward, engine::Vec3& right) {
#ifdef DINO_COMBAT_HAS_CAM
    if (TryCameraAxes(MVBehaviour::CAM.get(), forward, right)) return true;
#endif
#if __has_include("engine/render/RenderComponents.h")
    if (engine::Camera* cam = engine::Camera::main()) {
        forward = cam->transform()->forward();
        right = cam->transform()->right();
        return true;
    }
#endif
    return false;
}

bool AdsVisible() {
    return bridge::IsAdOnScreen();
}

void SetSpellCooldowns(float cooldown1, float cooldown2) {
#ifdef DINO_COMBAT_HAS_MENU_GAME
    if (Game* g = TheGame()) TrySetCooldown(g->menuGame.get(), cooldown1, cooldown2);
#endif
    (void)cooldown1, (void)cooldown2;
}

void UpdateLifeBar(engine::GameObject* bar, float fraction) {
    if (!bar) return;
#ifdef DINO_COMBAT_HAS_LIFEBAR
    if (TryUpdateUI(bar->GetComponentInChildren<LifeBarUi>(true), fraction)) return;
#endif
    if (auto* c = engine::ComponentRegistry::FindOn(bar, "LifeBarUi"))
        if (engine::ComponentRegistry::FindMethod("LifeBarUi", "UpdateUI"))
            CallRegistered(c, "LifeBarUi", "UpdateUI", engine::Json::array({fraction}));
}

void PlayEffect(const std::string& song, float volume, float pitch, const std::string& key, float delta) {
#ifdef DINO_COMBAT_HAS_SOUND
    if (MVManager* hub = MVManager::instance.get())
        if (TryPlay(hub->Get<SoundManager>(hub->soundManager), song, volume, pitch, key, delta)) return;
#endif
#ifdef DINO_COMBAT_HAS_AUDIO
    PlayDirect(song, volume, pitch, key, delta);
#else
    (void)song, (void)volume, (void)pitch, (void)key, (void)delta;
#endif
}

engine::Component* FindHuman(engine::GameObject* go) {
#ifdef DINO_COMBAT_HAS_HUMAN
    return go ? go->GetComponent<EnemyHuman>() : nullptr;
#else
    return engine::ComponentRegistry::FindOn(go, "EnemyHuman");
#endif
}

engine::Component* FindBoss(engine::GameObject* go) {
#ifdef DINO_COMBAT_HAS_BOSS
    return go ? go->GetComponent<Boss>() : nullptr;
#else
    return engine::ComponentRegistry::FindOn(go, "Boss");
#endif
}

void DamageHuman(engine::Component* human, float damage) {
#ifdef DINO_COMBAT_HAS_HUMAN
    if (auto* h = dynamic_cast<EnemyHuman*>(human)) return h->TakeDamage(damage);
#endif
    CallRegistered(human, "EnemyHuman", "TakeDamage", engine::Json::array({damage}));
}

void DamageBoss(engine::Component* boss, float damage) {
#ifdef DINO_COMBAT_HAS_BOSS
    if (auto* b = dynamic_cast<Boss*>(boss)) return b->TakeDamage(damage);
#endif
    CallRegistered(boss, "Boss", "TakeDamage", engine::Json::array({damage}));
}

void DamageBossOverTime(engine::Component* boss, float damage, int tickNumber) {
#ifdef DINO_COMBAT_HAS_BOSS
    if (auto* b = dynamic_cast<Boss*>(boss)) return b->TakeDamageOverTime(damage, tickNumber);
#endif
    CallRegistered(boss, "Boss", "TakeDamageOverTime", engine::Json::array({damage, tickNumber}));
}

} // namespace Morvane::links

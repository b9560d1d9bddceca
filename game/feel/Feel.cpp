#include "game/feel/Feel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Effects.h"
#include "engine/render/GroundMarks.h"
#include "engine/render/RenderComponents.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/combat/CombatLinks.h"
#include "game/combat/IADino.h"
#include "game/combat/Player.h"
#include "game/customisation/DinoPositionInCustom.h"
#include "game/customisation/FeaturesUnlock.h"
#include "game/flow/Cam.h"
#include "game/flow/Game.h"
#include "game/flow/Menus.h"
#include "game/frame/MVManager.h"
#include "game/services/VibrationManager.h"
#include "game/spells/Spell.h"
#include "game/spells/Spell18.h"

namespace Morvane {

namespace {

engine::Ref<Feel> g_current;
bool g_enabled = true;

// hit-stop, shake, slow motion, number
constexpr Feel::Cue CUES[] = {
    {"hit", 0.f, 0.06f, 0.f, true},
    {"heavy hit", 0.07f, 0.22f, 0.f, true},
    {"death", 0.f, 0.12f, 0.f, false},
    {"boss death", 0.12f, 0.6f, 1.4f, false},
};

// The picture's pace during a slow-motion look.
constexpr float SLOW_SCALE = 0.3f;
// Shake: how fast it dies away (per second) and its two wobbles (radians per second).
constexpr float SHAKE_DECAY = 11.f;
constexpr float SHAKE_X = 53.f, SHAKE_Y = 41.f;
// Numbers: rise over their life (share of the screen's height), their pop at the start.
constexpr float NUMBER_RISE = 0.07f;
constexpr float NUMBER_POP_TIME = 0.12f, NUMBER_POP = 0.6f, NUMBER_FADE = 0.3f;
// Canvas units: the smallest number, and what each point of damage adds up to the largest.
constexpr int NUMBER_MIN_SIZE = 56, NUMBER_MAX_SIZE = 128;
constexpr float NUMBER_SIZE_PER_DAMAGE = 0.6f;
// Damage to the computer's side in gold, to the user's side in red.
constexpr engine::Color ENEMY_HURT{1.f, 0.87f, 0.29f, 1.f};
constexpr engine::Color OWN_HURT{1.f, 0.3f, 0.23f, 1.f};

// The boss finale, in real seconds from the fall: the flash fades out at once; the reward
// pops up over the boss after the hit-stop, hangs there, flies in an arc to the user's
// dinosaur and shrinks into it.
constexpr float FLASH_ALPHA = 0.85f, FLASH_FADE = 0.4f;
constexpr float REWARD_SHOW = 0.25f, REWARD_POP = 0.25f, REWARD_FLY = 0.9f, REWARD_LAND = 1.7f;
constexpr float REWARD_SIZE = 280;      // canvas units
constexpr float REWARD_ARC = 0.12f;     // the arc's height, a share of the screen's height
constexpr float REWARD_ABOVE_BOSS = 4;  // metres over the boss's feet
constexpr float REWARD_INTO_PLAYER = 2; // metres over the user's dinosaur's feet
// The trail: real seconds between its copies, the first copy's opacity and size.
constexpr float TRAIL_GAP = 0.05f, TRAIL_ALPHA = 0.5f, TRAIL_SHRINK = 0.1f;
// The landing's shockwave, in the user's ring radii.
constexpr float LANDING_WAVE = 1.6f;

float Smooth(float t) {
    t = std::clamp(t, 0.f, 1.f);
    return t * t * (3 - 2 * t);
}

engine::Camera* GameCamera() {
    if (Cam* c = MVBehaviour::CAM.get(); c && c->mvCamera) return c->mvCamera.get();
    return engine::Camera::main();
}

engine::Transform* KillCounter() {
    Game* g = MVBehaviour::GAME.get();
    MenuGame* menu = g ? g->menuGame.get() : nullptr;
    return menu && menu->gameObject()->activeInHierarchy() ? menu->killCounter() : nullptr;
}

engine::Text* AddText(engine::GameObject* go, const engine::Color& color) {
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->sizeDelta = {600, 200};
    auto* t = go->AddComponent<engine::Text>();
    t->alignment = engine::TextAnchor::MiddleCenter;
    t->bold = true;
    t->wrap = false;
    t->raycastTarget = false;
    t->color = color;
    return t;
}

} // namespace

const Feel::Cue* Feel::FindCue(std::string_view name) {
    for (const Cue& c : CUES)
        if (name == c.name) return &c;
    return nullptr;
}

void Feel::SetEnabled(bool on) {
    g_enabled = on;
    if (!on) {
        if (Feel* f = g_current.get()) f->_kills.Reset();
        engine::Animator::SetPoseHold(false);
        engine::ParticleSystem::SetPresentationScale(1);
    }
}

bool Feel::enabled() {
    return g_enabled;
}

Feel* Feel::current() {
    return g_current.get();
}

void Feel::Ask(std::string_view cue, const Blow& blow) {
    Feel* f = g_current.get();
    if (!g_enabled || !f) return;
    const Cue* c = FindCue(cue);
    if (!c) {
        engine::Debug::LogError("Feel: no cue named '" + std::string(cue) + "'");
        return;
    }
    f->Play(*c, blow);
    f->Buzz(*c, blow);
}

// The phone answers the blows a player feels in the hand: a hit taken (harder for a heavy
// one), a kill, a boss's fall. Blows dealt to the computer's side stay silent: in a crowd
// they would buzz without a pause.
void Feel::Buzz(const Cue& cue, const Blow& blow) {
    MVManager* hub = mvManager();
    VibrationManager* vib = hub ? hub->GetVibrationManager() : nullptr;
    if (!vib) return;
    const std::string_view name = cue.name;
    if (name == "boss death")
        vib->HeavyImpact(0.5f, "feel-boss");
    else if (name == "death")
        vib->MediumImpact(0.1f, "feel-kill");
    else if (blow.side == FeelSide::Own)
        vib->SmartImpact(name == "heavy hit" ? 1.f : 0.f, 0.2f, "feel-hurt");
}

void Feel::Hit(const Blow& blow) {
    Ask(blow.amount >= HEAVY_DAMAGE ? "heavy hit" : "hit", blow);
}

void Feel::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("rewardIcon", rewardIcon);
    v.Field("showEnemyRings", showEnemyRings);
}

void Feel::Fell(engine::Transform* model, engine::Vec3 feet, bool counted) {
    Feel* f = g_current.get();
    if (!g_enabled || !f) return;
    Ask("death", {feet});
    f->_kills.Fell(model, feet, model ? f->_rings.Radius(*model) : TeamRings::MIN_RADIUS, counted);
}

void Feel::BossFell(engine::Vec3 at) {
    Feel* f = g_current.get();
    if (!f) return;
    f->MakeFinale();
    f->_finale.reward->sprite = f->RewardPicture();
    for (const engine::Ref<engine::Image>& copy : f->_finale.trail)
        if (copy) copy->sprite = f->_finale.reward->sprite;
    if (!g_enabled) return;
    Ask("boss death", {at});
    f->_finale.from = at + engine::Vec3(0, REWARD_ABOVE_BOSS, 0);
    f->_finale.age = 0;
}

// The part the win will bring nearer, as the win screen then shows it; without a track (or a
// step ahead, or a picture for it) the generic reward.
engine::AssetPath Feel::RewardPicture() const {
    Game* game = MVBehaviour::GAME.get();
    const FeaturesUnlock* track = game ? game->GetFeaturesUnlock() : nullptr;
    const int step = track ? track->StepShownAfterWin() : -1;
    const engine::AssetPath part = step >= 0 ? track->GetSprite(step) : engine::AssetPath{};
    return part.empty() ? rewardIcon : part;
}

engine::AssetPath Feel::rewardPicture() const {
    return _finale.reward ? _finale.reward->sprite : engine::AssetPath{};
}

namespace {
engine::Image* AddRewardImage(engine::World& w, engine::Transform* parent, const char* name,
                              const engine::AssetPath& sprite) {
    engine::GameObject* go = w.CreateGameObject(name, parent);
    go->AddComponent<engine::RectTransform>()->sizeDelta = {REWARD_SIZE, REWARD_SIZE};
    auto* image = go->AddComponent<engine::Image>();
    image->sprite = sprite;
    image->preserveAspect = true;
    image->raycastTarget = false;
    go->SetActive(false);
    return image;
}
} // namespace

void Feel::MakeFinale() {
    if (_finale.flash && _finale.reward) return;
    engine::World* w = gameObject()->world();
    engine::GameObject* flash = w->CreateGameObject("BossFlash", transform());
    flash->AddComponent<engine::RectTransform>()->Stretch();
    _finale.flash = flash->AddComponent<engine::Image>();
    _finale.flash->raycastTarget = false;
    flash->SetActive(false);
    // The trail first, so the reward draws over it.
    _finale.trail.clear();
    for (int i = 0; i < REWARD_TRAIL; ++i)
        _finale.trail.emplace_back(AddRewardImage(*w, transform(), "BossRewardTrail", rewardIcon));
    _finale.reward = AddRewardImage(*w, transform(), "BossReward", rewardIcon);
}

void Feel::Awake() {
    MVBehaviour::Awake();
    g_current = this;
    // The numbers are made once: a fight makes no objects.
    _numbers.resize(NUMBER_POOL);
    engine::World* w = gameObject()->world();
    for (Number& n : _numbers) {
        n.object = w->CreateGameObject("DamageNumber", transform());
        n.object->AddComponent<engine::RectTransform>()->sizeDelta = {600, 200};
        engine::GameObject* shadow = w->CreateGameObject("Shadow", n.object->transform());
        n.shadow = AddText(shadow, {0.08f, 0.05f, 0.05f, 0.85f});
        engine::GameObject* face = w->CreateGameObject("Face", n.object->transform());
        n.text = AddText(face, engine::Color::White());
        shadow->GetComponent<engine::RectTransform>()->anchoredPosition = {5, -6};
        n.object->SetActive(false);
    }
    _kills.Make(*w, transform());
}

void Feel::OnDestroy() {
    if (g_current.get() == this) {
        _kills.Reset();
        g_current = nullptr;
        if (engine::World* w = gameObject()->world()) engine::GroundMarks::Clear(*w);
        engine::Animator::SetPoseHold(false);
        engine::ParticleSystem::SetPresentationScale(1);
    }
    MVBehaviour::OnDestroy();
}

void Feel::Play(const Cue& cue, const Blow& blow) {
    if (cue.number && blow.amount >= 0.5f) ShowNumber(blow);
    _hitStopLeft = std::max(_hitStopLeft, cue.hitStop);
    _slowLeft = std::max(_slowLeft, cue.slowMotion);
    if (engine::Prefs::GetInt(SHAKE_KEY, 1) == 0) return;
    // A blow shakes by its share of a heavy one; the deaths by their own measure.
    const float share = cue.number ? std::clamp(blow.amount / HEAVY_DAMAGE, 0.3f, 1.5f) : 1.f;
    _shake = std::max(_shake, cue.shake * share);
}

Feel::Number& Feel::FreeNumber() {
    for (size_t i = 0; i < _numbers.size(); ++i)
        if (_numbers[i].age >= NUMBER_LIFE) return _numbers[_newest = i];
    // All in the air: the oldest gives way.
    size_t oldest = 0;
    for (size_t i = 1; i < _numbers.size(); ++i)
        if (_numbers[i].age > _numbers[oldest].age) oldest = i;
    return _numbers[_newest = oldest];
}

// The numbers belong to the fight: once it is won or lost they make way for its screen.
bool Feel::FightOver() const {
    const Game* g = game();
    return g && (g->state() == Game::States::Lose || g->state() == Game::States::Win);
}

void Feel::ShowNumber(const Blow& blow) {
    if (_numbers.empty() || FightOver()) return;
    Number& n = FreeNumber();
    n.at = blow.at;
    n.age = 0;
    n.size = std::min(NUMBER_MAX_SIZE, NUMBER_MIN_SIZE + int(blow.amount * NUMBER_SIZE_PER_DAMAGE));
    n.color = blow.side == FeelSide::Own ? OWN_HURT : ENEMY_HURT;
    const std::string digits = std::to_string(int(std::lround(blow.amount)));
    for (engine::Text* t : {n.text.get(), n.shadow.get()}) {
        t->text = digits;
        t->fontSize = n.size;
    }
    n.text->color = n.color;
    _hasNumber = true;
    if (n.object) n.object->SetActive(true);
}

void Feel::LateUpdate() {
    MVBehaviour::LateUpdate();
    const float dt = engine::Time::unscaledDeltaTime();
    StepTime(dt);
    StepShake(dt);
    StepNumbers(dt);
    StepFinale(dt);
    _kills.Step(dt, GameCamera(), KillCounter());
    if (!g_enabled) {
        engine::GroundMarks::Clear(*gameObject()->world());
        return;
    }
    const std::vector<IADino*> near = NearFighters();
    StepSpacing(near, dt);
    LayRings(near);
}

// Only the fight around the user's dinosaur is in view: the nearest few within range are
// spaced and ringed, so a crowd of thousands costs a short list, not every pair of it.
std::vector<IADino*> Feel::NearFighters() const {
    std::vector<IADino*> out;
    Player* p = MVBehaviour::PLAYER.get();
    if (!p || !p->isActiveAndEnabled()) return out;
    const engine::Vec3 centre = p->transform()->position();
    std::vector<std::pair<float, IADino*>> near;
    for (const engine::Ref<IADino>& ref : IADino::Awakened()) {
        IADino* d = ref.get();
        if (d->gameObject()->world() != gameObject()->world() || !d->isActiveAndEnabled()) continue;
        const engine::Vec3 off = d->transform()->position() - centre;
        const float d2 = off.x * off.x + off.z * off.z;
        if (d2 < SPACING_RANGE * SPACING_RANGE) near.emplace_back(d2, d);
    }
    if (near.size() > MAX_SPACED) {
        std::nth_element(near.begin(), near.begin() + MAX_SPACED, near.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        near.resize(MAX_SPACED);
    }
    out.reserve(near.size());
    for (const auto& [d2, d] : near)
        out.push_back(d);
    return out;
}

void Feel::StepSpacing(const std::vector<IADino*>& near, float dt) {
    std::vector<BodySpacing::Body> bodies;
    auto add = [&bodies](engine::Transform* fighter, engine::Transform* model) {
        if (!model || model == fighter || model->parent() != fighter) return;
        const float scale = fighter->lossyScale().x;
        BodySpacing::Body b{fighter, model, BodySpacing::RADIUS * scale, BodySpacing::HALF_LENGTH * scale};
        // A model that is itself a dash's anchor is never moved (others still make room for it).
        b.hold = model->gameObject()->GetComponentInChildren<Spell>() != nullptr ||
                 model->gameObject()->GetComponent<DinoPositionInCustom>() != nullptr;
        b.home = Spell18::Dashing(*fighter);
        bodies.push_back(b);
    };
    Player* p = MVBehaviour::PLAYER.get();
    if (p && p->isActiveAndEnabled()) {
        if (engine::GameObject* look = links::PlayerDino()) add(p->transform(), look->transform());
        for (IADino* d : near)
            if (engine::Animator* a = d->animator()) add(d->transform(), a->transform());
    }
    _spacing.Step(bodies, dt);
}

// The rings go where the models stand after their nudge: under the bodies one sees.
void Feel::LayRings(const std::vector<IADino*>& near) {
    std::vector<TeamRings::Fighter> fighters;
    // The computer's rings first: the user's side lies on top where they meet.
    for (IADino* d : near) {
        engine::Animator* a = d->animator();
        if (!a || d->CurrentHp() <= 0 || !a->gameObject()->activeInHierarchy()) continue;
        const bool ally = dynamic_cast<AllyDino*>(d) != nullptr;
        if (!ally && !showEnemyRings) continue;
        fighters.push_back(
            {d->transform(), a->transform(), ally ? TeamRings::Kind::Ally : TeamRings::Kind::Enemy});
    }
    std::stable_partition(fighters.begin(), fighters.end(),
                          [](const TeamRings::Fighter& f) { return f.kind == TeamRings::Kind::Enemy; });
    Player* p = MVBehaviour::PLAYER.get();
    if (p && p->isActiveAndEnabled() && p->CurrentHp() > 0)
        if (engine::Animator* a = p->_animator.get())
            fighters.push_back({p->transform(), a->transform(), TeamRings::Kind::User});
    std::vector<engine::GroundMark> marks = _rings.Marks(fighters, engine::Time::time());
    _kills.AddWaves(marks);
    engine::GroundMarks::Set(*gameObject()->world(), std::move(marks));
}

void Feel::StepFinale(float dt) {
    if (!_finale.flash || !_finale.reward) return;
    const bool on = g_enabled && _finale.age < FINALE_LIFE;
    if (on) _finale.age += dt;
    const float age = _finale.age;
    const float alpha = on ? FLASH_ALPHA * (1 - Smooth(age / FLASH_FADE)) : 0.f;
    _finale.flash->color = {1, 1, 0.92f, alpha};
    _finale.flash->gameObject()->SetActive(alpha > 0.001f);
    const bool reward = on && age >= REWARD_SHOW && age < REWARD_LAND;
    _finale.reward->gameObject()->SetActive(reward);
    if (reward) PlaceReward(age);
    PlaceTrail(age, reward);
    if (on && age >= REWARD_LAND && age - dt < REWARD_LAND) LandReward();
}

void Feel::PlaceReward(float age) {
    engine::Vec2 at;
    float scale = 1;
    if (!RewardPose(age, at, scale)) return;
    _finale.reward->gameObject()->GetComponent<engine::RectTransform>()->SetScreenPosition(at);
    _finale.reward->transform()->SetLocalScale(engine::Vec3(scale, scale, 1));
}

// Copies of the reward a moment behind it, each fainter and smaller, while it flies.
void Feel::PlaceTrail(float age, bool shown) {
    for (size_t i = 0; i < _finale.trail.size(); ++i) {
        engine::Image* copy = _finale.trail[i].get();
        if (!copy) continue;
        const float k = float(i + 1);
        const float behind = age - k * TRAIL_GAP;
        engine::Vec2 at;
        float scale = 1;
        const bool on = shown && behind >= REWARD_FLY && RewardPose(behind, at, scale);
        copy->gameObject()->SetActive(on);
        if (!on) continue;
        copy->color = {1, 1, 1, TRAIL_ALPHA * (1 - k / float(REWARD_TRAIL + 1))};
        copy->gameObject()->GetComponent<engine::RectTransform>()->SetScreenPosition(at);
        scale *= 1 - TRAIL_SHRINK * k;
        copy->transform()->SetLocalScale(engine::Vec3(scale, scale, 1));
    }
}

// The reward reaches the user's dinosaur: a shockwave at its feet and the counter bumps.
void Feel::LandReward() {
    Player* player = MVBehaviour::PLAYER.get();
    if (!player) return;
    engine::Animator* look = player->_animator.get();
    const float size = look ? _rings.Radius(*look->transform()) : TeamRings::MIN_RADIUS;
    _kills.Landed(player->transform()->position(), size * LANDING_WAVE);
}

bool Feel::RewardPose(float age, engine::Vec2& out, float& scale) const {
    engine::Camera* cam = GameCamera();
    Player* player = MVBehaviour::PLAYER.get();
    if (!cam || !player) return false;
    const float w = float(engine::Screen::width()), h = float(engine::Screen::height());
    // The camera gives pixels from the top; the canvas places by pixels from the bottom.
    const engine::Vec3 a = cam->WorldToScreenPoint(_finale.from, w, h);
    const engine::Vec3 b = cam->WorldToScreenPoint(
        player->transform()->position() + engine::Vec3(0, REWARD_INTO_PLAYER, 0), w, h);
    const engine::Vec2 from(a.x, h - a.y), to(b.x, h - b.y);
    const float fly = Smooth((age - REWARD_FLY) / (REWARD_LAND - REWARD_FLY));
    out = glm::mix(from, to, fly * fly);
    out.y += REWARD_ARC * h * 4 * fly * (1 - fly);
    const float pop = std::clamp((age - REWARD_SHOW) / REWARD_POP, 0.f, 1.f);
    const float grow =
        pop < 1 ? 1.3f * Smooth(pop) : 1.3f - 0.3f * Smooth((age - REWARD_SHOW - REWARD_POP) / 0.2f);
    scale = grow * (1 - 0.75f * fly * fly);
    return true;
}

int Feel::rewardTrailShown() const {
    return int(
        std::count_if(_finale.trail.begin(), _finale.trail.end(), [](const engine::Ref<engine::Image>& c) {
            return c && c->gameObject()->activeSelf();
        }));
}

float Feel::flashAlpha() const {
    return _finale.flash && _finale.flash->gameObject()->activeSelf() ? _finale.flash->color.a : 0.f;
}

bool Feel::rewardShown() const {
    return _finale.reward && _finale.reward->gameObject()->activeSelf();
}

engine::Vec2 Feel::rewardAt() const {
    if (!rewardShown()) return engine::Vec2(-1);
    return _finale.reward->gameObject()->GetComponent<engine::RectTransform>()->ScreenPosition();
}

void Feel::StepTime(float dt) {
    _hitStopLeft = std::max(0.f, _hitStopLeft - dt);
    _slowLeft = std::max(0.f, _slowLeft - dt);
    if (!g_enabled) return;
    engine::Animator::SetPoseHold(_hitStopLeft > 0);
    engine::ParticleSystem::SetPresentationScale(_hitStopLeft > 0 ? 0.f : _slowLeft > 0 ? SLOW_SCALE : 1.f);
}

void Feel::StepShake(float dt) {
    _shakeClock += dt;
    _shake *= std::exp(-SHAKE_DECAY * dt);
    if (_shake < 0.005f) _shake = 0;
    if (engine::Camera* cam = GameCamera())
        cam->shake =
            engine::Vec3(std::sin(_shakeClock * SHAKE_X), std::sin(_shakeClock * SHAKE_Y + 1.3f), 0) * _shake;
}

void Feel::StepNumbers(float dt) {
    engine::Camera* cam = GameCamera();
    const float w = float(engine::Screen::width()), h = float(engine::Screen::height());
    const bool over = FightOver();
    for (Number& n : _numbers) {
        if (n.age >= NUMBER_LIFE) continue;
        n.age = over ? NUMBER_LIFE : n.age + dt;
        engine::GameObject* go = n.object.get();
        if (!go) continue;
        const engine::Vec3 p = cam ? cam->WorldToScreenPoint(n.at, w, h) : engine::Vec3(-1);
        if (n.age >= NUMBER_LIFE || p.z <= 0) {
            go->SetActive(false);
            continue;
        }
        const float t = n.age / NUMBER_LIFE;
        auto* rt = go->GetComponent<engine::RectTransform>();
        rt->SetScreenPosition({p.x, h - p.y + NUMBER_RISE * h * std::sqrt(t)});
        const float pop = n.age < NUMBER_POP_TIME ? 1 + NUMBER_POP * (1 - n.age / NUMBER_POP_TIME) : 1.f;
        go->transform()->SetLocalScale(engine::Vec3(pop, pop, 1));
        const float fade = std::clamp((NUMBER_LIFE - n.age) / NUMBER_FADE, 0.f, 1.f);
        n.text->color = {n.color.r, n.color.g, n.color.b, fade};
        n.shadow->color = {0.08f, 0.05f, 0.05f, 0.85f * fade};
    }
}

int Feel::numbersShown() const {
    return int(std::count_if(_numbers.begin(), _numbers.end(), [](const Number& n) {
        return n.age < NUMBER_LIFE && n.object && n.object->activeSelf();
    }));
}

std::string Feel::lastNumber() const {
    return _hasNumber && _numbers[_newest].text ? _numbers[_newest].text->text : std::string();
}

engine::Color Feel::lastNumberColor() const {
    return _hasNumber ? _numbers[_newest].color : engine::Color();
}

int Feel::lastNumberSize() const {
    return _hasNumber ? _numbers[_newest].size : 0;
}

} // namespace Morvane

#include "game/services/GameServices.h"

#include <map>
#include <utility>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/frame/MVManager.h"
#include "game/services/AdsManager.h"
#include "game/services/SoundManager.h"

namespace Morvane::services {

namespace {

MVManager* Hub() {
    return MVManager::instance.get();
}

AdsManager* Ads() {
    MVManager* hub = Hub();
    return hub ? hub->GetAdsManager() : nullptr;
}

// Without the sound service, effects play on one shared source of their own, throttled the
// same way: the same name and key do not start again within `delta`. Only the clips that are
// there play; the service is the one that reports missing ones.
void PlayDirect(const std::string& song, float volume, float pitch, const std::string& key, float delta) {
    engine::World* world = engine::World::Current();
    const std::string path = "Sounds/Effects/" + song;
    if (!world || !engine::Resources::FindFile(path, {".wav", ".ogg"})) return;
    static std::map<std::string, float> nextStart;
    const std::string id = song + key;
    const float now = engine::Time::time();
    if (auto it = nextStart.find(id); it != nextStart.end() && now < it->second && it->second - now <= delta)
        return;
    nextStart[id] = now + delta;
    engine::GameObject* holder = world->Find("EffectSounds");
    if (!holder) holder = world->CreateGameObject("EffectSounds");
    auto* source = holder->GetComponent<engine::AudioSource>();
    if (!source) source = holder->AddComponent<engine::AudioSource>();
    auto clip = engine::AudioClip::Load(path);
    if (!clip) return;
    source->pitch = pitch;
    source->PlayOneShot(clip, volume);
}

} // namespace

void PlayEffect(const std::string& song, float volume, float pitch, const std::string& key, float delta) {
    MVManager* hub = Hub();
    if (SoundManager* sound = hub ? hub->GetSoundManager() : nullptr)
        sound->PlayEffect(song, volume, pitch, key, delta);
    else
        PlayDirect(song, volume, pitch, key, delta);
}

bool IsAdOnScreen() {
    AdsManager* ads = Ads();
    return ads && ads->IsInterstitialOrRewardedVisible();
}

bool IsRewardBasedVideo() {
    AdsManager* ads = Ads();
    return ads && ads->IsRewardBasedVideo();
}

void ShowRewarded(std::function<void(bool)> done) {
    if (AdsManager* ads = Ads()) {
        ads->ShowRewarded(std::move(done));
        return;
    }
    if (done) done(false); // no advertising service: no reward
}

void ShowInterstitial(std::function<void()> action, float delay, bool force) {
    if (AdsManager* ads = Ads()) {
        ads->ShowInterstitial(std::move(action), delay, force);
        return;
    }
    if (action) action(); // no advertising service: the follow-up runs at once
}

} // namespace Morvane::services

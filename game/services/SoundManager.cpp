/*
 * Turns sound requests into playing audio sources, subject to the configuration switches and the
 * user's settings. The shorter effect overloads fill a SoundEffectSetup and end in one PlayEffect,
 * which filters the request, then reuses or makes the element registered in _effects. Music runs
 * on a main player, joined by a second one during a cross-fade: SwitchMusic starts the fade,
 * Update advances it and EndFade closes it. PlayMusic and SwitchMusic record the wanted track even
 * when nothing may sound, and CheckStartStopMusic works from that record. Clips come from the
 * library set up in Awake; before that, lookups find nothing.
 */
#include "game/services/SoundManager.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Selectable.h"
#include "game/frame/MVConfig.h"
#include "game/frame/MVManager.h"
#include "game/services/MVDataManager.h"
#include "game/widgets/ButtonCooldown.h"

namespace Morvane {

namespace {
// Null while there is no hub or it has no data manager; the callers then take the user's setting
// as on.
MVDataManager* Data() {
    MVManager* hub = MVManager::instance.get();
    return hub ? hub->GetDataManager() : nullptr;
}
void LogMissing(const std::string& what, const std::string& song) {
    engine::Debug::LogError("[SOUNDMANAGER] " + what + " " + song);
}
} // namespace

void SoundManager::Describe(engine::FieldVisitor& v) {
    BaseManager::Describe(v);
    v.Field("pfSoundElement", pfSoundElement);
    v.Field("startMusic", startMusic);
    v.Field("startMusicVolume", startMusicVolume);
    v.Field("clickEffect", clickEffect);
    v.Field("clickVolume", clickVolume);
    v.Field("_wantedMusic", _wantedMusic);
    v.Field("_audioSourceMusics", _audioSourceMusics);
    v.Field("_rc", _rc);
}

void SoundManager::Awake() {
    BaseManager::Awake();
    if (MVManager* hub = mvManager()) hub->soundManager = this;
    // A library already placed on this object or beneath it is reused; otherwise one is added, and
    // its own Awake loads the clips.
    SoundResourcesManager* rc = gameObject()->GetComponentInChildren<SoundResourcesManager>(true);
    if (!rc) rc = gameObject()->AddComponent<SoundResourcesManager>();
    _rc = rc;
    // The name is tested once, here: with an empty clickEffect at this moment no listener exists,
    // and a name set later stays silent.
    if (!clickEffect.empty())
        engine::Button::OnAnyClick().AddListener(this, [this](engine::Button& b) { OnButtonClick(b); });
}

void SoundManager::Start() {
    BaseManager::Start();
    if (startMusic.empty()) return;
    // A build without its generated clips still runs, quietly: say so once, not as an error.
    if (!GetMusicAudioClip(startMusic)) {
        engine::Debug::LogWarning("[SOUNDMANAGER] start music " + startMusic + " is not in Sounds/Musics");
        return;
    }
    PlayMusic(startMusic, startMusicVolume);
}

// The in-game action buttons (spells, the explosion) sound their own spell instead.
void SoundManager::OnButtonClick(engine::Button& button) {
    if (button.gameObject()->GetComponent<ButtonCooldown>()) return;
    // The clip is looked up first so that a missing click does not log an error on each press. The
    // key is empty, so all buttons share one identity and two presses within 0.05 s sound once.
    if (GetEffectAudioClip(clickEffect)) PlayEffect(clickEffect, clickVolume, "", 0.05f);
}

// ---- effects -------------------------------------------------------------------------------

void SoundManager::PlayEffect(const std::string& song, float volume, const std::string& key, float delta) {
    // What an overload does not take keeps the setup's default: here pitch 1, no loop and no
    // parent.
    SoundEffectSetup s;
    s.volume = volume;
    s.key = key;
    s.delta = delta;
    PlayEffect(song, s);
}

void SoundManager::PlayEffect(const std::string& song, float volume, float pitch, const std::string& key,
                              float delta) {
    SoundEffectSetup s;
    s.volume = volume;
    s.pitch = pitch;
    s.key = key;
    s.delta = delta;
    PlayEffect(song, s);
}

// The header gives key and delta no defaults here, so this overload needs all six arguments. With
// defaults, a string literal passed as the fourth argument would convert to bool in preference to
// std::string, and a key would become a loop flag.
void SoundManager::PlayEffect(const std::string& song, float volume, float pitch, bool loop,
                              const std::string& key, float delta) {
    SoundEffectSetup s;
    s.volume = volume;
    s.pitch = pitch;
    s.loop = loop;
    s.key = key;
    s.delta = delta;
    PlayEffect(song, s);
}

void SoundManager::PlayEffect(const std::string& song, float volume, float pitch,
                              engine::Transform* spacialParent, float spacialMaxDistance, bool loop,
                              const std::string& key, float delta) {
    SoundEffectSetup s;
    s.volume = volume;
    s.pitch = pitch;
    s.spacialParent = spacialParent;
    s.spacialMaxDistance = spacialMaxDistance;
    s.loop = loop;
    s.key = key;
    s.delta = delta;
    PlayEffect(song, s);
}

void SoundManager::DropDestroyedEffects() {
    // Every actor's footsteps and hits play through here under their own identity, so the map
    // holds an entry per actor. An element's destroy action already takes its entry out and
    // PlayEffect checks the entry it uses; this sweep is the backstop, and walks a slice of
    // the map a frame (a whole sweep every frame cost a crowded arena more than its sounds).
    long frame = engine::Time::frameCount();
    if (frame == _sweptFrame) return;
    _sweptFrame = frame;
    // The cursor is a key, not an iterator, since entries may be erased between sweeps.
    // lower_bound then lands on the next key still present. With 100 entries, four sweeps of 32
    // steps cover the map.
    auto it = _effects.lower_bound(_sweepCursor);
    for (int n = 0; n < SWEEP_SLICE && !_effects.empty(); ++n) {
        if (it == _effects.end()) it = _effects.begin();
        SoundElement* e = it->second.get();
        // erase returns the following entry, so the walk goes on from a valid iterator after a
        // removal.
        it = !e || e->IsDestroyRequested() ? _effects.erase(it) : std::next(it);
    }
    // An empty string sorts before every other key, so a sweep that stopped at the end starts
    // again from the beginning.
    _sweepCursor = it == _effects.end() ? std::string() : it->first;
}

bool SoundManager::EffectsEnabled(const BaseManager&) {
    if (!MVConfig::Current().SoundEffect()) return false;
    MVDataManager* data = Data();
    return !data || data->GetSoundEffect();
}

// A positional one-shot whose source is beyond its fade-out distance from the listener is
// silent from its first sample to its last: nothing is started (nor an element made) for it.
// A crowd's footsteps across the arena would otherwise keep an element per walker.
bool SoundManager::OutOfEarshot(const SoundEffectSetup& s) {
    // A loop is let through at any distance, because the listener may come within range while it
    // plays.
    if (!s.spacialParent || s.loop) return false;
    engine::AudioListener* ear = engine::AudioListener::Active();
    if (!ear) return false;
    // With a maximum of 10, a source 12 away is dropped and one at exactly 10 still plays.
    return engine::Distance(s.spacialParent->position(), ear->transform()->position()) > s.spacialMaxDistance;
}

SoundElement* SoundManager::CreateElement(const std::string& song, const std::string& identity) {
    engine::GameObject* go =
        pfSoundElement.empty() ? nullptr : engine::InstantiateTemplate(pfSoundElement.path, transform());
    if (!go) {
        go = gameObject()->world()->CreateGameObject("AudioSourceEffects", transform());
        // The audio source is added before the SoundElement, whose Awake looks for one on its
        // object and adds its own if it finds none.
        go->AddComponent<engine::AudioSource>()->playOnAwake = false;
        go->AddComponent<SoundElement>();
    }
    go->name = "AudioSourceEffects-" + song;
    SoundElement* element = go->GetComponent<SoundElement>();
    if (!element) element = go->AddComponent<SoundElement>();
    engine::Ref<SoundManager> self(this);
    // Holds a Ref and a copy of the identity, since the action runs long after this call, and
    // during shutdown the manager may be gone first.
    element->onDestroyAction = [self, identity] {
        if (SoundManager* s = self.get()) s->_effects.erase(identity);
    };
    _effects[identity] = element;
    return element;
}

// Order matters here: the checks that refuse a request come before any element is made or any
// interval is started, so a refused request leaves the throttle as it was.
void SoundManager::PlayEffect(const std::string& song, const SoundEffectSetup& s) {
    DropDestroyedEffects();
    if (!EffectsEnabled(*this)) return;
    std::shared_ptr<engine::AudioClip> clip = GetEffectAudioClip(song);
    if (!clip) {
        LogMissing("EFFECT NOT FOUND", song);
        return;
    }
    if (OutOfEarshot(s)) return;
    std::string identity = song + s.key;
    float now = engine::Time::time();
    auto it = _effects.find(identity);
    // An element already asked to be destroyed can still be reachable; reusing it would start a
    // sound on an object about to disappear.
    if (it != _effects.end() && (!it->second || it->second->IsDestroyRequested())) {
        _effects.erase(it);
        it = _effects.end();
    }
    // With delta 0.03, a play at 10.00 sets the element's time to 10.03: a request at 10.02 is
    // dropped, one at 10.04 plays.
    if (it != _effects.end() && now < it->second->time) return; // throttled
    SoundElement* element = it != _effects.end() ? it->second.get() : CreateElement(song, identity);
    engine::AudioSource* source = element->audioSource.get();
    if (!source) return;
    // SoundElement also counts its idle lifetime from this value, so each accepted play postpones
    // its removal.
    element->time = now + s.delta;
    source->volume = s.volume;
    source->pitch = s.pitch;
    if (s.spacialParent) {
        // The element moves under the actor at offset zero, so the sound follows it.
        element->transform()->SetParent(s.spacialParent, false);
        element->transform()->SetLocalPosition(engine::Vec3(0.f));
        source->maxDistance = s.spacialMaxDistance;
        source->spatialBlend = 1.f; // the engine fades linearly with distance
    }
    // Only this branch sets the loop flag that PauseEffect and UnPauseEffect require; a one-shot
    // can be stopped but not paused through them.
    if (s.loop) {
        source->SetClip(clip);
        source->loop = true;
        source->Play();
    } else {
        source->PlayOneShot(clip);
    }
}

// Takes the full identity. An effect played as "Hit" with key "7" is registered as "Hit7", so the
// pause, stop and source lookups below must be given "Hit7" to reach it.
SoundElement* SoundManager::GetElement(const std::string& identity) const {
    auto it = _effects.find(identity);
    return it == _effects.end() ? nullptr : it->second.get();
}

void SoundManager::PauseEffect(const std::string& song) {
    SoundElement* e = GetElement(song);
    if (!e || !e->audioSource || !e->audioSource->loop) {
        LogMissing("EFFECT NOT FOUND OR NOT LOOPING", song);
        return;
    }
    e->audioSource->Pause();
}

void SoundManager::UnPauseEffect(const std::string& song) {
    SoundElement* e = GetElement(song);
    if (!e || !e->audioSource || !e->audioSource->loop) {
        LogMissing("EFFECT NOT FOUND OR NOT LOOPING", song);
        return;
    }
    e->audioSource->UnPause();
}

void SoundManager::StopEffect(const std::string& song) {
    SoundElement* e = GetElement(song);
    if (!e || !e->audioSource) {
        LogMissing("EFFECT NOT FOUND", song);
        return;
    }
    e->audioSource->Stop();
}

engine::AudioSource* SoundManager::GetEffectAudioSource(const std::string& song) {
    SoundElement* e = GetElement(song);
    if (!e) {
        LogMissing("EFFECT NOT FOUND", song);
        return nullptr;
    }
    return e->audioSource.get();
}

std::shared_ptr<engine::AudioClip> SoundManager::GetEffectAudioClip(const std::string& song) const {
    if (!_rc) return nullptr;
    auto it = _rc->effects.find(song);
    return it == _rc->effects.end() ? nullptr : it->second;
}

std::shared_ptr<engine::AudioClip> SoundManager::GetMusicAudioClip(const std::string& song) const {
    if (!_rc) return nullptr;
    auto it = _rc->musics.find(song);
    return it == _rc->musics.end() ? nullptr : it->second;
}

// ---- music ---------------------------------------------------------------------------------

bool SoundManager::CanMusic() const {
    // The configuration switch wins over the user's setting: when it is off, the setting is not
    // read.
    if (!MVConfig::Current().SoundMusic()) return false;
    MVDataManager* data = Data();
    return !data || data->GetSoundMusic();
}

engine::AudioSource* SoundManager::MakeMusicPlayer(const char* name) {
    engine::GameObject* go = gameObject()->world()->CreateGameObject(name, transform());
    engine::AudioSource* source = go->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    source->loop = true;
    return source;
}

void SoundManager::PlayMusic(const std::string& song, float volume) {
    // Recorded before the CanMusic test, so a track asked for while music is off can be started
    // later by CheckStartStopMusic.
    _wantedMusic = song;
    _wantedMusicVolume = volume;
    if (!CanMusic()) return;
    // A running fade must end first, or Update would go on overwriting the volume set below.
    EndFade();
    if (!_audioSourceMusics) _audioSourceMusics = MakeMusicPlayer("AudioSourceMusics");
    std::shared_ptr<engine::AudioClip> clip = GetMusicAudioClip(song);
    if (!clip) {
        LogMissing("MUSIC NOT FOUND", song);
        return;
    }
    _audioSourceMusics->SetClip(clip);
    _audioSourceMusics->volume = volume;
    _audioSourceMusics->Play();
}

void SoundManager::SwitchMusic(const std::string& song, float volume, float fade) {
    engine::AudioSource* player = _audioSourceMusics.get();
    std::shared_ptr<engine::AudioClip> clip = GetMusicAudioClip(song);
    bool sounding = player && player->clip() && player->isPlaying();
    if (!CanMusic() || !clip || !sounding || fade <= 0) {
        // Read before PlayMusic, whose Play would end the pause.
        bool paused = player && player->isPaused();
        // Skipped when the player already holds this clip, so the same track is not restarted from
        // its beginning.
        if (!player || player->clip() != clip) PlayMusic(song, volume);
        _wantedMusic = song;
        _wantedMusicVolume = volume;
        if (paused) PauseMusic(); // held for an advertisement: the new track waits as well
        return;
    }
    _wantedMusic = song;
    _wantedMusicVolume = volume;
    if (player->clip() == clip) {
        // During a fade the volume is left to Update, which now heads for the new wanted volume;
        // setting it here would make it jump.
        if (_fadeLength <= 0) player->volume = volume;
        return;
    }
    // The outgoing track goes on where it was on the second player and fades out there.
    EndFade();
    if (!_audioSourceMusicsFading) _audioSourceMusicsFading = MakeMusicPlayer("AudioSourceMusicsFading");
    engine::AudioSource* out = _audioSourceMusicsFading.get();
    // The position is handed over along with the clip, so the outgoing track does not restart on
    // the second player.
    float at = player->time();
    out->SetClip(player->clip());
    out->SetTime(at);
    out->volume = player->volume;
    out->Play();
    // Must be read before the main player's volume goes to 0 for the incoming track; Update scales
    // the outgoing volume from it.
    _fadeFromVolume = player->volume;
    player->SetClip(clip);
    player->volume = 0;
    player->Play();
    _fadeTime = 0;
    _fadeLength = fade;
}

void SoundManager::Update() {
    BaseManager::Update();
    if (_fadeLength <= 0 || !_audioSourceMusics) return;
    if (!_audioSourceMusics->isPlaying()) return; // paused: the fade waits with the music
    // Unscaled time keeps the fade at its real length when the game is slowed or stopped.
    _fadeTime += engine::Time::unscaledDeltaTime();
    float t = std::min(1.f, _fadeTime / _fadeLength);
    // For a 2 s fade to volume 0.6, after 0.5 s t is 0.25 and the new track is at 0.15; an
    // outgoing track that began at 0.6 is at 0.45.
    _audioSourceMusics->volume = _wantedMusicVolume * t;
    if (_audioSourceMusicsFading) _audioSourceMusicsFading->volume = _fadeFromVolume * (1 - t);
    if (t >= 1) EndFade();
}

void SoundManager::EndFade() {
    // Tested before the length is cleared: a fade cut short leaves the incoming track at full
    // wanted volume instead of partway. Without a fade the volume is not touched.
    if (_fadeLength > 0 && _audioSourceMusics) _audioSourceMusics->volume = _wantedMusicVolume;
    _fadeLength = 0;
    if (engine::AudioSource* out = _audioSourceMusicsFading.get()) {
        out->Stop();
        out->SetClip(std::shared_ptr<engine::AudioClip>());
    }
}

// Gives the clip's own name, and an empty string when nothing sounds; wantedMusic keeps its value
// in that case.
std::string SoundManager::PlayingMusic() const {
    engine::AudioSource* player = _audioSourceMusics.get();
    return player && player->clip() && player->isPlaying() ? player->clip()->name : std::string();
}

void SoundManager::PauseMusic() {
    if (_audioSourceMusics) _audioSourceMusics->Pause();
    if (_audioSourceMusicsFading) _audioSourceMusicsFading->Pause();
}

void SoundManager::UnPauseMusic() {
    if (!CanMusic()) return;
    if (_audioSourceMusics) _audioSourceMusics->UnPause();
    // The second player resumes only while a fade is unfinished, since outside one it has nothing
    // to play.
    if (_audioSourceMusicsFading && _fadeLength > 0) _audioSourceMusicsFading->UnPause();
}

// The wanted track stays recorded, so a later CheckStartStopMusic with the setting on starts it
// again.
void SoundManager::StopMusic() {
    if (!_audioSourceMusics) return;
    EndFade();
    _audioSourceMusics->Stop();
    _audioSourceMusics->SetClip(std::shared_ptr<engine::AudioClip>());
}

void SoundManager::CheckStartStopMusic() {
    MVDataManager* data = Data();
    bool on = !data || data->GetSoundMusic();
    engine::AudioSource* player = _audioSourceMusics.get();
    if (!player) {
        // Launched with music off, the player was never made: make it now for the wanted track.
        if (on && !_wantedMusic.empty()) PlayMusic(_wantedMusic, _wantedMusicVolume);
        return;
    }
    if (!on) {
        PauseMusic();
        return;
    }
    // While music was off the game may have moved on to another track.
    std::shared_ptr<engine::AudioClip> wanted = GetMusicAudioClip(_wantedMusic);
    // Compares clips, not names. If the wanted track has no clip, the player keeps what it holds
    // and is resumed below.
    if (wanted && player->clip() != wanted) {
        PlayMusic(_wantedMusic, _wantedMusicVolume);
        return;
    }
    player->UnPause();
    if (_audioSourceMusicsFading && _fadeLength > 0) _audioSourceMusicsFading->UnPause();
}

} // namespace Morvane

#pragma once
// MVDataManager: the frame's own persistent values beside the game's progress (same key
// space: empty prefix, version 1): the user's sound, music and vibration settings, the
// first-launch time stamp, play counters with their reported milestones, the language,
// the consent answers and the A/B sample of this installation.
#include <string>
#include <vector>

#include "game/frame/ADataManager.h"

namespace Morvane {

class MVDataManager : public ADataManager {
public:
    DINO_COMPONENT(MVDataManager, ADataManager)

    static constexpr const char* PLAYER_LAUNCH_COUNT = "MV_PLAYER_LAUNCH_COUNT";
    static constexpr const char* PLAYER_GAME_COUNT = "MV_PLAYER_GAME_COUNT";
    static constexpr const char* VIBRATION = "VIBRATION";
    static constexpr const char* SOUNDEFFECT = "SOUNDEFFECT";
    static constexpr const char* SOUNDMUSIC = "SOUNDMUSIC";
    static constexpr const char* HIGH_QUALITY = "HIGH_QUALITY";
    static constexpr const char* TIMESTAMP = "TIMESTAMP";
    static constexpr const char* LEVEL_PLAYED = "LEVEL_PLAYED";
    static constexpr const char* LEVEL_WON = "LEVEL_WON";
    static constexpr const char* INTERSTITIALS_NB = "INTERSTITIALS_NB";
    static constexpr const char* REWARDEDS_NB = "REWARDEDS_NB";
    static constexpr const char* LANGUAGE = "LANGUAGE";
    static constexpr const char* GDPR_ADS = "GDPR_ADS";
    static constexpr const char* GDPR_ANALYTICS = "GDPR_ANALYTICS";
    static constexpr const char* IOS_CONSENT_SHOWN = "IOS_CONSENT_SHOWN";
    static constexpr const char* ADVERTISING_ID = "ADVERTISING_ID";
    // The stored name differs from the constant's name; the string is what counts for saved data.
    static constexpr const char* AB_PLAYER_SAMPLE = "MV_PLAYER_SAMPLE";

    // Settings are on until the user changes them.
    static constexpr int DEFAULT_VIBRATION = 1;
    static constexpr int DEFAULT_SOUNDEFFECT = 1;
    static constexpr int DEFAULT_SOUNDMUSIC = 1;
    static constexpr const char* DEFAULT_LANGUAGE = "EN";

    MVDataManager() : ADataManager("", 1) {}

    void Awake() override;

    bool GetVibration() const { return GetInt(VIBRATION, DEFAULT_VIBRATION) == 1; }
    bool GetSoundEffect() const { return GetInt(SOUNDEFFECT, DEFAULT_SOUNDEFFECT) == 1; }
    bool GetSoundMusic() const { return GetInt(SOUNDMUSIC, DEFAULT_SOUNDMUSIC) == 1; }
    void SetVibration(bool enable) { SetInt(VIBRATION, enable ? 1 : 0); }
    void SetSoundEffect(bool enable) { SetInt(SOUNDEFFECT, enable ? 1 : 0); }
    void SetSoundMusic(bool enable) { SetInt(SOUNDMUSIC, enable ? 1 : 0); }
    void ToggleVibration() { SetVibration(!GetVibration()); }
    void ToggleSoundEffect() { SetSoundEffect(!GetSoundEffect()); }
    void ToggleSoundMusic() { SetSoundMusic(!GetSoundMusic()); }
    // Drawing at the screen's full pixel density (off by default: phones' GPUs and batteries).
    bool GetHighQuality() const { return GetInt(HIGH_QUALITY, 0) == 1; }
    void SetHighQuality(bool enable);
    void ToggleHighQuality() { SetHighQuality(!GetHighQuality()); }
    // The camera's shake on hits (on by default). Stored under the feedback layer's own key,
    // unversioned, where the layer reads it every blow.
    bool GetShake() const;
    void SetShake(bool enable);
    void ToggleShake() { SetShake(!GetShake()); }

    int GetPlayerLaunchCount() const { return GetInt(PLAYER_LAUNCH_COUNT, 0); }
    void SetPlayerLaunchCount(int amount) { SetInt(PLAYER_LAUNCH_COUNT, amount); }
    void IncrementPlayerLaunchCount() { SetPlayerLaunchCount(SaturatingAdd(GetPlayerLaunchCount(), 1)); }
    int GetPlayerGameCount() const { return GetInt(PLAYER_GAME_COUNT, 0); }
    void SetPlayerGameCount(int amount) { SetInt(PLAYER_GAME_COUNT, amount); }
    void IncrementPlayerGameCount() { SetPlayerGameCount(SaturatingAdd(GetPlayerGameCount(), 1)); }

    int GetLevelPlayed() const { return GetInt(LEVEL_PLAYED, 0); }
    // Counts games won, not the number of the level reached: winning the same level twice adds 2.
    int GetLevelWon() const { return GetInt(LEVEL_WON, 0); }
    void IncrementLevelPlayed(bool win);

    int GetInterstitialsNb() const { return GetInt(INTERSTITIALS_NB, 0); }
    void IncrementInterstitialsNb();
    int GetRewardedsNb() const { return GetInt(REWARDEDS_NB, 0); }
    void IncrementRewardedsNb();

    // Unix time in whole seconds.
    static int GetTimestamp();
    // Seconds since the first launch (0 when it was never stored).
    int GetDiffTimestamp() const;

    bool HasLanguage() const { return HasKey(LANGUAGE); }
    // Gives "EN" when no choice is stored, so a caller that must respect another default has to
    // ask HasLanguage first.
    std::string GetLanguage() const { return GetString(LANGUAGE, DEFAULT_LANGUAGE); }
    void SetLanguage(const std::string& code) { SetString(LANGUAGE, code); }
    // Both consent answers read as true until one is stored.
    bool GetGDPRAds() const { return GetBool(GDPR_ADS, true); }
    void SetGDPRAds(bool on) { SetBool(GDPR_ADS, on); }
    bool GetGDPRAnalytics() const { return GetBool(GDPR_ANALYTICS, true); }
    void SetGDPRAnalytics(bool on) { SetBool(GDPR_ANALYTICS, on); }
    bool GetIOSConsentShown() const { return GetBool(IOS_CONSENT_SHOWN, false); }
    // The platform consent flow is shown once: the flag only ever becomes true.
    void SetIOSConsentShown() { SetBool(IOS_CONSENT_SHOWN, true); }
    std::string GetAdvertisingId() const { return GetString(ADVERTISING_ID, ""); }
    void SetAdvertisingId(const std::string& id) { SetString(ADVERTISING_ID, id); }
    bool HasPlayerSample() const { return HasKey(AB_PLAYER_SAMPLE); }
    // An empty string comes back when no sample is stored; HasPlayerSample tells that case from a
    // stored empty one.
    std::string GetPlayerSample() const { return GetString(AB_PLAYER_SAMPLE, ""); }
    void SetPlayerSample(const std::string& sample) { SetString(AB_PLAYER_SAMPLE, sample); }
    void DeletePlayerSample() { DeleteKey(AB_PLAYER_SAMPLE); }

    const std::vector<int>& levelPlayedMilestones() const { return _levelPlayedMilestones; }

private:
    // Reports a counter's new value when it is one of the milestones: the attribution event
    // "<v><suffix>" and the analytics event "mv_<v><suffix>".
    static void CheckMilestone(int value, const std::vector<int>& milestones, const std::string& suffix);
    // Moves the counter by exactly one, which the exact match in CheckMilestone relies on: a
    // bigger step could jump over a milestone.
    void Increment(const char* key, const std::vector<int>& milestones, const std::string& suffix);

    // The 1 makes the very first game played report a milestone. The lists are searched from the
    // start for each value, so their order has no effect on the result.
    std::vector<int> _levelPlayedMilestones{1, 5, 10, 20, 50};
    // Compared with the count of games won, under the suffix "_level_reached": the third win sends
    // "3_level_reached".
    std::vector<int> _levelsReachedMilestones{3,  5,   7,   10,  15,  20,  25,  30, 40,
                                              50, 100, 150, 200, 250, 300, 400, 500};
    std::vector<int> _interstitialsWatchedMilestones{10, 15, 20};
    std::vector<int> _rewardedsWatchedMilestones{2, 5, 7};
};

} // namespace Morvane

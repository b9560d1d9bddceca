#pragma once
// FeaturesUnlock: a feature unlock track. Its unlock level (the stored level, plus one per
// win, plus the stored offset) moves along a list of steps; the track tells the win screen
// how far the user is towards the next step, unlocks a step's parts when it is reached,
// lets the user reach the next step at once with a rewarded placement (UnlockNow), and
// passes over steps whose parts the user already holds by growing the offset.
#include <string>
#include <utility>
#include <vector>

#include "engine/render/RenderTexture.h"
#include "game/customisation/UnlockData.h"
#include "game/flow/Game.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class MenuWinUnlock;

class FeaturesUnlock : public MVBehaviour {
public:
    DINO_COMPONENT(FeaturesUnlock, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    void Awake() override;
    void Start() override;

    void OnStateChange(Game::States state);
    void UnlockNow();
    void UnlockCurrent();

    void Increase();
    void SetNextStep();
    bool IsNextAlreadyUnlocked();
    int PreviousUnlockedLevel() const;
    int NextUnlockedLevel() const;
    // The level of the step the win screen will show after the next win (-1: none), without
    // moving the track: what a boss's reward shows as it flies to the user's dinosaur.
    int StepShownAfterWin() const;

    void UnlockFeature(int key, bool value);
    void DisplayFeature(int key, bool value);
    void LockAll(bool b);
    void UnlockLevel0() { UnlockFeature(0, true); }
    void UnlockPreviousFrom(int level);
    void UnlockPreviousFeatures() { UnlockPreviousFrom(GetUnlockLevel()); }
    void DisplayPreviousOnMenu();

    int GetUnlockLevel() const;
    float GetPercent() const;
    bool HasNextStep() const { return _nextStepLevel != -1; }
    engine::AssetPath GetSprite(int lvl) const;
    // The live picture rig's render texture of the first step of that level that has one.
    engine::RenderTexture* GetTexture(int lvl);
    bool GetDoubleLock(int lvl) const;

    int curLevel() const { return _curLevel; }
    int previousStepLevel() const { return _previousStepLevel; }
    int nextStepLevel() const { return _nextStepLevel; }
    bool isActive() const { return _isActive; }
    void SetActiveTrack(bool on) { _isActive = on; }
    const std::vector<UnlockData>& steps() const { return _lockedFeatures; }

private:
    using Step = std::pair<int, std::vector<LockedFeature*>>;
    void LoadSteps();
    void BuildFeatures();
    const Step* FindStep(int level) const;
    int PreviousStepFrom(int unlockLevel) const;
    int NextStepFrom(int unlockLevel) const;
    // Every part of the step of that level is held already (a missing step counts as held).
    bool StepHeld(int level) const;
    const UnlockData* FirstData(int level) const;
    MenuWinUnlock* WinScreen() const;
    DataManager* Store() const;
    void AddOffset(int value);

    bool _unlockAll = false;
    bool _unlockAllPrevious = true;
    bool _autoUnlock = true;
    // The steps come from this data asset ({"_lockedFeatures": [...]}) when it is set.
    engine::AssetPath _stepsData;
    std::vector<UnlockData> _lockedFeatures;
    // The steps by level, in the array's order (a second step of the same level is ignored).
    std::vector<Step> _features;
    int _curLevel = 0;
    int _previousStepLevel = 0;
    int _nextStepLevel = 0;
    bool _isActive = true;
    // Picture rigs made on first use, one per step index.
    std::vector<engine::Ref<engine::RenderTexture>> _pictures;
};

} // namespace Morvane

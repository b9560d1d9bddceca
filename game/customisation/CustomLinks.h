#pragma once
// The customisation screens' calls into the rest of the game: the rewarded placements of the
// advertising service, the play button of the home screen and the spell icons of the game
// screen. Each one checks that its partner is there and otherwise does nothing (a rewarded
// placement then reports no reward), so the screens run on a bare test scene too.
#include <functional>
#include <vector>

#include "engine/core/Fields.h"

namespace Morvane::custom {

// Whether a rewarded placement is ready to be shown.
bool IsRewardBasedVideo();
// Shows a rewarded placement; `done` later receives whether the reward was earned, or false
// at once when none can be shown.
void ShowRewarded(std::function<void(bool)> done);

// The home screen's play button accepts presses.
void EnablePlay(bool value);
// The game screen shows the icons of these spell templates.
void SetSpellSprites(const std::vector<engine::AssetPath>& spells);

} // namespace Morvane::custom

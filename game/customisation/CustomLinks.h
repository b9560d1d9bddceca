#pragma once
// The customisation screens' calls into the rest of the game: the play button of the home
// screen and the spell icons of the game screen (the rewarded placements are in
// game/services/GameServices.h). Each one checks that its partner is there and otherwise
// does nothing, so the screens run on a bare test scene too.
#include <string>
#include <vector>

#include "engine/core/Fields.h"

namespace Morvane::custom {

// The home screen's play button accepts presses.
// Play on or off; when off, reasonKey names the text shown on it instead of PLAY.
void EnablePlay(bool value, const std::string& reasonKey = {});
// The game screen shows the icons of these spell templates.
void SetSpellSprites(const std::vector<engine::AssetPath>& spells);

} // namespace Morvane::custom

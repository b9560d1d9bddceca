#pragma once
// The calls this folder makes into parts of the game that live in other folders (settings
// panel, boss track, the user's dinosaur, spells; sound and adverts are in
// game/services/GameServices.h). Each one checks that its partner is in the scene and
// answers something sensible when it is not, so the game cycle also runs on a bare test
// scene.
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

namespace Morvane {

class MVManager;

namespace bridge {

void ShowSettingsPanel();
// Whether the device reaches the network (true when no platform layer is built).
bool IsOnline();

void GameStarted(int level);
void GameFinished(int level, bool won);

// UI_BossProgress.Instance.ShowProgress(show), when the track exists.
void ShowBossProgress(bool show);

// The user's dinosaur (the shared PLAYER): its transform, or null.
engine::Transform* PlayerTransform();
bool PlayerIsGiant();

// Active components of a registered type (or derived from it), by the type's name: the
// actors of the combat folder are found this way. `root` limits the search to a subtree.
std::vector<engine::Component*> ActiveOfType(const char* typeName, engine::GameObject* root = nullptr);
engine::Component* FirstActiveOfType(const char* typeName);

// The icon of the spell component on a spell object (empty when unknown).
engine::AssetPath SpellSprite(engine::GameObject* spellObject);

} // namespace bridge
} // namespace Morvane

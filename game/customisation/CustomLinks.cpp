#include "game/customisation/CustomLinks.h"

#include "engine/assets/Resources.h"
#include "engine/core/World.h"
#include "game/flow/Game.h"
#include "game/flow/Menus.h"

namespace Morvane::custom {

namespace {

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

void EnablePlay(bool value, const std::string& reasonKey) {
    Game* game = MVBehaviour::GAME.get();
    if (game && game->menuHome) game->menuHome->EnablePlay(value, reasonKey);
}

void SetSpellSprites(const std::vector<engine::AssetPath>& spells) {
    if (MenuGame* menu = TheMenuGame()) SetSpritesFromObjects(menu, spells);
}

} // namespace Morvane::custom

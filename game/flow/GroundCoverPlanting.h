#pragma once
// Lays an arena's ground cover: the cover named by the level's Environment is scattered over
// its floor (the collider tagged "Ground"), clear of the solid things standing on it, from the
// level's own cover seed, and handed to the renderer. No object is made and no game number is
// drawn, so the game plays the same with or without it.
namespace engine {
class GameObject;
}

namespace Morvane {

void PlantGroundCover(engine::GameObject* map);

} // namespace Morvane

#pragma once
namespace Morvane {
// The spell base, the part-to-spell link and the area, contact and dinosaur spells.
void RegisterSpellsComponents();
} // namespace Morvane

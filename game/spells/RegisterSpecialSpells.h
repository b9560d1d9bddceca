#pragma once
namespace Morvane {
// The charge, shield, volley, tornado, dash and drain spells.
void RegisterSpecialSpellComponents();
} // namespace Morvane

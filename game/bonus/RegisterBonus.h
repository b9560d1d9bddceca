#pragma once

namespace Morvane {

// Registers the bonus module, the bonuses, their menus and the explosion button.
void RegisterBonusComponents();

} // namespace Morvane

#pragma once
namespace Morvane {
// The fighters: the user's dinosaur, computer dinosaurs, sight volumes, agent helper.
void RegisterCombatComponents();
} // namespace Morvane

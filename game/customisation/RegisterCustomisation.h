#pragma once
namespace Morvane {
// Registers the catalogue, the assembly screen and the home menu types and their operations
// (the ones buttons bind to and the driver calls).
void RegisterCustomisationComponents();
} // namespace Morvane

#pragma once
namespace engine {
// Registers every UI component type by name (templates and the driver); call once at start-up.
void RegisterUiComponents();
} // namespace engine

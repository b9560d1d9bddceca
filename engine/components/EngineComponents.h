#pragma once
// Every component type the engine defines, registered in one call (the game process, the
// build tools and the test fixtures that load real templates all need the same set).
namespace engine {

void RegisterEngineComponents();

} // namespace engine

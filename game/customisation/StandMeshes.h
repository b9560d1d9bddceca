#pragma once
// The meshes of the home screen's display stand, built in code so they cost the download
// nothing: "Stand/Plinth" (a low stone drum), "Stand/Turntable" (a wooden disc of planks in a
// gold band, turned with the dinosaur), "Stand/Pool" (a soft round light fading to nothing at
// its rim, lying flat) and "Stand/Halo" (the same light standing up, facing -z, behind the
// dinosaur). The pool and halo carry their fade in the vertex alpha; draw them unlit and blended.
namespace Morvane {

// The height of the turntable's top above the plinth's foot, in metres.
inline constexpr float STAND_TOP = 0.46f;

// Adds the stand's meshes to the mesh table (once; later calls do nothing).
void RegisterStandMeshes();

} // namespace Morvane

#pragma once
// The small meshes of the arenas' ground cover (grass tufts, ferns, pebbles, cracks, mesas...),
// built in code when first needed, so they cost the download nothing. Each is named
// "Cover/<Name>" in the mesh table; their own colours are mostly shades, and the cover's data
// tints them per theme.
namespace Morvane {

// Adds every cover mesh to the mesh table (once; later calls do nothing).
void RegisterCoverMeshes();

} // namespace Morvane

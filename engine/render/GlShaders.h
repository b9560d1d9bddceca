#pragma once
// The GLSL ES 3.00 sources of the GL renderer (the same run in a browser's WebGL 2).
namespace engine::shaders {

// Toon-lit meshes: a two-band ramp with a soft terminator, shadow map with four filtered
// taps, hemisphere ambient, rim light, distance haze; world-laid textures get a coarser
// second layer that breaks the repeat.
extern const char* MESH_VS;
extern const char* MESH_FS;
// Depth only, for the sun's shadow map.
extern const char* DEPTH_VS;
extern const char* DEPTH_FS;
// The silhouette hull of outlined meshes, pushed out a few pixels in screen space.
extern const char* OUTLINE_VS;
extern const char* OUTLINE_FS;
// The sky: a gradient from the horizon haze to the zenith, the sun's glow, soft clouds.
extern const char* SKY_VS;
extern const char* SKY_FS;
extern const char* UI_VS;
extern const char* UI_FS;

} // namespace engine::shaders

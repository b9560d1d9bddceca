#pragma once
// The GL renderer's programs, each with its uniform locations found once at link time.
#include <epoxy/gl.h>

#include <initializer_list>
#include <string>

namespace engine {

// A GL program from vertex and fragment shader sources, or 0 with the compiler's or linker's
// log added to `error`. No shader object outlives it, whichever step fails.
unsigned LinkShaderProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

// The texture unit of the rig texture (rigged parts' matrices and colours), in every
// program that draws instances.
constexpr GLint RIG_TEXTURE_UNIT = 2;
constexpr int RIG_TEXTURE_WIDTH = 1024;

struct MeshProgram {
    GLuint id = 0;
    GLint viewProj, shadowViewProj, uvScale, tex, shadowMap, shadowOn, shadowTexel, lightDir, lightColor,
        ambient, skyColor, cameraPos, fogColor, fogRange, unlit, opaque, additive, rig, rigged, sway, time;
    bool Link(std::string& error);
};

struct DepthProgram {
    GLuint id = 0;
    GLint viewProj, rig, rigged;
    bool Link(std::string& error);
};

struct OutlineProgram {
    GLuint id = 0;
    GLint viewProj, pixel, width, fromCentre, cameraPos, fogColor, fogRange, rig, rigged;
    bool Link(std::string& error);
};

struct SkyProgram {
    GLuint id = 0;
    GLint invViewProj, cameraPos, top, horizon, sunDir, sunColor;
    bool Link(std::string& error);
};

struct UiProgram {
    GLuint id = 0;
    GLint screen, tex;
    bool Link(std::string& error);
};

} // namespace engine

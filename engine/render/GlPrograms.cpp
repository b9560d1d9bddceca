#include "engine/render/GlPrograms.h"

#include "engine/render/GlShaders.h"

namespace engine {

namespace {

// Returns 0 on failure, having deleted the shader, so the caller owns only a nonzero result. The
// null length array tells GL that the source is null-terminated.
GLuint Compile(GLenum type, const char* src, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The buffer bounds the message: GL cuts a longer log to 1023 characters plus the
        // terminator.
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error += log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Pairs a program's location member with the name to look up. The pointer is written through
// during LinkWith and is not kept afterwards.
struct Uniform {
    GLint* at;
    const char* name;
};

GLuint LinkWith(const char* vs, const char* fs, std::string& error, std::initializer_list<Uniform> uniforms) {
    GLuint p = LinkShaderProgram(vs, fs, error);
    // GL also gives -1 for a name that is not an active uniform, and glUniform calls ignore that
    // location. A misspelt name therefore raises no error here; the value simply never reaches the
    // shader.
    for (const Uniform& u : uniforms)
        *u.at = p ? glGetUniformLocation(p, u.name) : -1;
    return p;
}

} // namespace

unsigned LinkShaderProgram(const char* vs, const char* fs, std::string& error) {
    // Both stages are compiled before either is checked, so one attempt can report errors from
    // both, the vertex log first.
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error), f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!v || !f) { // the one that compiled goes too
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader only marks it; GL frees it once the program that holds it is
    // deleted. Doing it before the status check covers both the success and the failure path.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error += log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

bool MeshProgram::Link(std::string& error) {
    id = LinkWith(shaders::MESH_VS, shaders::MESH_FS, error,
                  {{&viewProj, "uViewProj"},
                   {&shadowViewProj, "uShadowViewProj"},
                   {&uvScale, "uUvScale"},
                   {&tex, "uTex"},
                   {&shadowMap, "uShadowMap"},
                   {&shadowOn, "uShadowOn"},
                   {&shadowTexel, "uShadowTexel"},
                   {&lightDir, "uLightDir"},
                   {&lightColor, "uLightColor"},
                   {&ambient, "uAmbient"},
                   {&skyColor, "uSkyColor"},
                   {&cameraPos, "uCameraPos"},
                   {&fogColor, "uFogColor"},
                   {&fogRange, "uFogRange"},
                   {&unlit, "uUnlit"},
                   {&opaque, "uOpaque"},
                   {&additive, "uAdditive"},
                   {&rig, "uRig"},
                   {&rigged, "uRigged"},
                   {&sway, "uSway"},
                   {&time, "uTime"}});
    return id != 0;
}

// Locations belong to one program, so uRig and uRigged are looked up again here even though the
// mesh program uses the same names.
bool DepthProgram::Link(std::string& error) {
    id = LinkWith(shaders::DEPTH_VS, shaders::DEPTH_FS, error,
                  {{&viewProj, "uViewProj"}, {&rig, "uRig"}, {&rigged, "uRigged"}});
    return id != 0;
}

bool OutlineProgram::Link(std::string& error) {
    id = LinkWith(shaders::OUTLINE_VS, shaders::OUTLINE_FS, error,
                  {{&viewProj, "uViewProj"},
                   {&pixel, "uPixel"},
                   {&width, "uWidth"},
                   {&fromCentre, "uFromCentre"},
                   {&cameraPos, "uCameraPos"},
                   {&fogColor, "uFogColor"},
                   {&fogRange, "uFogRange"},
                   {&rig, "uRig"},
                   {&rigged, "uRigged"}});
    return id != 0;
}

bool SkyProgram::Link(std::string& error) {
    id = LinkWith(shaders::SKY_VS, shaders::SKY_FS, error,
                  {{&invViewProj, "uInvViewProj"},
                   {&cameraPos, "uCameraPos"},
                   {&top, "uTop"},
                   {&horizon, "uHorizon"},
                   {&sunDir, "uSunDir"},
                   {&sunColor, "uSunColor"}});
    return id != 0;
}

// After a failed link id is 0 and the locations are -1, as with the other programs.
bool UiProgram::Link(std::string& error) {
    id = LinkWith(shaders::UI_VS, shaders::UI_FS, error, {{&screen, "uScreen"}, {&tex, "uTex"}});
    return id != 0;
}

} // namespace engine

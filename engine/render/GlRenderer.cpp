#include "engine/render/GlRenderer.h"

#include <epoxy/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"

namespace engine {

namespace {

const char* MESH_VS = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
layout(location = 8) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    gl_Position = uViewProj * (m * vec4(aPos, 1.0));
    // Low-poly parts are scaled, rarely sheared: the inverse transpose is close enough
    // once normalised, and much cheaper per vertex.
    mat3 n = mat3(m);
    vNormal = n * (aNormal / vec3(dot(n[0], n[0]), dot(n[1], n[1]), dot(n[2], n[2])));
    vColor = aColor * iColor;
    vUv = aUv;
}
)";

const char* MESH_FS = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
uniform sampler2D uTex;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uUnlit;
uniform float uOpaque;
out vec4 fragColor;
void main() {
    vec4 c = vColor * texture(uTex, vUv);
    vec3 n = normalize(vNormal);
    vec3 lit = uAmbient + uLightColor * max(dot(n, -uLightDir), 0.0);
    vec3 rgb = mix(c.rgb * lit, c.rgb, uUnlit);
    fragColor = vec4(rgb, mix(c.a, 1.0, uOpaque));
}
)";

const char* SKY_VS = R"(#version 300 es
out float vT;
uniform float uFlip;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    vT = clamp((p.y * uFlip + 1.0) * 0.5, 0.0, 1.0);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* SKY_FS = R"(#version 300 es
precision mediump float;
in float vT;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() { fragColor = vec4(mix(uHorizon, uTop, smoothstep(0.2, 1.0, vT)), 1.0); }
)";

const char* UI_VS = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
}
)";

const char* UI_FS = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTex, vUv); }
)";

GLuint Compile(GLenum type, const char* src, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error += log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

struct GlMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

struct Target {
    GLuint fbo = 0, depth = 0;
    int width = 0, height = 0;
};

struct Vertex3D {
    Vec3 pos, normal;
    Color color;
    Vec2 uv;
};

} // namespace

unsigned LinkShaderProgram(const char* vs, const char* fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error), f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!v || !f) { // the one that compiled goes too (deleting 0 does nothing)
        glDeleteShader(v);
        glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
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

struct GlRenderer::Impl {
    GLuint meshProgram = 0, skyProgram = 0, uiProgram = 0;
    GLuint instanceVbo = 0, skyVao = 0, uiVao = 0, uiVbo = 0, uiIbo = 0;
    GLuint white = 0;
    std::map<MeshId, GlMesh> meshes;
    std::map<TextureId, GLuint> textures;
    std::map<TextureId, Target> targets;
    TextureId next = 0;
    bool inTexturePass = false;
    // The frame is drawn off screen and copied to the window at the end, so it can still be
    // read back (screenshots) after the window swapped its buffers.
    Target screen;
    GLuint screenColor = 0;

    void EnsureScreen(int width, int height) {
        if (screen.fbo && screen.width == width && screen.height == height) return;
        DropScreen();
        screen.width = width;
        screen.height = height;
        glGenFramebuffers(1, &screen.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, screen.fbo);
        glGenRenderbuffers(1, &screenColor);
        glBindRenderbuffer(GL_RENDERBUFFER, screenColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, screenColor);
        glGenRenderbuffers(1, &screen.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, screen.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, screen.depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Debug::LogError("GlRenderer: off-screen frame buffer incomplete; drawing to the window directly");
            DropScreen();
        }
    }
    void DropScreen() {
        if (screen.fbo) glDeleteFramebuffers(1, &screen.fbo);
        if (screenColor) glDeleteRenderbuffers(1, &screenColor);
        if (screen.depth) glDeleteRenderbuffers(1, &screen.depth);
        screen = Target();
        screenColor = 0;
    }
    std::vector<InstanceData> staging;

    GLint U(GLuint p, const char* name) { return glGetUniformLocation(p, name); }

    GlMesh* Mesh(MeshId id) {
        if (auto it = meshes.find(id); it != meshes.end()) return &it->second;
        const MeshData* d = Meshes::Data(id);
        if (!d || d->indices.empty()) return nullptr;
        std::vector<Vertex3D> verts(d->positions.size());
        for (size_t i = 0; i < verts.size(); ++i)
            verts[i] = {d->positions[i], i < d->normals.size() ? d->normals[i] : Vec3(0, 1, 0),
                        i < d->colors.size() ? d->colors[i] : Color::White(),
                        i < d->uvs.size() ? d->uvs[i] : Vec2(0)};
        GlMesh m;
        glGenVertexArrays(1, &m.vao);
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(Vertex3D)), verts.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &m.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d->indices.size() * 4), d->indices.data(),
                     GL_STATIC_DRAW);
        auto attr = [](GLuint loc, int n, size_t off) {
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, sizeof(Vertex3D), reinterpret_cast<void*>(off));
        };
        attr(0, 3, offsetof(Vertex3D, pos));
        attr(1, 3, offsetof(Vertex3D, normal));
        attr(2, 4, offsetof(Vertex3D, color));
        attr(3, 2, offsetof(Vertex3D, uv));
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        for (GLuint i = 4; i <= 8; ++i) {
            glEnableVertexAttribArray(i);
            glVertexAttribDivisor(i, 1);
        }
        glBindVertexArray(0);
        m.indexCount = GLsizei(d->indices.size());
        return &meshes.emplace(id, m).first->second;
    }

    void PointInstances(size_t first) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        size_t base = first * sizeof(InstanceData);
        for (GLuint i = 0; i < 4; ++i)
            glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  reinterpret_cast<void*>(base + i * sizeof(Vec4)));
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
    }

    GLuint Texture(TextureId id) {
        auto it = textures.find(id);
        return it == textures.end() ? white : it->second;
    }

    void Batches(const std::vector<Batch>& list, size_t& cursor) {
        for (const Batch& b : list) {
            if (b.instances.empty()) continue;
            GlMesh* m = Mesh(b.key.mesh);
            size_t first = cursor;
            cursor += b.instances.size();
            if (!m) continue;
            glBindVertexArray(m->vao);
            PointInstances(first);
            glBindTexture(GL_TEXTURE_2D, Texture(b.key.texture));
            glUniform1f(U(meshProgram, "uUnlit"), b.key.unlit ? 1.f : 0.f);
            glDrawElementsInstanced(GL_TRIANGLES, m->indexCount, GL_UNSIGNED_INT, nullptr,
                                    GLsizei(b.instances.size()));
        }
    }
};

std::unique_ptr<GlRenderer> GlRenderer::Create(std::string* error) {
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    r->_gl = std::make_unique<Impl>();
    Impl& g = *r->_gl;
    std::string err;
    g.meshProgram = LinkShaderProgram(MESH_VS, MESH_FS, err);
    g.skyProgram = LinkShaderProgram(SKY_VS, SKY_FS, err);
    g.uiProgram = LinkShaderProgram(UI_VS, UI_FS, err);
    if (!g.meshProgram || !g.skyProgram || !g.uiProgram) {
        if (error) *error = "shaders: " + err;
        return nullptr;
    }
    glGenBuffers(1, &g.instanceVbo);
    glGenVertexArrays(1, &g.skyVao);
    glGenVertexArrays(1, &g.uiVao);
    glBindVertexArray(g.uiVao);
    glGenBuffers(1, &g.uiVbo);
    glGenBuffers(1, &g.uiIbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.uiIbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                          reinterpret_cast<void*>(offsetof(Vertex2D, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                          reinterpret_cast<void*>(offsetof(Vertex2D, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                          reinterpret_cast<void*>(offsetof(Vertex2D, color)));
    glBindVertexArray(0);
    const uint8_t white[4] = {255, 255, 255, 255};
    TextureId w = r->CreateTexture(1, 1, white);
    g.white = g.textures[w];
    return r;
}

GlRenderer::~GlRenderer() {
    if (!_gl) return;
    for (auto& [id, m] : _gl->meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [id, t] : _gl->textures)
        glDeleteTextures(1, &t);
    _gl->DropScreen();
    for (auto& [id, t] : _gl->targets) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteRenderbuffers(1, &t.depth);
    }
    GLuint bufs[] = {_gl->instanceVbo, _gl->uiVbo, _gl->uiIbo};
    glDeleteBuffers(3, bufs);
    GLuint vaos[] = {_gl->skyVao, _gl->uiVao};
    glDeleteVertexArrays(2, vaos);
    glDeleteProgram(_gl->meshProgram);
    glDeleteProgram(_gl->skyProgram);
    glDeleteProgram(_gl->uiProgram);
}

TextureId GlRenderer::CreateTexture(int width, int height, const uint8_t* rgba) {
    if (width <= 0 || height <= 0) return 0;
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    TextureId id = ++_gl->next;
    _gl->textures[id] = t;
    return id;
}

void GlRenderer::UpdateTexture(TextureId id, int width, int height, const uint8_t* rgba) {
    auto it = _gl->textures.find(id);
    if (it == _gl->textures.end() || _gl->targets.contains(id)) return;
    glBindTexture(GL_TEXTURE_2D, it->second);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void GlRenderer::DestroyTexture(TextureId id) {
    if (auto it = _gl->textures.find(id); it != _gl->textures.end()) {
        glDeleteTextures(1, &it->second);
        _gl->textures.erase(it);
    }
    if (auto it = _gl->targets.find(id); it != _gl->targets.end()) {
        glDeleteFramebuffers(1, &it->second.fbo);
        glDeleteRenderbuffers(1, &it->second.depth);
        _gl->targets.erase(it);
    }
}

void GlRenderer::BeginFrame() {
    _gl->EnsureScreen(_width, _height);
    glBindFramebuffer(GL_FRAMEBUFFER, _gl->screen.fbo);
    _gl->inTexturePass = false;
}

void GlRenderer::EndFrame() {
    if (!_gl->screen.fbo) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _gl->screen.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GlRenderer::BeginTexturePass(TextureId& into, int width, int height) {
    auto it = _gl->targets.find(into);
    if (it == _gl->targets.end() || it->second.width != width || it->second.height != height) {
        if (it != _gl->targets.end()) DestroyTexture(into);
        into = CreateTexture(width, height, nullptr);
        Target t{0, 0, width, height};
        glGenFramebuffers(1, &t.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _gl->textures[into], 0);
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Debug::LogError("RenderToTexture: framebuffer incomplete");
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &t.fbo);
            glDeleteRenderbuffers(1, &t.depth);
            DestroyTexture(into);
            into = 0;
            return false;
        }
        _gl->targets[into] = t;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, _gl->targets[into].fbo);
    _gl->inTexturePass = true;
    return true;
}

void GlRenderer::EndTexturePass() {
    glBindFramebuffer(GL_FRAMEBUFFER, _gl->screen.fbo);
    _gl->inTexturePass = false;
}

void GlRenderer::DrawView(const SceneView& view, int width, int height, bool clearTransparent) {
    Impl& g = *_gl;
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    Color c = clearTransparent ? Color::Clear() : view.clearColor;
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    // Texture passes are drawn upside down so their rows read top to bottom, like every
    // other texture the UI samples.
    float flip = g.inTexturePass ? -1.f : 1.f;
    if (view.sky) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glUseProgram(g.skyProgram);
        glUniform3f(g.U(g.skyProgram, "uTop"), view.skyTop.r, view.skyTop.g, view.skyTop.b);
        glUniform3f(g.U(g.skyProgram, "uHorizon"), view.skyHorizon.r, view.skyHorizon.g, view.skyHorizon.b);
        glUniform1f(g.U(g.skyProgram, "uFlip"), flip);
        glBindVertexArray(g.skyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    g.staging.clear();
    for (auto* list : {&view.opaque, &view.blended})
        for (const Batch& b : *list)
            g.staging.insert(g.staging.end(), b.instances.begin(), b.instances.end());
    glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.staging.size() * sizeof(InstanceData)), g.staging.data(),
                 GL_STREAM_DRAW);

    Mat4 viewProj = glm::scale(Mat4(1), Vec3(1, flip, 1)) * view.projection * view.view;
    glUseProgram(g.meshProgram);
    glUniformMatrix4fv(g.U(g.meshProgram, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(g.U(g.meshProgram, "uLightDir"), 1, glm::value_ptr(view.light.direction));
    glUniform3fv(g.U(g.meshProgram, "uLightColor"), 1, glm::value_ptr(view.light.color));
    glUniform3fv(g.U(g.meshProgram, "uAmbient"), 1, glm::value_ptr(view.light.ambient));
    glUniform1i(g.U(g.meshProgram, "uTex"), 0);
    glActiveTexture(GL_TEXTURE0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glUniform1f(g.U(g.meshProgram, "uOpaque"), 1.f);
    size_t cursor = 0;
    g.Batches(view.opaque, cursor);

    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -1);
    glUniform1f(g.U(g.meshProgram, "uOpaque"), 0.f);
    g.Batches(view.blended, cursor);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

void GlRenderer::DrawUi(const DrawList2D& ui, int width, int height) {
    Impl& g = *_gl;
    if (ui.commands.empty() || ui.indices.empty()) return;
    glViewport(0, 0, _width, _height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(g.uiProgram);
    glUniform2f(g.U(g.uiProgram, "uScreen"), float(width), float(height));
    glUniform1i(g.U(g.uiProgram, "uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(g.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(ui.vertices.size() * sizeof(Vertex2D)), ui.vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.uiIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ui.indices.size() * 4), ui.indices.data(),
                 GL_STREAM_DRAW);
    float sx = float(_width) / float(std::max(width, 1)), sy = float(_height) / float(std::max(height, 1));
    // Consecutive commands with the same texture and clip go out as one draw (the count
    // matches Renderer::UiDrawCount).
    size_t i = 0, n = ui.commands.size();
    while (i < n) {
        const DrawCmd2D& c = ui.commands[i];
        if (c.indexCount == 0 || size_t(c.firstIndex) + c.indexCount > ui.indices.size()) {
            ++i;
            continue;
        }
        uint32_t count = c.indexCount;
        size_t j = i + 1;
        for (; j < n; ++j) {
            const DrawCmd2D& d = ui.commands[j];
            if (d.indexCount == 0) continue;
            bool same = d.texture == c.texture && d.clipX == c.clipX && d.clipY == c.clipY &&
                        d.clipW == c.clipW && d.clipH == c.clipH && c.firstIndex + count == d.firstIndex &&
                        size_t(d.firstIndex) + d.indexCount <= ui.indices.size();
            if (!same) break;
            count += d.indexCount;
        }
        if (c.clipW > 0) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(GLint(c.clipX * sx), GLint(float(_height) - (c.clipY + c.clipH) * sy),
                      GLsizei(c.clipW * sx), GLsizei(c.clipH * sy));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, g.Texture(c.texture));
        glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(size_t(c.firstIndex) * 4));
        i = j;
    }
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

namespace {
void ReadRows(int width, int height, std::vector<uint8_t>& rgba) {
    rgba.resize(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}
void FlipRows(int width, int height, std::vector<uint8_t>& rgba) {
    size_t row = size_t(width) * 4;
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rgba.begin() + long(size_t(y) * row), rgba.begin() + long(size_t(y + 1) * row),
                         rgba.begin() + long(size_t(height - 1 - y) * row));
}
} // namespace

bool GlRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (_stats.frames == 0) return false;
    width = _gl->screen.fbo ? _gl->screen.width : _width;
    height = _gl->screen.fbo ? _gl->screen.height : _height;
    glBindFramebuffer(GL_FRAMEBUFFER, _gl->screen.fbo);
    ReadRows(width, height, rgba);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    FlipRows(width, height, rgba); // GL reads bottom row first
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255; // the screen is opaque
    return true;
}

bool GlRenderer::ReadTexture(TextureId id, std::vector<uint8_t>& rgba, int& width, int& height) {
    auto it = _gl->targets.find(id);
    if (it == _gl->targets.end()) return false;
    width = it->second.width;
    height = it->second.height;
    glBindFramebuffer(GL_FRAMEBUFFER, it->second.fbo);
    ReadRows(width, height, rgba); // drawn flipped: rows already read top to bottom
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

} // namespace engine

#include "engine/render/GlRenderer.h"

#include <epoxy/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/render/GlPrograms.h"
#include "engine/render/ShadowFit.h"

namespace engine {

namespace {

// GPU copy of one mesh. The struct has no destructor, so it copies freely and whoever drops the
// last one must call DeleteMesh.
struct GlMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    bool closedPrimitive = false; // convex and centred: outlines push out from the centre
};

void SetVec3(GLint at, const Vec3& v) {
    glUniform3fv(at, 1, glm::value_ptr(v));
}

void SetColor3(GLint at, const Color& c) {
    glUniform3f(at, c.r, c.g, c.b);
}

// GL ignores the name 0 in these deletes, so a partly filled GlMesh is accepted too.
void DeleteMesh(const GlMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
}

// A frame buffer with its depth buffer. The colour attachment is kept elsewhere: in screenColor
// for the screen, and in `textures` under the same id for a texture pass. The size is kept to
// notice when the target has to be rebuilt.
struct Target {
    GLuint fbo = 0, depth = 0;
    int width = 0, height = 0;
};

// Interleaved vertex as uploaded by Mesh(), whose attribute calls repeat this layout as float
// counts and offsets. Change both together.
struct Vertex3D {
    Vec3 pos, normal;
    Color color;
    Vec2 uv;
};

} // namespace

struct GlRenderer::Impl {
    MeshProgram mesh;
    DepthProgram depth;
    OutlineProgram outline;
    SkyProgram sky;
    UiProgram ui;
    // instanceVbo is refilled by each DrawView and shared by the meshes' vertex arrays; skyVao has
    // no attributes enabled.
    GLuint instanceVbo = 0, skyVao = 0, uiVao = 0, uiVbo = 0, uiIbo = 0;
    // Stands in for texture ids that are not in `textures`. It is also registered there, so the
    // destructor frees it with the others.
    GLuint white = 0;
    // shadowFbo stays 0 when the shadow map could not be set up, and DrawView reads that as "no
    // shadows".
    GLuint shadowFbo = 0, shadowMap = 0;
    GLuint currentFbo = 0; // the target of the pass being drawn
    std::map<MeshId, GlMesh> meshes;
    size_t meshReleases = 0; // Meshes::Releases() when the copies were last swept
    std::map<TextureId, GLuint> textures;
    // Render textures only. Each id here also has its colour texture in `textures`.
    std::map<TextureId, Target> targets;
    // Last id handed out. It is raised before use, so the first texture gets 1 and 0 stays free to
    // mean "no texture".
    TextureId next = 0;
    // Makes DrawView flip the image and swap the front-face winding.
    bool inTexturePass = false;
    // The frame is drawn off screen and copied to the window at the end, so it can still be
    // read back (screenshots) after the window swapped its buffers.
    Target screen;
    // Kept apart from `screen` because the other targets have a texture as colour, not a
    // renderbuffer.
    GLuint screenColor = 0;

    // The scene of a frame drawn at fewer pixels than the drawable (dynamic resolution),
    // stretched over the screen target before the UI goes on top.
    Target scene;
    GLuint sceneColor = 0;

    void EnsureScreen(int width, int height) {
        if (screen.fbo && screen.width == width && screen.height == height) return;
        DropTarget(screen, screenColor);
        if (!MakeTarget(screen, screenColor, width, height)) {
            Debug::LogError("GlRenderer: off-screen frame buffer incomplete; drawing to the window directly");
            DropTarget(screen, screenColor);
        }
    }
    bool EnsureScene(int width, int height) {
        if (scene.fbo && scene.width == width && scene.height == height) return true;
        DropTarget(scene, sceneColor);
        if (MakeTarget(scene, sceneColor, width, height)) return true;
        Debug::LogError("GlRenderer: scaled scene frame buffer incomplete; drawing the scene at full size");
        DropTarget(scene, sceneColor);
        return false;
    }
    // A colour and depth target of renderbuffers; false when the driver cannot complete it.
    static bool MakeTarget(Target& t, GLuint& color, int width, int height) {
        t.width = width;
        t.height = height;
        glGenFramebuffers(1, &t.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    static void DropTarget(Target& t, GLuint& color) {
        if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
        if (color) glDeleteRenderbuffers(1, &color);
        if (t.depth) glDeleteRenderbuffers(1, &t.depth);
        t = Target();
        color = 0;
    }
    std::vector<InstanceData> staging;
    GLuint rigTexture = 0;
    int rigRows = 0;                 // of the rig texture as allocated
    std::vector<size_t> opaqueFirst; // where each opaque batch's instances start in staging

    // Builds a depth-only frame buffer around a depth texture. On failure the texture stays, so
    // DrawView can still bind it for the shadow sampler, and only shadowFbo is zeroed.
    bool CreateShadowMap() {
        glGenTextures(1, &shadowMap);
        glBindTexture(GL_TEXTURE_2D, shadowMap);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, SHADOW_MAP_SIZE, SHADOW_MAP_SIZE, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // With compare mode on, a sample returns the result of testing a reference depth against
        // the stored one, not the depth itself. The linear filter above then blends test results,
        // which softens shadow edges.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap, 0);
        // There is no colour attachment, so colour writes and reads are both turned off for this
        // frame buffer.
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!ok) {
            Debug::LogError("GlRenderer: shadow map frame buffer incomplete; drawing without sun shadows");
            glDeleteFramebuffers(1, &shadowFbo);
            shadowFbo = 0;
        }
        return ok;
    }

    // Returns the GPU copy of a mesh, uploading it on first use. A mesh that is unknown or has no
    // indices gives null and is not remembered, so a later call tries again. The pointer stays
    // valid while other meshes are added, because std::map does not move its entries. An upload
    // ends with no vertex array bound, so call this before binding one.
    GlMesh* Mesh(MeshId id) {
        if (auto it = meshes.find(id); it != meshes.end()) return &it->second;
        const MeshData* d = Meshes::Data(id);
        if (!d || d->indices.empty()) return nullptr;
        // Positions set the vertex count. Where a shorter normal, colour or uv list runs out, the
        // vertex gets an up normal, white or a zero uv.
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
        // The index buffer binding is recorded in the bound vertex array, so this has to come
        // after glBindVertexArray.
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
        // Locations 4 to 8 are enabled and set to advance once per instance here, but get their
        // pointers from PointInstances before each draw, since the offset differs per batch.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        for (GLuint i = 4; i <= 8; ++i) {
            glEnableVertexAttribArray(i);
            glVertexAttribDivisor(i, 1);
        }
        glBindVertexArray(0);
        m.indexCount = GLsizei(d->indices.size());
        m.closedPrimitive = Meshes::IsClosedPrimitive(Meshes::Name(id));
        return &meshes.emplace(id, m).first->second;
    }

    // Frees the copies of meshes the mesh table let go of.
    void SweepReleasedMeshes() {
        // The release counter makes the usual frame cheap: the map is walked only when something
        // was released since the last sweep.
        if (meshReleases == Meshes::Releases()) return;
        meshReleases = Meshes::Releases();
        std::erase_if(meshes, [](const std::pair<const MeshId, GlMesh>& entry) {
            // The mesh table still has data for this id, so the copy is kept; otherwise the GL
            // objects must go before the entry holding their names does.
            if (Meshes::Data(entry.first)) return false;
            DeleteMesh(entry.second);
            return true;
        });
    }

    // The rigged parts of a view into the rig texture, rows of RIG_TEXTURE_WIDTH texels.
    void UploadRigParts(const std::vector<Vec4>& parts) {
        // The texture is bound even when there are no parts, so the programs' rig sampler has a
        // texture on its unit.
        glActiveTexture(GL_TEXTURE0 + RIG_TEXTURE_UNIT);
        glBindTexture(GL_TEXTURE_2D, rigTexture);
        if (!parts.empty()) {
            // For 2500 texels and a width of 1024, full is 2, rest is 452 and rows is 3: two whole
            // rows are sent, then 452 texels into row 2.
            const int full = int(parts.size() / RIG_TEXTURE_WIDTH);
            const int rest = int(parts.size() % RIG_TEXTURE_WIDTH);
            const int rows = full + (rest ? 1 : 0);
            // The texture only grows. Reallocating loses the old contents, which does no harm as
            // the view's parts are sent again just below.
            if (rows > rigRows) {
                rigRows = rows;
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, RIG_TEXTURE_WIDTH, rows, 0, GL_RGBA, GL_FLOAT,
                             nullptr);
            }
            // Whole rows straight from the parts, then the last row's share of them.
            if (full)
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, RIG_TEXTURE_WIDTH, full, GL_RGBA, GL_FLOAT,
                                parts.data());
            if (rest)
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, full, rest, 1, GL_RGBA, GL_FLOAT,
                                parts.data() + size_t(full) * RIG_TEXTURE_WIDTH);
        }
        // Later glBindTexture calls for the meshes' textures expect unit 0 to be active; leaving
        // the rig unit active would replace the rig texture.
        glActiveTexture(GL_TEXTURE0);
    }

    // Must run after the programs are linked, since it sets their sampler uniforms. Uniforms
    // belong to the program and keep their value, so once is enough.
    void CreateRigTexture() {
        glGenTextures(1, &rigTexture);
        glBindTexture(GL_TEXTURE_2D, rigTexture);
        // GLES 3.0 cannot filter 32-bit float textures, and the default minifying filter wants
        // mipmaps; with either, the texture would be incomplete and unreadable.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        const Vec4 none(0);
        // A 1x1 placeholder keeps the texture complete until parts arrive. rigRows stays 0, so the
        // first real upload reallocates at full width.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, &none);
        for (auto [program, at] :
             {std::pair{mesh.id, mesh.rig}, {depth.id, depth.rig}, {outline.id, outline.rig}}) {
            glUseProgram(program);
            glUniform1i(at, RIG_TEXTURE_UNIT);
        }
        glUseProgram(0);
    }

    // Aims the bound vertex array's instance attributes at instance `first`. GLES 3.0 has no
    // base-instance draw call, so the start is moved through the pointers: for first = 5 they
    // begin 5 * sizeof(InstanceData) bytes in. Locations 4 to 7 read the four Vec4s at the start
    // of InstanceData and location 8 the colour.
    void PointInstances(size_t first) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        size_t base = first * sizeof(InstanceData);
        for (GLuint i = 0; i < 4; ++i)
            glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  reinterpret_cast<void*>(base + i * sizeof(Vec4)));
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
    }

    // Unknown ids, 0 among them, give the white texture, so a batch without a texture can use the
    // same sampling path.
    GLuint Texture(TextureId id) {
        auto it = textures.find(id);
        return it == textures.end() ? white : it->second;
    }

    // One instanced draw of `b` whose instances start at `first` in the instance buffer;
    // `rigged`: the current program's switch for rigged batches.
    GlMesh* Draw(const Batch& b, size_t first, GLint rigged) {
        // Looked up before the vertex array is bound, because a first use uploads the mesh and
        // changes that binding.
        GlMesh* m = Mesh(b.key.mesh);
        if (!m) return nullptr;
        glUniform1f(rigged, b.key.rigged ? 1.f : 0.f);
        glBindVertexArray(m->vao);
        PointInstances(first);
        glDrawElementsInstanced(GL_TRIANGLES, m->indexCount, GL_UNSIGNED_INT, nullptr,
                                GLsizei(b.instances.size()));
        return m;
    }

    void MeshBatches(const std::vector<Batch>& list, size_t& cursor) {
        bool additive = false;
        for (const Batch& b : list) {
            if (b.instances.empty()) continue;
            size_t first = cursor;
            cursor += b.instances.size();
            if (b.key.blended && b.key.additive != additive) {
                additive = b.key.additive;
                if (additive)
                    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
                else
                    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                glUniform1f(mesh.additive, additive ? 1.f : 0.f);
            }
            glBindTexture(GL_TEXTURE_2D, Texture(b.key.texture));
            glUniform1f(mesh.unlit, b.key.unlit ? 1.f : 0.f);
            glUniform1f(mesh.uvScale, b.key.uvScale);
            glUniform1f(mesh.sway, b.key.sway);
            if (b.key.onTop) glDisable(GL_DEPTH_TEST);
            Draw(b, first, mesh.rigged);
            if (b.key.onTop) glEnable(GL_DEPTH_TEST);
        }
        if (additive) {
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glUniform1f(mesh.additive, 0.f);
        }
    }

    // Draws the opaque shadow casters' depth as seen through the shadow matrix. It changes the
    // viewport and program, so DrawView runs it before setting up its own.
    void ShadowPass(const SceneView& view) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, SHADOW_MAP_SIZE, SHADOW_MAP_SIZE);
        // glClear obeys the depth mask, so writes must be on before the clear.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes stored depths away from the light, more on steep slopes, so that lit surfaces do
        // not shadow themselves through rounding.
        glPolygonOffset(2.f, 4.f);
        glUseProgram(depth.id);
        glUniformMatrix4fv(depth.viewProj, 1, GL_FALSE, glm::value_ptr(view.shadow.viewProj));
        for (size_t i = 0; i < view.opaque.size(); ++i)
            if (view.opaque[i].key.castShadow && !view.opaque[i].instances.empty())
                Draw(view.opaque[i], opaqueFirst[i], depth.rigged);
        glDisable(GL_POLYGON_OFFSET_FILL);
        // Back to the current pass's target, not simply the screen, because the view may be going
        // into a texture.
        glBindFramebuffer(GL_FRAMEBUFFER, currentFbo);
    }

    void OutlinePass(const SceneView& view, const Mat4& viewProj, int width, int height) {
        glUseProgram(outline.id);
        glUniformMatrix4fv(outline.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform2f(outline.pixel, 2.f / float(std::max(width, 1)), 2.f / float(std::max(height, 1)));
        // The rim keeps its size on the glass: a phone's shorter side spans about the same
        // physical width on every phone, so its pixel count tells the screen's density.
        glUniform1f(outline.width, std::max(1.5f, float(std::min(width, height)) / 160.f));
        SetVec3(outline.cameraPos, view.cameraPosition);
        SetColor3(outline.fogColor, view.fog.color);
        glUniform2f(outline.fogRange, view.fog.start, view.fog.end);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        for (size_t i = 0; i < view.opaque.size(); ++i) {
            const Batch& b = view.opaque[i];
            if (!b.key.outline || b.instances.empty()) continue;
            GlMesh* m = Mesh(b.key.mesh);
            glUniform1f(outline.fromCentre, m && m->closedPrimitive ? 1.f : 0.f);
            Draw(b, opaqueFirst[i], outline.rigged);
        }
        glCullFace(GL_BACK);
        glDisable(GL_CULL_FACE);
    }
};

// Builds the renderer in dependency order: programs first, since the rig texture sets their
// uniforms, and the white texture once the object can register it. On failure the destructor frees
// whatever was made.
std::unique_ptr<GlRenderer> GlRenderer::Create(std::string* error) {
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    r->_gl = std::make_unique<Impl>();
    Impl& g = *r->_gl;
    std::string err;
    bool linked =
        g.mesh.Link(err) & g.depth.Link(err) & g.outline.Link(err) & g.sky.Link(err) & g.ui.Link(err);
    if (!linked) {
        if (error) *error = "shaders: " + err;
        return nullptr;
    }
    g.CreateShadowMap();
    g.CreateRigTexture();
    glGenBuffers(1, &g.instanceVbo);
    glGenVertexArrays(1, &g.skyVao);
    glGenVertexArrays(1, &g.uiVao);
    // The vertex array records the attribute pointers and the index buffer, so DrawUi only has to
    // bind it and refill the buffers.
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
    for (auto& [id, m] : _gl->meshes)
        DeleteMesh(m);
    for (auto& [id, t] : _gl->textures)
        glDeleteTextures(1, &t);
    _gl->DropTarget(_gl->screen, _gl->screenColor);
    _gl->DropTarget(_gl->scene, _gl->sceneColor);
    for (auto& [id, t] : _gl->targets) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteRenderbuffers(1, &t.depth);
    }
    GLuint bufs[] = {_gl->instanceVbo, _gl->uiVbo, _gl->uiIbo};
    glDeleteBuffers(3, bufs);
    GLuint vaos[] = {_gl->skyVao, _gl->uiVao};
    glDeleteVertexArrays(2, vaos);
    for (GLuint p : {_gl->mesh.id, _gl->depth.id, _gl->outline.id, _gl->sky.id, _gl->ui.id})
        glDeleteProgram(p);
    if (_gl->shadowFbo) glDeleteFramebuffers(1, &_gl->shadowFbo);
    if (_gl->shadowMap) glDeleteTextures(1, &_gl->shadowMap);
    glDeleteTextures(1, &_gl->rigTexture);
}

// Returns 0 for an empty size. A null `rgba` allocates storage without filling it, as
// BeginTexturePass does. The texture is left bound on the active unit.
TextureId GlRenderer::CreateTexture(int width, int height, const uint8_t* rgba) {
    if (width <= 0 || height <= 0) return 0;
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // There are no mipmaps, and the default minifying filter would leave the texture incomplete
    // without them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    TextureId id = ++_gl->next;
    _gl->textures[id] = t;
    return id;
}

TextureId GlRenderer::CreateTiledTexture(int width, int height, const uint8_t* rgba) {
    TextureId id = CreateTexture(width, height, rgba);
    if (!id) return 0;
    glBindTexture(GL_TEXTURE_2D, _gl->textures[id]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glGenerateMipmap(GL_TEXTURE_2D);
    return id;
}

// Respecifies the whole image, so the size may change while the id stays. Render textures are
// refused, because their frame and depth buffers were made for the recorded size.
void GlRenderer::UpdateTexture(TextureId id, int width, int height, const uint8_t* rgba) {
    auto it = _gl->textures.find(id);
    if (it == _gl->textures.end() || _gl->targets.contains(id)) return;
    glBindTexture(GL_TEXTURE_2D, it->second);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

// Unknown ids are ignored. For a render texture this also frees its frame buffer and depth buffer,
// keeping both maps in step.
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
    _gl->SweepReleasedMeshes();
    _gl->EnsureScreen(_width, _height);
    glBindFramebuffer(GL_FRAMEBUFFER, _gl->screen.fbo);
    _gl->currentFbo = _gl->screen.fbo;
    _gl->inTexturePass = false;
}

void GlRenderer::EndFrame() {
    if (!_gl->screen.fbo) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _gl->screen.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The scissor test clips blits too, so a leftover UI clip would cut the copy.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GlRenderer::BeginScenePass(int width, int height) {
    if (!_gl->EnsureScene(width, height)) {
        glBindFramebuffer(GL_FRAMEBUFFER, _gl->screen.fbo);
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, _gl->scene.fbo);
    _gl->currentFbo = _gl->scene.fbo;
    return true;
}

void GlRenderer::EndScenePass() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _gl->scene.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _gl->screen.fbo);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, _gl->scene.width, _gl->scene.height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, _gl->screen.fbo);
    _gl->currentFbo = _gl->screen.fbo;
}

// Reuses the target behind `into` if its size matches; otherwise it makes a new one and writes the
// new id back, so the caller must keep `into` between frames. On failure `into` becomes 0 and the
// current target is left unrecorded.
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
            // Not yet in `targets`, so this frees only the colour texture; the other two objects
            // had to be deleted by hand above.
            DestroyTexture(into);
            into = 0;
            return false;
        }
        _gl->targets[into] = t;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, _gl->targets[into].fbo);
    _gl->currentFbo = _gl->targets[into].fbo;
    _gl->inTexturePass = true;
    return true;
}

void GlRenderer::EndTexturePass() {
    glBindFramebuffer(GL_FRAMEBUFFER, _gl->screen.fbo);
    _gl->currentFbo = _gl->screen.fbo;
    _gl->inTexturePass = false;
}

void GlRenderer::DrawView(const SceneView& view, int width, int height, bool clearTransparent) {
    Impl& g = *_gl;
    g.staging.clear();
    g.opaqueFirst.clear();
    for (const Batch& b : view.opaque) {
        g.opaqueFirst.push_back(g.staging.size());
        g.staging.insert(g.staging.end(), b.instances.begin(), b.instances.end());
    }
    for (const Batch& b : view.blended)
        g.staging.insert(g.staging.end(), b.instances.begin(), b.instances.end());
    glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.staging.size() * sizeof(InstanceData)), g.staging.data(),
                 GL_STREAM_DRAW);
    g.UploadRigParts(view.rigParts);
    bool shadows = view.shadow.enabled && g.shadowFbo;
    if (shadows) g.ShadowPass(view);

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
    // Our views mirror Z (see Camera::ViewMatrix), which turns meshes' counter-clockwise
    // front faces clockwise on screen; a texture pass's flip turns them back.
    glFrontFace(g.inTexturePass ? GL_CCW : GL_CW);
    Mat4 viewProj = glm::scale(Mat4(1), Vec3(1, flip, 1)) * view.projection * view.view;
    const MeshProgram& mp = g.mesh;
    glUseProgram(mp.id);
    glUniformMatrix4fv(mp.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(mp.shadowViewProj, 1, GL_FALSE, glm::value_ptr(view.shadow.viewProj));
    glUniform1f(mp.shadowOn, shadows ? 1.f : 0.f);
    glUniform1f(mp.shadowTexel, 1.f / float(SHADOW_MAP_SIZE));
    SetVec3(mp.lightDir, view.light.direction);
    SetVec3(mp.lightColor, view.light.color);
    SetVec3(mp.ambient, view.light.ambient);
    SetColor3(mp.skyColor, view.skyTop);
    SetVec3(mp.cameraPos, view.cameraPosition);
    SetColor3(mp.fogColor, view.fog.color);
    glUniform2f(mp.fogRange, view.fog.start, view.fog.end);
    glUniform1f(mp.additive, 0.f);
    glUniform1f(mp.time, view.time);
    glUniform1f(mp.sway, 0.f);
    glUniform1i(mp.tex, 0);
    glUniform1i(mp.shadowMap, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, g.shadowMap);
    glActiveTexture(GL_TEXTURE0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glUniform1f(mp.opaque, 1.f);
    size_t cursor = 0;
    g.MeshBatches(view.opaque, cursor);
    g.OutlinePass(view, viewProj, width, height);
    // The sky goes behind what is drawn, after it: only the pixels left uncovered pay for it.
    if (view.sky) {
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glUseProgram(g.sky.id);
        Mat4 inv = glm::inverse(viewProj);
        glUniformMatrix4fv(g.sky.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
        SetVec3(g.sky.cameraPos, view.cameraPosition);
        SetColor3(g.sky.top, view.skyTop);
        SetColor3(g.sky.horizon, view.skyHorizon);
        SetVec3(g.sky.sunDir, -view.light.direction);
        SetVec3(g.sky.sunColor, view.light.color);
        glBindVertexArray(g.skyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDepthMask(GL_TRUE);
    }

    glUseProgram(mp.id);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -1);
    glUniform1f(mp.opaque, 0.f);
    g.MeshBatches(view.blended, cursor);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

// Draws the UI list over the bound target. `width` and `height` are the units the UI is laid out
// in, while the viewport and scissor use the frame's pixels.
void GlRenderer::DrawUi(const DrawList2D& ui, int width, int height) {
    Impl& g = *_gl;
    if (ui.commands.empty() || ui.indices.empty()) return;
    glViewport(0, 0, _width, _height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(g.ui.id);
    glUniform2f(g.ui.screen, float(width), float(height));
    glUniform1i(g.ui.tex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(g.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(ui.vertices.size() * sizeof(Vertex2D)), ui.vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.uiIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ui.indices.size() * 4), ui.indices.data(),
                 GL_STREAM_DRAW);
    // Pixels per UI unit: a 1920-pixel frame with a 960-unit layout gives 2.
    float sx = float(_width) / float(std::max(width, 1)), sy = float(_height) / float(std::max(height, 1));
    // Consecutive commands with the same texture and clip go out as one draw (the count
    // matches Renderer::UiDrawCount).
    size_t i = 0, n = ui.commands.size();
    while (i < n) {
        const DrawCmd2D& c = ui.commands[i];
        // A command that is empty or reaches past the index list is skipped instead of drawn.
        if (c.indexCount == 0 || size_t(c.firstIndex) + c.indexCount > ui.indices.size()) {
            ++i;
            continue;
        }
        uint32_t count = c.indexCount;
        size_t j = i + 1;
        // Extends the run while indices also follow on directly. Commands (first 0, count 6), (6,
        // 12) and (18, 6) with equal texture and clip become one draw of 24. Empty commands in
        // between do not break it.
        for (; j < n; ++j) {
            const DrawCmd2D& d = ui.commands[j];
            if (d.indexCount == 0) continue;
            bool same = d.texture == c.texture && d.clipX == c.clipX && d.clipY == c.clipY &&
                        d.clipW == c.clipW && d.clipH == c.clipH && c.firstIndex + count == d.firstIndex &&
                        size_t(d.firstIndex) + d.indexCount <= ui.indices.size();
            if (!same) break;
            count += d.indexCount;
        }
        // A clip width of 0 or less means unclipped.
        if (c.clipW > 0) {
            glEnable(GL_SCISSOR_TEST);
            // GL measures the scissor from the bottom left, the UI from the top. At scale 2 in a
            // 1080-pixel frame, clipY 10 and clipH 20 give a bottom edge of 1080 - 60 = 1020 and a
            // height of 40.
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
    // Depth writes go back on, since a later glClear would otherwise leave the depth buffer as it
    // was.
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

namespace {
// Reads from whichever frame buffer is bound, so callers bind theirs first.
void ReadRows(int width, int height, std::vector<uint8_t>& rgba) {
    rgba.resize(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}
// Swaps each row with its mirror, up to the middle: for height 5, rows 0 and 4, then 1 and 3, with
// row 2 left in place.
void FlipRows(int width, int height, std::vector<uint8_t>& rgba) {
    size_t row = size_t(width) * 4;
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rgba.begin() + long(size_t(y) * row), rgba.begin() + long(size_t(y + 1) * row),
                         rgba.begin() + long(size_t(height - 1 - y) * row));
}
} // namespace

// Fails until a frame has been counted. Without an off-screen buffer, screen.fbo is 0 and the read
// comes from the window at the renderer's size.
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

// Works only for ids made by BeginTexturePass, as the others have no frame buffer to read from.
// Alpha is returned as drawn, unlike in ReadPixels.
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

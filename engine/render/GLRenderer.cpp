/*
 * Draws a RenderWorld as seen by a camera into an offscreen frame, which Present then copies to
 * the window and ReadPixels copies to memory. Init must succeed in a live GL context before any of
 * this. Render builds a draw list, fills the shadow map from the sun, draws the lit batches and
 * then the particles. Meshes and textures are uploaded the first time they are drawn, refreshed
 * when their version changes and freed after a spell without use. GL state carries over between
 * the passes, so each one sets what it relies on.
 */
#include "engine/render/GLRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/Camera.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Shaders.h"
#include "engine/render/Texture.h"

namespace Tarnwick {
namespace {

// Turns a material's blend numbers into GL factors; the pair 5 and 10 gives ordinary alpha
// blending, source alpha over one minus source alpha. A number outside 0 to 10 counts as GL_ONE.
GLenum BlendFactor(int f) {
    switch (f) {
        case 0:
            return GL_ZERO;
        case 1:
            return GL_ONE;
        case 2:
            return GL_DST_COLOR;
        case 3:
            return GL_SRC_COLOR;
        case 4:
            return GL_ONE_MINUS_DST_COLOR;
        case 5:
            return GL_SRC_ALPHA;
        case 6:
            return GL_ONE_MINUS_SRC_COLOR;
        case 7:
            return GL_DST_ALPHA;
        case 8:
            return GL_ONE_MINUS_DST_ALPHA;
        case 9:
            return GL_SRC_ALPHA_SATURATE;
        case 10:
            return GL_ONE_MINUS_SRC_ALPHA;
        default:
            return GL_ONE;
    }
}

// Uniform locations of one program, looked up once.
struct Uniforms {
    // Set by Init before the first lookup. The cache is not cleared when prog changes, so giving
    // it another program later would keep the old program's locations.
    GLuint prog = 0;
    std::unordered_map<std::string, GLint> cache;
    // A name the program lacks, or whose uniform the linker removed, gives -1. That is cached too,
    // and GL ignores uniform calls on location -1, so callers need no check.
    GLint operator[](const char* name) {
        auto it = cache.find(name);
        if (it != cache.end()) return it->second;
        GLint loc = glGetUniformLocation(prog, name);
        cache.emplace(name, loc);
        return loc;
    }
};

}  // namespace

// The GL copy of one mesh. A vao of 0 means nothing has been made yet; version is the mesh version
// last uploaded and last_used the frame that last asked for it. The skin buffer exists only once
// the mesh has had skin data for each of its vertices.
struct GLRenderer::GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0, skin_vbo = 0;
    GLsizei index_count = 0;
    GLenum index_type = GL_UNSIGNED_INT;
    uint64_t version = 0;
    uint64_t last_used = 0;
};

// The GL copy of one texture, with the same version and last_used bookkeeping as GpuMesh.
struct GLRenderer::GpuTexture {
    GLuint tex = 0;
    uint64_t version = 0;
    uint64_t last_used = 0;
};

// Holds every GL object of the renderer together with the scratch vectors, which are kept between
// frames so that their memory can be reused.
struct GLRenderer::Impl {
    Uniforms lit, depth, blit, particle;
    GLuint instance_vbo = 0;
    GLuint particle_vbo = 0, particle_vao = 0;
    // In bytes, like instance_capacity: the size of the GL buffer, which may exceed what the
    // current draw uses.
    size_t particle_capacity = 0;
    std::vector<float> particle_data;
    size_t instance_capacity = 0;
    GLuint shadow_fbo = 0, shadow_tex = 0;
    int shadow_size = 0;
    GLuint frame_fbo = 0, frame_color = 0, frame_depth = 0;
    int frame_w = 0, frame_h = 0;
    GLuint white = 0, empty_vao = 0;
    // The keys are addresses only; the maps do not own the meshes or textures. An entry may
    // outlive its object until Purge removes it, so do not dereference a key while walking the
    // map.
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const Texture*, GpuTexture> textures;
    uint64_t frame = 0;
    DrawList list;
    std::vector<float> instance_data;
    std::vector<uint16_t> short_indices;

    bool has_gl = false;  // set once Init ran in a live context; headless runs make no GL call

    // Needs the GL context still current, so the renderer has to go before the window. Objects
    // that were not created are 0, which the glDelete calls ignore.
    ~Impl() {
        if (!has_gl) return;
        for (auto& [m, g] : meshes) {
            glDeleteVertexArrays(1, &g.vao);
            glDeleteBuffers(1, &g.vbo);
            glDeleteBuffers(1, &g.ebo);
            glDeleteBuffers(1, &g.skin_vbo);
        }
        for (auto& [t, g] : textures) glDeleteTextures(1, &g.tex);
        if (lit.prog) glDeleteProgram(lit.prog);
        if (depth.prog) glDeleteProgram(depth.prog);
        if (blit.prog) glDeleteProgram(blit.prog);
        if (particle.prog) glDeleteProgram(particle.prog);
        glDeleteBuffers(1, &instance_vbo);
        glDeleteBuffers(1, &particle_vbo);
        glDeleteVertexArrays(1, &particle_vao);
        glDeleteFramebuffers(1, &shadow_fbo);
        glDeleteTextures(1, &shadow_tex);
        glDeleteFramebuffers(1, &frame_fbo);
        glDeleteTextures(1, &frame_color);
        glDeleteRenderbuffers(1, &frame_depth);
        glDeleteTextures(1, &white);
        glDeleteVertexArrays(1, &empty_vao);
    }

    // Returns the up-to-date GL copy. The reference stays good while other meshes are added,
    // because unordered_map does not move its elements; only erasing the entry ends it. On a cache
    // hit no vertex array is bound, so the caller binds g.vao itself.
    GpuMesh& Upload(const Mesh& mesh) {
        GpuMesh& g = meshes[&mesh];
        g.last_used = frame;
        if (g.vao && g.version == mesh.Version()) return g;
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ebo);
        }
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, mesh.vertices.size() * sizeof(Vertex), mesh.vertices.data(),
                     GL_STATIC_DRAW);
        // The element buffer binding is stored in the vertex array, so this must come after
        // binding g.vao. Later draws then need only the vertex array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        if (mesh.GetIndexFormat() == Mesh::IndexFormat::UInt16) {
            // The mesh keeps 32-bit indices and this narrows them, so a UInt16 mesh must hold none
            // above 65535.
            short_indices.assign(mesh.indices.begin(), mesh.indices.end());
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, short_indices.size() * sizeof(uint16_t), short_indices.data(),
                         GL_STATIC_DRAW);
            g.index_type = GL_UNSIGNED_SHORT;
        } else {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, mesh.indices.size() * sizeof(uint32_t), mesh.indices.data(),
                         GL_STATIC_DRAW);
            g.index_type = GL_UNSIGNED_INT;
        }
        const GLsizei stride = sizeof(Vertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, position));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, normal));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, uv));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, color));
        // Locations 4 to 7 take the four columns of the model matrix and advance once per
        // instance. Their pointers are left to BindInstances, since they depend on where a batch
        // starts in the instance buffer.
        for (int i = 0; i < 4; ++i) {
            glEnableVertexAttribArray(4 + i);
            glVertexAttribDivisor(4 + i, 1);
        }
        // Joints and weights as floats (8 per vertex), which every GLES 3 driver reads.
        if (mesh.skin.size() == mesh.vertices.size() && !mesh.skin.empty()) {
            if (!g.skin_vbo) glGenBuffers(1, &g.skin_vbo);
            std::vector<float> skin(mesh.skin.size() * 8);
            for (size_t i = 0; i < mesh.skin.size(); ++i)
                for (int c = 0; c < 4; ++c) {
                    // Vertex i owns floats i * 8 to i * 8 + 7, joints first and weights after. For
                    // vertex 2 the joints are floats 16 to 19 and the weights 20 to 23, which
                    // matches the stride of 32 bytes and the weight offset of 16 below.
                    skin[i * 8 + size_t(c)] = mesh.skin[i].joints[c];
                    skin[i * 8 + 4 + size_t(c)] = mesh.skin[i].weights[c];
                }
            glBindBuffer(GL_ARRAY_BUFFER, g.skin_vbo);
            glBufferData(GL_ARRAY_BUFFER, skin.size() * sizeof(float), skin.data(), GL_STATIC_DRAW);
            glEnableVertexAttribArray(8);
            glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, 32, (void*)0);
            glEnableVertexAttribArray(9);
            glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, 32, (void*)16);
        } else {
            // A mesh that has lost its skin would otherwise go on reading the old skin buffer,
            // which may be shorter than the new vertex array.
            glDisableVertexAttribArray(8);
            glDisableVertexAttribArray(9);
        }
        g.index_count = static_cast<GLsizei>(mesh.indices.size());
        g.version = mesh.Version();
        return g;
    }

    // A missing or empty texture gives the white one, and callers compare the result with white to
    // learn whether there is a real texture. An upload binds the texture to the active unit, so
    // callers bind the result after this call and not before.
    GLuint TextureOf(const Texture* t) {
        if (!t || t->Width() <= 0) return white;
        GpuTexture& g = textures[t];
        g.last_used = frame;
        if (g.tex && g.version == t->Version()) return g.tex;
        if (!g.tex) glGenTextures(1, &g.tex);
        glBindTexture(GL_TEXTURE_2D, g.tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->Width(), t->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t->Pixels().data());
        // The minifying filter below reads mipmaps; without them the texture would be incomplete
        // and sample as black. Each new version needs them rebuilt.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        g.version = t->Version();
        return g.tex;
    }

    // Frees what has not been drawn for a while (meshes and textures that are gone).
    void Purge() {
        // Looks only every 120 frames and frees what has gone unused for more than 240. Something
        // last drawn in frame 100 survives the check at 240 (140 frames old) and goes at 360 (260
        // frames old). If it is drawn again later, it is simply uploaded anew.
        if (frame % 120 != 0) return;
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (frame - it->second.last_used > 240) {
                glDeleteVertexArrays(1, &it->second.vao);
                glDeleteBuffers(1, &it->second.vbo);
                glDeleteBuffers(1, &it->second.ebo);
                glDeleteBuffers(1, &it->second.skin_vbo);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures.begin(); it != textures.end();) {
            if (frame - it->second.last_used > 240) {
                glDeleteTextures(1, &it->second.tex);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Uploads the model matrices of a list once per pass.
    void UploadInstances(const std::vector<DrawItem>& items) {
        // Sixteen floats, 64 bytes, per item in list order. BindInstances counts on that order
        // when it turns an item index into a byte offset.
        instance_data.resize(items.size() * 16);
        for (size_t i = 0; i < items.size(); ++i)
            std::memcpy(&instance_data[i * 16], glm::value_ptr(items[i].model), 64);
        glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
        size_t bytes = instance_data.size() * sizeof(float);
        // Grows to at least double, so a slowly growing scene does not reallocate each frame: with
        // 640 bytes held and 704 needed, the new size is 1280. The new storage starts undefined
        // and is filled just below.
        if (bytes > instance_capacity) {
            instance_capacity = std::max(bytes, instance_capacity * 2);
            glBufferData(GL_ARRAY_BUFFER, instance_capacity, nullptr, GL_DYNAMIC_DRAW);
        }
        if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instance_data.data());
    }

    void BindInstances(size_t first) {
        // OpenGL 3.3 has no draw call with a first instance, so a batch's start goes into the
        // attribute pointers instead. For first = 3 the columns begin at bytes 192, 208, 224 and
        // 240. The pointers are stored in the bound vertex array, so the mesh's must be bound
        // before this.
        glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
        for (int i = 0; i < 4; ++i)
            glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, 64, (void*)(first * 64 + size_t(i) * 16));
    }

    // Joint matrices of a skinned item (at most what the shaders hold), or skinning off.
    static void BindSkin(Uniforms& u, const DrawItem& item, bool& skinned) {
        // The size test matches the one in Upload, so skinning is not switched on for a mesh whose
        // joint and weight arrays are disabled.
        const bool on =
            item.joints && item.joint_count > 0 && item.mesh->skin.size() == item.mesh->vertices.size();
        if (on) {
            // Joints past the 32nd are not sent.
            glUniformMatrix4fv(u["u_joints"], std::min(item.joint_count, 32), GL_FALSE,
                               glm::value_ptr(item.joints[0]));
        }
        // The flag is the caller's record of what u_skinned holds, so the uniform is sent only on
        // a change. Each pass sets the uniform to 0 and its own flag to false first; the two
        // programs keep separate uniform values, so the flags must not be shared.
        if (on != skinned) {
            skinned = on;
            glUniform1i(u["u_skinned"], on ? 1 : 0);
        }
    }

    // On a size change the GL names are kept and only their storage is replaced. The early return
    // binds nothing, so callers bind frame_fbo themselves.
    void EnsureFrame(int w, int h) {
        if (frame_fbo && frame_w == w && frame_h == h) return;
        if (!frame_fbo) {
            glGenFramebuffers(1, &frame_fbo);
            glGenTextures(1, &frame_color);
            glGenRenderbuffers(1, &frame_depth);
        }
        glBindTexture(GL_TEXTURE_2D, frame_color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The default minifying filter expects mipmaps, which this texture does not have. Linear
        // filtering also smooths the copy in Present when the window and the frame differ in size.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindRenderbuffer(GL_RENDERBUFFER, frame_depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, frame_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frame_color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, frame_depth);
        frame_w = w;
        frame_h = h;
    }

    void EnsureShadow(int size) {
        if (shadow_fbo && shadow_size == size) return;
        if (!shadow_fbo) {
            glGenFramebuffers(1, &shadow_fbo);
            glGenTextures(1, &shadow_tex);
        }
        glBindTexture(GL_TEXTURE_2D, shadow_tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex, 0);
        // There is no colour attachment, so drawing and reading colour are switched off; desktop
        // GL 3.3 would otherwise treat the framebuffer as incomplete. Both settings belong to the
        // framebuffer object and need making only while it is bound.
        glDrawBuffers(0, nullptr);
        glReadBuffer(GL_NONE);
        shadow_size = size;
    }
};

GLRenderer::GLRenderer() : impl_(std::make_unique<Impl>()) {}
GLRenderer::~GLRenderer() = default;

bool GLRenderer::Init(std::string& error) {
    Impl& d = *impl_;
    // Set before the first GL object is made, so that the destructor also cleans up after an Init
    // that fails halfway.
    d.has_gl = true;
    // The results are used without a null test, so the shader table must hold all four of these
    // names.
    const Shaders::Program* lit = Shaders::Find("lit");
    const Shaders::Program* depth = Shaders::Find("depth");
    const Shaders::Program* blit = Shaders::Find("blit");
    const Shaders::Program* particle = Shaders::Find("particle");
    // Stops at the first program that fails, so error describes that one and the later programs
    // stay 0.
    if (!(d.lit.prog = LinkGLProgram(*lit, error)) || !(d.depth.prog = LinkGLProgram(*depth, error)) ||
        !(d.blit.prog = LinkGLProgram(*blit, error)) || !(d.particle.prog = LinkGLProgram(*particle, error)))
        return false;
    glGenBuffers(1, &d.instance_vbo);
    // Particles: eight floats per instance (centre and size, colour), no vertex buffer.
    glGenVertexArrays(1, &d.particle_vao);
    glGenBuffers(1, &d.particle_vbo);
    glBindVertexArray(d.particle_vao);
    glBindBuffer(GL_ARRAY_BUFFER, d.particle_vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 32, (void*)0);
    // Both attributes advance once per particle, so the six vertices of a quad share the same data
    // and differ only in their vertex number.
    glVertexAttribDivisor(0, 1);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 32, (void*)16);
    glVertexAttribDivisor(1, 1);
    glBindVertexArray(0);
    // The core profile refuses to draw without a vertex array bound, even when the shader reads no
    // attributes. Present uses this empty one.
    glGenVertexArrays(1, &d.empty_vao);
    glGenTextures(1, &d.white);
    // One opaque white pixel, bound wherever a texture is missing so that the sampler still has
    // something valid to read.
    const uint8_t px[4] = {255, 255, 255, 255};
    glBindTexture(GL_TEXTURE_2D, d.white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

void GLRenderer::Clear(const Color& color, int width, int height) {
    Impl& d = *impl_;
    d.EnsureFrame(std::max(1, width), std::max(1, height));
    glBindFramebuffer(GL_FRAMEBUFFER, d.frame_fbo);
    glViewport(0, 0, d.frame_w, d.frame_h);
    // glClear obeys the depth mask, so depth writes must be on or the old depth would stay.
    glDepthMask(GL_TRUE);
    glClearColor(color.r, color.g, color.b, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    stats_ = {};
}

void GLRenderer::Render(RenderWorld& world, const Camera& camera, int width, int height) {
    Impl& d = *impl_;
    // Advanced before any upload, so the last_used stamps made in this call carry this frame's
    // number when Purge compares them at the end.
    ++d.frame;
    stats_ = {};
    width = std::max(1, width);
    height = std::max(1, height);
    // The sun and its shadow square; casters outside the square are left out of the shadow pass.
    Light* sun = world.Sun();
    // Without a sun the identity matrix only fills the uniform; shadows is false then and the
    // shadow strength is sent as 0.
    const Mat4 light_vp =
        sun ? sun->ShadowViewProjection(camera, shadow_distance, shadow_map_size) : Mat4(1.f);
    world.BuildDrawList(camera, d.list, sun ? &light_vp : nullptr);
    DrawList& list = d.list;
    const bool shadows = sun && sun->shadows && sun->shadow_strength > 0.f && !list.shadow_casters.empty();

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);

    if (shadows) {
        d.EnsureShadow(shadow_map_size);
        glBindFramebuffer(GL_FRAMEBUFFER, d.shadow_fbo);
        glViewport(0, 0, d.shadow_size, d.shadow_size);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glUseProgram(d.depth.prog);
        glUniformMatrix4fv(d.depth["u_light_view_proj"], 1, GL_FALSE, glm::value_ptr(light_vp));
        // Both faces cast: open meshes (planes, quads) still shade what is below them.
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depth away from the light, more on surfaces seen at a slant, so that
        // lit surfaces do not cast speckled shadows on themselves through rounding.
        glPolygonOffset(1.5f, 2.f);
        // Both passes share one instance buffer. The lit pass overwrites it further down, so each
        // pass must upload its own list before its draws.
        d.UploadInstances(list.shadow_casters);
        glUniform1i(d.depth["u_texture"], 0);
        glActiveTexture(GL_TEXTURE0);
        // Needed because cut starts as null, which is also what an opaque material asks for.
        // Without the flag, an opaque first batch would skip the setup and draw with the uniforms
        // left from the previous frame.
        bool first_batch = true;
        const Material* cut = nullptr;  // the cut-out material bound, or none
        bool depth_skinned = false;
        glUniform1i(d.depth["u_skinned"], 0);
        for (const DrawBatch& b : list.shadow_batches) {
            const Material* m = list.shadow_casters[b.first].material;
            // Opaque materials all count as null here, since only a cut-out changes the shape of a
            // shadow. A run of batches with different opaque materials therefore changes no
            // material state.
            const Material* want = m->IsKeywordEnabled("_ALPHATEST_ON") ? m : nullptr;
            if (first_batch || want != cut) {
                first_batch = false;
                cut = want;
                glUniform1i(d.depth["u_alpha_test"], cut ? 1 : 0);
                GLuint tex = d.TextureOf(cut ? cut->texture : nullptr);
                glBindTexture(GL_TEXTURE_2D, tex);
                glUniform1i(d.depth["u_use_texture"], tex != d.white);
                glUniform1f(d.depth["u_alpha_cutoff"], cut ? cut->alpha_cutoff : 0.f);
                glUniform1f(d.depth["u_alpha"], cut ? cut->color.a : 1.f);
                glUniform1f(d.depth["u_world_uv"], cut ? cut->world_uv_scale : 0.f);
            }
            Impl::BindSkin(d.depth, list.shadow_casters[b.first], depth_skinned);
            GpuMesh& g = d.Upload(*list.shadow_casters[b.first].mesh);
            glBindVertexArray(g.vao);
            d.BindInstances(b.first);
            glDrawElementsInstanced(GL_TRIANGLES, g.index_count, g.index_type, nullptr, GLsizei(b.count));
            ++stats_.shadow_draw_calls;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_CULL_FACE);
    }

    // The shadow pass left its own framebuffer and viewport bound, so both are set again here.
    d.EnsureFrame(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, d.frame_fbo);
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    // The sky dims with the ambient light, so nights are dark up there too (and in the fog).
    const float sky_light = std::clamp(world.ambient_intensity, 0.f, 1.f);
    const Color sky{world.sky_color.r * sky_light, world.sky_color.g * sky_light, world.sky_color.b * sky_light, 1.f};
    glClearColor(sky.r, sky.g, sky.b, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    Uniforms& u = d.lit;
    glUseProgram(u.prog);
    Mat4 vp = camera.ProjectionMatrix() * camera.ViewMatrix();
    glUniformMatrix4fv(u["u_view_proj"], 1, GL_FALSE, glm::value_ptr(vp));
    glUniformMatrix4fv(u["u_light_view_proj"], 1, GL_FALSE, glm::value_ptr(light_vp));
    Vec3 ambient =
        Vec3(world.ambient_color.r, world.ambient_color.g, world.ambient_color.b) * world.ambient_intensity;
    glUniform3fv(u["u_ambient"], 1, glm::value_ptr(ambient));
    // Without a sun the direction is still a valid unit vector, and the black colour removes its
    // light.
    Vec3 sun_dir = sun ? Math::Normalized(sun->Direction()) : Vec3(0, -1, 0);
    Vec3 sun_color = sun ? Vec3(sun->color.r, sun->color.g, sun->color.b) * sun->intensity : Vec3(0.f);
    glUniform3fv(u["u_sun_dir"], 1, glm::value_ptr(sun_dir));
    glUniform3fv(u["u_sun_color"], 1, glm::value_ptr(sun_color));
    glUniform1f(u["u_shadow_strength"], shadows ? std::clamp(sun->shadow_strength, 0.f, 1.f) : 0.f);
    glUniform1f(u["u_shadow_texel"], 1.f / static_cast<float>(shadow_map_size));
    glUniform1i(u["u_texture"], 0);
    glUniform1i(u["u_shadow_map"], 1);
    // The shadow map stays on unit 1 for the whole pass. Unit 0 has to be active again afterwards,
    // because TextureOf and the batch loop bind to the active unit and would otherwise replace the
    // shadow map.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadows ? d.shadow_tex : d.white);
    glActiveTexture(GL_TEXTURE0);
    int points = 0;
    Vec4 point_pos[4];
    Vec3 point_color[4];
    for (Light* l : world.Lights()) {
        // Takes the first four point lights in the order the world lists them and leaves out the
        // rest, which keeps writes inside the two arrays above.
        if (l->type != LightType::Point || points == 4) continue;
        point_pos[points] = Vec4(l->GetTransform().Position(), l->range);
        point_color[points] = Vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
        ++points;
    }
    glUniform1i(u["u_point_count"], points);
    if (points) {
        glUniform4fv(u["u_point_pos"], points, glm::value_ptr(point_pos[0]));
        glUniform3fv(u["u_point_color"], points, glm::value_ptr(point_color[0]));
    }
    // The fog has the colour of the cleared sky, so distant objects fade into the background.
    glUniform3f(u["u_fog_color"], sky.r, sky.g, sky.b);
    glUniform1f(u["u_fog_start"], fog_start);
    glUniform1f(u["u_fog_end"], fog_end);
    Vec3 eye = camera.GetTransform().Position();
    glUniform3fv(u["u_eye"], 1, glm::value_ptr(eye));

    d.UploadInstances(list.items);
    // The null material and the -1 match no batch, so the first one sets its whole material state
    // and its receive flag. After that, neighbouring batches with the same material skip those
    // calls.
    const Material* bound = nullptr;
    int bound_receive = -1;
    bool skinned = false;
    glUniform1i(u["u_skinned"], 0);
    for (const DrawBatch& b : list.batches) {
        const DrawItem& item = list.items[b.first];
        const Material* m = item.material;
        if (m != bound) {
            bound = m;
            glUniform4f(u["u_color"], m->color.r, m->color.g, m->color.b, m->color.a);
            GLuint tex = d.TextureOf(m->texture);
            glBindTexture(GL_TEXTURE_2D, tex);
            glUniform1i(u["u_use_texture"], tex != d.white);
            // Every piece of state that depends on the material must be set inside this block.
            // Anything left out would carry over from the material drawn before.
            glUniform1i(u["u_alpha_test"], m->IsKeywordEnabled("_ALPHATEST_ON"));
            glUniform1f(u["u_alpha_cutoff"], m->alpha_cutoff);
            glUniform1i(u["u_premultiply"], m->IsKeywordEnabled("_ALPHAPREMULTIPLY_ON"));
            glUniform1i(u["u_lit"], m->shader == ShaderKind::Lit);
            glUniform1f(u["u_world_uv"], m->world_uv_scale);
            if (m->Blends()) {
                glEnable(GL_BLEND);
                glBlendFunc(BlendFactor(m->SrcBlend()), BlendFactor(m->DstBlend()));
            } else {
                glDisable(GL_BLEND);
            }
            glDepthMask(m->ZWrite() ? GL_TRUE : GL_FALSE);
            if (m->double_sided)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
        }
        if (int r = item.receive_shadows ? 1 : 0; r != bound_receive) {
            bound_receive = r;
            glUniform1i(u["u_receive_shadows"], r);
        }
        Impl::BindSkin(u, item, skinned);
        // Comes before the bind below because an upload may leave another vertex array or array
        // buffer bound.
        GpuMesh& g = d.Upload(*item.mesh);
        glBindVertexArray(g.vao);
        d.BindInstances(b.first);
        glDrawElementsInstanced(GL_TRIANGLES, g.index_count, g.index_type, nullptr, GLsizei(b.count));
        ++stats_.draw_calls;
        // Counts instances, while draw_calls counts batches: two batches of ten items add 2 and
        // 20.
        stats_.objects += b.count;
    }
    // Drawn after the lit batches, so particles are tested against the depth those wrote and can
    // blend over them. Their light ignores direction: with ambient 0.3 and sun 1.0 in a channel,
    // it is 0.3 + 0.5 = 0.8.
    DrawParticles(list, camera, ambient + sun_color * 0.5f, sky, eye);
    stats_.triangles = list.triangles;
    // Undoes what the last material or emitter may have left, such as depth writes turned off.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    d.Purge();
}

void GLRenderer::DrawParticles(const DrawList& list, const Camera& camera, const Vec3& light, const Color& fog,
                               const Vec3& eye) {
    if (list.particles.empty()) return;
    Impl& d = *impl_;
    Uniforms& u = d.particle;
    glUseProgram(u.prog);
    Mat4 vp = camera.ProjectionMatrix() * camera.ViewMatrix();
    glUniformMatrix4fv(u["u_view_proj"], 1, GL_FALSE, glm::value_ptr(vp));
    const Quat rot = camera.GetTransform().Rotation();
    // The camera's right and up axes in world space, from which each quad can be spread to face
    // the view.
    const Vec3 right = rot * Math::kRight, up = rot * Math::kUp;
    glUniform3fv(u["u_cam_right"], 1, glm::value_ptr(right));
    glUniform3fv(u["u_cam_up"], 1, glm::value_ptr(up));
    glUniform3f(u["u_fog_color"], fog.r, fog.g, fog.b);
    glUniform1f(u["u_fog_start"], fog_start);
    glUniform1f(u["u_fog_end"], fog_end);
    glUniform3fv(u["u_eye"], 1, glm::value_ptr(eye));
    glUniform1i(u["u_texture"], 0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(d.particle_vao);
    glBindBuffer(GL_ARRAY_BUFFER, d.particle_vbo);
    for (const ParticleDraw& p : list.particles) {
        const Material* m = p.material;
        // All emitters share this vector, so FillInstances has to replace its content and not
        // append to it. It must write eight floats per particle: 24 floats make a count of 3.
        p.emitter->FillInstances(d.particle_data);
        const size_t count = d.particle_data.size() / 8;
        if (count == 0) continue;
        const size_t bytes = d.particle_data.size() * sizeof(float);
        if (bytes > d.particle_capacity) {
            d.particle_capacity = std::max(bytes, d.particle_capacity * 2);
            glBufferData(GL_ARRAY_BUFFER, d.particle_capacity, nullptr, GL_DYNAMIC_DRAW);
        }
        // Each emitter overwrites the start of the same buffer. That works because GL runs
        // commands in order, so an earlier draw still sees the data uploaded before it.
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, d.particle_data.data());
        glUniform4f(u["u_color"], m->color.r, m->color.g, m->color.b, m->color.a);
        glBindTexture(GL_TEXTURE_2D, d.TextureOf(m->texture));
        glUniform1i(u["u_alpha_test"], m->IsKeywordEnabled("_ALPHATEST_ON"));
        glUniform1f(u["u_alpha_cutoff"], m->alpha_cutoff);
        glUniform1i(u["u_premultiply"], m->IsKeywordEnabled("_ALPHAPREMULTIPLY_ON"));
        // An unlit material gets white light, which leaves its own colour unchanged.
        const Vec3 l = m->shader == ShaderKind::Lit ? light : Vec3(1.f);
        glUniform3fv(u["u_light"], 1, glm::value_ptr(l));
        if (m->Blends()) {
            glEnable(GL_BLEND);
            glBlendFunc(BlendFactor(m->SrcBlend()), BlendFactor(m->DstBlend()));
        } else {
            glDisable(GL_BLEND);
        }
        glDepthMask(m->ZWrite() ? GL_TRUE : GL_FALSE);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(count));
        ++stats_.draw_calls;
        // An emitter counts as one object however many particles it draws.
        stats_.objects += 1;
    }
    glEnable(GL_CULL_FACE);
}

void GLRenderer::Present(int window_width, int window_height) {
    Impl& d = *impl_;
    // Nothing to show until Clear or Render has made the frame.
    if (!d.frame_fbo) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, window_width, window_height);
    // Any of these three, left on from Render, could hide the copied picture or mix it with the
    // window's old content.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(d.blit.prog);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, d.frame_color);
    glUniform1i(d.blit["u_texture"], 0);
    glBindVertexArray(d.empty_vao);
    // Three vertices without attributes: one triangle covering the window, whose corners the
    // shader derives from the vertex number.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // Only the depth test is switched back on. Blending and culling stay off until Render sets
    // them again, so code drawing in between must set its own.
    glEnable(GL_DEPTH_TEST);
}

std::vector<uint8_t> GLRenderer::ReadPixels(int& width, int& height) {
    Impl& d = *impl_;
    width = d.frame_w;
    height = d.frame_h;
    std::vector<uint8_t> px(size_t(width) * height * 4);
    // Before the first frame both sizes are 0, so the caller gets an empty vector and a width and
    // height of 0.
    if (!d.frame_fbo || px.empty()) return px;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.frame_fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom-up; images top-down.
    const size_t row = size_t(width) * 4;
    // Swaps rows from both ends towards the middle: with a height of 5, row 0 trades with 4 and 1
    // with 3, while row 2 stays.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(px.begin() + y * row, px.begin() + (y + 1) * row,
                         px.begin() + (height - 1 - y) * row);
    return px;
}

}  // namespace Tarnwick

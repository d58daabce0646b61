/*
 * Draws a scene's interface with OpenGL. Init needs a current GL context and must succeed before
 * Draw does anything. Render builds the draw list and hands it to Draw, which uploads all vertices
 * and indices together and then issues one call per command. Bind maps a command's texture pointer
 * to a GL texture and uploads pixels only when they changed. It stamps each entry with the frame
 * counter, from which Purge tells what has gone unused.
 */
#include "engine/ui/UIRenderer.h"

#include <epoxy/gl.h>

#include <unordered_map>

#include "engine/core/Object.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Shaders.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/UIScreen.h"

namespace Tarnwick {

struct UIRenderer::Impl {
    struct GpuTexture {
        GLuint tex = 0;
        uint64_t version = 0;
        uint64_t serial = 0;       // font atlases
        Ref<const Texture> owner;  // textures: reads as none once the asset is gone
        int width = 0, height = 0;
        uint64_t last_used = 0;
    };
    bool has_gl = false;
    GLuint prog = 0, vao = 0, vbo = 0, ebo = 0, white = 0;
    GLint u_texture = -1, u_glyphs = -1;
    std::unordered_map<const void*, GpuTexture> textures;
    uint64_t frame = 0;

    ~Impl() {
        // Without Init there may be no GL context to call into. After a failed Init the names that
        // are still 0 are ignored by the delete calls.
        if (!has_gl) return;
        for (auto& [k, t] : textures) glDeleteTextures(1, &t.tex);
        glDeleteTextures(1, &white);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ebo);
        glDeleteVertexArrays(1, &vao);
        if (prog) glDeleteProgram(prog);
    }

    // No mipmaps are uploaded, and GL's default minifying filter would need them. Clamping keeps
    // linear filtering at one edge from blending in the opposite one.
    static void Parameters() {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    GLuint Bind(UITextureKind kind, const void* key) {
        // Plain colour goes through the same shader, with the 1x1 white texture bound.
        if (kind == UITextureKind::None || !key) return white;
        GpuTexture& g = textures[key];
        g.last_used = frame;
        if (kind == UITextureKind::Texture) {
            auto* t = static_cast<const Texture*>(key);
            // The address alone does not identify a texture, as a new one may reuse the memory of
            // one that was freed. The owner handle then reads as none and forces an upload, even
            // if version and size agree.
            bool same = g.tex && g.owner.Get() == t && g.version == t->Version() && g.width == t->Width() &&
                        g.height == t->Height();
            if (!same) {
                // GL would read past the end of a short pixel buffer; 64 x 64 needs 16384 bytes.
                // The entry is not marked as current, so the next Bind tries again.
                if (t->Width() <= 0 || t->Height() <= 0 ||
                    t->Pixels().size() < size_t(t->Width()) * t->Height() * 4)
                    return white;
                if (!g.tex) glGenTextures(1, &g.tex);
                glBindTexture(GL_TEXTURE_2D, g.tex);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->Width(), t->Height(), 0, GL_RGBA,
                             GL_UNSIGNED_BYTE, t->Pixels().data());
                Parameters();
                g.owner = Ref<const Texture>(t);
                g.version = t->Version();
                g.width = t->Width();
                g.height = t->Height();
            }
        } else {
            auto* a = static_cast<const FontAtlas*>(key);
            bool same = g.tex && g.serial == a->Serial() && g.version == a->Version();
            if (!same) {
                if (!g.tex) glGenTextures(1, &g.tex);
                glBindTexture(GL_TEXTURE_2D, g.tex);
                // Rows of one-byte texels are tightly packed. With an alignment of 4, GL would
                // take a 510 wide row to be 512 bytes and skew the picture.
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, a->Width(), a->Height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                             a->Pixels().data());
                glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
                Parameters();
                g.serial = a->Serial();
                g.version = a->Version();
            }
        }
        return g.tex;
    }

    // Textures unused for a while go, so that a dropped asset's memory does not linger.
    void Purge() {
        for (auto it = textures.begin(); it != textures.end();) {
            // The counter rises only in draws that have commands, so this means 600 such draws,
            // not a length of time. An entry last used at 100 goes at 701.
            if (frame - it->second.last_used > 600) {
                glDeleteTextures(1, &it->second.tex);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }
};

UIRenderer::UIRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to destroy it.
UIRenderer::~UIRenderer() = default;

bool UIRenderer::Init(std::string& error) {
    Impl& d = *impl_;
    // Set before anything can fail, so that the destructor also frees what a failed Init leaves.
    d.has_gl = true;
    const Shaders::Program* p = Shaders::Find("ui");
    if (!p) {
        error = "ui shader missing";
        return false;
    }
    d.prog = LinkGLProgram(*p, error);
    if (!d.prog) return false;
    d.u_texture = glGetUniformLocation(d.prog, "u_texture");
    d.u_glyphs = glGetUniformLocation(d.prog, "u_glyphs");
    glGenVertexArrays(1, &d.vao);
    glGenBuffers(1, &d.vbo);
    glGenBuffers(1, &d.ebo);
    glBindVertexArray(d.vao);
    glBindBuffer(GL_ARRAY_BUFFER, d.vbo);
    // The vertex array records this binding, so it has to be made while the array is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.ebo);
    const GLsizei stride = sizeof(UIDrawVertex);
    glEnableVertexAttribArray(0);
    // The attribute formats mirror UIDrawVertex: four floats, two floats, four floats. A change to
    // that struct has to be followed here and in the shader's inputs.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(UIDrawVertex, clip));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(UIDrawVertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(UIDrawVertex, color));
    glBindVertexArray(0);
    glGenTextures(1, &d.white);
    const uint8_t px[4] = {255, 255, 255, 255};
    glBindTexture(GL_TEXTURE_2D, d.white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

void UIRenderer::Render(Scene& scene, int width, int height) {
    list_.Build(scene);
    Draw(list_, width, height);
}

void UIRenderer::Draw(const UIDrawList& list, int width, int height) {
    Impl& d = *impl_;
    draw_calls_ = 0;
    if (!d.prog || list.commands.empty()) return;
    ++d.frame;
    glViewport(0, 0, width, height);
    glEnable(GL_BLEND);
    // Alpha has its own source factor of one, so coverage adds up properly: 0.5 over an empty
    // target gives 0.5, where GL_SRC_ALPHA would give 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // A mirrored element or a world canvas seen from behind has its triangles wound the other way
    // and would vanish with culling on.
    glDisable(GL_CULL_FACE);
    // Elements may share a plane, so their order comes from the list alone; they can be tested
    // against the scene's depth but never write it.
    glDepthMask(GL_FALSE);
    glUseProgram(d.prog);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(d.u_texture, 0);
    glBindVertexArray(d.vao);
    glBindBuffer(GL_ARRAY_BUFFER, d.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.vertices.size() * sizeof(UIDrawVertex)),
                 list.vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.indices.size() * sizeof(uint32_t)),
                 list.indices.data(), GL_STREAM_DRAW);
    // Neither 0 nor 1, so the first command sets the depth test whatever state the caller left.
    int depth_state = -1;
    for (const UIDrawCommand& c : list.commands) {
        if (int want = c.depth_test ? 1 : 0; want != depth_state) {
            depth_state = want;
            if (want) {
                glEnable(GL_DEPTH_TEST);
            } else {
                glDisable(GL_DEPTH_TEST);
            }
        }
        glBindTexture(GL_TEXTURE_2D, d.Bind(c.kind, c.texture));
        glUniform1i(d.u_glyphs, c.kind == UITextureKind::Glyphs ? 1 : 0);
        // The offset is in bytes: first_index 6 becomes 24.
        glDrawElements(GL_TRIANGLES, GLsizei(c.index_count), GL_UNSIGNED_INT,
                       (void*)(uintptr_t(c.first_index) * sizeof(uint32_t)));
        ++draw_calls_;
    }
    // These are fixed values for whatever draws next, not the state found on entry.
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    d.Purge();
}

}  // namespace Tarnwick

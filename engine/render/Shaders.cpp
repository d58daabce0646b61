/*
 * Holds the GLSL bodies of the renderer's programs and hands them out by name. The lit and depth
 * vertex stages are each joined to one shared block of inputs and skinning code, so a mesh takes
 * the same world position in the shadow map as in the picture. Bodies carry no #version line:
 * Source puts the header of the chosen dialect in front, so each body has to keep to what both
 * dialects accept. The table is built at the first call of All, and Find searches it.
 */
#include "engine/render/Shaders.h"

namespace Tarnwick {
namespace {

// Vertex inputs shared by every program: mesh attributes 0..3, per-instance model matrix 4..7.
const char* kVertexInputs = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_model0;
layout(location = 5) in vec4 a_model1;
layout(location = 6) in vec4 a_model2;
layout(location = 7) in vec4 a_model3;
layout(location = 8) in vec4 a_joints;   // a skinned mesh's four joint indices
layout(location = 9) in vec4 a_weights;  // and their weights
uniform int u_skinned;
uniform mat4 u_joints[32];
// The skin's blend of joint matrices (each joint's pose relative to the object times its inverse
// bind matrix); the identity for rigid meshes.
mat4 SkinMatrix() {
    if (u_skinned == 0) return mat4(1.0);
    return a_weights.x * u_joints[int(a_joints.x)] + a_weights.y * u_joints[int(a_joints.y)] +
           a_weights.z * u_joints[int(a_joints.z)] + a_weights.w * u_joints[int(a_joints.w)];
}
)";

// The skin blend is applied before the instance matrix, so joint matrices work in the object's own
// space. With u_world_uv at 0.5 a vertex at world x 3, z 4 gets uv (1.5, 2), whatever its mesh
// says, so the pattern runs on across neighbouring objects. The normal needs a model matrix that
// can be inverted.
std::string LitVertex() {
    return std::string(kVertexInputs) + R"(
uniform mat4 u_view_proj;
uniform mat4 u_light_view_proj;
uniform float u_world_uv;  // above 0: texture coordinates from world x and z
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_light_pos;
void main() {
    mat4 model = mat4(a_model0, a_model1, a_model2, a_model3) * SkinMatrix();
    vec4 world = model * vec4(a_position, 1.0);
    v_world = world.xyz;
    // Normals of scaled objects: the inverse transpose keeps them perpendicular.
    v_normal = normalize(transpose(inverse(mat3(model))) * a_normal);
    v_uv = u_world_uv > 0.0 ? world.xz * u_world_uv : a_uv;
    v_color = a_color;
    v_light_pos = u_light_view_proj * world;
    gl_Position = u_view_proj * world;
}
)";
}

const char* kLitFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_light_pos;
out vec4 frag_color;

uniform vec4 u_color;
uniform sampler2D u_texture;
uniform int u_use_texture;
uniform int u_alpha_test;
uniform int u_premultiply;
uniform float u_alpha_cutoff;
uniform int u_lit;

uniform vec3 u_ambient;
uniform vec3 u_sun_dir;      // where the sunlight travels
uniform vec3 u_sun_color;    // colour times intensity; zero without a sun
uniform float u_shadow_strength;
uniform int u_receive_shadows;
uniform sampler2D u_shadow_map;
uniform float u_shadow_texel;

uniform int u_point_count;
uniform vec4 u_point_pos[4];    // xyz position, w range
uniform vec3 u_point_color[4];  // colour times intensity

uniform vec3 u_fog_color;
uniform float u_fog_start;
uniform float u_fog_end;
uniform vec3 u_eye;

float ShadowVisibility(vec3 n) {
    vec3 p = v_light_pos.xyz / v_light_pos.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Slope-scaled bias against acne on surfaces turned away from the sun.
    float bias = max(0.0025 * (1.0 - dot(n, -u_sun_dir)), 0.0008);
    float lit = 0.0;
    for (int x = -1; x <= 1; ++x) {
        for (int y = -1; y <= 1; ++y) {
            float d = texture(u_shadow_map, p.xy + vec2(float(x), float(y)) * u_shadow_texel).r;
            lit += (p.z - bias > d) ? 0.0 : 1.0;
        }
    }
    return lit / 9.0;
}

void main() {
    vec4 base = u_color * v_color;
    if (u_use_texture != 0) base *= texture(u_texture, v_uv);
    if (u_alpha_test != 0 && base.a < u_alpha_cutoff) discard;
    vec3 rgb = base.rgb;
    if (u_lit != 0) {
        vec3 n = normalize(v_normal);
        if (!gl_FrontFacing) n = -n;
        // Ambient a little brighter from above, so flat colours keep their shape in shade.
        vec3 light = u_ambient * (0.75 + 0.25 * n.y);
        float lambert = max(dot(n, -u_sun_dir), 0.0);
        float visibility = 1.0;
        if (u_receive_shadows != 0 && u_shadow_strength > 0.0 && lambert > 0.0)
            visibility = mix(1.0, ShadowVisibility(n), u_shadow_strength);
        light += u_sun_color * lambert * visibility;
        for (int i = 0; i < 4; ++i) {
            if (i >= u_point_count) break;
            vec3 to = u_point_pos[i].xyz - v_world;
            float d = length(to);
            float fall = clamp(1.0 - d / max(u_point_pos[i].w, 0.001), 0.0, 1.0);
            light += u_point_color[i] * max(dot(n, to / max(d, 0.0001)), 0.0) * fall * fall;
        }
        rgb *= light;
    }
    float fog = clamp((distance(v_world, u_eye) - u_fog_start) / max(u_fog_end - u_fog_start, 0.001), 0.0, 1.0);
    rgb = mix(rgb, u_fog_color, fog);
    if (u_premultiply != 0) rgb *= base.a;
    frag_color = vec4(rgb, base.a);
}
)";

// Repeats the lit pass's position and uv sums, u_world_uv included, because the cut-out test has
// to sample the same texels. Of the vertex colour only alpha is passed on, as colour plays no part
// in depth.
std::string DepthVertex() {
    return std::string(kVertexInputs) + R"(
uniform mat4 u_light_view_proj;
uniform float u_world_uv;
out vec2 v_uv;
out float v_alpha;
void main() {
    mat4 model = mat4(a_model0, a_model1, a_model2, a_model3) * SkinMatrix();
    vec4 world = model * vec4(a_position, 1.0);
    v_uv = u_world_uv > 0.0 ? world.xz * u_world_uv : a_uv;
    v_alpha = a_color.a;
    gl_Position = u_light_view_proj * world;
}
)";
}

// Cut-out materials drop the same texels here as in the lit pass, so their shadows have holes.
const char* kDepthFragment = R"(
in vec2 v_uv;
in float v_alpha;
out vec4 frag_color;
uniform int u_alpha_test;
uniform float u_alpha_cutoff;
uniform float u_alpha;
uniform int u_use_texture;
uniform sampler2D u_texture;
void main() {
    if (u_alpha_test != 0) {
        float a = u_alpha * v_alpha;
        if (u_use_texture != 0) a *= texture(u_texture, v_uv).a;
        if (a < u_alpha_cutoff) discard;
    }
    frag_color = vec4(1.0);
}
)";

// Particles: one camera-facing quad per instance, its corners made from the vertex number.
const char* kParticleVertex = R"(
layout(location = 0) in vec4 a_center_size;
layout(location = 1) in vec4 a_color;
uniform mat4 u_view_proj;
uniform vec3 u_cam_right;
uniform vec3 u_cam_up;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_world;
const vec2 kCorners[6] = vec2[6](vec2(-0.5, -0.5), vec2(0.5, -0.5), vec2(0.5, 0.5),
                                 vec2(-0.5, -0.5), vec2(0.5, 0.5), vec2(-0.5, 0.5));
void main() {
    vec2 c = kCorners[gl_VertexID];
    vec3 world = a_center_size.xyz + (u_cam_right * c.x + u_cam_up * c.y) * a_center_size.w;
    v_uv = c + 0.5;
    v_color = a_color;
    v_world = world;
    gl_Position = u_view_proj * vec4(world, 1.0);
}
)";
// Light is one colour for the whole draw, as the quads carry no normals. The texture is sampled
// without a switch, so one has to be bound. With fog from 10 to 30, a particle at distance 20 is
// mixed half with the fog colour; alpha is left alone and scales the result last.
const char* kParticleFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in vec3 v_world;
out vec4 frag_color;
uniform sampler2D u_texture;
uniform vec4 u_color;
uniform int u_alpha_test;
uniform float u_alpha_cutoff;
uniform int u_premultiply;
uniform vec3 u_light;  // white for unlit materials
uniform vec3 u_fog_color;
uniform float u_fog_start;
uniform float u_fog_end;
uniform vec3 u_eye;
void main() {
    vec4 base = u_color * v_color * texture(u_texture, v_uv);
    if (u_alpha_test != 0 && base.a < u_alpha_cutoff) discard;
    vec3 rgb = base.rgb * u_light;
    float fog = clamp((distance(v_world, u_eye) - u_fog_start) / max(u_fog_end - u_fog_start, 0.001), 0.0, 1.0);
    rgb = mix(rgb, u_fog_color, fog);
    if (u_premultiply != 0) rgb *= base.a;
    frag_color = vec4(rgb, base.a);
}
)";

// Full-screen copy of the frame to the window.
const char* kBlitVertex = R"(
out vec2 v_uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
// Vertices 0, 1 and 2 land at clip positions (-1, -1), (3, -1) and (-1, 3): one triangle that
// covers the window, with uv running from 0 to 1 over the visible part. Alpha is set to 1, so
// whatever blending left in the frame's alpha does not reach the window.
const char* kBlitFragment = R"(
in vec2 v_uv;
out vec4 frag_color;
uniform sampler2D u_texture;
void main() { frag_color = vec4(texture(u_texture, v_uv).rgb, 1.0); }
)";

// The interface: triangles already in clip space. The glyph atlas holds signed distances in
// red (0.5 on the outline, changing by 0.5 / u_spread per texel); the edge is smoothed over one
// screen pixel whatever the size. The pixel's footprint comes from the texture coordinates:
// derivatives of the distance itself vanish on strokes thinner than two pixels.
const char* kUIVertex = R"(
layout(location = 0) in vec4 a_clip;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = a_clip;
}
)";
// At one texel per screen pixel, length(texels) is 1.414 and w comes to 0.5 / u_spread. With a
// spread of 4 that is 0.125: at an edge of 0.5, a distance of 0.5 gives alpha 0.5 and 0.5625 gives
// 1. A lower u_edge makes strokes thicker. The floor of 1e-3 keeps the division finite where the
// uv does not change between pixels.
const char* kUIFragment = R"(
in vec2 v_uv;
in vec4 v_color;
out vec4 frag_color;
uniform sampler2D u_texture;
uniform int u_glyphs;
uniform float u_edge;
uniform float u_spread;
void main() {
    vec4 t = texture(u_texture, v_uv);
    if (u_glyphs == 1) {
        float d = t.r;
        vec2 texels = fwidth(v_uv) * vec2(textureSize(u_texture, 0));
        float w = max(0.7071 * length(texels) * 0.5 / u_spread, 1e-3);
        t = vec4(1.0, 1.0, 1.0, clamp((d - u_edge) / w + 0.5, 0.0, 1.0));
    }
    frag_color = v_color * t;
}
)";

}  // namespace

// The list is a constant made once, so references to it and pointers from Find stay valid while
// the program runs.
const std::vector<Shaders::Program>& Shaders::All() {
    static const std::vector<Program> programs = {
        {"lit", LitVertex(), kLitFragment},
        {"depth", DepthVertex(), kDepthFragment},
        {"particle", kParticleVertex, kParticleFragment},
        {"blit", kBlitVertex, kBlitFragment},
        {"ui", kUIVertex, kUIFragment},
    };
    return programs;
}

// Names match exactly, case included; an unknown name gives null, which the caller has to check.
const Shaders::Program* Shaders::Find(const std::string& name) {
    for (auto& p : All())
        if (p.name == name) return &p;
    return nullptr;
}

// The #version line has to come before any other code, hence a prefix. ES fragment shaders have no
// default float precision and sample sampler2D at low precision by default, too coarse for depths
// compared with a bias of 0.0008, so high precision is asked for.
std::string Shaders::Source(const std::string& body, Dialect dialect) {
    if (dialect == Dialect::Desktop330) return "#version 330 core\n" + body;
    return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n" +
           body;
}

}  // namespace Tarnwick

#include "engine/render/GlShaders.h"

namespace engine::shaders {

// Vertex buffers must be bound to these location numbers. DINO_RIG_LOOKUP may be defined further
// down because a macro is expanded where it is used. For a rigged instance iM0.x is no matrix
// value but the number of its first part, and aUv.x is the vertex's part: 10 and 3 give t = 65, so
// texels 65 to 68 are the matrix columns and 69 the tint; in a texture 64 wide, texel 65 lies at
// (1, 1). Adding 0.5 before int() rounds a stored 2.9999 to 3.
#define DINO_INSTANCE_INPUTS                                                                                 \
    "layout(location = 0) in vec3 aPos;\n"                                                                   \
    "layout(location = 1) in vec3 aNormal;\n"                                                                \
    "layout(location = 2) in vec4 aColor;\n"                                                                 \
    "layout(location = 3) in vec2 aUv;\n"                                                                    \
    "layout(location = 4) in vec4 iM0;\n"                                                                    \
    "layout(location = 5) in vec4 iM1;\n"                                                                    \
    "layout(location = 6) in vec4 iM2;\n"                                                                    \
    "layout(location = 7) in vec4 iM3;\n"                                                                    \
    "layout(location = 8) in vec4 iColor;\n" DINO_RIG_LOOKUP

// A rigged instance's part: its matrix and colour from the rig texture (five texels a part,
// rows of any width), found from the instance's first part and the vertex's part number.
#define DINO_RIG_LOOKUP                                                                                      \
    "uniform highp sampler2D uRig;\n"                                                                        \
    "uniform float uRigged;\n"                                                                               \
    "vec4 RigTexel(int i) {\n"                                                                               \
    "    int w = textureSize(uRig, 0).x;\n"                                                                  \
    "    return texelFetch(uRig, ivec2(i % w, i / w), 0);\n"                                                 \
    "}\n"                                                                                                    \
    "mat4 InstanceMatrix(out vec4 tint) {\n"                                                                 \
    "    if (uRigged < 0.5) {\n"                                                                             \
    "        tint = iColor;\n"                                                                               \
    "        return mat4(iM0, iM1, iM2, iM3);\n"                                                             \
    "    }\n"                                                                                                \
    "    int t = (int(iM0.x + 0.5) + int(aUv.x + 0.5)) * 5;\n"                                               \
    "    tint = RigTexel(t + 4) * iColor;\n"                                                                 \
    "    return mat4(RigTexel(t), RigTexel(t + 1), RigTexel(t + 2), RigTexel(t + 3));\n"                     \
    "}\n"

const char* MESH_VS = "#version 300 es\n" DINO_INSTANCE_INPUTS R"(
uniform mat4 uViewProj;
uniform mat4 uShadowViewProj;
uniform float uUvScale;
uniform float uSway;
uniform float uTime;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
out vec3 vWorld;
out vec4 vShadow;
void main() {
    vec4 tint;
    mat4 m = InstanceMatrix(tint);
    vec4 world = m * vec4(aPos, 1.0);
    if (uSway > 0.0) {
        // Wind: the higher a vertex stands above its piece's foot, the further it bends; a slow
        // gust rolls across the arena with a quicker flutter on top, out of step piece by piece.
        float h = max(world.y - m[3].y, 0.0);
        float phase = uTime * 1.7 - dot(m[3].xz, vec2(0.23, 0.11));
        float gust = 0.6 + 0.4 * sin(phase * 0.37);
        vec2 bend = vec2(sin(phase) * gust + 0.35, 0.45 * sin(phase * 1.9 + m[3].x));
        world.xz += bend * (uSway * h * min(h * 2.0, 1.0));
    }
    gl_Position = uViewProj * world;
    // Parts are scaled, rarely sheared: the inverse transpose is close enough once
    // normalised, and much cheaper per vertex.
    mat3 n = mat3(m);
    vNormal = n * (aNormal / vec3(dot(n[0], n[0]), dot(n[1], n[1]), dot(n[2], n[2])));
    vColor = aColor * tint;
    vUv = uUvScale > 0.0 ? world.xz * uUvScale : aUv;
    vWorld = world.xyz;
    vShadow = uShadowViewProj * world;
}
)";

// uLightDir points away from the light, hence the minus. Sun() returns 1 outside the shadow map,
// so distant ground stays lit, and the 0.0008 offset keeps surfaces from shadowing themselves.
// Direct light has two steps: at ndl 0.2 the band is 0.7, at 0.5 it is 1. With uUvScale above
// zero, Surface() varies brightness by at most 14 percent, and low texture alpha means glow when
// uOpaque is 1. Additive fragments fade to black with distance, because adding the fog colour
// would brighten the haze already behind them.
const char* MESH_FS = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
in vec3 vWorld;
in vec4 vShadow;
uniform sampler2D uTex;
uniform sampler2DShadow uShadowMap;
uniform float uShadowOn;
uniform float uShadowTexel;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uSkyColor;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform float uUnlit;
uniform float uOpaque;
uniform float uAdditive;
uniform float uUvScale;
out vec4 fragColor;

float Sun() {
    if (uShadowOn < 0.5) return 1.0;
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Four filtered taps (each compares a 2x2 block): a soft edge some four texels wide.
    vec2 o = vec2(uShadowTexel * 0.9);
    float z = p.z - 0.0008;
    float s = texture(uShadowMap, vec3(p.xy + vec2(-o.x, -o.y), z)) + texture(uShadowMap, vec3(p.xy + vec2(o.x, -o.y), z)) +
              texture(uShadowMap, vec3(p.xy + vec2(-o.x, o.y), z)) + texture(uShadowMap, vec3(p.xy + o, z));
    return s * 0.25;
}

vec4 Surface() {
    vec4 a = texture(uTex, vUv);
    if (uUvScale <= 0.0) return a;
    vec4 b = texture(uTex, vUv * 0.31 + vec2(0.37, 0.71));
    vec3 mean = textureLod(uTex, vec2(0.5), 12.0).rgb + 0.02;
    vec3 macro = texture(uTex, vUv * 0.047 + vec2(0.13, 0.58), 3.0).rgb + 0.02;
    float k = clamp(1.0 + (dot(macro / mean, vec3(0.333)) - 1.0) * 1.6, 0.86, 1.14);
    return vec4(mix(a.rgb, b.rgb, 0.35) * k, min(a.a, b.a + 0.3));
}

void main() {
    vec4 tex = Surface();
    vec4 c = vColor * tex;
    vec3 n = normalize(vNormal);
    float ndl = dot(n, -uLightDir);
    float sun = smoothstep(0.0, 0.08, ndl) * Sun();
    float band = mix(0.7, 1.0, smoothstep(0.4, 0.48, ndl));
    vec3 hemi = mix(uAmbient * 1.0, uAmbient * 1.05 + uSkyColor * 0.18, n.y * 0.5 + 0.5);
    vec3 lit = c.rgb * (hemi + uLightColor * 0.52 * sun * band);
    if (uUvScale <= 0.0) {
        vec3 toEye = normalize(uCameraPos - vWorld);
        float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0) * smoothstep(-0.2, 0.4, n.y);
        lit += (c.rgb * 0.5 + 0.5) * uLightColor * rim * (0.18 + 0.3 * sun);
    } else {
        lit = mix(lit, c.rgb * 1.3, (1.0 - tex.a) * uOpaque); // glowing cracks, kept below the warnings
    }
    vec3 rgb = mix(lit, c.rgb, uUnlit);
    // An opaque surface's alpha above 1 is a white flash added over it (a fighter just hit).
    rgb += vec3(clamp(c.a - 1.0, 0.0, 1.0) * uOpaque);
    float fog = smoothstep(uFogRange.x, uFogRange.y, length(vWorld - uCameraPos));
    float alpha = mix(c.a, 1.0, uOpaque);
    if (uAdditive > 0.5) {
        fragColor = vec4(rgb * (1.0 - fog), alpha);
    } else {
        fragColor = vec4(mix(rgb, uFogColor, fog), alpha);
    }
}
)";

// uViewProj must be the matrix MESH_VS receives as uShadowViewProj, or Sun() compares depths from
// two different views. The tint is only there to satisfy InstanceMatrix's out parameter.
const char* DEPTH_VS = "#version 300 es\n" DINO_INSTANCE_INPUTS R"(
uniform mat4 uViewProj;
void main() {
    vec4 tint;
    gl_Position = uViewProj * (InstanceMatrix(tint) * vec4(aPos, 1.0));
}
)";

// Depth comes from gl_Position alone, so there is nothing to compute, but a program in this GLSL
// version still needs a fragment shader to draw.
const char* DEPTH_FS = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Projects a second point 0.05 units along the push to find its direction on screen, then moves
// the vertex by a pixel width. Multiplying by clip.w cancels the later perspective divide: 2
// pixels on a screen 800 wide are 0.005, stored as 0.05 at w = 10. A push straight along the view
// has no screen direction, so it moves nothing instead of dividing by zero. Pushing from the
// centre keeps flat-shaded corners closed, where separate face normals would pull them apart;
// rigged meshes choose per vertex through aUv.y.
const char* OUTLINE_VS = "#version 300 es\n" DINO_INSTANCE_INPUTS R"(
uniform mat4 uViewProj;
uniform vec2 uPixel;      // one pixel in clip units
uniform float uWidth;     // pixels
uniform float uFromCentre; // 1: push out from the mesh's centre (closed primitives)
out vec4 vColor;
out vec3 vWorld;
void main() {
    vec4 tint;
    mat4 m = InstanceMatrix(tint);
    vec4 world = m * vec4(aPos, 1.0);
    vec4 clip = uViewProj * world;
    vec3 push = mix(aNormal, aPos, uRigged > 0.5 ? aUv.y : uFromCentre);
    vec4 ahead = uViewProj * vec4(world.xyz + normalize(mat3(m) * push) * 0.05, 1.0);
    vec2 d = ahead.xy / ahead.w - clip.xy / clip.w;
    float l = length(d);
    clip.xy += (l > 1e-6 ? d / l : vec2(0.0)) * uPixel * uWidth * clip.w;
    gl_Position = clip;
    vColor = aColor * tint;
    vWorld = world.xyz;
}
)";

// Darkens the surface's own colour to 22 percent instead of using black. The fog formula matches
// MESH_FS, so given the same range an outline fades together with its mesh.
const char* OUTLINE_FS = R"(#version 300 es
precision mediump float;
in vec4 vColor;
in vec3 vWorld;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;
void main() {
    float fog = smoothstep(uFogRange.x, uFogRange.y, length(vWorld - uCameraPos));
    fragColor = vec4(mix(vColor.rgb * 0.22, uFogColor, fog), 1.0);
}
)";

// Vertices 0, 1 and 2 become (-1, -1), (3, -1) and (-1, 3), one triangle that covers the whole
// screen without a buffer. Depth lands exactly on the far plane, so a depth test against a buffer
// cleared to 1 must accept equal values.
const char* SKY_VS = R"(#version 300 es
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Unprojects the pixel to the far plane and subtracts the camera to get a view direction, whose y
// runs from 0 at the horizon to 1 overhead. Dividing dir.xz by height lays the clouds on a flat
// ceiling; the 0.05 floor keeps that finite below the horizon, where they are faded out anyway.
// uSunDir must have unit length: at 1.01, the power of 900 would multiply the sun's disc by
// thousands.
const char* SKY_FS = R"(#version 300 es
precision highp float;
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uSunDir; // towards the sun
uniform vec3 uSunColor;
out vec4 fragColor;

float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float Noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1, 0)), f.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), f.x), f.y);
}

void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPos);
    float e = dir.y;
    vec3 c = mix(uHorizon, uTop, pow(smoothstep(0.0, 0.75, e), 0.6));
    c = mix(c, uHorizon * 0.92, smoothstep(0.0, -0.25, e)); // below the horizon: haze
    vec2 q = dir.xz / max(e + 0.12, 0.05) * 1.4;
    float cloud = Noise(q) * 0.6 + Noise(q * 2.3 + 7.0) * 0.3 + Noise(q * 5.1) * 0.1;
    cloud = smoothstep(0.55, 0.85, cloud) * smoothstep(0.0, 0.18, e);
    c = mix(c, vec3(1.0), cloud * 0.65);
    float s = max(dot(dir, uSunDir), 0.0);
    c += uSunColor * (pow(s, 24.0) * 0.25 + pow(s, 900.0) * 1.5);
    fragColor = vec4(c, 1.0);
}
)";

// Puts the origin at the top left with y downwards: on an 800 x 600 screen (0, 0) maps to (-1, 1)
// and (800, 600) to (1, -1). uScreen must use the same units as aPos.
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

// The texture multiplies every fragment, so a plain coloured shape needs a white texel under its
// UVs.
const char* UI_FS = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTex, vUv); }
)";

#undef DINO_INSTANCE_INPUTS

} // namespace engine::shaders

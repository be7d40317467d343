/*
 * Holds the GLSL sources of four programs: lit meshes, the shadow depth pass, billboards that face
 * the camera, and 2D quads that also draw glyphs. The shadow pass writes depth as seen from the
 * light and the mesh program compares against it, so both need the same uLightViewProj. Attribute
 * locations and uniform names are the contract with the C++ side and have to change there too.
 * Each string opens directly with #version, which must come first in a shader.
 */
#pragma once
// The renderer's GLSL, one dialect for GLES 3.0 and WebGL2.

namespace eng::shaders {

// The iModel vectors are the columns of the model matrix. With a scale of 2 along x, c0 is (2, 0,
// 0) and the normal's x becomes 2 * (x / 4), half of what it was; the 1e-12 keeps a flattened axis
// from dividing by zero. The shadow position is moved out along the normal so that a surface does
// not shadow itself. It is mapped from -1..1 to 0..1 without a divide by w, so the light's
// projection has to be orthographic.
inline constexpr const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmissive; // rgb glow, w: flags (1 unlit, 2 no shadows)
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
out vec3 vNormal;
out vec4 vColor;
out vec4 vEmissive;
out vec3 vShadow;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Inverse-transpose of a rotation-and-scale matrix, column by column: stays right under
    // non-uniform scale without inverting a matrix per vertex.
    vec3 c0 = iModel0.xyz, c1 = iModel1.xyz, c2 = iModel2.xyz;
    vec3 n = c0 * (aNormal.x / max(dot(c0, c0), 1e-12)) + c1 * (aNormal.y / max(dot(c1, c1), 1e-12)) +
             c2 * (aNormal.z / max(dot(c2, c2), 1e-12));
    n = normalize(n);
    vNormal = n;
    vColor = aColor * iColor;
    vEmissive = iEmissive;
    vec4 s = uLightViewProj * vec4(world.xyz + n * uNormalOffset, 1.0);
    vShadow = s.xyz * 0.5 + 0.5;
    gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kMeshFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vNormal;
in vec4 vColor;
in vec4 vEmissive;
in vec3 vShadow;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform float uShadowStrength; // 0 when shadows are off
uniform vec2 uShadowTexel;
uniform sampler2DShadow uShadowMap;
layout(location = 0) out vec4 fragColor;

float sunVisibility(vec3 p) {
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    // Nine bilinear compares: a soft edge about four texels wide.
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel, p.z));
    return sum / 9.0;
}

void main() {
    int flags = int(vEmissive.w + 0.5);
    if ((flags & 1) != 0) {
        fragColor = vec4(vColor.rgb + vEmissive.rgb, vColor.a);
        return;
    }
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, uToLight), 0.0);
    if (diffuse > 0.0 && uShadowStrength > 0.0 && (flags & 2) == 0)
        diffuse *= 1.0 - uShadowStrength * (1.0 - sunVisibility(vShadow));
    vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
    fragColor = vec4(vColor.rgb * (ambient + uLightColor * diffuse) + vEmissive.rgb, vColor.a);
}
)";

// Uses the mesh shader's locations 0 and 3 to 6, so one attribute layout can serve both programs.
inline constexpr const char* kShadowVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0));
}
)";

// Depth is written without any colour output, but GLES 3.0 still needs a fragment shader to link a
// program.
inline constexpr const char* kShadowFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// The corner is scaled before it is turned, so a billboard that is not square keeps its
// proportions. At a quarter turn k = (1, 0) becomes (0, -1), from right to down. The v coordinate
// runs against aCorner.y: the top edge at 0.5 gets iUv.y.
inline constexpr const char* kBillboardVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner; // -0.5 .. 0.5
layout(location = 1) in vec4 iPosition; // xyz, w: rotation in radians
layout(location = 2) in vec4 iSize;
layout(location = 3) in vec4 iColor;
layout(location = 4) in vec4 iUv;
uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vUv;
out vec4 vColor;
void main() {
    float s = sin(iPosition.w), c = cos(iPosition.w);
    vec2 k = aCorner * iSize.xy;
    vec2 r = vec2(k.x * c + k.y * s, -k.x * s + k.y * c); // clockwise as seen
    vec3 world = iPosition.xyz + uCameraRight * r.x + uCameraUp * r.y;
    vUv = vec2(mix(iUv.x, iUv.z, aCorner.x + 0.5), mix(iUv.y, iUv.w, 0.5 - aCorner.y));
    vColor = iColor;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// 0.004 is just above 1/255, so pixels too faint to show are dropped before blending.
inline constexpr const char* kBillboardFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 c = texture(uTexture, vUv) * vColor;
    if (c.a < 0.004) discard;
    fragColor = c;
}
)";

// The quad turns about its centre. For iRect (10, 20, 100, 40) the top right corner is p = (50,
// -20); a quarter turn makes it (20, 50), which lands at (80, 90). vLocal is passed on unturned,
// so shapes and fills turn with the quad.
inline constexpr const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner; // 0 .. 1
layout(location = 1) in vec4 iRect;
layout(location = 2) in vec4 iUv;
layout(location = 3) in vec4 iColor;
layout(location = 4) in vec4 iShape;   // shape, corner radius, fill method, fill amount
layout(location = 5) in vec4 iFill;    // fill origin, clockwise, rotation (radians), glyph
layout(location = 6) in vec4 iOutline; // outline colour
layout(location = 7) in vec4 iExtra;   // outline edge in distance units
uniform mat4 uTransform;
out vec2 vLocal;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vShape;
flat out vec4 vFill;
flat out vec4 vOutline;
flat out vec4 vExtra;
flat out vec2 vSize;
void main() {
    vec2 local = aCorner * iRect.zw;
    vec2 half_ = iRect.zw * 0.5;
    vec2 p = local - half_;
    float s = sin(iFill.z), c = cos(iFill.z);
    p = vec2(p.x * c - p.y * s, p.x * s + p.y * c); // y is down, so this turns clockwise
    gl_Position = uTransform * vec4(iRect.xy + half_ + p, 0.0, 1.0);
    vLocal = local;
    vUv = mix(iUv.xy, iUv.zw, aCorner);
    vColor = iColor;
    vShape = iShape;
    vFill = iFill;
    vOutline = iOutline;
    vExtra = iExtra;
    vSize = iRect.zw;
}
)";

inline constexpr const char* kUiFragment = R"(#version 300 es
precision highp float;
in vec2 vLocal;
in vec2 vUv;
in vec4 vColor;
flat in vec4 vShape;
flat in vec4 vFill;
flat in vec4 vOutline;
flat in vec4 vExtra;
flat in vec2 vSize;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
const float kTau = 6.28318530718;

float roundBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main() {
    vec4 c;
    if (vFill.w > 0.5) {
        float d = texture(uTexture, vUv).r;
        float w = max(fwidth(d) * 0.7, 1e-3);
        float inside = smoothstep(0.5 - w, 0.5 + w, d);
        if (vExtra.x < 0.5) {
            float outer = smoothstep(vExtra.x - w, vExtra.x + w, d);
            c = vec4(mix(vOutline.rgb, vColor.rgb, inside), mix(vOutline.a, vColor.a, inside) * outer);
        } else {
            c = vec4(vColor.rgb, vColor.a * inside);
        }
    } else {
        c = texture(uTexture, vUv) * vColor;
    }
    vec2 aa = max(fwidth(vLocal), vec2(1e-4));
    float px = max(aa.x, aa.y);
    vec2 half_ = vSize * 0.5;
    vec2 p = vLocal - half_;
    float coverage = 1.0;
    int shape = int(vShape.x + 0.5);
    if (shape == 1) {
        float r = min(vShape.y, min(half_.x, half_.y));
        coverage = clamp(0.5 - roundBox(p, half_, r) / px, 0.0, 1.0);
    } else if (shape == 2) {
        vec2 q = p / max(half_, vec2(1e-4));
        coverage = clamp(0.5 - (length(q) - 1.0) * min(half_.x, half_.y) / px, 0.0, 1.0);
    }
    int fill = int(vShape.z + 0.5);
    int origin = int(vFill.x + 0.5); // bottom, right, top, left
    float amount = clamp(vShape.w, 0.0, 1.0);
    if (fill == 1) {
        float x = origin == 1 ? vSize.x - vLocal.x : vLocal.x;
        coverage *= clamp((amount * vSize.x - x) / aa.x + 0.5, 0.0, 1.0);
    } else if (fill == 2) {
        float y = origin == 2 ? vLocal.y : vSize.y - vLocal.y;
        coverage *= clamp((amount * vSize.y - y) / aa.y + 0.5, 0.0, 1.0);
    } else if (fill == 3 && amount < 1.0) {
        vec2 dir = origin == 0 ? vec2(0.0, 1.0) : origin == 1 ? vec2(1.0, 0.0) : origin == 2 ? vec2(0.0, -1.0) : vec2(-1.0, 0.0);
        vec2 q = p / max(half_, vec2(1e-4));
        float cr = dir.x * q.y - dir.y * q.x;
        if (vFill.y < 0.5) cr = -cr;
        float a = atan(cr, dot(dir, q));
        if (a < 0.0) a += kTau;
        if (a > amount * kTau) coverage = 0.0;
    }
    c.a *= coverage;
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

} // namespace eng::shaders

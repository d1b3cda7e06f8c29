/*
 * Builds the GLSL source of the fragment programs as strings. Each builder joins the shared
 * prelude, zero defaults for the constants that fix its variant, if it has them, and its own
 * uniforms and main. Variants such as uOp are preprocessor values, so branches on them can be
 * settled at compile time, while uniforms carry the other parameters. For an image output, compose
 * makes level 0, downsample each further level, and encode turns a level into integer bit
 * patterns. The numeric codes must agree with the code that sets them.
 */
#include "gl/shaders.h"

#include "opparams.h"

#include <cstdio>

#include <initializer_list>

namespace mvn::engine::gl::shaders {

namespace {

// Constants a program is specialised by: 0 unless the program defines them.
std::string constants(std::initializer_list<const char*> names) {
  // The #ifndef guard lets a value defined earlier in the source win, so the program's own defines
  // have to stand before this text. Defined later with another value, the macro would be an
  // invalid redefinition.
  std::string s;
  for (const char* name : names) s += std::string("#ifndef ") + name + "\n#define " + name + " 0\n#endif\n";
  return s;
}

// What every program shares: the target's size, up to four inputs read as RGBA (a constant, a
// grayscale texture or a colour texture), wrapping and the lattice hash.
std::string prelude(const char* output = "layout(location = 0) out vec4 result;") {
  std::string s = R"(#version 330 core
uniform ivec2 uSize;
)";
  s += output;
  s += "\n";
  for (int k = 0; k < 4; ++k) {
    const std::string n = std::to_string(k);
    s += "uniform sampler2D uTex" + n + ";\nuniform vec4 uConst" + n + ";\n";
    // The kind decides how a texel is read: 0 skips the fetch and returns the constant, 1 turns a
    // red of 0.3 into (0.3, 0.3, 0.3, 1). The temporary name lives until the end of the statement,
    // by when constants has copied it.
    s += constants({("uKind" + n).c_str()});
    s += "vec4 input" + n + "(ivec2 p) {\n  if (uKind" + n + " == 0) return uConst" + n +
         ";\n  vec4 t = texelFetch(uTex" + n + ", p, 0);\n  return uKind" + n +
         " == 1 ? vec4(t.r, t.r, t.r, 1.0) : t;\n}\n";
  }
  // wrapIndex needs a positive n. Masking handles negative indices when n is a power of two;
  // otherwise they take their own branch, because GLSL leaves % undefined for negative operands:
  // -1 with n 6 gives 5 - 0 = 5. random01 keeps 24 bits, which a float holds exactly, so the
  // result stays below 1. gl_FragCoord lies at pixel centres, so the first of 4 pixels has uv
  // 0.125.
  s += R"(
float clamp01(float v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }
int wrapIndex(int i, int n) {
  if ((n & (n - 1)) == 0) return i & (n - 1);
  return i >= 0 ? i % n : (n - 1) - ((-i - 1) % n);
}
ivec2 wrap2(ivec2 p) { return ivec2(wrapIndex(p.x, uSize.x), wrapIndex(p.y, uSize.y)); }
uint hashFinish(uint h) {
  h ^= h >> 16u;
  h *= 0x7FEB352Du;
  h ^= h >> 15u;
  h *= 0x846CA68Bu;
  h ^= h >> 16u;
  return h;
}
uint latticeHash(uint ix, uint iy, uint seed) { return hashFinish((ix * 0x27D4EB2Du) ^ (iy * 0x165667B1u + seed)); }
float random01(uint h) { return float(h >> 8u) * (1.0 / 16777216.0); }
ivec2 pixel() { return ivec2(gl_FragCoord.xy); }
vec2 uvCentre() { return gl_FragCoord.xy / vec2(uSize); }
float luminance(vec4 c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }
)";
  return s;
}

}  // namespace

// The radial gradient measures the shorter way round the texture on each axis, which lets it tile:
// u 0.9 and centre 0.1 are 0.2 apart, not 0.8. Mirroring folds the linear ramp, so t 0.25 gives
// 0.5 and t 0.5 gives 1. Shapes use coordinates from -1 to 1 inside each repeat.
std::string generators() {
  // In tiles, odd rows shift by uOffset, so the column can be -1 at the left; wrapIndex makes it
  // the last tile, and both parts of a cut tile get the same hash. uAspect brings the two edge
  // distances to one unit: at aspect 2, ey 0.4 counts as 0.2. smoothstepOf becomes a hard step
  // when its edges meet, so a bevel of 0 doesn't divide by zero.
  return prelude() + R"(
// Fixed per program: uOp 0 uniform, 1 linear, 2 radial, 3 tiles, 4 shape; uMode of tiles; uKind of shapes.
)" + constants({"uOp", "uMode", "uKind"}) + R"(
uniform vec4 uColor;
uniform int uAlongY, uMirror;
uniform float uRepeat;
uniform float uCx, uCy, uRadius;
uniform int uNx, uNy;
uniform float uOffset, uMortar, uBevel, uJitter, uAspect;
uniform uint uSeed;
uniform float uShapeSize, uTiling, uSoftness;

float smoothstepOf(float e0, float e1, float x) {
  if (e1 <= e0) return x < e0 ? 0.0 : 1.0;
  float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0 - 2.0 * t);
}

float tiles(float u, float v) {
  float ty = v * float(uNy);
  int row = min(int(ty), uNy - 1);
  float tx = u * float(uNx) - ((row & 1) != 0 ? uOffset : 0.0);
  float column = floor(tx);
  int tile = wrapIndex(int(column), uNx);
  float lx = tx - column, ly = ty - float(row);
  uint h = latticeHash(uint(tile), uint(row), uSeed);
  float brightness = 1.0 - uJitter * random01(h);
  if (uMode == 1) return random01(latticeHash(h, 0x71E5u, uSeed));
  if (uMode == 2) return lx;
  float ex = min(lx, 1.0 - lx), ey = min(ly, 1.0 - ly);
  float edge = uAspect >= 1.0 ? min(ex, ey / uAspect) : min(ex * uAspect, ey);
  float half_ = uMortar * 0.5;
  return brightness * smoothstepOf(half_, half_ + uBevel, edge);
}

float shape(float u, float v) {
  float x = fract(u * uTiling) * 2.0 - 1.0, y = fract(v * uTiling) * 2.0 - 1.0;
  float round_ = sqrt(x * x + y * y);
  float square = max(abs(x), abs(y));
  if (uKind == 1) return 1.0 - smoothstepOf(uShapeSize - uSoftness, uShapeSize + uSoftness, square);
  if (uKind == 2) {
    float thickness = uShapeSize * 0.25;
    return 1.0 - smoothstepOf(thickness - uSoftness, thickness + uSoftness, abs(round_ - uShapeSize * 0.75));
  }
  if (uKind == 3) return exp(-(round_ * round_) / (uShapeSize * uShapeSize * 0.25));
  if (uKind == 4) return clamp01(1.0 - square / uShapeSize);
  return 1.0 - smoothstepOf(uShapeSize - uSoftness, uShapeSize + uSoftness, round_);
}

void main() {
  vec2 uv = uvCentre();
  if (uOp == 0) {
    result = uColor;
  } else if (uOp == 1) {
    float t = fract((uAlongY != 0 ? uv.y : uv.x) * uRepeat);
    result = vec4(uMirror != 0 ? 1.0 - abs(2.0 * t - 1.0) : t);
  } else if (uOp == 2) {
    float dx = abs(fract(uv.x - uCx + 0.5) - 0.5);
    float dy = abs(fract(uv.y - uCy + 0.5) - 0.5);
    result = vec4(clamp01(1.0 - sqrt(dx * dx + dy * dy) / uRadius));
  } else if (uOp == 3) {
    result = vec4(tiles(uv.x, uv.y));
  } else {
    result = vec4(shape(uv.x, uv.y));
  }
}
)";
}

// Each octave is gradient noise on a lattice whose last cell is followed by cell 0, which makes it
// tile. With 4 periods on 256 rows, the centre 100.5 gives v 1.57, between lattice rows 1 and 2.
// The blend along y comes first and keeps the x slope in g and the rest in c, so the blend along x
// needs just two values. The uniform arrays limit uOctaves to 12.
std::string noise() {
  // cellular searches the 3 x 3 cells around the pixel, one jittered point in each, and wraps cell
  // numbers before hashing so that opposite edges agree. f2 must be updated before f1, as a new
  // nearest distance pushes the old one to second place: 0.3 and 0.5 become 0.2 and 0.3 after a
  // distance of 0.2. Metric 0 compares squares and takes the roots once at the end.
  return prelude() + R"(
// Fixed per program: uOp 0 Perlin octaves, 1 cellular; the cellular uMode and uMetric.
)" + constants({"uOp", "uMode", "uMetric"}) + R"(
uniform int uOctaves;
uniform int uPeriods[12];
uniform uint uSeeds[12];
uniform float uAmplitudes[12];
uniform float uSteps[12];
uniform float uScale;
uniform int uCells;
uniform uint uSeed;
uniform float uJitter, uStep;

float fade(float t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }
float gradX(uint h) { return float(int(h)) * (1.0 / 2147483648.0); }
float gradY(uint h) { return float(int(h << 16u)) * (1.0 / 2147483648.0); }

float octave(int o) {
  int periods = uPeriods[o];
  float v = (gl_FragCoord.y * float(periods)) / float(uSize.y);
  int iy = min(int(v), periods - 1);
  int iy1 = iy + 1 == periods ? 0 : iy + 1;
  float fy = v - float(iy), fy1 = fy - 1.0, sy = fade(fy);
  uint ry0 = uint(iy) * 0x165667B1u + uSeeds[o], ry1 = uint(iy1) * 0x165667B1u + uSeeds[o];
  float u = gl_FragCoord.x * uSteps[o];
  int ix = min(int(u), periods - 1);
  float fx = u - float(ix);
  int columns[2] = int[2](ix, ix + 1 == periods ? 0 : ix + 1);
  float g[2], c[2];
  for (int k = 0; k < 2; ++k) {
    uint hx = uint(columns[k]) * 0x27D4EB2Du;
    uint h0 = hashFinish(hx ^ ry0), h1 = hashFinish(hx ^ ry1);
    float gx0 = gradX(h0), gy0 = gradY(h0), gx1 = gradX(h1), gy1 = gradY(h1);
    g[k] = gx0 + (gx1 - gx0) * sy;
    float c0 = gy0 * fy, c1 = gy1 * fy1;
    c[k] = c0 + (c1 - c0) * sy;
  }
  float a = fx * g[0] + c[0], b = (fx - 1.0) * g[1] + c[1];
  return a + (b - a) * fade(fx);
}

float distanceOf(float dx, float dy) {
  if (uMetric == 1) return abs(dx) + abs(dy);
  if (uMetric == 2) return max(abs(dx), abs(dy));
  return dx * dx + dy * dy;
}

float cellular() {
  int cells = uCells;
  float v = (gl_FragCoord.y * float(cells)) / float(uSize.y);
  int cy = min(int(v), cells - 1);
  float fy = v - float(cy);
  float u = gl_FragCoord.x * uStep;
  int cx = min(int(u), cells - 1);
  float fx = u - float(cx);
  float f1 = 1e9, f2 = 1e9;
  uint id1 = 0u;
  for (int k = 0; k < 3; ++k) {
    uint column = uint(wrapIndex(cx + k - 1, cells)) * 0x27D4EB2Du;
    for (int d = 0; d < 3; ++d) {
      uint ry = uint(wrapIndex(cy + d - 1, cells)) * 0x165667B1u + uSeed;
      float oy = float(d - 1) - fy + 0.5;
      uint h = hashFinish(column ^ ry);
      float jx = float(int(h & 0xFFFFu)) * (1.0 / 65536.0) - 0.5;
      float jy = float(int(h >> 16u)) * (1.0 / 65536.0) - 0.5;
      float dx = (float(k - 1) - fx) + (0.5 + jx * uJitter);
      float dist = distanceOf(dx, oy + jy * uJitter);
      bool closer = dist < f1;
      f2 = closer ? f1 : min(f2, dist);
      id1 = closer ? h : id1;
      f1 = closer ? dist : f1;
    }
  }
  if (uMetric == 0) {
    f1 = sqrt(f1);
    f2 = sqrt(f2);
  }
  float value;
  if (uMode == 1) value = f2 * 0.7;
  else if (uMode == 2) value = (f2 - f1) * 1.6;
  else if (uMode == 3) value = float(int(hashFinish(id1 ^ 0x9E3779B9u) >> 8u)) * (1.0 / 16777216.0);
  else value = f1;
  return clamp01(value);
}

void main() {
  if (uOp == 1) {
    result = vec4(cellular());
    return;
  }
  float sum = 0.0;
  for (int o = 0; o < uOctaves; ++o) sum += octave(o) * uAmplitudes[o];
  result = vec4(clamp01(sum * uScale + 0.5));
}
)";
}

// A blend lays input 0 over input 1. Opacity, the red of input 2 and the alpha of input 0 multiply
// into t, which fades from input 1 to the blended colour: multiplying 0.5 and 0.8 at t 0.5 gives
// 0.8 + (0.4 - 0.8) * 0.5 = 0.6. Results aren't clamped, so adding may exceed 1.
std::string color() {
  // gradientMap needs ascending positions and a uCount from 1 to 4. With positions 0, 0.5 and 1,
  // luminance 0.75 stops at k 1 and mixes colours 1 and 2 equally; outside the positions the end
  // colour is used unmixed. Stops that nearly coincide give a hard change instead of a division by
  // zero. hueToRgb keeps the fraction of the hue, so uHue may go past a full turn.
  return prelude() + R"(
// Fixed per program: uOp 0 blend, 1 levels, 2 gradient map, 3 HSL, 4 invert, 5 merge, 6 grayscale,
// 7 channel; the blend uMode.
)" + constants({"uOp", "uMode"}) + R"(
uniform float uOpacity;
uniform float uInLow, uSpan, uExponent, uOutLow, uOutHigh;
uniform int uCount;
uniform vec4 uPositions;
uniform vec4 uColors[4];
uniform float uHue, uSaturation, uLightness;
uniform int uChannel;

float blendChannel(float f, float b) {
  if (uMode == 1) return f + b;
  if (uMode == 2) return b - f;
  if (uMode == 3) return f * b;
  if (uMode == 4) return 1.0 - (1.0 - f) * (1.0 - b);
  if (uMode == 5) return b < 0.5 ? 2.0 * f * b : 1.0 - 2.0 * (1.0 - f) * (1.0 - b);
  if (uMode == 6) return min(f, b);
  if (uMode == 7) return max(f, b);
  if (uMode == 8) return abs(f - b);
  if (uMode == 9) return f > 1e-6 ? b / f : 1.0;
  return f;
}

float hueToRgb(float p, float q, float t) {
  t -= floor(t);
  if (t < 1.0 / 6.0) return p + (q - p) * 6.0 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
  return p;
}

vec4 hsl(vec4 c) {
  float r = clamp01(c.r), g = clamp01(c.g), b = clamp01(c.b);
  float mx = max(r, max(g, b)), mn = min(r, min(g, b));
  float l = (mx + mn) * 0.5, h = 0.0, s = 0.0;
  float d = mx - mn;
  if (d > 1e-6) {
    s = l > 0.5 ? d / (2.0 - mx - mn) : d / (mx + mn);
    if (mx == r) h = (g - b) / d + (g < b ? 6.0 : 0.0);
    else if (mx == g) h = (b - r) / d + 2.0;
    else h = (r - g) / d + 4.0;
    h /= 6.0;
  }
  h += uHue;
  s = clamp01(s * uSaturation);
  l = clamp01(l + uLightness);
  if (s <= 0.0) return vec4(l, l, l, c.a);
  float q = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
  float p = 2.0 * l - q;
  return vec4(hueToRgb(p, q, h + 1.0 / 3.0), hueToRgb(p, q, h), hueToRgb(p, q, h - 1.0 / 3.0), c.a);
}

vec4 gradientMap(vec4 c) {
  float l = luminance(c);
  int k = 0;
  while (k + 1 < uCount && l > uPositions[k + 1]) ++k;
  if (l <= uPositions[0]) k = -1;
  if (k < 0 || k + 1 >= uCount) return uColors[k < 0 ? 0 : uCount - 1];
  float span = uPositions[k + 1] - uPositions[k];
  float t = span > 1e-6 ? clamp01((l - uPositions[k]) / span) : 1.0;
  return uColors[k] + (uColors[k + 1] - uColors[k]) * t;
}

void main() {
  ivec2 p = pixel();
  vec4 a = input0(p);
  if (uOp == 0) {
    vec4 b = input1(p);
    float t = clamp01(uOpacity * input2(p).r * a.a);
    vec4 r;
    for (int c = 0; c < 3; ++c) r[c] = b[c] + (blendChannel(a[c], b[c]) - b[c]) * t;
    r.a = b.a + (1.0 - b.a) * t;
    result = r;
  } else if (uOp == 1) {
    vec4 r = a;
    for (int c = 0; c < 3; ++c) {
      float t = clamp01((a[c] - uInLow) / uSpan);
      r[c] = uOutLow + (uOutHigh - uOutLow) * (uExponent == 1.0 ? t : pow(t, uExponent));
    }
    result = r;
  } else if (uOp == 2) {
    result = gradientMap(a);
  } else if (uOp == 3) {
    result = hsl(a);
  } else if (uOp == 4) {
    result = vec4(1.0 - a.r, 1.0 - a.g, 1.0 - a.b, a.a);
  } else if (uOp == 5) {
    result = vec4(a.r, input1(p).r, input2(p).r, input3(p).r);
  } else if (uOp == 6) {
    result = vec4(luminance(a));
  } else {
    result = vec4(a[uChannel]);
  }
}
)";
}

// One box pass along uDirection, wrapped so that the result still tiles. It sums 2 * uRadius + 1
// texels, so with radius 2 uBoxScale must be 1 / 5 to keep the brightness.
std::string blurPass() {
  return prelude() + R"(
uniform ivec2 uDirection;
uniform int uRadius;  // 0: a copy
uniform float uBoxScale;

void main() {
  ivec2 p = pixel();
  if (uRadius <= 0) {
    result = input0(p);
    return;
  }
  vec4 sum = vec4(0.0);
  for (int k = -uRadius; k <= uRadius; ++k) sum += input0(wrap2(p + uDirection * k));
  result = sum * uBoxScale;
}
)";
}

// sampleInput takes the size from the texture, so input 0 may differ in size from the target. On 4
// texels, uv.x 0.5 gives x 1.5, halfway between texels 1 and 2; uv.x 0 gives -0.5, which mixes
// texels 3 and 0 when wrapping and is clamped to texel 0 otherwise. Coordinates from 1e9 are first
// reduced by whole widths, because they might not fit an int, and infinite or NaN ones fetch
// nothing.
std::string resample() {
  // main works backwards, from a target pixel to the place in the input it shows. Scaling is
  // therefore inverse: uSx 2 spans twice the input's width and draws the content half as wide. In
  // the vector warp 0.5 means no shift, and red 0.75 at amount 0.1 moves uv.x by 0.05. uOp 3
  // leaves uv alone and just resamples to the target's size.
  return prelude() + R"(
// Fixed per program: uOp 0 warp, 1 vector warp, 2 transform, 3 image input.
)" + constants({"uOp"}) + R"(
uniform float uDx, uDy, uAmount;
uniform float uC, uS, uOx, uOy, uSx, uSy;
uniform int uWrap;

// The four texels and weights of a bilinear lookup of input 0 (pixel centres at (x + 0.5) / width).
vec4 sampleInput(vec2 uv, bool wrap) {
  if (uKind0 == 0) return uConst0;
  ivec2 size = textureSize(uTex0, 0);
  float x = uv.x * float(size.x) - 0.5, y = uv.y * float(size.y) - 0.5;
  bool finite = !(isnan(x) || isinf(x) || isnan(y) || isinf(y));
  vec4 texel[4];
  float tx = 0.0, ty = 0.0;
  if (finite) {
    int x0, x1, y0, y1;
    if (wrap) {
      if (abs(x) >= 1e9 || abs(y) >= 1e9) {
        x -= float(size.x) * trunc(x / float(size.x));
        y -= float(size.y) * trunc(y / float(size.y));
      }
      float fx = floor(x), fy = floor(y);
      tx = x - fx;
      ty = y - fy;
      x0 = wrapIndex(int(fx), size.x);
      x1 = wrapIndex(int(fx) + 1, size.x);
      y0 = wrapIndex(int(fy), size.y);
      y1 = wrapIndex(int(fy) + 1, size.y);
    } else {
      x = clamp(x, 0.0, float(size.x) - 1.0);
      y = clamp(y, 0.0, float(size.y) - 1.0);
      float fx = floor(x), fy = floor(y);
      tx = x - fx;
      ty = y - fy;
      x0 = int(fx);
      y0 = int(fy);
      x1 = min(x0 + 1, size.x - 1);
      y1 = min(y0 + 1, size.y - 1);
    }
    texel[0] = texelFetch(uTex0, ivec2(x0, y0), 0);
    texel[1] = texelFetch(uTex0, ivec2(x1, y0), 0);
    texel[2] = texelFetch(uTex0, ivec2(x0, y1), 0);
    texel[3] = texelFetch(uTex0, ivec2(x1, y1), 0);
  } else {
    texel[0] = texel[1] = texel[2] = texel[3] = vec4(0.0);
  }
  vec4 top = texel[0] + (texel[1] - texel[0]) * tx;
  vec4 bottom = texel[2] + (texel[3] - texel[2]) * tx;
  vec4 r = top + (bottom - top) * ty;
  return uKind0 == 1 ? vec4(r.r, r.r, r.r, 1.0) : r;
}

void main() {
  ivec2 p = pixel();
  vec2 uv = uvCentre();
  bool wrap = true;
  if (uOp == 0) {
    float s = input1(p).r;
    uv.x += uDx * s;
    uv.y += uDy * s;
  } else if (uOp == 1) {
    vec4 vector = input1(p);
    uv.x += (vector.r - 0.5) * 2.0 * uAmount;
    uv.y += (vector.g - 0.5) * 2.0 * uAmount;
  } else if (uOp == 2) {
    float x = uv.x - 0.5 - uOx, y = uv.y - 0.5 - uOy;
    float rx = uC * x + uS * y, ry = -uS * x + uC * y;
    uv = vec2(rx * uSx + 0.5, ry * uSy + 0.5);
    wrap = uWrap != 0;
  }
  result = sampleInput(uv, wrap);
}
)";
}

// The occlusion search as the CPU back end makes it: its directions, steps per direction and height scale.
std::string occlusionConstants() {
  // Nine significant digits are enough to restore any float. A whole value prints without a
  // decimal point, and GLSL then converts the int.
  char scale[32];
  std::snprintf(scale, sizeof scale, "%.9g", params::OcclusionHeightScale);
  return "const int Directions = " + std::to_string(params::OcclusionDirections) +
         ";\nconst int Steps = " + std::to_string(params::OcclusionSteps) + ";\nconst float HeightScale = " + scale +
         ";\n";
}

// The normal takes half the difference of the two neighbours times the size, so the slope is per
// whole texture and not per pixel; flat ground gives (0.5, 0.5, 1). The occlusion averages the
// steepest upward sine of each direction: a scaled rise of 3 with squared distance 16 gives 3 / 5
// = 0.6.
std::string height() {
  // uTaps and uTapDistances2 must be filled direction by direction, as entry k is d * Steps + s.
  // Curvature is 0.5 on flat ground: a peak 0.01 above its four neighbours has laplacian -0.04 and
  // at intensity 1 gives 0.5 + 0.32 = 0.82.
  return prelude() + R"(
// Fixed per program: uOp 0 normal, 1 ambient occlusion, 2 curvature.
)" + constants({"uOp"}) + occlusionConstants() + R"(
uniform float uStrength, uGreenSign, uIntensity;
uniform ivec2 uTaps[Directions * Steps];
uniform float uTapDistances2[Directions * Steps];
uniform int uStepSize;

// The height: a grayscale input as it is, a colour input's luminance, 0 when unconnected.
float heightAt(ivec2 p) {
  vec4 c = input0(wrap2(p));
  return uKind0 == 1 ? c.r : luminance(c);
}

void main() {
  ivec2 p = pixel();
  if (uOp == 0) {
    float dhdx = (heightAt(p + ivec2(1, 0)) - heightAt(p - ivec2(1, 0))) * 0.5 * float(uSize.x);
    float dhdy = (heightAt(p + ivec2(0, 1)) - heightAt(p - ivec2(0, 1))) * 0.5 * float(uSize.y);
    float nx = -dhdx * uStrength, ny = dhdy * uStrength * uGreenSign, nz = 1.0;
    float inv = 1.0 / sqrt(nx * nx + ny * ny + nz * nz);
    result = vec4(nx * inv * 0.5 + 0.5, ny * inv * 0.5 + 0.5, nz * inv * 0.5 + 0.5, 1.0);
  } else if (uOp == 1) {
    float centre = heightAt(p);
    float occlusion = 0.0;
    for (int d = 0; d < Directions; ++d) {
      float horizon = 0.0;
      for (int s = 0; s < Steps; ++s) {
        int k = d * Steps + s;
        float rise = (heightAt(p + uTaps[k]) - centre) * HeightScale;
        float sine = rise / sqrt(rise * rise + uTapDistances2[k]);
        horizon = rise > 0.0 ? max(horizon, sine) : horizon;
      }
      occlusion += horizon;
    }
    result = vec4(clamp01(1.0 - uIntensity * occlusion / float(Directions)));
  } else {
    float left = heightAt(p - ivec2(uStepSize, 0)), right = heightAt(p + ivec2(uStepSize, 0));
    float up = heightAt(p - ivec2(0, uStepSize)), down = heightAt(p + ivec2(0, uStepSize));
    float laplacian = left + right + up + down - 4.0 * heightAt(p);
    result = vec4(clamp01(0.5 - laplacian * uIntensity * 8.0));
  }
}
)";
}

// The target must be half of uFrom rounded up, or an odd last row or column would be lost: a width
// of 5 goes to 3, 2 and 1. The checks against uFrom are needed because texelFetch outside the
// texture is undefined.
std::string reduce() {
  return prelude() + R"(
uniform ivec2 uFrom;  // the size of the level summed

// Each texel the sum of a 2 x 2 block of the level before (texels beyond its edge count 0), so that
// the last level's one texel is the sum of every texel, added pairwise.
void main() {
  ivec2 p = 2 * pixel();
  vec4 sum = input0(p);
  if (p.x + 1 < uFrom.x) sum += input0(p + ivec2(1, 0));
  if (p.y + 1 < uFrom.y) sum += input0(p + ivec2(0, 1));
  if (p.x + 1 < uFrom.x && p.y + 1 < uFrom.y) sum += input0(p + ivec2(1, 1));
  result = sum;
}
)";
}

// Inputs must have the target's size, since they are read texel for texel. A flip mirrors the
// position: in a row of 8, pixel 0 takes texel 7. Mapping applies to constants too and isn't
// clamped; low 1 and high 0 turn 0.2 into 0.8.
std::string compose() {
  return prelude() + R"(
// Fixed per program, per channel c: uSlotc the input it reads (-1 for its constant), uComponentc the
// component of that input, uMappedc whether its range is mapped.
)" + constants({"uSlot0", "uSlot1", "uSlot2", "uSlot3", "uComponent0", "uComponent1", "uComponent2",
                  "uComponent3", "uMapped0", "uMapped1", "uMapped2", "uMapped3"}) + R"(
#define uSlot ivec4(uSlot0, uSlot1, uSlot2, uSlot3)
#define uComponent ivec4(uComponent0, uComponent1, uComponent2, uComponent3)
#define uMapped ivec4(uMapped0, uMapped1, uMapped2, uMapped3)
uniform vec4 uConstant;
uniform vec4 uLow, uHigh;
uniform ivec2 uFlip;

vec4 slot(int k, ivec2 p) {
  if (k == 0) return input0(p);
  if (k == 1) return input1(p);
  if (k == 2) return input2(p);
  return input3(p);
}

void main() {
  ivec2 p = pixel();
  ivec2 source = ivec2(uFlip.x != 0 ? uSize.x - 1 - p.x : p.x, uFlip.y != 0 ? uSize.y - 1 - p.y : p.y);
  vec4 r;
  for (int c = 0; c < 4; ++c) {
    float v = uSlot[c] < 0 ? uConstant[c] : slot(uSlot[c], source)[uComponent[c]];
    r[c] = uMapped[c] != 0 ? uLow[c] + (uHigh[c] - uLow[c]) * v : v;
  }
  result = r;
}
)";
}

// The min matters once a side is 1 texel: both reads along it then hit the same texel, which
// counts twice, so the weights still add up to 1.
std::string downsample() {
  return prelude() + R"(
void main() {
  ivec2 p = pixel();
  ivec2 from = textureSize(uTex0, 0);
  int xa = min(2 * p.x, from.x - 1), xb = min(2 * p.x + 1, from.x - 1);
  int ya = min(2 * p.y, from.y - 1), yb = min(2 * p.y + 1, from.y - 1);
  vec4 a = texelFetch(uTex0, ivec2(xa, ya), 0), b = texelFetch(uTex0, ivec2(xb, ya), 0);
  vec4 c = texelFetch(uTex0, ivec2(xa, yb), 0), d = texelFetch(uTex0, ivec2(xb, yb), 0);
  result = 0.25 * (a + b + c + d);
}
)";
}

// An integer target converts nothing, so the output is uvec4 and the shader does the clamping and
// rounding: 0.5 in 8 bits is 127.5 + 0.5, stored as 128. Floats pass as raw bits, unclamped.
std::string encode() {
  // For normal values halfOf moves the exponent bias from 127 to 15 and drops 13 mantissa bits,
  // with ties to even: 1.0 is 0x3F800000, less 0x38000000 is 0x07800000, shifted gives 0x3C00.
  // Rounding up may carry into the exponent, which is still the right next value. From 0x477FF000,
  // or 65520, the result is infinity, as the largest half is 65504.
  return prelude("layout(location = 0) out uvec4 result;") + R"(
// Fixed per program: uComponentType 0 8-bit, 1 16-bit, 2 float, 3 half float; uLayout 0 RGBA, 1 RGB and
// a unit alpha, 2 RGB, 3 luminance; uGrayscale: luminance stores red as it is.
)" + constants({"uComponentType", "uLayout", "uGrayscale"}) + R"(

uint halfOf(float value) {
  uint bits = floatBitsToUint(value);
  uint sign = (bits >> 16u) & 0x8000u;
  uint magnitude = bits & 0x7FFFFFFFu;
  if (magnitude >= 0x7F800000u) return sign | (magnitude > 0x7F800000u ? 0x7E00u : 0x7C00u);
  if (magnitude >= 0x477FF000u) return sign | 0x7C00u;
  if (magnitude < 0x38800000u) {
    if (magnitude < 0x33000000u) return sign;
    uint mantissa = (magnitude & 0x7FFFFFu) | 0x800000u;
    int shift = 126 - int(magnitude >> 23u);
    uint h = mantissa >> uint(shift + 1);
    uint rest = mantissa & ((1u << uint(shift + 1)) - 1u);
    uint halfway = 1u << uint(shift);
    if (rest > halfway || (rest == halfway && (h & 1u) != 0u)) ++h;
    return sign | h;
  }
  uint h = (magnitude - 0x38000000u) >> 13u;
  uint rest = magnitude & 0x1FFFu;
  if (rest > 0x1000u || (rest == 0x1000u && (h & 1u) != 0u)) ++h;
  return sign | h;
}

uint componentOf(float v) {
  if (uComponentType == 0) return uint(int(clamp01(v) * 255.0 + 0.5));
  if (uComponentType == 1) return uint(int(clamp01(v) * 65535.0 + 0.5));
  if (uComponentType == 2) return floatBitsToUint(v);
  return halfOf(v);
}

void main() {
  vec4 c = texelFetch(uTex0, pixel(), 0);
  if (uLayout == 3) c.r = uGrayscale != 0 ? c.r : luminance(c);
  if (uLayout == 1) c.a = 1.0;
  result = uvec4(componentOf(c.r), componentOf(c.g), componentOf(c.b), componentOf(c.a));
}
)";
}

}  // namespace mvn::engine::gl::shaders

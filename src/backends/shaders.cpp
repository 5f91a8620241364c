/*
 * Holds the GLSL sources for meshes, sky and quads, and turns a vertex and a fragment source into
 * a linked program. BuildProgram tries the program cache first, compiles on a miss and then stores
 * what it linked, so a later run can skip the compiler. The cache folder and the counts are plain
 * globals without a lock, and UseProgramCache has to come before the builds that are to profit
 * from it. The last part keeps a GL copy of a texture in step with its source: UpToDate compares
 * the two, Upload refreshes the copy. Building and uploading need a current GL context.
 */
#include "backends/shaders.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/log.h"

namespace rw::gl {

// Meshes and lines. Lighting is soft on purpose: a wrapped sun term so that the
// shadow side never goes flat, sky-tinted hemispherical ambient, a faint highlight
// and a rim of sky light, then a gentle shoulder instead of hard clipping.
const char* const kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
uniform mat4 uViewProj;
uniform vec4 uUvTransform;  // scale xy, offset zw
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    mat3 m = mat3(model);
    // Inverse transpose of a rotation times a scale, without inverting per vertex.
    vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vNormal = m * (aNormal / max(s2, vec3(1e-8)));
    vWorldPos = world.xyz;
    vColor = aColor;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    gl_Position = uViewProj * world;
}
)";

// Compiled in variants (see MeshFragmentSource): a software rasteriser pays for every
// instruction on every pixel, and a uniform branch does not spare it the other side.
const char* const kMeshFragment = R"(
precision highp float;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform vec4 uSurface;      // specular, rim, emission
uniform int uBlend;         // 0 opaque, 1 alpha, 2 additive
uniform vec3 uEye;
uniform vec3 uLightDir;     // the way the light travels
uniform vec3 uLightColor;   // colour times intensity
uniform vec3 uAmbientSky;
uniform vec3 uAmbientEquator;
uniform vec3 uAmbientGround;
uniform vec3 uFogColor;
uniform vec3 uFog;          // start, 1 / (end - start), on
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
out vec4 fragColor;

vec3 Shoulder(vec3 x) {
    vec3 over = max(x - 0.8, 0.0);
    return min(x, vec3(0.8)) + over / (1.0 + over * 2.5);
}

void main() {
#if TEXTURED
    vec4 albedo = vColor * uColor * texture(uTexture, vUv);
#else
    vec4 albedo = vColor * uColor;  // what the 1x1 white texture gives, without the fetch
#endif
    vec3 c = albedo.rgb;
#if LIT
    {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        vec3 l = -uLightDir;
        vec3 v = normalize(uEye - vWorldPos);
        float ndl = dot(n, l);
        float diffuse = clamp((ndl + 0.4) / 1.4, 0.0, 1.0);
        vec3 ambient = n.y >= 0.0 ? mix(uAmbientEquator, uAmbientSky, n.y)
                                  : mix(uAmbientEquator, uAmbientGround, -n.y);
        vec3 h = normalize(l + v);
        // Whole powers by multiplication: far cheaper than pow's exp2(log2) per pixel.
        float nh2 = max(dot(n, h), 0.0);
        nh2 *= nh2;
        float nh8 = nh2 * nh2;
        nh8 *= nh8;
        float nh32 = nh8 * nh8;
        nh32 *= nh32;
        float spec = nh32 * nh8 * uSurface.x * smoothstep(0.0, 0.2, ndl);
        float edge = 1.0 - max(dot(n, v), 0.0);
        float rim = edge * edge * edge * uSurface.y;
        vec3 lit = c * (ambient + uLightColor * diffuse) + uLightColor * spec + uAmbientSky * rim * 0.6;
        c = Shoulder(mix(lit, c, uSurface.z));
    }
#endif
    float f = uFog.z * clamp((distance(vWorldPos, uEye) - uFog.x) * uFog.y, 0.0, 1.0);
    if (uBlend == 2) {
        fragColor = vec4(c * albedo.a * (1.0 - f), 0.0);
    } else {
        c = mix(c, uFogColor, f);
        fragColor = uBlend == 1 ? vec4(c * albedo.a, albedo.a) : vec4(c, 1.0);
    }
}
)";

// A triangle over the whole viewport at the far plane; the view ray per pixel picks
// the gradient colour, a haze of fog colour at the horizon and the sun.
const char* const kSkyVertex = R"(#version 300 es
uniform mat4 uInvViewProj;
out vec3 vRay;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
    vec4 near = uInvViewProj * vec4(p, -1.0, 1.0);
    vRay = far.xyz / far.w - near.xyz / near.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The haze is (1 - |y|) to the tenth, by multiplication: full at the horizon, about 0.35 of its
// strength at y = 0.1, gone overhead. uToSun has to be of unit length for s to be a cosine that
// uSun's two can be compared with. A sun size of 0 skips the disc and the glows together.
const char* const kSkyFragment = R"(#version 300 es
precision highp float;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform vec2 uShape;       // exponent, sun size
uniform vec4 uSun;         // the disc's outer and inner cosines, the glows' exponents (set on the CPU: per pixel they cost)
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec4 uHaze;        // fog colour, strength
in vec3 vRay;
out vec4 fragColor;
void main() {
    vec3 d = normalize(vRay);
    float y = d.y;
    vec3 c = y >= 0.0 ? mix(uHorizon, uTop, pow(y, uShape.x))
                      : mix(uHorizon, uBottom, sqrt(-y));
    float a2 = 1.0 - abs(y);
    a2 *= a2;
    float a8 = a2 * a2;
    a8 *= a8;
    c = mix(c, uHaze.rgb, uHaze.a * a8 * a2);
    if (uShape.y > 0.0) {
        float s = max(dot(d, uToSun), 0.0);
        float disc = smoothstep(uSun.x, uSun.y, s);
        float glow = pow(s, uSun.z) * 0.3 + pow(s, uSun.w) * 0.35;
        c += uSunColor * (disc * 0.8 + glow);
    }
    fragColor = vec4(min(c, vec3(1.0)), 1.0);
}
)";

// Camera-facing particles and ground-flat blob shadows: one quad per instance.
const char* const kQuadVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentreSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uAxisX;
uniform vec3 uAxisY;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorldPos;
void main() {
    vec3 p = aCentreSize.xyz + (uAxisX * aCorner.x + uAxisY * aCorner.y) * (aCentreSize.w * 0.5);
    vUv = aCorner * 0.5 + 0.5;
    vColor = aColor;
    vWorldPos = p;
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// Colours leave already multiplied by alpha, and additive ones with alpha 0, so a single blend of
// one and one minus source alpha suits both. Fog mixes alpha quads towards its colour but fades
// additive ones to nothing, since adding fog colour would brighten what lies behind.
const char* const kQuadFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform int uBlend;         // 1 alpha, 2 additive
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec3 uFog;          // start, 1 / (end - start), on
in vec2 vUv;
in vec4 vColor;
in vec3 vWorldPos;
out vec4 fragColor;
void main() {
    vec4 c = vColor * uColor * texture(uTexture, vUv);
    float f = uFog.z * clamp((distance(vWorldPos, uEye) - uFog.x) * uFog.y, 0.0, 1.0);
    if (uBlend == 2) {
        fragColor = vec4(c.rgb * c.a * (1.0 - f), 0.0);
    } else {
        vec3 rgb = mix(c.rgb, uFogColor, f);
        fragColor = vec4(rgb * c.a, c.a);
    }
}
)";

// The #version line has to come first in the shader, so the switches go in between it and
// kMeshFragment, which therefore has no version line of its own. Each variant is a different text
// and so gets its own key in the program cache.
std::string MeshFragmentSource(bool lit, bool textured) {
    return std::string("#version 300 es\n#define LIT ") + (lit ? "1" : "0") + "\n#define TEXTURED " + (textured ? "1" : "0") +
           "\n" + kMeshFragment;
}

namespace {
// Compiles one stage. `log` is written only on failure, with the driver's message as it came.
bool Compile(GLuint shader, const char* source, std::string& log) {
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    GLint len = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
    // The driver's length counts the closing zero and is 0 when there is no message. At least one
    // zero byte is kept, so that text.data() is still a valid, empty C string.
    std::vector<char> text(static_cast<std::size_t>(len > 1 ? len : 1), '\0');
    glGetShaderInfoLog(shader, len, nullptr, text.data());
    log = text.data();
    return false;
}

// Keeps an error to one log line: "a\nb\n" becomes "a b". Breaks turn into spaces first, so the
// trimming below removes those at the end as well.
std::string OneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}
}  // namespace

// ---- The program cache ----

namespace {

// Empty turns the cache off; see CacheOn.
std::filesystem::path g_cacheFolder;
ProgramCacheCounts g_counts;
// A file is this text, the key's length, the key, the binary's format, the binary's length and the
// binary, with the numbers in the machine's own byte order. Changing this text makes LoadCached
// pass over files written before, which a change of layout needs.
constexpr char kCacheMagic[] = "rainwand program 1\n";
constexpr std::uintmax_t kCacheFileLimit = 16u << 20;  // a program's binary is kilobytes

// What a cached program must have been made from, whole: a file holding any other
// key (a collision of names, another driver) is not used.
std::string CacheKey(const char* vertex, const char* fragment) {
    // glGetString can return null, which std::string must not be built from.
    auto text = [](GLenum e) {
        const char* v = reinterpret_cast<const char*>(glGetString(e));
        return std::string(v ? v : "");
    };
    std::string key = text(GL_RENDERER) + '\n' + text(GL_VERSION) + '\n';
    // The length before each source marks where one ends and the next begins. Without it "ab" with
    // "c" and "a" with "bc" would give the same key.
    for (const char* source : {vertex, fragment}) key += std::to_string(std::strlen(source)) + '\n' + source;
    return key;
}

// The hash only chooses the file's name; LoadCached compares the whole key. Two keys with one hash
// would share a file, and the one stored last would hold it.
std::filesystem::path CacheFile(const std::string& key) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
    // Sixteen hex digits, ".bin" and the closing zero take 21 bytes.
    char name[24];
    std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(h));
    return g_cacheFolder / name;
}

#ifndef __EMSCRIPTEN__
// A driver may offer no binary format at all, and then there is nothing to save or load. The
// folder is looked at first, so with the cache off no GL call is made.
bool CacheOn() {
    if (g_cacheFolder.empty()) return false;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    return formats > 0;
}

// Reads a plain value off the front of `in`, or returns false and leaves both as they were when
// too few bytes remain. The copy is bytewise because the value may lie at an address not aligned
// for T.
template <class T>
bool Take(std::string_view& in, T& v) {
    if (in.size() < sizeof v) return false;
    std::memcpy(&v, in.data(), sizeof v);
    in.remove_prefix(sizeof v);
    return true;
}

// The program, or 0 when no file holds it or the driver refuses what one holds.
GLuint LoadCached(const std::string& key) {
    const std::filesystem::path file = CacheFile(key);
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // Checked before reading, so that an oversized file is never taken into memory. The limit also
    // keeps the binary's size within GLsizei further down.
    if (ec || size > kCacheFileLimit) return 0;  // none, or not one of ours
    std::ifstream in(file, std::ios::binary);
    if (!in) return 0;
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string data = buffer.str();
    std::string_view rest = data;
    std::uint64_t keyBytes = 0, binaryBytes = 0;
    GLenum format = 0;
    if (!rest.starts_with(kCacheMagic)) return 0;
    // The array's size counts its closing zero, which is not in the file.
    rest.remove_prefix(sizeof kCacheMagic - 1);
    // The length comes from the file, so it is held against what is left before it is used:
    // remove_prefix past the end is undefined.
    if (!Take(rest, keyBytes) || keyBytes > rest.size() || rest.substr(0, keyBytes) != key) return 0;
    rest.remove_prefix(keyBytes);
    // The binary must fill the rest exactly, which refuses a file that was cut short or has bytes
    // added at its end.
    if (!Take(rest, format) || !Take(rest, binaryBytes) || binaryBytes != rest.size()) return 0;
    GLuint program = glCreateProgram();
    glProgramBinary(program, format, rest.data(), static_cast<GLsizei>(rest.size()));
    GLint ok = 0;
    // Loading a binary counts as a link, so the link status tells whether the driver accepted it.
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        // A binary of another format leaves an error behind, which a frame would report.
        while (glGetError() != GL_NO_ERROR) {
        }
        log::Debug("program cache: the driver refused " + file.string() + "; made again");
        glDeleteProgram(program);
        // BuildProgram takes 0 as a miss, compiles from the sources and stores the new binary over
        // the refused file.
        return 0;
    }
    ++g_counts.loaded;
    return program;
}

// Written beside its place under a name of this process's own, then renamed over it,
// so that games starting together never read half a file.
void StoreCached(const std::string& key, GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    // The driver has no binary to give for this program; it still works, only uncached.
    if (length <= 0) return;
    std::string binary(static_cast<std::size_t>(length), '\0');
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &format, binary.data());
    if (written <= 0) return;
    // The driver may write less than it announced. The spare bytes have to go before binaryBytes
    // is taken, since it is written into the file as the binary's exact length.
    binary.resize(static_cast<std::size_t>(written));
    const std::uint64_t keyBytes = key.size(), binaryBytes = binary.size();
    // The fields go in the order and with the types that LoadCached takes them out; change both
    // together.
    std::string data = kCacheMagic;
    data.append(reinterpret_cast<const char*>(&keyBytes), sizeof keyBytes);
    data += key;
    data.append(reinterpret_cast<const char*>(&format), sizeof format);
    data.append(reinterpret_cast<const char*>(&binaryBytes), sizeof binaryBytes);
    data += binary;

    // The process id keeps two processes' temporary files apart, the counter two writes of the
    // same process.
    static std::atomic<unsigned> serial{0};
    const std::filesystem::path file = CacheFile(key);
    std::filesystem::path tmp = file;
    tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    std::error_code ec;
    // A failure here is not looked at: the write below then fails and is reported there.
    std::filesystem::create_directories(g_cacheFolder, ec);
    {
        // The inner block closes the stream before the rename.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        // Flushing brings out errors such as a full disk while they can still be seen; the
        // stream's destructor would swallow them. A file that could not be opened ends up here
        // too.
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(tmp, ec);
            log::Debug("program cache: cannot write " + tmp.string());
            return;
        }
    }
    // Both names are in the same folder, so the rename stays within one file system and replaces
    // an older file of that name. If it fails, only the temporary file has to go, and the program
    // is built from its sources again next time.
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return;
    }
    ++g_counts.stored;
}
#else
// WebGL keeps no program binaries.
bool CacheOn() { return false; }
// Not reached while CacheOn is false; they let BuildProgram stay the same on both platforms.
GLuint LoadCached(const std::string&) { return 0; }
void StoreCached(const std::string&, GLuint) {}
#endif

}  // namespace

// Takes effect from the next BuildProgram; programs already built are not touched.
void UseProgramCache(std::filesystem::path folder) { g_cacheFolder = std::move(folder); }

// A copy of the counts since the process started. Changing the folder does not reset them.
ProgramCacheCounts ProgramCacheCounted() { return g_counts; }

// The caller owns the program returned. `error` is left alone on success, so the result tells
// failure, not the text. With a cached program neither shader object is created.
GLuint BuildProgram(const char* name, const char* vertex, const char* fragment, std::string& error) {
    const bool cached = CacheOn();
    const std::string key = cached ? CacheKey(vertex, fragment) : std::string();
    if (cached)
        if (GLuint program = LoadCached(key)) return program;
    GLuint vs = glCreateShader(GL_VERTEX_SHADER);
    GLuint fs = glCreateShader(GL_FRAGMENT_SHADER);
    std::string log;
    GLuint program = 0;
    if (!Compile(vs, vertex, log)) {
        error = std::string(name) + " vertex shader: " + OneLine(log);
    } else if (!Compile(fs, fragment, log)) {
        error = std::string(name) + " fragment shader: " + OneLine(log);
    } else {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
#ifndef __EMSCRIPTEN__
        // Has to come before the link: it asks the driver to keep the binary that StoreCached will
        // fetch.
        if (cached) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
#endif
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            GLint len = 0;
            glGetProgramiv(program, GL_INFO_LOG_LENGTH, &len);
            std::vector<char> text(static_cast<std::size_t>(len > 1 ? len : 1), '\0');
            glGetProgramInfoLog(program, len, nullptr, text.data());
            error = std::string(name) + " program: " + OneLine(text.data());
            glDeleteProgram(program);
            program = 0;
        }
    }
    // A shader attached to a program is only marked here and goes when the program does, so these
    // two lines serve success and failure alike.
    glDeleteShader(vs);
    glDeleteShader(fs);
    // A store that fails does not matter to the caller, who gets the linked program either way.
    if (program && cached) StoreCached(key, program);
    return program;
}

bool UpToDate(const TextureCopy& copy, const TextureRef& texture) {
    // Neither owner coming before the other means both share one control block, which a new
    // texture at an old address does not. A copy never filled has an expired source and so is not
    // up to date; `same` is tested first so that version() is only asked of a texture that
    // matched.
    const bool same = !copy.source.expired() && !copy.source.owner_before(texture) && !texture.owner_before(copy.source);
    return same && copy.version == texture->version();
}

// width and height go in as the size of `pixels`, which must hold width * height * 4 bytes, and
// come out as the size of the result. A 5x1 image becomes 2x1: columns 0 and 1, then 2 and 3.
std::vector<std::uint8_t> HalveRgba(const std::vector<std::uint8_t>& pixels, int& width, int& height) {
    const int w = width, h = height;
    width = w > 1 ? w / 2 : 1;
    height = h > 1 ? h / 2 : 1;
    // Each pixel covers two of the level above along a side longer than 1; an odd last
    // column or row is left out, as it is by a 2x2 box filter.
    const int dx = w > 1 ? 1 : 0, dy = h > 1 ? 1 : 0;
    // Four samples in general, two when one side is already 1, one for a single pixel.
    const int taps = (dx + 1) * (dy + 1);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
    auto at = [&](int x, int y, int c) { return pixels[(static_cast<std::size_t>(y) * w + x) * 4 + c]; };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int j = 0; j <= dy; ++j)
                    for (int i = 0; i <= dx; ++i) sum += at(x * (dx + 1) + i, y * (dy + 1) + j, c);
                // Adding half the count before dividing rounds to nearest: 1, 2, 2, 2 sum to 7 and
                // give 2, where plain division gives 1. Four times 255 still gives 255, so the
                // byte cannot overflow.
                out[(static_cast<std::size_t>(y) * width + x) * 4 + c] = static_cast<std::uint8_t>((sum + taps / 2) / taps);
            }
    return out;
}

void Upload(TextureCopy& copy, const TextureRef& texture) {
    if (!copy.id) glGenTextures(1, &copy.id);
    glBindTexture(GL_TEXTURE_2D, copy.id);
    // This is state of the whole context, so it is set here rather than relied on: the rows are
    // packed without padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int w = texture->width(), h = texture->height();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texture->pixels().data());
    // Without the smaller levels the texture is incomplete for a mipmapped minifying filter, which
    // is GL's default, so the caller must choose a plain one when the texture is not smooth.
    if (texture->smooth) {
        std::vector<std::uint8_t> level = HalveRgba(texture->pixels(), w, h);
        // A mipmapped filter needs the chain whole, down to 1x1. An 8x2 texture gets 4x1, 2x1 and
        // 1x1 as levels 1 to 3.
        for (GLint n = 1;; ++n) {
            glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
            if (w == 1 && h == 1) break;
            level = HalveRgba(level, w, h);
        }
    }
    // Recorded last, as what UpToDate compares with. The reference is weak, so a copy does not
    // keep its texture alive.
    copy.source = texture;
    copy.version = texture->version();
}

}  // namespace rw::gl

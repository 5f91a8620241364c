#pragma once
// The renderer's GLSL ES 3.00 programs and a helper that compiles and links them;
// the GL copy of a texture that the renderer and the UI painter keep.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <GLES3/gl3.h>

#include "platform/render/texture.h"

namespace rw::gl {

// Attribute locations shared by the sources and the vertex setup.
enum MeshAttribute : GLuint {
    kPosition = 0,
    kNormal = 1,
    kColor = 2,
    kUv = 3,
    kModel0 = 4,  // four columns of the instance matrix: 4..7
};
enum QuadAttribute : GLuint {
    kCorner = 0,
    kCentreSize = 1,  // instance: world centre, size
    kQuadColor = 2,   // instance: colour
};

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;  // without its first lines: see MeshFragmentSource
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kQuadVertex;
extern const char* const kQuadFragment;

// The mesh fragment shader for surfaces lit or not, with a texture or without.
std::string MeshFragmentSource(bool lit, bool textured);

// A linked program, or 0 with `error` saying which stage failed and why. Taken from
// the program cache when it holds this program for this driver.
GLuint BuildProgram(const char* name, const char* vertex, const char* fragment, std::string& error);

// Linked programs kept between runs as the driver's own binaries, one file each in
// `folder` (none kept when it is empty, as at first). Loading one skips the driver's
// GLSL compiler, whose first use alone costs a software rasteriser's start 6 ms. A
// file is used only if the driver's name and version and both sources are the ones it
// was made from, and made again from the sources when the driver refuses it.
void UseProgramCache(std::filesystem::path folder);
struct ProgramCacheCounts {
    long long loaded = 0, stored = 0;  // programs taken from files, and files written
};
ProgramCacheCounts ProgramCacheCounted();

// A texture's pixels on the GPU, uploaded again when they change (or when another
// texture now lives where a freed one did).
struct TextureCopy {
    std::weak_ptr<Texture> source;
    std::uint64_t version = 0;
    GLuint id = 0;
};
bool UpToDate(const TextureCopy& copy, const TextureRef& texture);
// Uploads the pixels into copy.id (made when 0), with their mipmaps when the texture
// is smooth, and leaves it bound, for the caller's filtering and wrapping.
void Upload(TextureCopy& copy, const TextureRef& texture);

// The next mipmap level of RGBA8 pixels: each side halved (a side of 1 stays 1), each
// pixel the rounded mean of those it covers. Made here, not by glGenerateMipmap: a
// software driver compiles a blit program for that, most of a windowed start.
std::vector<std::uint8_t> HalveRgba(const std::vector<std::uint8_t>& pixels, int& width, int& height);

}  // namespace rw::gl

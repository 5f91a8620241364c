#pragma once
// Memory for the objects a frame walks over (scene objects, components, physics
// bodies): slots of a few fixed sizes, carved from chunks and handed out in address
// order. A level made at once then lies in memory in the order it was made, where the
// general heap scatters it among everything else the build allocates, and a crowd's
// passes read it in order. Taken and given back on the scene's thread.
#include <cstddef>

namespace rw::pool {

// Each kind of object has its own slots, so that Bullet's bodies, say, lie together
// and not among components of their size.
enum class Kind { Scene, Physics };

void* Take(std::size_t size, Kind kind = Kind::Scene);  // aligned to a cache line
void Give(void* memory, std::size_t size, Kind kind = Kind::Scene);  // as it was taken

}  // namespace rw::pool

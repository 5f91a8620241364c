#pragma once
namespace rw {
class Runtime;
}

namespace rw::content {

// The farm's and the shop's probes for scripted runs: beam.water (settable),
// beam.active, flowers.growth, flowers.kind, shop.state, shop.item.
void RegisterFarmProbes(Runtime& runtime);

}  // namespace rw::content

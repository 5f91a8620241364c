#pragma once
// The process's memory as the kernel counts it, for benchmarks and the autoplay's
// totals. 0 where the count is not available.
namespace rw::memory {

long ResidentKilobytes();      // now
long PeakResidentKilobytes();  // the most it has held

}  // namespace rw::memory

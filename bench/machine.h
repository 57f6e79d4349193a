// The machine a run is measured on, for the lines that head its output:
// processor (vendor, family, model), the data caches of the core it runs
// on, the TLBs, and glibc's string thresholds, since every bound the
// benchmark prints holds for that machine only.
#ifndef ZV_BENCH_MACHINE_H
#define ZV_BENCH_MACHINE_H

#include <string>

namespace bench {

// Lines starting "# machine: ", each ending in a newline.
std::string DescribeMachine();

}  // namespace bench

#endif  // ZV_BENCH_MACHINE_H

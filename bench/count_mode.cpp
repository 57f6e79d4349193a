#include "count_mode.h"

#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "bench_levels.h"

namespace bench {

// One warm call of every route, bracketed by qemu-insn-count's markers; the
// id -> case table goes to stdout as "CASE <id> <level> <case> <WxH> <angle>
// <impl> <copy>", tab-separated.
// With a filter, only the route labelled "<level>/<case>/<WxH>/<angle>/<impl>"
// so (or all under a filter that ends in "/"), each called once and unchecked (so that
// qemu-insn-count's hot blocks are that route's alone), `calls` times in a row, and the process's
// mappings go to stderr to place those blocks in the binaries.
int CountAll(const std::vector<Size> &sizes, const std::string &filter, int calls) {
  const std::vector<Case> cases = AllCases();
  long id = 0, checks = 0, mismatches = 0;
  for (const zv::rot::Level level : Levels()) {
    for (const Size &s : sizes) {
      Buffers &b = *SetsOf(s, 1)[0];
      for (const Case &c : cases) {
        std::vector<Route> impls{{"ours", false, c.ours}};
        impls.insert(impls.end(), c.peers.begin(), c.peers.end());
        for (const Route &r : impls) {
          const std::string label = std::string(zv::rot::LevelName(level)) + "/" + c.group + "/" +
                                    SizeName(s) + "/" + std::to_string(c.angle) + "/" + r.name;
          if (!filter.empty() && label != filter &&
              !(filter.back() == '/' && label.compare(0, filter.size(), filter) == 0)) {
            continue;
          }
          UseLevel(level, LibyuvMask(level));
          if (r.name != "ours" && filter.empty()) {
            const std::string why = Check(c, r.fn, b);
            ++checks;
            if (!why.empty()) {
              ++mismatches;
              NoteMismatch(label, why);
              continue;
            }
          }
          if (filter.empty()) r.fn(b);  // warm
          ++id;
          syscall(4000);
          for (int k = 0; k < calls; ++k) r.fn(b);
          syscall(4001, id);
          printf("CASE\t%ld\t%s\t%s\t%s\t%d\t%s\t%d\n", id, zv::rot::LevelName(level),
                 c.group.c_str(), SizeName(s).c_str(), c.angle, r.name.c_str(), r.copy ? 1 : 0);
        }
      }
    }
  }
  fflush(stdout);
  if (filter.empty()) {
    fprintf(stderr, "rotation_bench: %ld libyuv routes checked against ours, %ld differ\n", checks,
            mismatches);
  }
  if (!filter.empty()) {
    FILE *maps = fopen("/proc/self/maps", "r");
    char line[512];
    while (maps != nullptr && fgets(line, sizeof line, maps) != nullptr) fputs(line, stderr);
    if (maps != nullptr) fclose(maps);
  }
  return AnyMismatch() ? 1 : 0;
}

}  // namespace bench

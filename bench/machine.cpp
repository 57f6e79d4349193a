/*
 * Gathers what identifies the processor and its memory system into one block of text.
 * DescribeMachine takes the model name from /proc/cpuinfo and joins it with Processor (CPUID on
 * x86-64, /proc/cpuinfo elsewhere), Caches (sysfs) and Glibc (the dynamic loader's own report).
 * The sources are read afresh on each call and nothing is kept between calls. A source that can't
 * be read turns into an "unknown" text or a shorter line, so a run goes on without it.
 */
#include "machine.h"

#include <sched.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace bench {
namespace {

// An unreadable file and an empty one both give "", which Caches takes as the end of its list; a
// line beyond 255 characters is cut.
std::string ReadLine(const std::string &path) {
  FILE *f = fopen(path.c_str(), "r");
  if (f == nullptr) return "";
  char buf[256] = "";
  const bool got = fgets(buf, sizeof buf, f) != nullptr;
  fclose(f);
  if (!got) return "";
  buf[strcspn(buf, "\n")] = '\0';
  return buf;
}

// "L1d 48K L2 1024K L3 32768K" for the core this process runs on.
std::string Caches() {
  const int cpu = sched_getcpu();
  std::string out;
  for (int k = 0; k < 8; ++k) {
    const std::string dir = "/sys/devices/system/cpu/cpu" + std::to_string(cpu < 0 ? 0 : cpu) +
                            "/cache/index" + std::to_string(k) + "/";
    const std::string level = ReadLine(dir + "level"), type = ReadLine(dir + "type");
    if (level.empty()) break;
    if (type == "Instruction") continue;
    // Level 1 of type Data with size 48K gives "L1d 48K"; a Unified level 2 gives "L2 1024K",
    // without the d.
    out +=
        (out.empty() ? "L" : " L") + level + (type == "Data" ? "d " : " ") + ReadLine(dir + "size");
  }
  return out.empty() ? "caches unknown" : out;
}

// One "name=value" line of ld.so's diagnostics, or "" (not glibc, or none).
std::string GlibcValue(const std::string &diagnostics, const char *name) {
  const std::string key = std::string(name) + "=";
  const size_t at = diagnostics.find(key);
  if (at == std::string::npos) return "";
  // Without a final newline end is npos, and substr then stops at the end of the text.
  const size_t end = diagnostics.find('\n', at);
  const std::string hex = diagnostics.substr(at + key.size(), end - at - key.size());
  // Base 0 accepts the 0x prefix: 0x2000 is 8192, printed as 8K; the division drops any remainder.
  return std::to_string(strtoull(hex.c_str(), nullptr, 0) / 1024) + "K";
}

std::string Glibc() {
  std::string text;
  // A loader that isn't there prints nothing, as the shell's complaint goes to /dev/null, so the
  // next path is tried.
  for (const char *ld : {"/lib64/ld-linux-x86-64.so.2", "/lib/ld-linux-aarch64.so.1"}) {
    FILE *p = popen((std::string(ld) + " --list-diagnostics 2>/dev/null").c_str(), "r");
    if (p == nullptr) continue;
    char buf[512];
    while (fgets(buf, sizeof buf, p) != nullptr) text += buf;
    pclose(p);
    if (!text.empty()) break;
  }
  const std::string movsb = GlibcValue(text, "x86.cpu_features.rep_movsb_threshold");
  if (movsb.empty()) return "glibc string thresholds unknown";
  return "glibc rep_movsb_threshold " + movsb + " rep_movsb_stop_threshold " +
         GlibcValue(text, "x86.cpu_features.rep_movsb_stop_threshold") +
         " non_temporal_threshold " + GlibcValue(text, "x86.cpu_features.non_temporal_threshold");
}

#if defined(__x86_64__)
// Vendor, family and model as CPUID reports them (family and model with
// their extended fields), and the data TLBs of AMD's leaves 0x80000005 and
// 0x80000006 (4 KiB pages, and 2 MiB pages); other vendors name the TLBs
// in leaf 0x18, not decoded here.
std::string Processor() {
  unsigned a, b, c, d;
  __cpuid(0, a, b, c, d);
  char vendor[13];
  // CPUID leaf 0 spells the vendor in EBX, EDX, ECX, hence the order b, d, c.
  memcpy(vendor, &b, 4);
  memcpy(vendor + 4, &d, 4);
  memcpy(vendor + 8, &c, 4);
  vendor[12] = '\0';
  __cpuid(1, a, b, c, d);
  unsigned family = (a >> 8) & 0xF, model = (a >> 4) & 0xF;
  const bool guest = (c >> 31) & 1;
  // The extended family counts only on a base of 0xF: 0xF + 0xA is family 25. The extended model
  // is the high nibble: 2 over a base of 1 gives 0x21, or 33.
  if (family == 0xF) family += (a >> 20) & 0xFF;
  if (family >= 6) model += ((a >> 16) & 0xF) << 4;
  char out[320];
  int n =
      snprintf(out, sizeof out, "%s family %u (0x%x) model %u (0x%x)%s", vendor, family, family,
               model, model, guest ? ", virtual machine (CPUID as the hypervisor reports it)" : "");
  if (strcmp(vendor, "AuthenticAMD") == 0 && __get_cpuid(0x80000005, &a, &b, &c, &d)) {
    // Read out before the next leaf overwrites the registers.
    const unsigned l1_4k = (b >> 16) & 0xFF, l1_2m = (a >> 16) & 0xFF;
    if (__get_cpuid(0x80000006, &a, &b, &c, &d)) {
      const unsigned l2_4k = (b >> 16) & 0xFFF, l2_2m = (a >> 16) & 0xFFF;
      snprintf(out + n, sizeof out - static_cast<size_t>(n),
               "; dTLB L1 %u x 4K, %u x 2M; L2 %u x 4K, %u x 2M", l1_4k, l1_2m, l2_4k, l2_2m);
    }
  }
  return out;
}
#else
std::string Processor() {
  FILE *f = fopen("/proc/cpuinfo", "r");
  std::string out;
  if (f != nullptr) {
    char buf[256];
    while (fgets(buf, sizeof buf, f) != nullptr) {
      if (strncmp(buf, "CPU implementer", 15) == 0 || strncmp(buf, "CPU part", 8) == 0) {
        buf[strcspn(buf, "\n")] = '\0';
        out += (out.empty() ? "" : ", ") + std::string(buf);
      }
      // A blank line ends the first core's entry; reading on would repeat the pair for every core.
      if (strncmp(buf, "\n", 1) == 0 && !out.empty()) break;
    }
    fclose(f);
  }
  return out.empty() ? "processor unknown" : out;
}
#endif

}  // namespace

std::string DescribeMachine() {
  std::string model = "model unknown";
  FILE *f = fopen("/proc/cpuinfo", "r");
  if (f != nullptr) {
    char buf[256];
    while (fgets(buf, sizeof buf, f) != nullptr) {
      if (strncmp(buf, "model name", 10) == 0) {
        buf[strcspn(buf, "\n")] = '\0';
        model = strchr(buf, ':') != nullptr ? strchr(buf, ':') + 2 : buf;
        break;
      }
    }
    fclose(f);
  }
  return "# machine: " + model + "; " + Processor() + "\n# machine: " + Caches() +
         "\n# machine: " + Glibc() + "\n";
}

}  // namespace bench

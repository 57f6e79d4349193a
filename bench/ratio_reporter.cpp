/*
 * Turns the per-repetition counters of a benchmark run into ratio tables, and into a TSV file when
 * a path is set. ReportRuns is called during the run and files the counter values by row name.
 * Finalize, called after the last run, splits each name into its five parts, picks the fastest
 * peer and limit through Compare, and sorts the resulting rows. The printing loops and
 * PrintMatrices start a new table wherever mode or level changes, so they depend on that sort.
 * Values in t_ and limits_ keep their arrival order, because ratios are formed between values of
 * the same index.
 */
#include "ratio_reporter.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <tuple>

#include "frame_rotation/dispatch.h"

namespace {

// Takes a copy, so sorting leaves the caller's repetition order intact, which Compare needs for
// pairing. The input must not be empty. An even count averages the middle two: {1, 2, 3, 4} gives
// 2.5.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A route made of plain copies only ("CopyPlane", "CopyPlane+CopyPlane").
bool IsCopy(const std::string &route) {
  // Each part between plus signs must be exactly "CopyPlane": "CopyPlane+SwapUVPlane" passes its
  // first part and returns false at the second.
  size_t start = 0;
  for (;;) {
    const size_t end = route.find('+', start);
    if (route.compare(start, end == std::string::npos ? std::string::npos : end - start,
                      "CopyPlane") != 0) {
      return false;
    }
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// What ours / peer is held to: 1.05 against a copy; warm 0.90; cold and
// each level against libyuv capped to it 1.00. Level c is the reference
// loops, held to nothing (0).
double Target(const std::string &mode, const std::string &level, bool copy) {
  // The order of the tests matters: level c is exempt even against a copy, and a copy gets 1.05
  // even in warm mode.
  if (level == "c") return 0;
  if (copy) return 1.05;
  return mode == "warm" ? 0.90 : 1.00;
}

// Keeps empty parts, so the count of parts is the count of slashes plus one.
// "warm/c/luma/640x480/90" gives the five that Finalize insists on.
std::vector<std::string> Split(const std::string &s) {
  std::vector<std::string> parts;
  size_t start = 0, end;
  while ((end = s.find('/', start)) != std::string::npos) {
    parts.push_back(s.substr(start, end - start));
    start = end + 1;
  }
  parts.push_back(s.substr(start));
  return parts;
}

// A name missing from the list ranks order.size(), so it sorts behind the known ones instead of
// failing.
int RankOf(const std::string &s, const std::vector<std::string> &order) {
  const auto it = std::find(order.begin(), order.end(), s);
  return static_cast<int>(it - order.begin());
}

// Levels in the order of the level list.
int LevelRank(const std::string &name) {
  // A name that ParseLevel rejects gets kMaxLevels as its rank.
  zv::rot::Level l;
  return zv::rot::ParseLevel(name.c_str(), &l) ? static_cast<int>(l) : zv::rot::kMaxLevels;
}

// The order here is the print order of the tables, and the spelling must match the first and third
// parts of the row names.
const std::vector<std::string> kModes = {"warm", "cold", "capped"};
const std::vector<std::string> kCases = {"luma",    "luma_rows",  "uv_nv12",    "uv_nv21",
                                         "uv_i420", "frame_nv12", "frame_nv21", "frame_i420"};

// atol stops at the 'x', so "640x480" gives 640 * 480 = 307200. Text without an 'x' counts as 0
// and sorts first within its level.
long Pixels(const std::string &size) {
  const size_t x = size.find('x');
  return x == std::string::npos ? 0 : atol(size.c_str()) * atol(size.c_str() + x + 1);
}

// Ours against the fastest of some impls: its median time and name, and
// the median and range of the per-repetition ratios ours / it (ours and it
// ran in turn within each repetition).
struct Against {
  std::string name;
  double time = 0, ratio = 0, lo = 0, hi = 0;
};

// Expects a fresh `out`, since an empty name means that no candidate has been taken yet. May
// return false with name and time already filled in, so a caller that goes on must reset it.
bool Compare(const std::vector<double> &ours,
             const std::map<std::string, std::vector<double>> &impls, Against *out) {
  for (const auto &i : impls) {
    const double m = Median(i.second);
    // The strict comparison keeps the first name in map order when two medians are equal.
    if (out->name.empty() || m < out->time) out->name = i.first, out->time = m;
  }
  if (out->name.empty() || out->time <= 0) return false;
  const std::vector<double> &p = impls.at(out->name);
  std::vector<double> ratios;
  // Pairs by index and takes the median of the ratios, not the ratio of the medians. Ours {10, 20,
  // 12} against {10, 16, 15} gives 1.00, 1.25 and 0.80, so 1.00, where the medians alone would
  // give 12 / 15 = 0.80.
  for (size_t k = 0; k < ours.size() && k < p.size(); ++k) {
    if (p[k] > 0) ratios.push_back(ours[k] / p[k]);
  }
  if (ratios.empty()) return false;
  out->ratio = Median(ratios);
  out->lo = *std::min_element(ratios.begin(), ratios.end());
  out->hi = *std::max_element(ratios.begin(), ratios.end());
  return true;
}

struct Row {
  std::string mode, level, kase, size;
  int angle;
  double ours, target;
  Against peer, limit;  // limit.name empty where the run had none
  size_t reps;
  // A target of 0 means none, so such a row is never over; a ratio equal to its target is not over
  // either.
  bool over() const { return target > 0 && peer.ratio > target; }
  // The size text follows the pixel count to keep apart sizes of equal area: 640x360 and 360x640
  // both have 230400 pixels and would otherwise interleave.
  auto Key() const {
    return std::make_tuple(RankOf(mode, kModes), LevelRank(level), Pixels(size), size,
                           RankOf(kase, kCases), angle);
  }
};

// One matrix per mode and level of `cell` of each row: cases and angles
// down, sizes across.
void PrintMatrices(const std::vector<Row> &rows, const char *what,
                   const std::function<std::string(const Row &)> &cell) {
  // Rows k to end - 1 form one mode and level, which holds only because the rows arrive sorted.
  // Row k matches itself, so end moves past k and the loop advances.
  for (size_t k = 0; k < rows.size();) {
    size_t end = k;
    std::vector<std::string> sizes;
    while (end < rows.size() && rows[end].mode == rows[k].mode &&
           rows[end].level == rows[k].level) {
      // Size comes before case in the sort key, so first appearance already gives the columns in
      // ascending area.
      if (std::find(sizes.begin(), sizes.end(), rows[end].size) == sizes.end()) {
        sizes.push_back(rows[end].size);
      }
      ++end;
    }
    printf("\n%s, level %s: %s\n| case | angle |", rows[k].mode.c_str(), rows[k].level.c_str(),
           what);
    for (const auto &s : sizes) printf(" %s |", s.c_str());
    printf("\n|---|---|");
    for (size_t s = 0; s < sizes.size(); ++s) printf("---|");
    printf("\n");
    // A case and angle recurs for each size, so duplicates are dropped. The list is then sorted,
    // because a case that the smallest size lacks would otherwise land at the end.
    std::vector<std::pair<std::string, int>> cells;
    for (size_t j = k; j < end; ++j) {
      const auto c = std::make_pair(rows[j].kase, rows[j].angle);
      if (std::find(cells.begin(), cells.end(), c) == cells.end()) cells.push_back(c);
    }
    std::sort(cells.begin(), cells.end(), [](const auto &a, const auto &b) {
      return std::make_pair(RankOf(a.first, kCases), a.second) <
             std::make_pair(RankOf(b.first, kCases), b.second);
    });
    for (const auto &c : cells) {
      printf("| %s | %d |", c.first.c_str(), c.second);
      for (const auto &s : sizes) {
        // Stays null where this case was not run at this size, for example when a size has quarter
        // turns only; the cell then shows "-".
        const Row *hit = nullptr;
        for (size_t j = k; j < end; ++j) {
          if (rows[j].kase == c.first && rows[j].angle == c.second && rows[j].size == s) {
            hit = &rows[j];
          }
        }
        printf(" %s |", hit == nullptr ? "-" : cell(*hit).c_str());
      }
      printf("\n");
    }
    k = end;
  }
}

}  // namespace

void RatioReporter::ReportRuns(const std::vector<Run> &runs) {
  std::vector<Run> shown;
  // Single repetitions stay off the console when aggregates will follow. A benchmark run once has
  // no such summary, and an error must be seen, so both are shown.
  for (const auto &r : runs) {
    const bool aggregate = r.run_type == Run::RT_Aggregate;
    if (aggregate || r.repetitions <= 1 || r.error_occurred) shown.push_back(r);
    // Aggregates carry statistics over repetitions; stored beside the plain values they would
    // distort the medians and the pairing.
    if (aggregate || r.error_occurred) continue;
    const std::string &row = r.run_name.function_name;
    for (const auto &c : r.counters) {
      const bool impl = c.first.compare(0, 3, "ns:") == 0;
      if (!impl && c.first.compare(0, 6, "limit:") != 0) continue;
      // Must run before the push below, which creates the map entry: a row is new only while
      // neither map has it. This keeps order_ free of duplicates.
      if (t_.find(row) == t_.end() && limits_.find(row) == limits_.end()) order_.push_back(row);
      if (impl) {
        t_[row][c.first.substr(3)].push_back(c.second.value);
      } else {
        limits_[row][c.first.substr(6)].push_back(c.second.value);
      }
    }
  }
  if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  std::vector<Row> rows;
  for (const auto &name : order_) {
    const std::vector<std::string> key = Split(name);  // mode, level, case, size, angle
    // A copy, so that "ours" can be erased from it and Compare sees peers only, while t_ stays
    // whole.
    std::map<std::string, std::vector<double>> peers = t_[name];
    const auto ours = peers.find("ours");
    if (key.size() != 5 || ours == peers.end()) continue;
    Row r{key[0], key[1], key[2], key[3], atoi(key[4].c_str()), 0, 0, {}, {}, 0};
    // Copied out before the erase, which invalidates the iterator.
    const std::vector<double> o = ours->second;
    peers.erase(ours);
    if (!Compare(o, peers, &r.peer)) continue;
    // A failed Compare can leave a name behind, and an empty limit.name is what the printing below
    // takes as no limit, hence the reset. Indexing limits_ with a missing row yields an empty map,
    // which fails the same way.
    if (!Compare(o, limits_[name], &r.limit)) r.limit = Against();
    r.ours = Median(o);
    r.reps = o.size();
    // The target depends on which peer won: the same case is held to 1.05 if the fastest was a
    // plain copy and to the mode's figure otherwise.
    r.target = Target(r.mode, r.level, IsCopy(r.peer.name));
    rows.push_back(r);
  }
  std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.Key() < b.Key(); });

  // One table per mode and level, every case and size.
  for (size_t k = 0; k < rows.size(); ++k) {
    const Row &r = rows[k];
    // The heading's repetition count is taken from the first row of the group.
    if (k == 0 || r.mode != rows[k - 1].mode || r.level != rows[k - 1].level) {
      printf(
          "\n%s, level %s: ours / fastest libyuv route and ours / fastest copy of the same "
          "bytes (median and range of the ratios of %zu repetitions)\n",
          r.mode.c_str(), r.level.c_str(), r.reps);
      printf(
          "| case | size | angle | ours ns | peer | ours / peer | range | target | limit | "
          "ours / limit | range |\n");
      printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    }
    char tgt[16], lim[64];
    // With the "-" format the extra argument is ignored, as printf formatting allows.
    snprintf(tgt, sizeof tgt, r.target > 0 ? "%.2f" : "-", r.target);
    if (r.limit.name.empty()) {
      // Fills three columns at once, matching the name, ratio and range of the other branch.
      snprintf(lim, sizeof lim, "- | - | -");
    } else {
      snprintf(lim, sizeof lim, "%s | %.2f | %.2f-%.2f", r.limit.name.c_str(), r.limit.ratio,
               r.limit.lo, r.limit.hi);
    }
    printf("| %s | %s | %d | %.0f | %s | %.2f%s | %.2f-%.2f | %s | %s |\n", r.kase.c_str(),
           r.size.c_str(), r.angle, r.ours, r.peer.name.c_str(), r.peer.ratio,
           r.over() ? " OVER" : "", r.peer.lo, r.peer.hi, tgt, lim);
  }

  // The same ratios as matrices per mode and level: sizes across.
  PrintMatrices(rows, "ours / peer (* over target)", [](const Row &r) {
    char cell[16];
    snprintf(cell, sizeof cell, "%.2f%s", r.peer.ratio, r.over() ? "*" : "");
    return std::string(cell);
  });
  PrintMatrices(rows, "ours / limit", [](const Row &r) {
    char cell[16];
    snprintf(cell, sizeof cell, r.limit.name.empty() ? "-" : "%.2f", r.limit.ratio);
    return std::string(cell);
  });

  size_t over = 0;
  for (const Row &r : rows) over += r.over();
  printf("\n%zu of %zu cases over their target%s\n", over, rows.size(), over ? ":" : "");
  for (const Row &r : rows) {
    if (r.over()) {
      printf("  %s/%s/%s/%s/%d %.2f (target %.2f, %s)\n", r.mode.c_str(), r.level.c_str(),
             r.kase.c_str(), r.size.c_str(), r.angle, r.peer.ratio, r.target, r.peer.name.c_str());
    }
  }
  // Puts the tables out before a failed open can write its message to stderr.
  fflush(stdout);

  if (tsvPath_.empty()) return;
  FILE *tsv = fopen(tsvPath_.c_str(), "w");
  if (tsv == nullptr) {
    perror(tsvPath_.c_str());
    return;
  }
  fprintf(tsv,
          "kind\tmode\tlevel\tcase\tsize\tangle\tours\tpeer\tpeer_value\tratio\tlo\thi\ttarget"
          "\tlimit\tlimit_value\tlimit_ratio\tlimit_lo\tlimit_hi\n");
  for (const Row &r : rows) {
    fprintf(tsv, "time\t%s\t%s\t%s\t%s\t%d\t%.1f\t%s\t%.1f\t%.4f\t%.4f\t%.4f\t%.2f", r.mode.c_str(),
            r.level.c_str(), r.kase.c_str(), r.size.c_str(), r.angle, r.ours, r.peer.name.c_str(),
            r.peer.time, r.peer.ratio, r.peer.lo, r.peer.hi, r.target);
    if (r.limit.name.empty()) {
      // Five tabs keep the five limit columns present but empty, so each line has the header's 18
      // fields.
      fprintf(tsv, "\t\t\t\t\t\n");
    } else {
      fprintf(tsv, "\t%s\t%.1f\t%.4f\t%.4f\t%.4f\n", r.limit.name.c_str(), r.limit.time,
              r.limit.ratio, r.limit.lo, r.limit.hi);
    }
  }
  fclose(tsv);
}

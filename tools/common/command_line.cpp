#include "common/command_line.h"

#include <stdio.h>
#include <zvutils.h>

#include <algorithm>
#include <vector>

namespace zvtool {
namespace {

// The option as the user wrote it, for messages: "-a" or "--angle".
std::string Written(const std::string &word) {
  const size_t eq = word.find('=');
  if (word.compare(0, 2, "--") == 0 && eq != std::string::npos) return word.substr(0, eq);
  return word;
}

// The message for a word getopt refused (c is ':' or '?'); `previous` is
// optind before the call, `longOptions` the table it scanned with.
std::string Refusal(int c, char **argv, int previous, const std::vector<option> &longOptions) {
  if (c == ':') return "option " + Written(argv[optind - 1]) + " needs a value (see --help)";
  // A long option always moves optind past its word, as does the last
  // letter of a cluster of short options; a letter inside a cluster leaves
  // optind on it. Operands passed over on the way never start with "--".
  const std::string word = optind > previous ? argv[optind - 1] : argv[previous];
  // optopt: the letter refused, or the code of a long option given a value.
  if (optopt != 0 && word.compare(0, 2, "--") == 0) {
    return "option " + Written(word) + " takes no value (see --help)";
  }
  if (optopt != 0)
    return std::string("unknown option -") + static_cast<char>(optopt) + " (see --help)";
  // A prefix of options that differ names them, counted as getopt counts
  // them: entries for the same option are one. Any other word (and "--=...",
  // which has no name) is unknown.
  const std::string prefix = word.compare(0, 2, "--") == 0 ? Written(word).substr(2) : "";
  if (!prefix.empty()) {
    std::vector<const option *> matches;
    for (const option &o : longOptions) {
      if (o.name == nullptr) continue;
      const std::string name = o.name;
      if (name.compare(0, prefix.size(), prefix) != 0) continue;
      const bool named = std::any_of(matches.begin(), matches.end(), [&o](const option *m) {
        return m->has_arg == o.has_arg && m->flag == o.flag && m->val == o.val;
      });
      if (!named) matches.push_back(&o);
    }
    if (matches.size() > 1) {
      std::string names;
      for (const option *o : matches)
        names += (names.empty() ? "--" : ", --") + std::string(o->name);
      return "option " + Written(word) + " is ambiguous: " + names + " (see --help)";
    }
  }
  return "unknown option " + word + " (see --help)";
}

}  // namespace

Scan ScanOptions(const Tool &tool, int argc, char **argv, const TakeOption &take) {
  std::vector<option> longOptions;
  for (const option *o = tool.longOptions; o->name != nullptr; ++o) longOptions.push_back(*o);
  longOptions.push_back({"help", no_argument, nullptr, 'h'});
  longOptions.push_back({"version", no_argument, nullptr, 'V'});
  longOptions.push_back({nullptr, 0, nullptr, 0});
  // Leading ':': a missing value is told apart from an unknown option.
  const std::string shortOptions = std::string(":") + tool.shortOptions + "hV";

  Scan scan;
  optind = 0;  // a fresh scan, also of a second command line
  opterr = 0;  // the messages are ours
  for (;;) {
    const int previous = optind == 0 ? 1 : optind;
    const int c = getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(), nullptr);
    if (c == -1) break;
    if (c == 'h' || c == 'V') {
      scan.ending = c == 'h' ? Ending::kHelp : Ending::kVersion;
      return scan;
    }
    scan.refusal = c == ':' || c == '?' ? Refusal(c, argv, previous, longOptions)
                                        : take(c, optarg != nullptr ? optarg : "");
    if (!scan.refusal.empty()) {
      scan.ending = Ending::kRefused;
      return scan;
    }
  }
  scan.first = optind;
  return scan;
}

int Answer(const Tool &tool, Ending ending, const std::string &usage) {
  if (ending == Ending::kHelp) {
    fputs(usage.c_str(), stdout);
  } else {
    printf("%s (zvutils) %s\n", tool.name, ZVUTILS_VERSION_STRING);
  }
  return 0;
}

int Fail(const Tool &tool, const std::string &message) {
  Warn(tool, message);
  return kExitFailure;
}

void Warn(const Tool &tool, const std::string &message) {
  fprintf(stderr, "%s: %s\n", tool.name, message.c_str());
}

}  // namespace zvtool

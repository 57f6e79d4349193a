// How the tools read their command lines, so that they read them alike.
//
// Options are scanned by getopt_long: a value is the next word, follows '='
// (--size=640x480) or is attached to a short option (-s640x480); a long
// option may be shortened to any unique prefix; options and operands may be
// mixed, and '--' ends the options. -h/--help and -V/--version are added to
// every tool's own options here. A failure is one line on stderr, "TOOL:
// why", and exit status 2.
#ifndef ZV_TOOLS_COMMON_COMMAND_LINE_H
#define ZV_TOOLS_COMMON_COMMAND_LINE_H

#include <getopt.h>

#include <functional>
#include <string>

namespace zvtool {

constexpr int kExitFailure = 2;

// A tool's name and its own options. The codes 'h' and 'V' are taken.
struct Tool {
  const char *name;           // in every message and in --version
  const char *shortOptions;   // getopt's letters, as "s:l:"
  const option *longOptions;  // ends with an entry of zeros
};

// Where a scan stopped.
enum class Ending {
  kOperands,  // all options taken; the operands follow
  kHelp,      // at the first --help or --version, which ends the scan
  kVersion,
  kRefused,  // at a word the scan or the tool refused
};

struct Scan {
  Ending ending = Ending::kOperands;
  int first = 0;        // kOperands: the operands are argv[first...]
  std::string refusal;  // kRefused: the message, without the tool's name
};

// Called with each option's code and value ("" for an option that takes
// none), in the order given; a non-empty return refuses the command line
// with that message. It may also throw: the scan holds nothing to undo.
using TakeOption = std::function<std::string(int code, const std::string &value)>;

// Scans argv[1...]; every call starts afresh, so a process may scan more
// than one command line. getopt reorders argv to put the operands last.
Scan ScanOptions(const Tool &tool, int argc, char **argv, const TakeOption &take);

// What --help (the usage text) or --version ("TOOL (zvutils) VERSION")
// prints on stdout; the exit status, 0.
int Answer(const Tool &tool, Ending ending, const std::string &usage);

// "TOOL: MESSAGE" on stderr; the exit status, kExitFailure.
int Fail(const Tool &tool, const std::string &message);
// The same line for a run that goes on.
void Warn(const Tool &tool, const std::string &message);

}  // namespace zvtool

#endif  // ZV_TOOLS_COMMON_COMMAND_LINE_H

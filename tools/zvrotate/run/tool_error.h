// Every failure of zvrotate ends the run with one line on stderr and exit
// status 2; this carries the line to main.
#ifndef ZV_TOOLS_ZVROTATE_RUN_TOOL_ERROR_H
#define ZV_TOOLS_ZVROTATE_RUN_TOOL_ERROR_H

#include <stdexcept>
#include <string>

namespace zvrotate {

class ToolError : public std::runtime_error {
 public:
  explicit ToolError(const std::string &message) : std::runtime_error(message) {}
};

}  // namespace zvrotate

#endif  // ZV_TOOLS_ZVROTATE_RUN_TOOL_ERROR_H

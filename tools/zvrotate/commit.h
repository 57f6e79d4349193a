// What makes a written temporary file its target: the replaced file's
// owner, mode and access ACL, never more than that, and the commit of
// every output together.
//
// A replaced file keeps its mode, its access ACL and, where the user may
// give it, its owner: its set-uid bit only with its owner, its set-gid bit
// only with its group. A new file is made as any program's output: 0666
// less the umask, or the folder's default ACL.
#ifndef ZV_TOOLS_ZVROTATE_COMMIT_H
#define ZV_TOOLS_ZVROTATE_COMMIT_H

#include <string>
#include <vector>

#include "zvrotate/output_path.h"

namespace zvrotate {

// Gives the temporary file `fd` the replaced file's owner, mode and
// access ACL, after its last write. Throws ToolError.
void KeepMode(const Target &target, int fd);

// A closed temporary file in its target's folder.
struct Staged {
  const Target *target;
  std::string temp;
  int slot;  // its cleanup slot (RegisterTemp), forgotten once it is the target
};

// Renames every temporary file over its target, all or none: when one
// rename fails, the targets renamed before it get their old contents back.
// Throws ToolError.
void CommitTogether(const std::vector<Staged> &files);

// A hidden name beside `base` for the run's own files: "." and the start
// of `base`, then `kind` ("tmp", "old") and six random letters.
std::string HiddenName(const std::string &base, const char *kind);

}  // namespace zvrotate

#endif  // ZV_TOOLS_ZVROTATE_COMMIT_H

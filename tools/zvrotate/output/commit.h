// What makes a written temporary file its target: the replaced file's
// owner, mode and access ACL, never more than that, and the commit of
// every output together.
//
// A replaced file keeps its mode but its set-uid and set-gid bits, its
// access ACL exactly (or none, when it had none) and, where the user may
// give it, its owner. A new file is made as any program's output: 0666
// less the umask, or the folder's default ACL.
//
// The commit exchanges each temporary file with its existing target in one
// step (renameat2 RENAME_EXCHANGE), so that the target's name always holds
// the old file or the new one and is never free for anyone to take; a new
// target's name is taken only if it is still free (RENAME_NOREPLACE). A
// file system without the exchange gets a copy of the old contents first
// and one rename over the target; a run killed there leaves hidden files
// beside the target, which the next run on it removes.
#ifndef ZV_TOOLS_ZVROTATE_OUTPUT_COMMIT_H
#define ZV_TOOLS_ZVROTATE_OUTPUT_COMMIT_H

#include <string>
#include <vector>

#include "zvrotate/output/output_path.h"

namespace zvrotate {

// Gives the temporary file `fd` the replaced file's owner, mode and
// access ACL, after its last write. Throws ToolError.
void KeepMode(const Target &target, int fd);

// A closed temporary file in its target's folder.
struct Staged {
  const Target *target;
  std::string temp;
  int slot;          // its cleanup slot (RegisterTemp), forgotten once it is the target
  struct stat file;  // the temporary file's, to know it again at the target
};

// Makes every temporary file its target, all or none: when one fails, the
// targets done before it get their old contents back, unless another
// commit (another run of the user's own) has put its file there since,
// which then stays. Throws ToolError.
void CommitTogether(const std::vector<Staged> &files);

// Removes the user's hidden files of `target` that a killed run left and
// no living run holds (every run holds a lock on its own).
void RemoveLeftovers(const Target &target);

// A hidden name beside `base` for the run's own files: "." and the start
// of `base`, then `kind` ("tmp", "old") and six random letters.
std::string HiddenName(const std::string &base, const char *kind);
// The temporary name `name` (of any base) spelled for `base`, with its letters.
std::string HiddenNameAs(const std::string &name, const std::string &base);

}  // namespace zvrotate

#endif  // ZV_TOOLS_ZVROTATE_OUTPUT_COMMIT_H

// Paths that are not regular files (a named pipe, a directory, a socket, a link to a
// device), and a way to run code as a user without root's rights, for the tests of
// opening files that must not, or cannot, be read.
#pragma once

#include <functional>
#include <string>

#include "tests/support/temp_dir.h"

namespace kelpa::test {

enum class SpecialFile { kFifo, kDirectory, kSocket, kLinkToDevZero };

// Makes `name` inside `dir` as the kind asked for and returns its full path.
std::string MakeSpecialFile(const TempDir& dir, const std::string& name, SpecialFile kind);

// A character device to write to: for root, which could remove the system's own nodes,
// a node of its own named `name` inside `dir` for the device `systemPath` names; for any
// other user `systemPath` itself. "" when root cannot make a node here.
std::string WritableDevice(const TempDir& dir, const std::string& name, const std::string& systemPath);

// Writes `name` inside `dir` with no read permission for anyone, and lets others into
// `dir`, so that an unprivileged user finds the file and is refused its bytes.
std::string WriteUnreadableFile(const TempDir& dir, const std::string& name);

// In this process: when it is root, gives root up for the unprivileged user "nobody"
// for good (root reads any file whatever its mode). False when that failed.
bool GiveUpRoot();

// Runs `body` in a child process; when this process is root, the child first gives up
// root for the unprivileged user "nobody" (root reads any file whatever its mode).
// The child's exit code (body's result), or -1 when the child could not be run so.
int RunWithoutRoot(const std::function<int()>& body);

}  // namespace kelpa::test

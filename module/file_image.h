// Reading a module file whole into memory. Only a regular file is read: a pipe, a
// device or a socket could block the reader for ever or never end, so they are refused
// before a byte is read, as is a file larger than any module.
#pragma once

#include <cstdint>
#include <string>

#include "module/status.h"

// No real module comes near this size (the largest IT files with many 16-bit samples
// are a few tens of megabytes); a larger file is refused before it is read.
constexpr uint64_t kMaxModuleFileBytes = uint64_t{256} << 20;

// What went wrong beside the status code, so that a failed open can say why.
enum class FileProblem : uint8_t {
    kNone,
    kSystem,      // a system call failed; `systemError` holds its errno value
    kNotRegular,  // a directory, pipe, device or socket; `fileType` holds its S_IFMT bits
    kTooLarge,    // larger than kMaxModuleFileBytes
    kShrank,      // the file ended before the size it had when it was opened
};

struct FileFailure {
    FileProblem problem = FileProblem::kNone;
    int systemError = 0;
    uint32_t fileType = 0;
};

// Reads the file at `path` whole into a buffer allocated with new[] (`image`, `size`).
// ERR_FILE_OPEN: the file cannot be opened or is not a regular file; ERR_FILE_SIZE: its
// size cannot be told; ERR_FILE_READ: too large, or the read failed or came up short;
// ERR_OUT_OF_MEMORY: no buffer. On failure `image` is null, `size` 0 and `failure` says why.
Status ReadFileImage(const char* path, uint8_t*& image, uint32_t& size, FileFailure& failure);

// A short English phrase for `failure` ("No such file or directory", "a named pipe,
// not a regular file"), or "" when there is nothing to add to the status.
std::string FileFailureText(const FileFailure& failure);

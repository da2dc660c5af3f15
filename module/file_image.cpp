#include "module/file_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace {

Status Fail(FileFailure& failure, Status status, FileProblem problem, int systemError = 0, uint32_t fileType = 0) {
    failure = {problem, systemError, fileType};
    return status;
}

// Closes the descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

private:
    int m_fd;
};

const char* FileTypeName(uint32_t type) {
    switch (type) {
    case S_IFDIR: return "a directory";
    case S_IFIFO: return "a named pipe";
    case S_IFCHR: return "a character device";
    case S_IFBLK: return "a block device";
    case S_IFSOCK: return "a socket";
    default: return "a special file";
    }
}

}  // namespace

Status ReadFileImage(const char* path, uint8_t*& image, uint32_t& size, FileFailure& failure) {
    image = nullptr;
    size = 0;
    failure = {};
    // Looking before opening means a device is never opened at all (an open can have
    // effects of its own); the descriptor is looked at again below in case the path
    // changed in between.
    struct stat info;
    if (stat(path, &info) != 0) return Fail(failure, ERR_FILE_OPEN, FileProblem::kSystem, errno);
    if (!S_ISREG(info.st_mode)) {
        return Fail(failure, ERR_FILE_OPEN, FileProblem::kNotRegular, 0, info.st_mode & S_IFMT);
    }
    // Non-blocking, so that a pipe put in the file's place cannot hold the open up.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Fail(failure, ERR_FILE_OPEN, FileProblem::kSystem, errno);
    const Descriptor closer(fd);
    if (fstat(fd, &info) != 0) return Fail(failure, ERR_FILE_SIZE, FileProblem::kSystem, errno);
    if (!S_ISREG(info.st_mode)) {
        return Fail(failure, ERR_FILE_OPEN, FileProblem::kNotRegular, 0, info.st_mode & S_IFMT);
    }
    if (static_cast<uint64_t>(info.st_size) > kMaxModuleFileBytes) {
        return Fail(failure, ERR_FILE_READ, FileProblem::kTooLarge);
    }
    // A regular file reads the ordinary way from here on.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    const size_t bytes = static_cast<size_t>(info.st_size);
    uint8_t* buffer = new (std::nothrow) uint8_t[bytes];
    if (!buffer) return Fail(failure, ERR_OUT_OF_MEMORY, FileProblem::kNone);
    size_t done = 0;
    while (done < bytes) {
        const ssize_t got = read(fd, buffer + done, bytes - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            const int error = errno;
            delete[] buffer;
            return got < 0 ? Fail(failure, ERR_FILE_READ, FileProblem::kSystem, error)
                           : Fail(failure, ERR_FILE_READ, FileProblem::kShrank);
        }
        done += static_cast<size_t>(got);
    }
    image = buffer;
    size = static_cast<uint32_t>(bytes);
    return 0;
}

std::string FileFailureText(const FileFailure& failure) {
    switch (failure.problem) {
    case FileProblem::kNone: return std::string();
    case FileProblem::kSystem: return std::strerror(failure.systemError);
    case FileProblem::kNotRegular: return std::string(FileTypeName(failure.fileType)) + ", not a regular file";
    case FileProblem::kTooLarge:
        return "larger than " + std::to_string(kMaxModuleFileBytes >> 20) + " MB, more than any module";
    case FileProblem::kShrank: return "the file got shorter while it was read";
    }
    return std::string();
}

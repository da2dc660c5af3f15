#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

// Tries at a free temporary name before giving up.
constexpr int kNameAttempts = 100;

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path names once its symbolic links are followed, so that a link keeps
// pointing at the rendered file; the path itself when it names nothing yet.
std::string Resolved(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

}  // namespace

OutputFile::~OutputFile() {
    Abandon();
}

bool OutputFile::Open(const std::string& path) {
    Abandon();
    m_error.clear();
    if (path == "-") {
        m_file = stdout;
        m_ownsFile = false;
        return true;
    }
    struct stat info;
    const bool exists = stat(path.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        // A device or a pipe: written in place, never created, truncated or removed here.
        const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) return Fail();
        m_file = fdopen(fd, "wb");
        if (!m_file) {
            const int error = errno;
            close(fd);
            errno = error;
            return Fail();
        }
        m_ownsFile = true;
        return true;
    }
    if (!OpenTemporary(exists ? Resolved(path) : path)) return false;
    if (exists) {
        // The new file takes the old one's permissions, and its owner where that is allowed.
        // (Only root may give a file away; for anyone else the owner stays the render's user.)
        fchmod(fileno(m_file), info.st_mode & 07777);
        [[maybe_unused]] const int owned = fchown(fileno(m_file), info.st_uid, info.st_gid);
    }
    return true;
}

bool OutputFile::OpenTemporary(const std::string& target) {
    std::random_device seed;
    std::mt19937 random(seed());
    const std::string stem = FolderOf(target) + "/." + NameOf(target) + ".";
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = stem + std::to_string(random() % 1000000) + ".part";
        // 0666 less the umask, as a file created in place would get.
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return Fail();
        }
        m_file = fdopen(fd, "wb");
        if (!m_file) {
            const int error = errno;
            close(fd);
            unlink(name.c_str());
            errno = error;
            return Fail();
        }
        m_ownsFile = true;
        m_target = target;
        m_temporary = name;
        return true;
    }
    errno = EEXIST;
    return Fail();
}

bool OutputFile::Commit() {
    if (!m_file) return true;
    if (std::fflush(m_file) != 0) return Fail();
    if (!m_temporary.empty() && fsync(fileno(m_file)) != 0) return Fail();
    std::FILE* file = m_file;
    m_file = nullptr;
    if (m_ownsFile && std::fclose(file) != 0) return Fail();
    if (!m_temporary.empty()) {
        if (rename(m_temporary.c_str(), m_target.c_str()) != 0) return Fail();
        m_temporary.clear();
    }
    return true;
}

void OutputFile::Abandon() {
    if (m_file && m_ownsFile) std::fclose(m_file);
    m_file = nullptr;
    if (!m_temporary.empty()) unlink(m_temporary.c_str());
    m_temporary.clear();
}

bool OutputFile::Fail() {
    m_error = std::strerror(errno);
    Abandon();
    return false;
}

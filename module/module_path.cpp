#include "module/module_path.h"

#include <strings.h>

#include <filesystem>
#include <system_error>

namespace {

// Index of the first character of the file name (after the last separator).
size_t NameStart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// Index of the extension's dot, or npos. A name that starts with a dot has no extension.
size_t ExtensionDot(const std::string& path) {
    const size_t start = NameStart(path);
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot <= start) return std::string::npos;
    return dot;
}

}  // namespace

std::string ExtensionOf(const std::string& path) {
    const size_t dot = ExtensionDot(path);
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

std::string ForceExtension(const std::string& path, const char* extension) {
    if (!extension) return path;
    const size_t dot = ExtensionDot(path);
    std::string rebuilt = dot == std::string::npos ? path : path.substr(0, dot);
    if (extension[0] != '.') rebuilt += '.';
    rebuilt += extension;
    return rebuilt;
}

std::string FindPathIgnoringCase(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::exists(path, error)) return path;
    const size_t start = NameStart(path);
    const std::string name = path.substr(start);
    const std::string dir = start == 0 ? std::string(".") : path.substr(0, start);
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        const std::string entry = it->path().filename().string();
        if (strcasecmp(entry.c_str(), name.c_str()) == 0) return path.substr(0, start) + entry;
    }
    return path;
}

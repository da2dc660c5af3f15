#include "tests/support/corpus.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace kelpa::test {

std::string CorpusDir() {
    const char* dir = std::getenv("KELPA_CORPUS");
    if (!dir || !*dir || !std::filesystem::is_directory(dir)) return "";
    return dir;
}

std::vector<std::string> CorpusFiles(const std::string& subfolder) {
    std::vector<std::string> files;
    const std::string dir = CorpusDir();
    if (dir.empty()) return files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir + "/" + subfolder, error)) {
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace kelpa::test

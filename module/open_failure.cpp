#include "module/open_failure.h"

#include <cstdio>

std::string OpenFailureReason(Status status, const FileFailure& failure) {
    const char* name = StatusName(status);
    const char* meaning = StatusMeaning(status);
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(status));
    std::string reason = std::string(name ? name : "unknown status") + " (" + code + "): " +
                         (meaning ? meaning : "no description");
    const std::string problem = FileFailureText(failure);
    if (!problem.empty()) reason += ": " + problem;
    return reason;
}

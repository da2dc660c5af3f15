// kelpa-render: renders a module file to a WAV file with KELPA's own engine and mixer.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/render_command.h"
#include "cli/render_options.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    RenderOptions options;
    std::string error;
    switch (ParseRenderOptions(args, options, error)) {
        case ParseResult::kHelp:
            std::fputs(RenderUsage(), stdout);
            return kExitOk;
        case ParseResult::kVersion:
            std::printf("kelpa-render %s\n", KELPA_VERSION);
            return kExitOk;
        case ParseResult::kBadUsage:
            std::fprintf(stderr, "kelpa-render: %s\n\n%s", error.c_str(), RenderUsage());
            return kExitUsage;
        case ParseResult::kRender:
            break;
    }
    return RunRenderCommand(options);
}

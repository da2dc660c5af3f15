// kelpa-make-demo OUT.s3m: writes the demo song.
#include <cstdio>
#include <fstream>

#include "data/demo_song.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelpa-make-demo OUT.s3m\n");
        return 1;
    }
    const std::vector<uint8_t> song = kelpa::demo::MakeDemoSong();
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(song.data()), static_cast<std::streamsize>(song.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "kelpa-make-demo: %s: cannot write the file\n", argv[1]);
        return 2;
    }
    return 0;
}

#include "tests/app/test_songs.h"

#include "builders/s3m_builder.h"

namespace kelpa::test {

std::string WriteSong(const TempDir& dir, const std::string& name, int channels, int orders, int muted) {
    S3MBuilder song;
    song.Title(name);
    std::vector<uint8_t> settings;
    for (int c = 0; c < channels; ++c) {
        const uint8_t setting = static_cast<uint8_t>((c % 2 ? 8 : 0) + c / 2 % 8);
        settings.push_back(c < muted ? static_cast<uint8_t>(setting | 0x80) : setting);
    }
    song.Channels(settings);
    std::vector<uint8_t> orderList;
    for (int o = 0; o < orders; ++o) orderList.push_back(0);
    song.Orders(orderList);
    song.AddSample(Sample8(2000).Loop(0, 2000).Volume(48));
    S3MPattern& pattern = song.AddPattern();
    for (int c = 0; c < channels; ++c) pattern.At(0, Cell(c).Note(0x40).Instrument(1));
    return dir.Write(name, song.Build());
}

}  // namespace kelpa::test

// The IT row decoder: masks, the memory of last values (the current play state's), note
// and volume bytes, and the pattern's packed length.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "builders/it_builder.h"
#include "module/it_module.h"
#include "tests/support/module_fixture.h"

using namespace kelpa;
using namespace kelpa::test;

namespace {

struct Row {
    PatternCell cells[kChannelCount];
    Row() { std::fill(std::begin(cells), std::end(cells), PatternCell{255, 255, 255, 255, 255, 255}); }
    const PatternCell& operator[](int channel) const { return cells[channel]; }
};

// Decodes the next row at `cursor` into fresh empty cells.
Row Decode(CITModule& module, uint8_t*& cursor) {
    Row row;
    module.DecodeRow(row.cells, &cursor);
    return row;
}

std::unique_ptr<CITModule> PackedSong(const std::vector<uint8_t>& packed, uint16_t rows = 64) {
    ITBuilder song;
    song.AddPattern().Packed(packed).Rows(rows);
    return StartedModule<CITModule>(song.Build());
}

TEST(ITRows, MaskIsReusedInALaterRow) {
    auto module = PackedSong({0x81, 0x03, 0x3C, 0x05, 0x00,  // new mask 3: note and instrument
                              0x01, 0x3E, 0x07, 0x00});      // the channel's last mask again
    uint8_t* cursor = module->patternData[0];
    Row first = Decode(*module, cursor);
    EXPECT_EQ(first[0].note, 0x50);
    EXPECT_EQ(first[0].instrument, 5);
    EXPECT_EQ(first[0].volume, 255);
    EXPECT_EQ(first[0].effect, 255);
    EXPECT_EQ(cursor, module->patternData[0] + 5);
    Row second = Decode(*module, cursor);
    EXPECT_EQ(second[0].note, 0x52);
    EXPECT_EQ(second[0].instrument, 7);
    EXPECT_EQ(cursor, module->patternData[0] + 9);
}

TEST(ITRows, ChannelByteNamesTheChannel) {
    auto module = PackedSong({0x82, 0x01, 0x30, 0xC0, 0x01, 0x31, 0xC1, 0x01, 0x32, 0x00});
    uint8_t* cursor = module->patternData[0];
    Row row = Decode(*module, cursor);
    EXPECT_EQ(row[1].note, 0x40);   // 0x82: channel 1
    EXPECT_EQ(row[63].note, 0x41);  // 0xC0: channel 63
    EXPECT_EQ(row[0].note, 0x42);   // 0xC1: (193 - 1) & 63 = channel 0
}

TEST(ITRows, CommandAndVolumeBytes) {
    auto module = PackedSong({0x81, 0x0C, 0x20, 0x13, 0x96, 0x00,  // volume 32, command S (19) 0x96
                              0x81, 0x04, 0xC1,                    // volume byte 193: a portamento
                              0x82, 0x04, 0x64, 0x00,              // 100: a volume slide
                              0x81, 0x40, 0x83, 0x04, 0x7D, 0x00,  // the last volume; 125 means nothing
                              0x81, 0x08, 0x03, 0x10, 0x82, 0x08, 0x16, 0x81, 0x00});  // C10, V81
    uint8_t* cursor = module->patternData[0];
    Row first = Decode(*module, cursor);
    EXPECT_EQ(first[0].volume, 32);
    EXPECT_EQ(first[0].volumeCommand, 255);
    EXPECT_EQ(first[0].effect, 19);  // command numbers are copied unchanged
    EXPECT_EQ(first[0].parameter, 0x96);
    Row second = Decode(*module, cursor);
    EXPECT_EQ(second[0].volume, 255);
    EXPECT_EQ(second[0].volumeCommand, 193);
    EXPECT_EQ(second[1].volume, 255);
    EXPECT_EQ(second[1].volumeCommand, 100);
    Row third = Decode(*module, cursor);
    EXPECT_EQ(third[0].volume, 255);  // the last volume byte was the portamento
    EXPECT_EQ(third[0].volumeCommand, 193);
    EXPECT_EQ(third[3].volume, 255);
    EXPECT_EQ(third[3].volumeCommand, 255);
    // Parameters keep IT's scales; the engine reads them by IT's rules.
    Row fourth = Decode(*module, cursor);
    EXPECT_EQ(fourth[0].parameter, 0x10);
    EXPECT_EQ(fourth[1].parameter, 0x81);
}

TEST(ITRows, NoteBytes) {
    struct Case {
        uint8_t byte, note;
    } cases[] = {
        {60, 0x50}, {0, 0x00}, {11, 0x0B}, {12, 0x10}, {119, 0x9B}, {254, kNoteCut}, {255, kNoteOff},
        {246, kNoteFade}, {120, kNoteFade}, {200, kNoteFade}, {253, kNoteFade},  // every other byte fades
    };
    for (const Case& c : cases) {
        auto module = PackedSong({0x81, 0x01, c.byte, 0x00, 0x81, 0x10, 0x00});
        uint8_t* cursor = module->patternData[0];
        EXPECT_EQ(Decode(*module, cursor)[0].note, c.note) << int(c.byte);
        // The converted value is what a later reuse gives.
        EXPECT_EQ(Decode(*module, cursor)[0].note, c.note) << int(c.byte);
    }
}

TEST(ITRows, LastValueBitsReadNoBytes) {
    auto module = PackedSong({0x81, 0x0F, 0x3E, 0x09, 0x30, 0x01, 0x06, 0x00,  // note, instrument, volume, A06
                              0x81, 0x10, 0x00,                                // 0x10: the last note only
                              0x81, 0xF0, 0x82, 0x01, 0x30, 0x00});            // all four, then channel 1
    uint8_t* cursor = module->patternData[0];
    Decode(*module, cursor);
    Row noteOnly = Decode(*module, cursor);
    EXPECT_EQ(noteOnly[0].note, 0x52);
    EXPECT_EQ(noteOnly[0].instrument, 255);
    EXPECT_EQ(noteOnly[0].volume, 255);
    EXPECT_EQ(noteOnly[0].effect, 255);
    Row all = Decode(*module, cursor);
    EXPECT_EQ(all[0].note, 0x52);
    EXPECT_EQ(all[0].instrument, 9);
    EXPECT_EQ(all[0].volume, 0x30);
    EXPECT_EQ(all[0].effect, 1);
    EXPECT_EQ(all[0].parameter, 6);
    EXPECT_EQ(all[1].note, 0x40);  // the following entry was read from the right place
}

TEST(ITRows, InstrumentNumbersAbove99NameNoSample) {
    auto module = PackedSong({0x81, 0x02, 120, 0x82, 0x02, 99, 0x83, 0x02, 255, 0x00, 0x81, 0x20, 0x00});
    uint8_t* cursor = module->patternData[0];
    Row row = Decode(*module, cursor);
    EXPECT_EQ(row[0].instrument, 0);
    EXPECT_EQ(row[1].instrument, 99);
    EXPECT_EQ(row[2].instrument, 255);
    EXPECT_EQ(Decode(*module, cursor)[0].instrument, 0);
}

TEST(ITRows, SkipLeavesTheMemoryAsTheRowsDid) {
    auto module = PackedSong({0x81, 0x03, 0x30, 0x04, 0x00,                // row 0: note 48, instrument 4
                              0x81, 0x03, 0x3C, 0x08, 0x00,                // row 1: note 60, instrument 8
                              0x81, 0x08, 0x01, 0x02, 0x00,                // row 2: new mask 8 (A02)
                              0x01, 0x01, 0x03, 0x00,                      // row 3: mask 8 again (A03)
                              0x81, 0x30, 0x00});                          // row 4: last note and instrument
    uint8_t* cursor = module->patternData[0];
    Decode(*module, cursor);
    module->SkipRows(&cursor, 2);
    // Row 3 uses the mask the skip stored (8), not the one row 0 left (3).
    Row row3 = Decode(*module, cursor);
    EXPECT_EQ(row3[0].effect, 1);
    EXPECT_EQ(row3[0].parameter, 3);
    EXPECT_EQ(row3[0].note, 255);
    // The values are those of the skipped row 1.
    Row row4 = Decode(*module, cursor);
    EXPECT_EQ(row4[0].note, 0x50);
    EXPECT_EQ(row4[0].instrument, 8);

    uint8_t* null = nullptr;
    module->SkipRows(&null, 3);
    EXPECT_EQ(null, nullptr);
    Row untouched;
    module->DecodeRow(untouched.cells, &null);
    EXPECT_EQ(null, nullptr);
    uint8_t* start = module->patternData[0];
    module->SkipRows(&start, 0);
    EXPECT_EQ(start, module->patternData[0]);
}

TEST(ITRows, EachPlayStateKeepsItsOwnMemory) {
    // The first module leaves channel 4 with three values and a mask that reuses them.
    auto first = PackedSong({0x85, 0x07, 0x24, 0x0B, 0x28, 0x00, 0x85, 0x70, 0x00});
    auto second = PackedSong({0x05, 0x00});
    uint8_t* a = first->patternData[0];
    Decode(*first, a);
    uint8_t* b = second->patternData[0];
    Row row = Decode(*second, b);
    EXPECT_EQ(row[4].note, 255);  // mask 0: nothing
    EXPECT_EQ(row[4].instrument, 255);
    // A second play state of the first module starts with nothing remembered either:
    // the reused values read as zeros.
    ASSERT_EQ(first->InitPlayState(0, 0, 1, 1, 1, nullptr, nullptr), 0);
    uint8_t* again = first->patternData[0] + 6;  // the row that reuses all three
    const Row fresh = Decode(*first, again);
    EXPECT_EQ(fresh[4].note, 0x00);
    EXPECT_EQ(fresh[4].volume, 0);
    ASSERT_EQ(first->SelectPlayState(0), 0);
    EXPECT_EQ(Decode(*first, a)[4].note, 0x30);
}

TEST(ITRows, DecodingStopsAtThePackedLength) {
    // A 32-row pattern followed directly by another whose bytes would decode as notes.
    ITBuilder song;
    ITPattern& shortPattern = song.AddPattern().Rows(32);
    for (int r = 0; r < 32; ++r) shortPattern.At(r, ITCell(0).Note(static_cast<uint8_t>(r)));
    ITPattern& next = song.AddPattern();
    for (int r = 0; r < 64; ++r) next.At(r, ITCell(1).Note(100).Instrument(3));
    auto module = StartedModule<CITModule>(song.Build());
    const uint8_t* end = module->image + song.Layout().patterns[1];
    uint8_t* cursor = module->patternData[0];
    for (int r = 0; r < 64; ++r) {
        Row row = Decode(*module, cursor);
        EXPECT_EQ(row[0].note, r < 32 ? ((r / 12) << 4 | r % 12) : 255) << r;
        EXPECT_EQ(row[1].note, 255) << r;
        ASSERT_LE(cursor, end) << r;
    }
    EXPECT_EQ(cursor, end);
    uint8_t* skipped = module->patternData[0];
    module->SkipRows(&skipped, 40);
    EXPECT_EQ(skipped, end);
}

TEST(ITRows, PackedLengthPastTheImageIsCutThere) {
    ITBuilder song;
    song.AddPattern().At(0, ITCell(0).Note(60).Instrument(1)).At(1, ITCell(3).Note(61).Instrument(2).Volume(9));
    std::vector<uint8_t> image = song.Build();
    const size_t rows = song.Layout().patterns[0] + 8;
    image.resize(rows + 5 + 4);  // cut row 1's entry after its note byte
    auto module = StartedModule<CITModule>(image);
    uint8_t* cursor = module->patternData[0];
    for (int r = 0; r < 64; ++r) {
        Row row = Decode(*module, cursor);
        ASSERT_LE(cursor, module->image + module->imageSize);
        if (r == 0) {
            EXPECT_EQ(row[0].note, 0x50);
        }
        if (r >= 1) {
            EXPECT_EQ(row[3].volume, 255) << r;
        }
        if (r >= 2) {
            EXPECT_EQ(row[3].note, 255) << r;
        }
    }
    EXPECT_EQ(cursor, module->image + module->imageSize);
}

}  // namespace

// Packed rows that lean on the decoder's memory: every fourth row gives channels 0 and 1
// new masks and values, the rows between reuse the masks or the values. `seed` makes
// each song's values its own; the last row breaks into row `breakRow` of the next pattern.
std::vector<uint8_t> RememberingRows(int seed, int rows, uint8_t breakRow) {
    std::vector<uint8_t> packed;
    for (int r = 0; r < rows; ++r) {
        for (uint8_t channel = 1; channel <= 2; ++channel) {
            const uint8_t note = static_cast<uint8_t>((seed * 7 + r * 3 + channel) % 96);
            const uint8_t volume = static_cast<uint8_t>((seed + r * 5) % 65);
            switch ((r + channel) % 4) {
                case 0:  // new mask: note, instrument, volume
                    packed.insert(packed.end(), {uint8_t(0x80 | channel), 0x07, note, channel, volume});
                    break;
                case 1: packed.insert(packed.end(), {channel, note, channel, volume}); break;  // the same mask
                case 2: packed.insert(packed.end(), {uint8_t(0x80 | channel), 0x70}); break;   // all three again
                default: packed.insert(packed.end(), {uint8_t(0x80 | channel), 0x14, volume}); break;  // last note
            }
        }
        if (r == rows - 1) packed.insert(packed.end(), {0x83, 0x08, 3, breakRow});  // C: break
        packed.push_back(0);
    }
    return packed;
}

ITBuilder RememberingSong(int seed) {
    ITBuilder song;
    song.Speed(1).Orders({0, 1, 0, 1, 255}).AddSample(ITSample8(100)).AddSample(ITSample8(100));
    song.AddPattern().Packed(RememberingRows(seed, 40, 5)).Rows(40);
    song.AddPattern().Packed(RememberingRows(seed + 1, 24, 3)).Rows(24);
    return song;
}

using Trace = std::vector<PatternCell>;

// Channels 0 and 1 of the row the play state just read.
void Record(const CPlayState& state, Trace& trace) {
    trace.push_back(state.cells[0]);
    trace.push_back(state.cells[1]);
}

Trace Alone(int seed, uint8_t row, int ticks) {
    auto module = StartedModule<CITModule>(RememberingSong(seed).Build());
    EXPECT_EQ(module->InitPlayState(0, row, 1, 1, 0, nullptr, nullptr), 0);
    Trace trace;
    for (int t = 0; t < ticks; ++t) {
        module->Tick(44100);
        Record(*module->currentPlayState, trace);
    }
    return trace;
}

bool Same(const Trace& a, const Trace& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].note != b[i].note || a[i].instrument != b[i].instrument || a[i].volume != b[i].volume) return false;
    }
    return true;
}

TEST(ITRows, InterleavedPlayStatesDecodeAsEachAlone) {
    constexpr int kTicks = 150;  // past both breaks and a second time through the orders
    auto first = StartedModule<CITModule>(RememberingSong(1).Build());
    auto second = StartedModule<CITModule>(RememberingSong(2).Build());
    ASSERT_EQ(first->InitPlayState(0, 0, 1, 1, 0, nullptr, nullptr), 0);
    ASSERT_EQ(second->InitPlayState(0, 0, 1, 1, 0, nullptr, nullptr), 0);
    // A sound effect on the first module, starting at row 7 of its first pattern.
    ASSERT_EQ(first->InitPlayState(0, 7, 1, 1, 1, nullptr, nullptr), 0);
    Trace song, effect, other;
    for (int t = 0; t < kTicks; ++t) {
        ASSERT_EQ(first->SelectPlayState(0), 0);
        first->Tick(44100);
        Record(*first->currentPlayState, song);
        second->Tick(44100);
        Record(*second->currentPlayState, other);
        ASSERT_EQ(first->SelectPlayState(1), 0);
        first->Tick(44100);
        Record(*first->currentPlayState, effect);
    }
    EXPECT_TRUE(Same(song, Alone(1, 0, kTicks)));
    EXPECT_TRUE(Same(other, Alone(2, 0, kTicks)));
    EXPECT_TRUE(Same(effect, Alone(1, 7, kTicks)));
    // The songs differ, so equal traces mean something.
    EXPECT_FALSE(Same(song, other));
}

TEST(ITRows, EachPatternStartsWithNothingRemembered) {
    ITBuilder song;
    song.Speed(1).Orders({0, 1, 255}).AddSample(ITSample8(100));
    song.AddPattern().Packed({0x81, 0x03, 48, 1, 0x00}).Rows(1);  // note 48, instrument 1
    song.AddPattern().Packed({0x01, 0x00, 0x81, 0x30, 0x00}).Rows(2);  // the last mask, then the last values
    auto module = StartedModule<CITModule>(song.Build());
    ASSERT_EQ(module->InitPlayState(0, 0, 1, 0, 0, nullptr, nullptr), 0);
    const CPlayState& state = *module->currentPlayState;
    module->Tick(44100);
    EXPECT_EQ(state.cells[0].note, 0x40);
    module->Tick(44100);
    EXPECT_EQ(state.cells[0].note, 255);  // mask 0: nothing
    module->Tick(44100);
    EXPECT_EQ(state.cells[0].note, 0x00);  // zeros, not pattern 0's values
    EXPECT_EQ(state.cells[0].instrument, 0);
}

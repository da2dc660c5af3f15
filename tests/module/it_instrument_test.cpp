// Instrument mode: the cell's instrument names an instrument whose note-sample table
// gives the sample to play and the note to play it at.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "builders/it_builder.h"
#include "module/it_module.h"
#include "tests/support/module_fixture.h"

using namespace kelpa;
using namespace kelpa::test;

namespace {

constexpr uint16_t kStereo = 1, kInstrumentMode = 4;

struct Row {
    PatternCell cells[kChannelCount];
    Row() { std::fill(std::begin(cells), std::end(cells), PatternCell{255, 255, 255, 255, 255, 255}); }
};

// Instrument 1 plays C-5 on sample 2 and D-5 on sample 3 a whole octave lower; E-5 on no
// sample. Instrument 2 plays every note on sample 1.
ITBuilder Song(uint16_t flags, const std::vector<uint8_t>& packed) {
    ITBuilder song;
    song.Flags(flags);
    song.AddSample(ITSample8(10)).AddSample(ITSample8(10)).AddSample(ITSample8(10));
    song.AddInstrument(ITInstrumentSpec(2).Map(62, 50, 3).Map(64, 64, 0));
    song.AddInstrument(ITInstrumentSpec(1));
    song.AddPattern().Packed(packed);
    return song;
}

std::vector<uint8_t> Rows(const std::vector<std::vector<ITCell>>& rows, const std::vector<uint8_t>& tail = {}) {
    std::vector<uint8_t> packed;
    for (const auto& row : rows) {
        const std::vector<uint8_t> bytes = PackITRow(row);
        packed.insert(packed.end(), bytes.begin(), bytes.end());
    }
    packed.insert(packed.end(), tail.begin(), tail.end());
    return packed;
}

TEST(ITInstruments, NoteSampleTableChoosesSampleAndNote) {
    const auto packed = Rows({{ITCell(0).Note(60).Instrument(1), ITCell(1).Note(62).Instrument(1),
                               ITCell(2).Note(64).Instrument(1), ITCell(3).Note(60).Instrument(5),
                               ITCell(4).Note(60).Instrument(2), ITCell(5).Note(254).Instrument(1)}});
    auto module = StartedModule<CITModule>(Song(kStereo | kInstrumentMode, packed).Build());
    uint8_t* cursor = module->patternData[0];
    Row row;
    module->DecodeRow(row.cells, &cursor);
    struct Expected {
        uint8_t note, instrument;
    } expected[] = {
        {0x50, 2},
        {0x42, 3},  // D-5 plays D-4
        {255, 0},   // no sample for E-5: nothing starts
        {255, 0},   // no instrument 5
        {0x50, 1},
        {254, 2},   // a cut stays a cut; with no last note the table is read at C-5
    };
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(row.cells[c].note, expected[c].note) << c;
        EXPECT_EQ(row.cells[c].instrument, expected[c].instrument) << c;
    }
}

TEST(ITInstruments, MissingNoteOrInstrumentComesFromTheChannel) {
    const auto packed = Rows({{ITCell(0).Note(62).Instrument(1)},
                              {ITCell(0).Instrument(1), ITCell(1).Note(60).Instrument(2)},
                              {ITCell(1).Note(62)}},
                             {0x81, 0x30, 0x00});  // row 3: last note and last instrument
    auto module = StartedModule<CITModule>(Song(kStereo | kInstrumentMode, packed).Build());
    uint8_t* cursor = module->patternData[0];
    Row rows[4];
    for (Row& row : rows) module->DecodeRow(row.cells, &cursor);
    // An instrument alone takes the sample of the channel's last note (D-5).
    EXPECT_EQ(rows[1].cells[0].instrument, 3);
    EXPECT_EQ(rows[1].cells[0].note, 255);
    // A note alone is played as the channel's last instrument plays it; the sample stays.
    EXPECT_EQ(rows[2].cells[1].note, 0x52);
    EXPECT_EQ(rows[2].cells[1].instrument, 255);
    // Reused values are looked up like read ones.
    EXPECT_EQ(rows[3].cells[0].note, 0x42);
    EXPECT_EQ(rows[3].cells[0].instrument, 3);
}

TEST(ITInstruments, SampleModeIgnoresTheTables) {
    const auto packed = Rows({{ITCell(0).Note(62).Instrument(1), ITCell(1).Note(60).Instrument(3)}});
    auto module = StartedModule<CITModule>(Song(kStereo, packed).Build());
    uint8_t* cursor = module->patternData[0];
    Row row;
    module->DecodeRow(row.cells, &cursor);
    EXPECT_EQ(row.cells[0].note, 0x52);
    EXPECT_EQ(row.cells[0].instrument, 1);
    EXPECT_EQ(row.cells[1].instrument, 3);
}

TEST(ITInstruments, InstrumentRecordsOutsideTheImagePlayNothing) {
    const auto packed = Rows({{ITCell(0).Note(60).Instrument(1), ITCell(1).Note(60).Instrument(2)}});
    ITBuilder song = Song(kStereo | kInstrumentMode, packed);
    std::vector<uint8_t> image = song.Build();
    const size_t table = song.Layout().instrumentOffsets;
    for (int i = 0; i < 4; ++i) image[table + i] = 0xFF;  // instrument 1 far outside
    for (int i = 0; i < 4; ++i) image[table + 4 + i] = 0;  // instrument 2 at offset 0: none
    auto module = StartedModule<CITModule>(image);
    uint8_t* cursor = module->patternData[0];
    Row row;
    module->DecodeRow(row.cells, &cursor);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(row.cells[c].note, 255) << c;
        EXPECT_EQ(row.cells[c].instrument, 0) << c;
    }
}

}  // namespace

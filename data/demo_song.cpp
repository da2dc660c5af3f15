// "Kelp Forest": Am - F - C - G in four-bar patterns at 132 beats per minute, six
// ticks a row, four rows a beat. A chip arpeggio carries the chords, a plucked
// string and then a gliding lead carry the tune, with an echo of it on the other side.
#include "data/demo_song.h"

#include <string>

#include "builders/s3m_builder.h"
#include "data/demo_samples.h"
#include "data/sheet.h"

namespace kelpa::demo {

namespace {

constexpr int kRows = 64;
constexpr int kBarRows = 16;

enum Channel { kLead, kChip, kBass, kKick, kSnare, kHat, kEcho, kChannels };
enum Instrument : uint8_t { kPluck = 1, kLeadSound, kChipSound, kBassSound, kKickSound, kSnareSound, kHatSound };

struct Chord {
    const char* arpeggioRoot;
    uint8_t arpeggio;  // J: semitones of the second and third notes above the root
    const char* bass;
    const char* bassUp;
};

constexpr Chord kAm{"A-4", 0x37, "A-2", "A-3"};
constexpr Chord kF{"F-4", 0x47, "F-2", "F-3"};
constexpr Chord kC{"C-5", 0x47, "C-3", "C-4"};
constexpr Chord kG{"G-4", 0x47, "G-2", "G-3"};
constexpr Chord kProgression[4] = {kAm, kF, kC, kG};

uint8_t Percent(int volume, int percent) {
    return static_cast<uint8_t>(volume * percent / 100);
}

// The chord as an arpeggio on every row, gated by the volume column in sixteenths.
void Arpeggio(Sheet& sheet, int bar, const Chord& chord, int gain) {
    static const int kGate[4] = {30, 12, 20, 10};
    const int first = bar * kBarRows;
    sheet.Note(kChip, first, NoteByte(chord.arpeggioRoot), kChipSound);
    sheet.Effect(kChip, first, 'J', chord.arpeggio, kBarRows);
    for (int row = 0; row < kBarRows; ++row) sheet.Volume(kChip, first + row, Percent(kGate[row % 4], gain));
}

void Bass(Sheet& sheet, int bar, const Chord& chord) {
    const int first = bar * kBarRows;
    const std::string low = chord.bass, up = chord.bassUp;
    sheet.Line(kBass, first, low + " ... ... " + low + " ... ... " + up + " ... " + low + " ... ... " + low +
                                 " ... ... " + up + " ...",
               kBassSound, {58, 48, 52, 56, 48, 52});
}

void Drums(Sheet& sheet, int bar, bool kick, bool snare, int hatGain) {
    const int first = bar * kBarRows;
    if (kick) {
        sheet.Note(kKick, first, NoteByte("C-4"), kKickSound, 63);
        sheet.Note(kKick, first + 6, NoteByte("C-4"), kKickSound, 50);
        sheet.Note(kKick, first + 8, NoteByte("C-4"), kKickSound, 63);
    }
    if (snare) {
        sheet.Note(kSnare, first + 4, NoteByte("C-4"), kSnareSound, 56);
        sheet.Note(kSnare, first + 12, NoteByte("C-4"), kSnareSound, 56);
    }
    if (hatGain > 0) {
        for (int row = 0; row < kBarRows; row += 2) {
            sheet.Note(kHat, first + row, NoteByte("C-4"), kHatSound, Percent(row % 4 ? 34 : 22, hatGain));
        }
        sheet.Note(kHat, first + 15, NoteByte("C-4"), kHatSound, Percent(12, hatGain));
    }
}

// The full accompaniment of one four-bar pattern.
void Band(Sheet& sheet, int chipGain) {
    for (int bar = 0; bar < 4; ++bar) {
        Arpeggio(sheet, bar, kProgression[bar], chipGain);
        Bass(sheet, bar, kProgression[bar]);
        Drums(sheet, bar, true, true, 100);
    }
}

void SnareFill(Sheet& sheet, int row, const std::vector<uint8_t>& volumes) {
    for (size_t i = 0; i < volumes.size(); ++i) {
        sheet.Note(kSnare, row + static_cast<int>(i), NoteByte("C-4"), kSnareSound, volumes[i]);
    }
}

Sheet Intro() {
    Sheet sheet(kRows, kChannels);
    const int chipGain[4] = {35, 55, 80, 100};
    for (int bar = 0; bar < 4; ++bar) Arpeggio(sheet, bar, kProgression[bar], chipGain[bar]);
    Drums(sheet, 1, false, false, 60);
    Drums(sheet, 2, false, false, 100);
    Drums(sheet, 3, false, false, 100);
    for (int row : {32, 40, 48, 56}) sheet.Note(kKick, row, NoteByte("C-4"), kKickSound, 60);
    Bass(sheet, 3, kG);
    SnareFill(sheet, 61, {24, 32, 40});

    // A lead that swells in, glides down a tone, wavers and fades.
    sheet.Note(kLead, 32, NoteByte("E-5"), kLeadSound, 6);
    sheet.Effect(kLead, 33, 'D', 0x10, 15);
    sheet.Note(kLead, 48, NoteByte("D-5"), kLeadSound, 60);
    sheet.Effect(kLead, 48, 'G', 0x04);
    sheet.Effect(kLead, 49, 'H', 0x51, 7);
    sheet.Effect(kLead, 56, 'D', 0x02, 8);
    sheet.Echo(kLead, kEcho, 3, 40);
    return sheet;
}

Sheet PluckTune() {
    Sheet sheet(kRows, kChannels);
    Band(sheet, 80);
    const std::vector<uint8_t> accents{56, 48, 52, 48};
    sheet.Line(kLead, 0, "E-5 ... A-5 ... B-5 ... C-6 ... ... ... B-5 ... A-5 ... E-5 ...", kPluck, accents);
    sheet.Line(kLead, 16, "F-5 ... A-5 ... C-6 ... ... ... A-5 ... G-5 ... F-5 ... E-5 ...", kPluck, accents);
    sheet.Line(kLead, 32, "E-5 ... G-5 ... C-6 ... D-6 ... E-6 ... ... ... D-6 ... C-6 ...", kPluck, accents);
    sheet.Line(kLead, 48, "B-5 ... ... ... G-5 ... D-5 ... G-5 ... ... ... A-5 ... B-5 ...", kPluck, accents);
    sheet.Echo(kLead, kEcho, 3, 40);
    return sheet;
}

// A held lead note with a delayed vibrato, or a glide into it with tone portamento.
void Held(Sheet& sheet, int row, const char* note, int volume, int glide, int vibratoFrom, int vibratoRows) {
    sheet.Note(kLead, row, NoteByte(note), kLeadSound, volume);
    if (glide) sheet.Effect(kLead, row, 'G', static_cast<uint8_t>(glide), 2);
    if (vibratoRows) sheet.Effect(kLead, row + vibratoFrom, 'H', 0x51, vibratoRows);
}

// The first two bars of the lead tune, shared by both of its patterns.
void LeadOpening(Sheet& sheet) {
    Held(sheet, 0, "A-5", 54, 0, 2, 6);
    Held(sheet, 8, "C-6", 54, 3, 2, 2);
    Held(sheet, 12, "B-5", 50, 3, 2, 2);
    Held(sheet, 16, "A-5", 54, 2, 2, 6);
    Held(sheet, 24, "F-5", 50, 0, 0, 0);
    Held(sheet, 26, "G-5", 50, 4, 0, 0);
    Held(sheet, 28, "A-5", 54, 4, 2, 2);
}

// The second half of the lead tune: down to a fall-off.
void FallingHalf(Sheet& sheet) {
    Held(sheet, 32, "G-5", 54, 0, 2, 6);
    Held(sheet, 40, "E-5", 50, 0, 0, 0);
    Held(sheet, 42, "G-5", 50, 0, 0, 0);
    Held(sheet, 44, "C-6", 54, 3, 2, 2);
    Held(sheet, 48, "B-5", 54, 2, 1, 7);
    Held(sheet, 56, "D-6", 56, 0, 1, 3);
    // The pitch drops while the note fades.
    sheet.Effect(kLead, 60, 'E', 0x02, 4);
    for (int i = 0; i < 4; ++i) sheet.Volume(kLead, 60 + i, static_cast<uint8_t>(42 - 10 * i));
}

// The other second half: higher, climbing into the outro over a snare fill.
void RisingHalf(Sheet& sheet) {
    Held(sheet, 32, "E-6", 54, 0, 2, 6);
    Held(sheet, 40, "D-6", 50, 0, 0, 0);
    Held(sheet, 42, "C-6", 50, 0, 0, 0);
    Held(sheet, 44, "B-5", 50, 2, 2, 2);
    Held(sheet, 48, "B-5", 54, 0, 2, 6);
    Held(sheet, 56, "C-6", 54, 2, 0, 0);
    Held(sheet, 58, "D-6", 56, 2, 2, 4);
    SnareFill(sheet, 61, {34, 38, 44});
}

Sheet LeadTune(void (*secondHalf)(Sheet&)) {
    Sheet sheet(kRows, kChannels);
    Band(sheet, 80);
    LeadOpening(sheet);
    secondHalf(sheet);
    sheet.Echo(kLead, kEcho, 3, 40);
    return sheet;
}

// Two bars without kick or bass, a snare roll and a rising lead, cut short by a
// pattern break into the tune again.
Sheet Breakdown() {
    Sheet sheet(kRows, kChannels);
    Arpeggio(sheet, 0, kF, 70);
    Arpeggio(sheet, 1, kG, 85);
    Drums(sheet, 0, false, false, 60);
    Drums(sheet, 1, false, false, 80);
    sheet.Note(kBass, 0, NoteByte(kF.bass), kBassSound, 58);
    sheet.Note(kKick, 0, NoteByte("C-4"), kKickSound, 60);
    sheet.Line(kLead, 0, "C-6 ... ... ... ... ... A-5 ... ... ... ... ... F-5 ... ... ...", kPluck, {50, 44, 40});
    SnareFill(sheet, 16, {16, 0, 0, 0, 20, 0, 0, 0, 24, 0, 28, 0, 32, 36, 40, 46});
    sheet.Note(kLead, 16, NoteByte("G-5"), kLeadSound, 36);
    sheet.Effect(kLead, 17, 'H', 0x51, 7);
    sheet.Effect(kLead, 24, 'F', 0x01, 8);
    for (int i = 0; i < 8; ++i) sheet.Volume(kLead, 24 + i, static_cast<uint8_t>(36 + 3 * i));
    sheet.Echo(kLead, kEcho, 3, 40);
    sheet.Effect(kKick, 31, 'C', 0x00);
    return sheet;
}

// One last A minor: everything fades, the bass drops, and a pattern break ends the song.
Sheet Outro() {
    Sheet sheet(kRows, kChannels);
    Arpeggio(sheet, 0, kAm, 70);
    Arpeggio(sheet, 1, kAm, 30);
    for (int row = 24; row < 32; ++row) sheet.Volume(kChip, row, 0);
    sheet.Note(kKick, 0, NoteByte("C-4"), kKickSound, 60);
    sheet.Note(kSnare, 0, NoteByte("C-4"), kSnareSound, 30);
    for (int row = 0; row < 16; row += 2) {
        sheet.Note(kHat, row, NoteByte("C-4"), kHatSound, static_cast<uint8_t>(24 - row));
    }
    sheet.Note(kBass, 0, NoteByte(kAm.bass), kBassSound, 58);
    sheet.Effect(kBass, 4, 'E', 0x03, 12);
    for (int i = 0; i < 4; ++i) sheet.Volume(kBass, 8 + 4 * i, static_cast<uint8_t>(40 - 12 * i));
    sheet.Volume(kBass, 20, 0);
    sheet.Note(kLead, 0, NoteByte("A-5"), kLeadSound, 58);
    sheet.Effect(kLead, 1, 'H', 0x51, 11);
    sheet.Effect(kLead, 12, 'D', 0x02, 10);
    sheet.Echo(kLead, kEcho, 3, 40);
    sheet.Effect(kKick, 31, 'C', 0x00);
    return sheet;
}

}  // namespace

std::vector<uint8_t> MakeDemoSong() {
    S3MBuilder song;
    song.Title("Kelp Forest - KELPA demo").Speed(6).Tempo(132).GlobalVolume(64).MasterVolumeByte(0x80 | 32);
    song.Channels({0, 8, 1, 9, 2, 10, 3});
    //             lead  chip  bass  kick  snare hat   echo
    song.PanTable({0x25, 0x2A, 0x28, 0x28, 0x27, 0x2A, 0x2B});
    song.AddSample(PluckSample())
        .AddSample(LeadSample())
        .AddSample(ChipSample())
        .AddSample(BassSample())
        .AddSample(KickSample())
        .AddSample(SnareSample())
        .AddSample(HatSample());
    for (const Sheet& sheet : {Intro(), PluckTune(), LeadTune(FallingHalf), Breakdown(), LeadTune(RisingHalf), Outro()}) {
        song.AddPattern() = sheet.Pattern();
    }
    song.Orders({0, 1, 2, 3, 1, 4, 5, 255});
    return song.Build();
}

}  // namespace kelpa::demo

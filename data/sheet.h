// A pattern as the demo song is composed: a grid of rows by channels that lines of
// note names and runs of effects are written into, then packed through the builder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "builders/s3m_builder.h"

namespace kelpa::demo {

// A note name such as "A-4" or "C#5" as the note byte (octave high, semitone low).
uint8_t NoteByte(const std::string& name);

class Sheet {
public:
    Sheet(int rows, int channels);

    // Notes of `instrument`, one token per row from `row` on: a note name, or "..." for
    // nothing. `volumes` repeats over the notes written (empty: the sample's own volume).
    void Line(int channel, int row, const std::string& tokens, uint8_t instrument,
              const std::vector<uint8_t>& volumes = {});
    void Note(int channel, int row, uint8_t note, uint8_t instrument, int volume = -1);
    void Volume(int channel, int row, uint8_t volume);
    // Effect `letter` with `parameter` on `count` rows from `row` on.
    void Effect(int channel, int row, char letter, uint8_t parameter, int count = 1);

    // The notes, volumes and effects of channel `from` on channel `to`, `delay` rows later
    // and at `percent` of the volume: an echo of a line.
    void Echo(int from, int to, int delay, int percent);

    S3MPattern Pattern() const;

private:
    struct Entry {
        int note = -1, instrument = 0, volume = -1, effect = 0, parameter = 0;
    };
    Entry& At(int channel, int row);

    int m_rows, m_channels;
    std::vector<Entry> m_entries;
};

}  // namespace kelpa::demo

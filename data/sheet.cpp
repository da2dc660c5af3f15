#include "data/sheet.h"

#include <sstream>
#include <stdexcept>

namespace kelpa::demo {

uint8_t NoteByte(const std::string& name) {
    static const char* const kNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
    if (name.size() == 3 && name[2] >= '0' && name[2] <= '9') {
        for (int semitone = 0; semitone < 12; ++semitone) {
            if (name.compare(0, 2, kNames[semitone]) == 0) return static_cast<uint8_t>((name[2] - '0') << 4 | semitone);
        }
    }
    throw std::invalid_argument("not a note name: " + name);
}

Sheet::Sheet(int rows, int channels)
    : m_rows(rows), m_channels(channels), m_entries(static_cast<size_t>(rows * channels)) {}

Sheet::Entry& Sheet::At(int channel, int row) {
    if (channel < 0 || channel >= m_channels || row < 0 || row >= m_rows) throw std::out_of_range("outside the sheet");
    return m_entries[static_cast<size_t>(row * m_channels + channel)];
}

void Sheet::Line(int channel, int row, const std::string& tokens, uint8_t instrument,
                 const std::vector<uint8_t>& volumes) {
    std::istringstream in(tokens);
    size_t written = 0;
    for (std::string token; in >> token; ++row) {
        if (token == "...") continue;
        const int volume = volumes.empty() ? -1 : volumes[written % volumes.size()];
        Note(channel, row, NoteByte(token), instrument, volume);
        ++written;
    }
}

void Sheet::Note(int channel, int row, uint8_t note, uint8_t instrument, int volume) {
    Entry& entry = At(channel, row);
    entry.note = note;
    entry.instrument = instrument;
    if (volume >= 0) entry.volume = volume;
}

void Sheet::Volume(int channel, int row, uint8_t volume) {
    At(channel, row).volume = volume;
}

void Sheet::Effect(int channel, int row, char letter, uint8_t parameter, int count) {
    for (int i = 0; i < count; ++i) {
        Entry& entry = At(channel, row + i);
        entry.effect = letter - 'A' + 1;
        entry.parameter = parameter;
    }
}

void Sheet::Echo(int from, int to, int delay, int percent) {
    for (int row = m_rows - 1 - delay; row >= 0; --row) {
        Entry entry = At(from, row);
        if (entry.volume >= 0) entry.volume = entry.volume * percent / 100;
        At(to, row + delay) = entry;
    }
}

S3MPattern Sheet::Pattern() const {
    S3MPattern pattern;
    for (int row = 0; row < m_rows; ++row) {
        for (int channel = 0; channel < m_channels; ++channel) {
            const Entry& entry = m_entries[static_cast<size_t>(row * m_channels + channel)];
            Cell cell(channel);
            bool used = false;
            if (entry.note >= 0) {
                cell.Note(static_cast<uint8_t>(entry.note)).Instrument(static_cast<uint8_t>(entry.instrument));
                used = true;
            }
            if (entry.volume >= 0) {
                cell.Volume(static_cast<uint8_t>(entry.volume));
                used = true;
            }
            if (entry.effect) {
                cell.Effect(entry.effect, static_cast<uint8_t>(entry.parameter));
                used = true;
            }
            if (used) pattern.At(row, cell);
        }
    }
    return pattern;
}

}  // namespace kelpa::demo

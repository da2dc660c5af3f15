#include "cli/wav_writer.h"

#include <cerrno>
#include <cstring>

namespace {

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

}  // namespace

std::vector<uint8_t> WavHeader(const WavFormat& format, uint32_t dataBytes) {
    const uint16_t frameBytes = static_cast<uint16_t>(format.channels * format.bitsPerSample / 8);
    std::vector<uint8_t> header;
    header.reserve(kWavHeaderBytes);
    PutTag(header, "RIFF");
    Put32(header, dataBytes == kWavUnknownSize ? kWavUnknownSize : dataBytes + 36);
    PutTag(header, "WAVE");
    PutTag(header, "fmt ");
    Put32(header, 16);
    Put16(header, 1);  // integer PCM
    Put16(header, format.channels);
    Put32(header, format.rate);
    Put32(header, format.rate * frameBytes);
    Put16(header, frameBytes);
    Put16(header, format.bitsPerSample);
    PutTag(header, "data");
    Put32(header, dataBytes);
    return header;
}

bool WavWriter::Open(const std::string& path, const WavFormat& format) {
    m_format = format;
    m_dataBytes = 0;
    if (!m_output.Open(path)) {
        m_error = m_output.Error();
        return false;
    }
    m_file = m_output.Stream();
    const std::vector<uint8_t> header = WavHeader(format, kWavUnknownSize);
    if (std::fwrite(header.data(), 1, header.size(), m_file) != header.size()) return Fail();
    return true;
}

bool WavWriter::Write(const uint8_t* bytes, size_t size) {
    if (std::fwrite(bytes, 1, size, m_file) != size) return Fail();
    m_dataBytes += size;
    return true;
}

bool WavWriter::Finish() {
    if (std::fflush(m_file) != 0) return Fail();
    // Only a file that can seek back gets its sizes; a pipe was told "unknown" up front.
    if (std::fseek(m_file, 0, SEEK_SET) == 0) {
        const std::vector<uint8_t> header = WavHeader(m_format, static_cast<uint32_t>(m_dataBytes));
        if (std::fwrite(header.data(), 1, header.size(), m_file) != header.size()) return Fail();
    }
    m_file = nullptr;
    if (!m_output.Commit()) {
        m_error = m_output.Error();
        return false;
    }
    return true;
}

void WavWriter::Discard() {
    m_file = nullptr;
    m_output.Abandon();
}

bool WavWriter::Fail() {
    m_error = std::strerror(errno);
    return false;
}

// Writing PCM blocks into a WAV file, or onto standard output.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/output_file.h"

struct WavFormat {
    uint16_t channels;       // 1 or 2
    uint16_t bitsPerSample;  // 8 (unsigned) or 16 (signed little-endian)
    uint32_t rate;
};

constexpr size_t kWavHeaderBytes = 44;
// The size fields of a stream whose length is not known while its header is written.
constexpr uint32_t kWavUnknownSize = 0xFFFFFFFFu;

// The 44-byte RIFF header of a PCM file holding `dataBytes` bytes of samples.
std::vector<uint8_t> WavHeader(const WavFormat& format, uint32_t dataBytes);

class WavWriter {
public:
    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Opens the output ("-" for standard output; see OutputFile for what happens to a file
    // already there) and writes the header. False on failure, with Error() saying why.
    bool Open(const std::string& path, const WavFormat& format);
    bool Write(const uint8_t* bytes, size_t size);
    // Sets the header's sizes when the output can seek (a pipe keeps the unknown sizes),
    // then closes the output; a file takes its place only now.
    bool Finish();
    // Closes the output and drops what this writer created; a file that was there
    // before stays as it was.
    void Discard();

    uint64_t DataBytes() const { return m_dataBytes; }
    const std::string& Error() const { return m_error; }

private:
    bool Fail();

    OutputFile m_output;
    std::FILE* m_file = nullptr;
    WavFormat m_format{};
    uint64_t m_dataBytes = 0;
    std::string m_error;
};

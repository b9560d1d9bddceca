/*
 * Builds the whole WAV image in memory, a 44-byte header followed by the samples, and writes it
 * with one call. The Put helpers emit the low byte first whatever the host's byte order, as RIFF
 * requires.
 */
#include "Wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace soundgen {

namespace {
void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xff));
}
void Put16(std::string& out, uint16_t v) {
    out.push_back(char(v & 0xff));
    out.push_back(char(v >> 8));
}
} // namespace

bool WriteWav(const std::string& path, const Buffer& b, std::string* error) {
    const uint32_t dataBytes = uint32_t(b.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF size leaves out its own 8-byte prefix, so 44 header bytes count as 36.
    Put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, 1); // mono
    Put32(out, SAMPLE_RATE);
    Put32(out, SAMPLE_RATE * 2);
    Put16(out, 2);
    Put16(out, 16);
    out += "data";
    Put32(out, dataBytes);
    for (float s : b) {
        // Clamping first keeps the product within ±32767, so narrowing to int16_t can't wrap; -1
        // becomes -32767.
        long v = std::lround(std::clamp(s, -1.f, 1.f) * 32767.f);
        Put16(out, uint16_t(int16_t(v)));
    }
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f.write(out.data(), std::streamsize(out.size()))) {
        if (error) *error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace soundgen

#include "engine/audio/AudioClip.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

std::map<std::string, std::shared_ptr<AudioClip>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> cache;
    return cache;
}
} // namespace

bool DecodeWav(const uint8_t* d, size_t size, AudioClip& out, std::string& error) {
    if (size < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    const uint8_t* fmt = nullptr;
    const uint8_t* data = nullptr;
    size_t fmtSize = 0, dataSize = 0;
    for (size_t pos = 12; pos + 8 <= size;) {
        size_t len = U32(d + pos + 4), body = pos + 8;
        size_t avail = std::min(len, size - body);
        if (std::memcmp(d + pos, "fmt ", 4) == 0) {
            fmt = d + body;
            fmtSize = avail;
        } else if (std::memcmp(d + pos, "data", 4) == 0) {
            data = d + body;
            dataSize = avail; // a writer that never fixed the size up: take what is there
        }
        if (len > size - body) break;
        pos = body + len + (len & 1); // chunks are padded to even sizes
    }
    if (!fmt || fmtSize < 16) {
        error = "no format chunk";
        return false;
    }
    uint16_t format = U16(fmt), channels = U16(fmt + 2), bits = U16(fmt + 14);
    if (format == WAVE_FORMAT_EXTENSIBLE && fmtSize >= 26) format = U16(fmt + 24);
    if (format != WAVE_FORMAT_PCM) {
        error = "unsupported sample format " + std::to_string(format) + " (only integer PCM)";
        return false;
    }
    if (channels != 1 && channels != 2) {
        error = "unsupported channel count " + std::to_string(channels);
        return false;
    }
    if (bits != 16 && bits != 8) {
        error = "unsupported sample size " + std::to_string(bits) + " bits (8 or 16)";
        return false;
    }
    if (!data) {
        error = "no data chunk";
        return false;
    }
    out.channels = channels;
    out.frequency = int(U32(fmt + 4));
    if (out.frequency <= 0) {
        error = "bad sample rate";
        return false;
    }
    size_t frameBytes = size_t(channels) * (bits / 8u);
    size_t n = dataSize / frameBytes * channels;
    out.samples.resize(n);
    for (size_t i = 0; i < n; ++i)
        out.samples[i] = bits == 16 ? int16_t(U16(data + i * 2)) : int16_t((int(data[i]) - 128) << 8);
    return true;
}

bool DecodeOggVorbis(const uint8_t* d, size_t size, AudioClip& out, std::string& error) {
    int channels = 0, rate = 0;
    short* pcm = nullptr;
    int frames = stb_vorbis_decode_memory(d, int(size), &channels, &rate, &pcm);
    if (frames < 0 || !pcm) {
        error = "not a readable Ogg Vorbis stream";
        return false;
    }
    if (channels != 1 && channels != 2) {
        std::free(pcm);
        error = "unsupported channel count " + std::to_string(channels);
        return false;
    }
    out.channels = channels;
    out.frequency = rate;
    out.samples.assign(pcm, pcm + size_t(frames) * size_t(channels));
    std::free(pcm);
    return true;
}

std::shared_ptr<AudioClip> AudioClip::Decode(const std::vector<uint8_t>& bytes, std::string_view ext,
                                             std::string* error) {
    auto clip = std::make_shared<AudioClip>();
    std::string err;
    bool ok = ext == ".ogg" ? DecodeOggVorbis(bytes.data(), bytes.size(), *clip, err)
                            : DecodeWav(bytes.data(), bytes.size(), *clip, err);
    if (!ok) {
        if (error) *error = err;
        return nullptr;
    }
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(std::string_view path) {
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::shared_ptr<AudioClip> clip;
    auto file = Resources::FindFile(path, {".wav", ".ogg"});
    if (!file) {
        Debug::LogError("[Audio] clip '" + std::string(path) +
                        "' not found (.wav or .ogg under the content roots)");
    } else {
        std::ifstream in(*file, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        std::string error;
        clip = in || in.eof() ? Decode(bytes, file->extension().string(), &error) : nullptr;
        if (!clip) {
            Debug::LogError("[Audio] cannot decode " + file->string() + ": " +
                            (error.empty() ? "unreadable" : error));
        } else {
            clip->path = std::string(path);
            size_t slash = clip->path.find_last_of('/');
            clip->name = slash == std::string::npos ? clip->path : clip->path.substr(slash + 1);
        }
    }
    cache.emplace(std::string(path), clip);
    return clip;
}

void AudioClip::ClearCache() {
    Cache().clear();
}

} // namespace engine

#pragma once
// Audio clips: 16-bit PCM samples decoded from WAV (PCM 8 or 16 bit, mono or stereo) or
// Ogg Vorbis, loaded by resource path and cached.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
public:
    std::string name;             // the last part of the path ("Punch1")
    std::string path;             // resource path, or the file for clips made from bytes
    int channels = 1;             // 1 or 2
    int frequency = 0;            // samples per second
    std::vector<int16_t> samples; // interleaved

    int frameCount() const { return channels > 0 ? int(samples.size()) / channels : 0; }
    float length() const { return frequency > 0 ? float(frameCount()) / float(frequency) : 0.f; }

    // "Sounds/Effects/Punch1" -> the first of Punch1.wav, Punch1.ogg under the content roots.
    // Cached; a missing or undecodable clip is reported once (with its path) and gives null.
    static std::shared_ptr<AudioClip> Load(std::string_view resourcePath);
    static void ClearCache();
    // Decodes a whole file in memory by its extension (".wav" or ".ogg"); null and `error`
    // set when it cannot.
    static std::shared_ptr<AudioClip> Decode(const std::vector<uint8_t>& bytes, std::string_view extension,
                                             std::string* error);
};

// The two decoders, for tests and tools.
bool DecodeWav(const uint8_t* data, size_t size, AudioClip& out, std::string& error);
bool DecodeOggVorbis(const uint8_t* data, size_t size, AudioClip& out, std::string& error);

} // namespace engine

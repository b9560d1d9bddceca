#pragma once
// 16-bit PCM mono WAV output.
#include <string>

#include "Synth.h"

namespace soundgen {

// Writes `b` (samples in [-1, 1], clamped) as a RIFF/WAVE file; false with `error` set.
bool WriteWav(const std::string& path, const Buffer& b, std::string* error);

} // namespace soundgen

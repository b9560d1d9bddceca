#pragma once
// The frame services' calls into the phone services stand-ins (haptics, translation), in
// one place so the managers stay free of platform details.
#include <string>

namespace Morvane {

enum class HapticPreset;

class PlatformBridge {
public:
    static void PlayHaptic(HapticPreset preset);
    static int LanguageCount();
    static std::string CurrentLanguage();
    // Switches to the next loaded language (wrapping around) and stores the choice.
    static void NextLanguage();
};

} // namespace Morvane

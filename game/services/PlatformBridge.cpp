/*
 * Writes each haptic preset's name to the log and reports a fixed set of one language, "EN".
 */
#include "game/services/PlatformBridge.h"

#include "engine/core/Log.h"
#include "game/services/VibrationManager.h"

namespace Morvane {

void PlatformBridge::PlayHaptic(HapticPreset preset) {
    engine::Debug::Log(std::string("[Haptics] ") + HapticPresetName(preset));
}
int PlatformBridge::LanguageCount() { return 1; }
std::string PlatformBridge::CurrentLanguage() { return "EN"; }
void PlatformBridge::NextLanguage() {}

} // namespace Morvane

#include "game/services/MvTranslatedText.h"

#include "engine/platform/Services.h"
#include "engine/ui/Text.h"

namespace Morvane {

void MvTranslatedText::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("key", key);
}

void MvTranslatedText::Start() {
    MVBehaviour::Start();
    engine::Services::Translation().onLanguageChanged.AddListener(this, [this](const std::string&) { Refresh(); });
    Refresh();
}

void MvTranslatedText::OnDestroyNotQuitting() {
    // The service outlives the scene; a bound listener would only be skipped, this drops it.
    engine::Services::Translation().onLanguageChanged.RemoveListeners(this);
}

void MvTranslatedText::Refresh() {
    if (key.empty()) return;
    if (auto* text = gameObject()->GetComponent<engine::Text>()) text->text = engine::Services::Translation().Translate(key);
}

} // namespace Morvane

#include "game/services/MvTranslatedText.h"

#include "engine/platform/Services.h"
#include "engine/ui/Text.h"

namespace Morvane {

void MvTranslatedText::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("key", key);
    v.Field("args", args);
}

void MvTranslatedText::Show(engine::Text* text, const std::string& key, std::vector<std::string> args) {
    if (!text) return;
    auto* translated = text->gameObject()->GetComponent<MvTranslatedText>();
    if (!translated) translated = text->gameObject()->AddComponent<MvTranslatedText>();
    translated->key = key;
    translated->args = std::move(args);
    translated->Refresh();
}

void MvTranslatedText::Start() {
    MVBehaviour::Start();
    engine::Services::Translation().onLanguageChanged.AddListener(this,
                                                                  [this](const std::string&) { Refresh(); });
    Refresh();
}

void MvTranslatedText::OnDestroyNotQuitting() {
    // The service outlives the scene; a bound listener would only be skipped, this drops it.
    engine::Services::Translation().onLanguageChanged.RemoveListeners(this);
}

void MvTranslatedText::Refresh() {
    engine::TranslationService& translation = engine::Services::Translation();
    // Without any language loaded the template's own text stays; a key missing from the
    // loaded languages is reported by the service and shows the key.
    if (key.empty() || translation.LanguageCount() == 0) return;
    if (auto* text = gameObject()->GetComponent<engine::Text>())
        text->text = translation.Translate(key, args);
}

} // namespace Morvane

#pragma once
// MvTranslatedText: a text shown in the user's language. It writes the translation of its
// key into the Text beside it at start and again whenever the language changes. A pattern
// ("LEVEL": "Level {0}") gets its values from `args`, set in the template or by code.
#include <string>
#include <vector>

#include "game/frame/MVBehaviour.h"

namespace engine {
class Text;
}

namespace Morvane {

class MvTranslatedText : public MVBehaviour {
public:
    DINO_COMPONENT(MvTranslatedText, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    std::string key;
    std::vector<std::string> args;

    // Shows `key` (with `args`) on `text`, now and after every change of language.
    static void Show(engine::Text* text, const std::string& key, std::vector<std::string> args = {});

    void Start() override;
    void OnDestroyNotQuitting() override;
    void Refresh();
};

} // namespace Morvane

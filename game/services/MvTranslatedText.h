#pragma once
// MvTranslatedText: a text shown in the user's language. It writes the translation of its
// key into the Text beside it at start and again whenever the language changes.
#include <string>

#include "game/frame/MVBehaviour.h"

namespace Morvane {

class MvTranslatedText : public MVBehaviour {
public:
    DINO_COMPONENT(MvTranslatedText, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    std::string key;

    void Start() override;
    void OnDestroyNotQuitting() override;
    void Refresh();
};

} // namespace Morvane

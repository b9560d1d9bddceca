#pragma once
// IconPart: one part's icon in an icon row of the assembly screen, with its lock overlay and
// the button that unlocks the part with a rewarded placement.
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class UICustomisation;

class IconPart : public MVBehaviour {
public:
    DINO_COMPONENT(IconPart, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    void Start() override;
    // The unlock button only takes presses while a rewarded placement is ready.
    void Update() override;

    void SetIcon(const engine::AssetPath& sprite, int key, bool isLocked);
    void SetButtonUnlock();
    int Key() const { return _key; }
    engine::GameObject* unlockUI() const { return _unlockUI.get(); }

private:
    engine::Ref<engine::Image> _img;
    engine::Ref<engine::GameObject> _unlockUI;
    engine::Ref<engine::Button> _bUnlock;
    engine::Ref<UICustomisation> _uiCustom;
    int _key = 0;
};

} // namespace Morvane

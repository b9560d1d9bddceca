/*
 * Shows one part's picture and lock state, and passes its key to the enclosing UICustomisation
 * once a rewarded placement pays out. SetIcon stores the key and rewires the button, and the
 * handler reads the key when the reward arrives.
 */
#include "game/customisation/IconPart.h"

#include "game/customisation/UICustomisation.h"
#include "game/services/GameServices.h"

namespace Morvane {

void IconPart::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("_img", _img);
    v.Field("_unlockUI", _unlockUI);
    v.Field("_bUnlock", _bUnlock);
    v.Field("_uiCustom", _uiCustom);
    v.Field("_key", _key);
}

void IconPart::Start() {
    MVBehaviour::Start();
    _uiCustom = gameObject()->GetComponentInParent<UICustomisation>();
}

void IconPart::Update() {
    MVBehaviour::Update();
    if (_bUnlock) _bUnlock->interactable = services::IsRewardBasedVideo();
}

void IconPart::SetIcon(const engine::AssetPath& sprite, int key, bool isLocked) {
    if (_img) _img->sprite = sprite;
    _key = key;
    if (_unlockUI) _unlockUI->SetActive(isLocked);
    SetButtonUnlock();
}

void IconPart::SetButtonUnlock() {
    if (!_bUnlock) return;
    // SetIcon can run repeatedly on one icon; without this, a single press would start a placement
    // for each earlier call.
    _bUnlock->onClick.RemoveAllListeners();
    _bUnlock->onClick.AddListener(this, [this] {
        // The placement ends later, possibly after the icon is gone, so the callback holds a Ref
        // and tests it.
        engine::Ref<IconPart> self = this;
        services::ShowRewarded([self](bool rewarded) {
            if (!rewarded || !self) return;
            UICustomisation* screen = self->_uiCustom
                                          ? self->_uiCustom.get()
                                          : self->gameObject()->GetComponentInParent<UICustomisation>();
            if (screen) screen->UnlockPart(self->_key);
            if (self->_unlockUI) self->_unlockUI->SetActive(false);
        });
    });
}

} // namespace Morvane

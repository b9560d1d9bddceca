/*
 * Builds and refreshes the text field for a keyboard request out of ordinary world objects. Show
 * is the entry point: it calls Build for a new request or when the old objects are gone, then
 * rewrites the label from the request's current text. The buttons do not touch the field; they
 * finish the request, and the field goes away when Show is next called with null. References to
 * the objects are checked before use, because the world may destroy them first.
 */
#include "engine/input/KeyboardField.h"

#include "engine/core/World.h"
#include "engine/input/Keyboard.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {
RectTransform* Rect(World& w, const char* name, Transform* parent, Vec2 anchor, Vec2 size, Vec2 pos) {
    GameObject* go = w.CreateGameObject(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->sizeDelta = size;
    rt->anchoredPosition = pos;
    return rt;
}

Text* Label(World& w, Transform* parent, const char* text, int size, Color color) {
    GameObject* go = w.CreateGameObject("Label", parent);
    go->AddComponent<RectTransform>()->Stretch();
    auto* t = go->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->alignment = TextAnchor::MiddleCenter;
    t->raycastTarget = false;
    return t;
}

Button* MakeButton(World& w, const char* name, Transform* parent, Vec2 pos, const char* label, Color color) {
    RectTransform* rt = Rect(w, name, parent, {0.5f, 0}, {300, 110}, pos);
    auto* img = rt->gameObject()->AddComponent<Image>();
    img->shape = UiShape::RoundedRect;
    img->color = color;
    Label(w, rt->transform(), label, 48, Color::White());
    return rt->gameObject()->AddComponent<Button>();
}

// Does nothing once the request is gone, so a late click on a button is harmless.
template <class F> void Finish(std::weak_ptr<TouchScreenKeyboard> k, F status) {
    if (auto kb = k.lock()) kb->Finish(status);
}
} // namespace

KeyboardField::~KeyboardField() {
    // Both the objects and the world may already be gone when the field is destroyed.
    if (Object* root = _root.GetObject())
        if (World* w = World::Current()) w->Destroy(root);
}

GameObject* KeyboardField::root() const {
    // The cast holds because Build stores nothing but a GameObject in _root.
    return static_cast<GameObject*>(_root.GetObject());
}

void KeyboardField::Build() {
    World* w = World::Current();
    if (!w) return;
    // The click handlers capture this weak copy instead of the field, so they neither keep the
    // request alive nor depend on the field's lifetime.
    auto weak = _keyboard;
    GameObject* root = w->CreateGameObject("KeyboardField");
    root->dontDestroyOnLoad = true;
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = SORTING_ORDER;
    canvas->matchWidthOrHeight = 1;
    root->AddComponent<RectTransform>();
    // The dimmed screen: a tap beside the field takes the focus away.
    GameObject* dim = w->CreateGameObject("Dim", root->transform());
    dim->AddComponent<RectTransform>()->Stretch();
    dim->AddComponent<Image>()->color = Color(0, 0, 0, 0.55f);
    auto* away = dim->AddComponent<Button>();
    // Pressing the backdrop must not change its shade as a button's would.
    away->pressedColor = away->normalColor;
    away->onClick.AddListener([weak] { Finish(weak, TouchScreenKeyboard::Status::LostFocus); });
    RectTransform* panel = Rect(*w, "Panel", root->transform(), {0.5f, 0.7f}, {1150, 420}, {0, 0});
    auto* bg = panel->gameObject()->AddComponent<Image>();
    bg->shape = UiShape::RoundedRect;
    bg->color = Color(0.95f, 0.95f, 0.97f, 1);
    panel->gameObject()->AddComponent<Button>()->pressedColor = Color::White(); // swallows taps
    RectTransform* box = Rect(*w, "Text", panel->transform(), {0.5f, 1}, {1070, 200}, {0, -130});
    Text* text = Label(*w, box->transform(), "", 56, Color(0.1f, 0.1f, 0.1f, 1));
    text->alignment = TextAnchor::MiddleLeft;
    MakeButton(*w, "Cancel", panel->transform(), {-200, 85}, "Cancel", Color(0.55f, 0.55f, 0.6f, 1))
        ->onClick.AddListener([weak] { Finish(weak, TouchScreenKeyboard::Status::Canceled); });
    MakeButton(*w, "OK", panel->transform(), {200, 85}, "OK", Color(0.2f, 0.55f, 0.95f, 1))
        ->onClick.AddListener([weak] { Finish(weak, TouchScreenKeyboard::Status::Done); });
    // Without a world Build returns before this point, _root stays dead and the next Show tries
    // again.
    _root.SetObject(root);
    _text.SetObject(text);
}

void KeyboardField::Show(const std::shared_ptr<TouchScreenKeyboard>& k) {
    if (!k) {
        if (Object* root = _root.GetObject())
            if (World* w = World::Current()) w->Destroy(root);
        // Clearing the reference makes the next Show build afresh, even for the same request.
        _root = {};
        return;
    }
    // A new request needs new objects because the old buttons are bound to the old one. The second
    // test covers a root destroyed from outside.
    if (_keyboard.lock() != k || !_root.IsAlive()) {
        if (Object* root = _root.GetObject())
            if (World* w = World::Current()) w->Destroy(root);
        // Must precede Build, which hands this pointer to the buttons.
        _keyboard = k;
        Build();
    }
    auto* text = static_cast<Text*>(_text.GetObject());
    // There is no label when Build found no world.
    if (!text) return;
    bool empty = k->text().empty();
    // Stars are counted on the decoded text, not on its bytes, so "é" shows one star and not two.
    std::string shown = k->secure() ? std::string(DecodeUtf8(k->text()).size(), '*') : k->text();
    // The bar stands for the caret: "abc" shows as "abc|", or "***|" when secure. An empty text
    // shows the placeholder, unmasked and without a caret.
    text->text = empty ? k->placeholder() : shown + "|";
    text->color = empty ? Color(0.55f, 0.55f, 0.55f, 1) : Color(0.1f, 0.1f, 0.1f, 1);
}

} // namespace engine

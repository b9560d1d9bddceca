#pragma once
// The on-screen text field shown while a keyboard request is visible: a dimmed screen, a
// panel with the text (or its placeholder), and OK and Cancel buttons. Built from ordinary
// UI objects on a canvas above every other, so it draws and takes pointers like the rest.
#include <memory>

#include "engine/core/Ref.h"

namespace engine {

class GameObject;
class Text;
class TouchScreenKeyboard;

class KeyboardField {
public:
    // Sorting order of the field's canvas: above the game's screens.
    static constexpr int SORTING_ORDER = 30000;
    KeyboardField() = default;
    ~KeyboardField();
    KeyboardField(const KeyboardField&) = delete;
    KeyboardField& operator=(const KeyboardField&) = delete;

    // Shows (or refreshes) the field for a request; null hides it.
    void Show(const std::shared_ptr<TouchScreenKeyboard>& keyboard);
    GameObject* root() const;

private:
    void Build();
    std::weak_ptr<TouchScreenKeyboard> _keyboard;
    RefBase _root;
    RefBase _text;
};

} // namespace engine

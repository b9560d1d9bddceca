#pragma once
// Input: SDL touches, the mouse and the keyboard, plus pointers injected by the driver, the
// bot and tests, all through one queue that the input subsystem works off at the start of
// each frame (its PreFrame), so that a touch, the gesture it drives and the game's reaction
// happen in the frame the event arrived.
//
// Pointers are in screen pixels, origin bottom-left, y up. The mouse is finger 0; touches
// take the lowest free finger number. A pointer that goes down on a widget belongs to the UI
// for its whole life; any other feeds the pan gestures.
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/World.h"

union SDL_Event;

namespace engine {

class UiSystem;
class PanGesture;
class TouchScreenKeyboard;
class KeyboardField;

enum class PointerPhase { Began, Moved, Ended, Canceled };

// The keys the game and the desktop controls use; the values are SDL keycodes, and any
// other SDL keycode works too through the int overloads.
enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    A = 'a',
    D = 'd',
    S = 's',
    T = 't',
    W = 'w',
    Right = (1 << 30) | 79,
    Left = (1 << 30) | 80,
    Down = (1 << 30) | 81,
    Up = (1 << 30) | 82,
    LeftShift = (1 << 30) | 225,
    RightShift = (1 << 30) | 229,
};

struct Pointer {
    int finger = 0;
    Vec2 position{0, 0};
    Vec2 startPosition{0, 0};
    bool onUi = false; // taken by the UI when it went down
};

class InputSystem final : public Subsystem {
public:
    // Without a UI system every pointer feeds the gestures.
    explicit InputSystem(UiSystem* ui = nullptr);
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;
    static InputSystem* Current();
    void SetUi(UiSystem* ui) { _ui = ui; }

    // Queues an SDL event (window coordinates are converted to screen pixels).
    void HandleSdlEvent(const SDL_Event& e);
    void QueuePointer(PointerPhase phase, Vec2 screenPos, int finger);
    void QueueKey(int keycode, bool down);
    void QueueText(const std::string& utf8);
    // Mouse wheel notches, applied at the mouse position.
    void QueueWheel(Vec2 notches);

    void PreFrame() override { ProcessQueue(); }
    // Works the queue off now (PreFrame does this).
    void ProcessQueue();

    bool GetKey(int keycode) const { return _held.count(keycode) > 0; }
    bool GetKeyDown(int keycode) const { return _down.count(keycode) > 0; }
    bool GetKeyUp(int keycode) const { return _up.count(keycode) > 0; }
    const std::vector<Pointer>& pointers() const { return _pointers; }
    const Pointer* FindPointer(int finger) const;
    Vec2 mousePosition() const { return _mouse; }

    // Gestures see the pointers that the UI did not take. A gesture removes itself when it
    // is destroyed.
    void AddGesture(PanGesture* g);
    void RemoveGesture(PanGesture* g);

private:
    struct PointerEvent {
        PointerPhase phase;
        Vec2 pos;
        int finger;
    };
    struct KeyEvent {
        int keycode;
        bool down;
    };
    struct TextEvent {
        std::string text;
    };
    struct FocusLost {};
    struct WheelEvent {
        Vec2 notches;
    };
    struct MouseMoved {
        Vec2 pos;
    };
    using Queued = std::variant<PointerEvent, KeyEvent, TextEvent, FocusLost, WheelEvent, MouseMoved>;

    void Apply(const PointerEvent& e);
    void Apply(const KeyEvent& e);
    void Apply(const TextEvent& e);
    void Apply(const FocusLost&);
    void Apply(const WheelEvent& e);
    void Apply(const MouseMoved& e) { _mouse = e.pos; }
    void UpdateKeyboardField();
    int FingerForTouch(long long touchFinger, bool create);
    Vec2 FromWindow(float x, float y, unsigned windowId) const;

    UiSystem* _ui;
    std::vector<Queued> _queue;
    std::vector<Pointer> _pointers;
    std::set<int> _held, _down, _up;
    std::vector<PanGesture*> _gestures;
    std::vector<std::pair<long long, int>> _touchFingers; // SDL finger id -> finger number
    Vec2 _mouse{0, 0};
    std::unique_ptr<KeyboardField> _field;
    InputSystem* _previous = nullptr;
};

// The static face of the current input system (calls do nothing without one).
class Input {
public:
    // A pointer from the driver, the bot or a test, in screen pixels (y up).
    static void InjectPointer(PointerPhase phase, float x, float y, int finger = 0);
    static void InjectKey(KeyCode key, bool down);
    static void InjectText(const std::string& utf8);
    static bool GetKey(KeyCode key) { return GetKey(int(key)); }
    static bool GetKeyDown(KeyCode key) { return GetKeyDown(int(key)); }
    static bool GetKeyUp(KeyCode key) { return GetKeyUp(int(key)); }
    // By SDL keycode (SDLK_...).
    static bool GetKey(int keycode);
    static bool GetKeyDown(int keycode);
    static bool GetKeyUp(int keycode);
    static int touchCount();
    static Vec2 mousePosition();
    // Registers with the current input system, or with the next one made.
    static void AddGesture(PanGesture* g);
};

} // namespace engine

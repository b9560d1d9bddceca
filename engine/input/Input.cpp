/*
 * Collects pointer, key, text and wheel events in one queue and turns them into pollable state and
 * into calls on the UI, the gestures and the visible keyboard request. The Queue methods just
 * append; ProcessQueue drops the previous frame's key edges, resets the gestures and then applies
 * the events in arrival order. Whether a pointer belongs to the UI or to the gestures is settled
 * when it goes down and kept until it is lifted or canceled. The static Input calls go to the
 * current system, a slot that the constructor takes over and the destructor hands back.
 */
#include "engine/input/Input.h"

#include <algorithm>

#include "engine/input/Keyboard.h"
#include "engine/input/KeyboardField.h"
#include "engine/input/PanGesture.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
InputSystem*& CurrentSlot() {
    static InputSystem* current = nullptr;
    return current;
}
} // namespace

// Gestures registered while no input system exists wait here for the next one.
std::vector<PanGesture*>& PendingGestures() {
    // A function-local static exists from its first use, so a gesture can register before this
    // file's globals would be ready.
    static std::vector<PanGesture*> pending;
    return pending;
}

InputSystem::InputSystem(UiSystem* ui) : _ui(ui) {
    _previous = CurrentSlot();
    CurrentSlot() = this;
    std::vector<PanGesture*> pending;
    // AddGesture erases from the pending list, so the loop walks a swapped-out copy; iterating the
    // list itself would invalidate the iterators.
    pending.swap(PendingGestures());
    for (PanGesture* g : pending)
        AddGesture(g);
}

InputSystem::~InputSystem() {
    // Gestures outlive the system: they go back to waiting for the next one. The owner is cleared
    // so that a gesture destroyed later does not call into this dead object.
    for (PanGesture* g : _gestures) {
        g->_owner = nullptr;
        PendingGestures().push_back(g);
    }
    if (CurrentSlot() == this) CurrentSlot() = _previous;
}

InputSystem* InputSystem::Current() {
    return CurrentSlot();
}

void InputSystem::QueuePointer(PointerPhase phase, Vec2 pos, int finger) {
    _queue.emplace_back(PointerEvent{phase, pos, finger});
}
void InputSystem::QueueKey(int keycode, bool down) {
    _queue.emplace_back(KeyEvent{keycode, down});
}
void InputSystem::QueueText(const std::string& utf8) {
    _queue.emplace_back(TextEvent{utf8});
}

void InputSystem::ProcessQueue() {
    // Down and up edges last for one frame. A key pressed and released within one queue reads true
    // for both GetKeyDown and GetKeyUp, and false for GetKey.
    _down.clear();
    _up.clear();
    for (PanGesture* g : _gestures)
        g->Reset();
    // Events queued by the handlers run next frame.
    std::vector<Queued> queue;
    queue.swap(_queue);
    for (const Queued& q : queue)
        std::visit([this](const auto& e) { Apply(e); }, q);
    // Runs last so that the field shows the text typed in this frame and disappears in the frame
    // its request ends.
    UpdateKeyboardField();
}

// The result points into the vector and is valid only until a pointer is added or removed.
const Pointer* InputSystem::FindPointer(int finger) const {
    for (const Pointer& p : _pointers)
        if (p.finger == finger) return &p;
    return nullptr;
}

void InputSystem::Apply(const PointerEvent& e) {
    // Done before the lookup, so finger 0 moves the mouse position even when no button is down.
    if (e.finger == 0) _mouse = e.pos;
    auto it = std::find_if(_pointers.begin(), _pointers.end(),
                           [&](const Pointer& p) { return p.finger == e.finger; });
    // Handlers may add or remove gestures: call only those still registered.
    std::vector<PanGesture*> gestures = _gestures;
    auto live = [this](PanGesture* g) {
        return std::find(_gestures.begin(), _gestures.end(), g) != _gestures.end();
    };
    if (e.phase == PointerPhase::Began) {
        // A second press without a release first cancels the old one, so a finger has at most one
        // entry. This erases from _pointers, and `it` must not be used afterwards.
        if (it != _pointers.end()) Apply(PointerEvent{PointerPhase::Canceled, it->position, e.finger});
        Pointer p{e.finger, e.pos, e.pos, _ui && _ui->PointerDown(e.finger, e.pos)};
        _pointers.push_back(p);
        if (!p.onUi)
            for (PanGesture* g : gestures)
                if (live(g)) g->PointerDown(e.finger, e.pos);
        return;
    }
    if (it == _pointers.end()) return; // a move or release of a pointer that never went down
    // Works on a copy because the entry is erased before the handlers run on a release; they then
    // no longer find this finger among the pointers.
    Pointer p = *it;
    p.position = e.pos;
    if (e.phase == PointerPhase::Moved) {
        *it = p;
        if (p.onUi)
            _ui->PointerMove(e.finger, e.pos);
        else
            for (PanGesture* g : gestures)
                if (live(g)) g->PointerMove(e.finger, e.pos);
        return;
    }
    _pointers.erase(it);
    if (p.onUi) {
        if (e.phase == PointerPhase::Ended)
            _ui->PointerUp(e.finger, e.pos);
        else
            _ui->PointerCancel(e.finger);
    } else {
        // Gestures have no separate cancel: a canceled pointer also arrives as PointerUp, so a
        // running pan finishes as Ended.
        for (PanGesture* g : gestures)
            if (live(g)) g->PointerUp(e.finger, e.pos);
    }
}

void InputSystem::Apply(const KeyEvent& e) {
    // While the text field is up, the keyboard types into it and does not steer.
    if (auto k = TouchScreenKeyboard::Visible()) {
        if (!e.down) return;
        if (e.keycode == int(KeyCode::Backspace))
            k->Backspace();
        else if (e.keycode == int(KeyCode::Escape))
            k->Finish(TouchScreenKeyboard::Status::Canceled);
        else if (e.keycode == int(KeyCode::Return)) {
            if (k->multiline())
                k->Type("\n");
            else
                k->Finish(TouchScreenKeyboard::Status::Done);
        }
        return;
    }
    if (e.down) {
        // Key repeats reach this point too. insert reports true only for a key not yet held, so a
        // long press gives a single down edge.
        if (_held.insert(e.keycode).second) _down.insert(e.keycode);
    } else if (_held.erase(e.keycode)) {
        _up.insert(e.keycode);
    }
}

void InputSystem::QueueWheel(Vec2 notches) {
    _queue.emplace_back(WheelEvent{notches});
}

void InputSystem::Apply(const WheelEvent& e) {
    // _mouse is the position as of this place in the queue, since earlier moves have already been
    // applied.
    if (_ui && !TouchScreenKeyboard::Visible()) _ui->Wheel(_mouse, e.notches);
}

void InputSystem::Apply(const TextEvent& e) {
    if (auto k = TouchScreenKeyboard::Visible()) k->Type(e.text);
}

void InputSystem::Apply(const FocusLost&) {
    for (int k : _held)
        _up.insert(k);
    _held.clear();
    // Canceling erases from _pointers, so the loop needs its own copy.
    std::vector<Pointer> pointers = _pointers;
    for (const Pointer& p : pointers)
        Apply(PointerEvent{PointerPhase::Canceled, p.position, p.finger});
    if (auto k = TouchScreenKeyboard::Visible()) k->Finish(TouchScreenKeyboard::Status::LostFocus);
}

void InputSystem::UpdateKeyboardField() {
    auto k = TouchScreenKeyboard::Visible();
    if (k && !_field) _field = std::make_unique<KeyboardField>();
    if (_field) {
        // A null request makes Show destroy the UI objects before the field itself is dropped.
        _field->Show(k);
        if (!k) _field.reset();
    }
}

void InputSystem::AddGesture(PanGesture* g) {
    // Comes before the duplicate check, so a gesture never sits in both the pending list and a
    // system's own.
    if (g) std::erase(PendingGestures(), g);
    if (!g || std::find(_gestures.begin(), _gestures.end(), g) != _gestures.end()) return;
    // A gesture has one owner at a time; leaving it with the old system too would feed it every
    // pointer twice.
    if (g->_owner && g->_owner != this) g->_owner->RemoveGesture(g);
    g->_owner = this;
    _gestures.push_back(g);
}

void InputSystem::RemoveGesture(PanGesture* g) {
    std::erase(_gestures, g);
    if (g && g->_owner == this) g->_owner = nullptr;
}

void Input::InjectPointer(PointerPhase phase, float x, float y, int finger) {
    if (auto* s = InputSystem::Current()) s->QueuePointer(phase, {x, y}, finger);
}
void Input::InjectKey(KeyCode key, bool down) {
    if (auto* s = InputSystem::Current()) s->QueueKey(int(key), down);
}
void Input::InjectText(const std::string& utf8) {
    if (auto* s = InputSystem::Current()) s->QueueText(utf8);
}
bool Input::GetKey(int key) {
    auto* s = InputSystem::Current();
    return s && s->GetKey(key);
}
bool Input::GetKeyDown(int key) {
    auto* s = InputSystem::Current();
    return s && s->GetKeyDown(key);
}
bool Input::GetKeyUp(int key) {
    auto* s = InputSystem::Current();
    return s && s->GetKeyUp(key);
}
int Input::touchCount() {
    auto* s = InputSystem::Current();
    return s ? int(s->pointers().size()) : 0;
}
Vec2 Input::mousePosition() {
    auto* s = InputSystem::Current();
    return s ? s->mousePosition() : Vec2(0);
}
void Input::AddGesture(PanGesture* g) {
    if (auto* s = InputSystem::Current())
        s->AddGesture(g);
    else if (g && std::find(PendingGestures().begin(), PendingGestures().end(), g) == PendingGestures().end())
        PendingGestures().push_back(g);
}

} // namespace engine

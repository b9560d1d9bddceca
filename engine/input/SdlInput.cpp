// SDL events into the input queue. SDL makes mouse events out of touches and (on phones)
// touches out of the mouse; both copies are dropped here so that one finger is one pointer.
#include <SDL.h>

#include "engine/core/Screen.h"
#include "engine/input/Input.h"

namespace engine {

// InjectKey and GetKey cast a KeyCode straight to an SDL keycode, so a value that differs would
// never match a real key. This turns such a mismatch into a build error.
static_assert(int(KeyCode::W) == SDLK_w && int(KeyCode::Up) == SDLK_UP && int(KeyCode::Right) == SDLK_RIGHT &&
              int(KeyCode::Escape) == SDLK_ESCAPE && int(KeyCode::Return) == SDLK_RETURN &&
              int(KeyCode::Backspace) == SDLK_BACKSPACE && int(KeyCode::Space) == SDLK_SPACE &&
              int(KeyCode::LeftShift) == SDLK_LSHIFT && int(KeyCode::RightShift) == SDLK_RSHIFT);

// Scales window points to screen pixels and flips y. With an 800 x 600 window on a 1600 x 1200
// screen, (100, 50) becomes (200, 1200 - 100) = (200, 1100). An unknown window or a zero size
// leaves the scale at 1.
Vec2 InputSystem::FromWindow(float x, float y, unsigned windowId) const {
    float sw = float(Screen::width()), sh = float(Screen::height());
    int ww = 0, wh = 0;
    if (SDL_Window* w = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(w, &ww, &wh);
    // Window points may differ from drawable pixels (high-density screens).
    float kx = ww > 0 ? sw / float(ww) : 1, ky = wh > 0 ? sh / float(wh) : 1;
    return {x * kx, sh - y * ky};
}

int InputSystem::FingerForTouch(long long id, bool create) {
    for (auto& [sdl, finger] : _touchFingers)
        if (sdl == id) return finger;
    if (!create) return -1;
    int finger = 0;
    // Both lists are checked: a touch still in the queue is not among the pointers yet, and a
    // lifted one stays there until its release is applied. With the mouse held as finger 0, the
    // first touch gets 1.
    while (FindPointer(finger) || std::any_of(_touchFingers.begin(), _touchFingers.end(),
                                              [&](const auto& p) { return p.second == finger; }))
        ++finger;
    _touchFingers.emplace_back(id, finger);
    return finger;
}

void InputSystem::HandleSdlEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
        QueuePointer(e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Began : PointerPhase::Ended,
                     FromWindow(float(e.button.x), float(e.button.y), e.button.windowID), 0);
        return;
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
        // A flipped wheel reports its values with the opposite sign; this turns them back.
        float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
        QueueWheel(Vec2(float(e.wheel.x), float(e.wheel.y)) * flip);
        return;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return;
        // Queued for hovering too, so the mouse position stays current with no button down. A
        // pointer move follows only while the left button is held.
        _queue.emplace_back(MouseMoved{FromWindow(float(e.motion.x), float(e.motion.y), e.motion.windowID)});
        if (e.motion.state & SDL_BUTTON_LMASK)
            QueuePointer(PointerPhase::Moved,
                         FromWindow(float(e.motion.x), float(e.motion.y), e.motion.windowID), 0);
        return;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
        // Only a touch going down gets a new number; a move or lift of an unknown touch yields -1
        // and is dropped.
        int finger = FingerForTouch(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (finger < 0) return;
        // SDL gives touch positions as fractions of the window, so the screen size alone scales
        // them: y = 0.25 on a height of 1200 becomes 900.
        Vec2 p(e.tfinger.x * float(Screen::width()), (1 - e.tfinger.y) * float(Screen::height()));
        PointerPhase phase = e.type == SDL_FINGERDOWN ? PointerPhase::Began
                             : e.type == SDL_FINGERUP ? PointerPhase::Ended
                                                      : PointerPhase::Moved;
        QueuePointer(phase, p, finger);
        // The mapping goes after the release has been queued with its number, which a later touch
        // may then take.
        if (e.type == SDL_FINGERUP)
            std::erase_if(_touchFingers,
                          [&](const auto& t) { return t.first == (long long)e.tfinger.fingerId; });
        return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Backspace repeats pass so that holding it keeps deleting in the text field.
        if (e.key.repeat && e.type == SDL_KEYDOWN && e.key.keysym.sym != SDLK_BACKSPACE) return;
        QueueKey(e.key.keysym.sym, e.type == SDL_KEYDOWN);
        return;
    case SDL_TEXTINPUT:
        QueueText(e.text.text);
        return;
    case SDL_WINDOWEVENT:
        // Queued, not applied at once, so that events that arrived earlier still take effect
        // first.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) _queue.emplace_back(FocusLost{});
        return;
    default:
        return;
    }
}

} // namespace engine

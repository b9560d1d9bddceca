#include "engine/render/Window.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

namespace engine {

namespace {
bool TryContext(SDL_Window* w, void*& ctx) {
    ctx = SDL_GL_CreateContext(w);
    return ctx != nullptr;
}
} // namespace

std::unique_ptr<Window> Window::Create(const WindowOptions& o, std::string* error) {
    auto fail = [&](const std::string& what) -> std::unique_ptr<Window> {
        if (error) *error = what + ": " + SDL_GetError();
        return nullptr;
    };
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail("no video display");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
#ifdef __EMSCRIPTEN__
    // The page decides how many pixels the canvas has (app/web caps the density and lets the
    // player lift the cap); SDL keeps to CSS pixels for events.
    Uint32 flags = SDL_WINDOW_OPENGL;
#else
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    std::unique_ptr<Window> w(new Window());
    w->_window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                  o.height, flags);
    if (!w->_window) return fail("cannot create the window");
    if (!TryContext(w->_window, w->_context)) return fail("no OpenGL ES 3.0 context");
    SDL_GL_MakeCurrent(w->_window, w->_context);
    if (o.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!o.vsync) SDL_GL_SetSwapInterval(0);
    return w;
}

Window::~Window() {
    // The context goes before the window it was made for.
    if (_context) SDL_GL_DeleteContext(_context);
    if (_window) SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::PollEvents(const std::function<void(const SDL_Event&)>& handler) {
    // Losing and regaining focus within one poll sets both flags, while _hasFocus keeps the latest
    // state.
    _focusLost = _focusGained = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Nothing resets this, so every later poll returns false as well.
        if (e.type == SDL_QUIT) _closeRequested = true;
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) _closeRequested = true;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                _hasFocus = false;
                _focusLost = true;
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                _hasFocus = true;
                _focusGained = true;
            }
        }
        // Mobile systems report going to the background this way; it is treated as a loss of
        // focus.
        if (e.type == SDL_APP_WILLENTERBACKGROUND) {
            _hasFocus = false;
            _focusLost = true;
        }
        if (e.type == SDL_APP_DIDENTERFOREGROUND) {
            _hasFocus = true;
            _focusGained = true;
        }
        // Runs after the flags are updated, so a handler that asks the window sees the state
        // including this event.
        if (handler) handler(e);
    }
    return !_closeRequested;
}

void Window::SwapBuffers() {
    SDL_GL_SwapWindow(_window);
}

void Window::DrawableSize(int& width, int& height) const {
#ifdef __EMSCRIPTEN__
    if (emscripten_get_canvas_element_size("#canvas", &width, &height) == EMSCRIPTEN_RESULT_SUCCESS) return;
#endif
    SDL_GL_GetDrawableSize(_window, &width, &height);
}

void Window::WindowSize(int& width, int& height) const {
    SDL_GetWindowSize(_window, &width, &height);
}

} // namespace engine

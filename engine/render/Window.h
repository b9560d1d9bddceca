#pragma once
// The game window: SDL2, portrait, resizable and high-DPI aware, with a GLES 3.0 context and
// vsync. Events are handed to a callback (the app and the input layer read SDL_Events); the
// focus flags let the game pause when the window goes to the background.
#include <functional>
#include <memory>
#include <string>

union SDL_Event;
struct SDL_Window;

namespace engine {

struct WindowOptions {
    std::string title = "Dinoforge";
    int width = 540;
    int height = 1170;
    bool resizable = true;
    bool vsync = true;
    bool hidden = false;
};

class Window {
public:
    // Null (and `error` set) when there is no display or no GLES 3.0 context.
    static std::unique_ptr<Window> Create(const WindowOptions& options, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Polls every pending event, handing each to `handler`; false once the window was asked to close.
    bool PollEvents(const std::function<void(const SDL_Event&)>& handler = {});
    void SwapBuffers();

    // Back-buffer size in pixels (larger than the window size on high-DPI screens).
    void DrawableSize(int& width, int& height) const;
    void WindowSize(int& width, int& height) const;
    bool closeRequested() const { return _closeRequested; }
    bool hasFocus() const { return _hasFocus; }
    // Set on the frame the window lost or regained focus; cleared by the next PollEvents.
    bool focusLost() const { return _focusLost; }
    bool focusGained() const { return _focusGained; }
    SDL_Window* sdlWindow() const { return _window; }

private:
    Window() = default;
    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _closeRequested = false;
    bool _hasFocus = true;
    bool _focusLost = false;
    bool _focusGained = false;
};

} // namespace engine

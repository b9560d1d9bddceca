#pragma once
// Whether this build may start threads of its own. The browser build runs on one thread, so
// any static host can serve it: work that goes to a thread elsewhere runs on the caller there.

namespace engine {

constexpr bool HasThreads() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return true;
#endif
}

} // namespace engine

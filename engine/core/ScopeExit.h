#pragma once
// Runs a function when the scope ends, however it ends: a walk's counters and flags are put
// back even when a step it called throws.
#include <utility>

namespace engine {

template <class F> class ScopeExit {
public:
    explicit ScopeExit(F f) : _f(std::move(f)) {}
    ~ScopeExit() { _f(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F _f;
};

} // namespace engine

#pragma once
// StableList: a list walked by index while the steps the walk calls add and remove entries.
//
// - A walk runs up to the length the list had when it began: an entry added meanwhile goes
//   at the end and waits for the next walk.
// - An entry removed (vacated) leaves a hole that every walk skips, so no survivor is skipped
//   or run twice.
// - Holes are closed up only when no walk is under way, and only once they are a fair share
//   of the list (closing up moves every later entry), keeping the order of the entries.
// - A walk left by an exception has ended all the same.
//
// Entries are pointers or unique_ptrs (null is a hole) unless the Hooks say otherwise; an
// entry that keeps its own index is told when closing up moves it (Hooks::Moved).
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Prefetch.h"

namespace engine {

template <class T> struct StableListHooks {
    static bool Live(const T& v) { return v != nullptr; }
    static void Clear(T& v) { v = nullptr; }
    static auto Get(const T& v) {
        if constexpr (std::is_pointer_v<T>)
            return v;
        else
            return v.get();
    }
    static void Moved(const T&, size_t) {}
};

template <class T, class Hooks = StableListHooks<T>> class StableList {
public:
    // Holes are closed up once there are at least `minHoles` of them and an eighth of the list.
    explicit StableList(size_t minHoles = 0) : _minHoles(minHoles) {}

    size_t size() const { return _entries.size(); } // holes included: the length a walk covers
    size_t live() const { return _entries.size() - _holes; }
    bool walking() const { return _walks > 0; }
    T& operator[](size_t i) { return _entries[i]; }
    const T& operator[](size_t i) const { return _entries[i]; }
    // Every entry, holes included, for scans that call nothing that changes the list.
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

    // At the end; returns its index (until closing up moves it).
    size_t Add(T v) {
        _entries.push_back(std::move(v));
        return _entries.size() - 1;
    }
    // Into the hole at `i` (an entry coming back to the place it left).
    void Refill(size_t i, T v) {
        if (!Hooks::Live(_entries[i])) --_holes;
        _entries[i] = std::move(v);
    }
    // Before `i`: only between walks, since it moves every later entry.
    void Insert(size_t i, T v) {
        _entries.insert(_entries.begin() + std::ptrdiff_t(i), std::move(v));
        for (size_t k = i; k < _entries.size(); ++k)
            Hooks::Moved(_entries[k], k);
    }
    void Vacate(size_t i) {
        if (!Hooks::Live(_entries[i])) return;
        Hooks::Clear(_entries[i]);
        ++_holes;
        CloseUpIfIdle();
    }
    // Every entry, at once between walks; during one, each becomes a hole.
    void Clear() {
        if (!walking()) {
            _entries.clear();
            _holes = 0;
            return;
        }
        for (size_t i = 0; i < _entries.size(); ++i)
            Vacate(i);
    }

    // Calls f(entry) for every live entry up to the length at the start (Hooks::Get gives the
    // entry: the pointer, or what a unique_ptr holds). When f returns a bool, false vacates
    // the entry once f is done with it. The walk looks `PREFETCH_AHEAD` entries ahead.
    template <class F> void Walk(F&& f) {
        WalkScope scope(*this);
        const size_t n = _entries.size();
        for (size_t i = 0; i < n; ++i) {
            if (i + PREFETCH_AHEAD < n) Prefetch(Hooks::Get(_entries[i + PREFETCH_AHEAD]));
            if (!Hooks::Live(_entries[i])) continue;
            auto* entry = Hooks::Get(_entries[i]);
            if constexpr (std::is_same_v<decltype(f(entry)), bool>) {
                if (!f(entry)) Vacate(i);
            } else {
                f(entry);
            }
        }
    }

private:
    // Counts a walk under way, however it ends.
    class WalkScope {
    public:
        explicit WalkScope(StableList& list) : _list(list) { ++_list._walks; }
        ~WalkScope() {
            --_list._walks;
            _list.CloseUpIfIdle();
        }
        WalkScope(const WalkScope&) = delete;
        WalkScope& operator=(const WalkScope&) = delete;

    private:
        StableList& _list;
    };

    void CloseUpIfIdle() {
        if (_walks > 0 || _holes == 0 || _holes < _minHoles + _entries.size() / 8) return;
        size_t k = 0;
        for (size_t i = 0; i < _entries.size(); ++i) {
            if (!Hooks::Live(_entries[i])) continue;
            if (k != i) {
                _entries[k] = std::move(_entries[i]);
                Hooks::Moved(_entries[k], k);
            }
            ++k;
        }
        _entries.resize(k);
        _holes = 0;
    }

    std::vector<T> _entries;
    size_t _holes = 0;
    size_t _minHoles;
    int _walks = 0;
};

} // namespace engine

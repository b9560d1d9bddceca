/*
 * Keeps the keyboard requests in one process-wide table keyed by an integer handle. Open adds a
 * visible entry; the presenter finds it through Current, writes the typed text with SetText and
 * ends it with Finish, while the requester polls the status and reads the text. A finished entry
 * stays readable until Release erases it, and an unknown handle gets a neutral answer instead of
 * an error.
 */
#include "game/frame/Keyboard.h"

#include <map>

namespace Morvane {

namespace {
struct Request {
    std::string text, placeholder;
    int limit = 0;
    Keyboard::Status status = Keyboard::Status::Visible;
};
std::map<int, Request>& Requests() {
    static std::map<int, Request> r;
    return r;
}
// Incremented before use, so the first handle is 1 and Current can return 0 for no request.
int g_next = 0;
const std::string EMPTY;
} // namespace

int Keyboard::Open(const std::string& text, KeyboardType, bool, bool, bool, bool, const std::string& placeholder,
                   int characterLimit) {
    int h = ++g_next;
    Requests()[h] = Request{text, placeholder, characterLimit, Status::Visible};
    return h;
}

bool Keyboard::IsActive(int handle) {
    auto it = Requests().find(handle);
    return it != Requests().end() && it->second.status == Status::Visible;
}

Keyboard::Status Keyboard::GetStatus(int handle) {
    auto it = Requests().find(handle);
    return it == Requests().end() ? Status::Canceled : it->second.status;
}

std::string Keyboard::GetText(int handle) {
    auto it = Requests().find(handle);
    return it == Requests().end() ? std::string() : it->second.text;
}

void Keyboard::Release(int handle) { Requests().erase(handle); }

int Keyboard::Current() {
    // Handles grow and the map is walked in key order, so the oldest visible request is shown
    // first.
    for (auto& [h, r] : Requests())
        if (r.status == Status::Visible) return h;
    return 0;
}

const std::string& Keyboard::Placeholder(int handle) {
    auto it = Requests().find(handle);
    return it == Requests().end() ? EMPTY : it->second.placeholder;
}

int Keyboard::CharacterLimit(int handle) {
    auto it = Requests().find(handle);
    return it == Requests().end() ? 0 : it->second.limit;
}

void Keyboard::SetText(int handle, const std::string& text) {
    auto it = Requests().find(handle);
    if (it == Requests().end()) return;
    std::string t = text;
    // A limit of 3 stores "abcde" as "abc"; 0 leaves the text whole.
    if (it->second.limit > 0 && int(t.size()) > it->second.limit) t.resize(size_t(it->second.limit));
    it->second.text = t;
}

void Keyboard::Finish(int handle, Status status) {
    auto it = Requests().find(handle);
    if (it != Requests().end()) it->second.status = status;
}

} // namespace Morvane

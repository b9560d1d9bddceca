/*
 * Holds the single visible text request and edits its text as UTF-8. Open ends the earlier request
 * and puts the new one in a shared slot, where Visible finds it. Type, Backspace and SetText
 * change the text until Finish sets a final status and empties the slot; the caller's handle keeps
 * the text and status readable.
 */
#include "engine/input/Keyboard.h"

#include <cstdint>

namespace engine {

namespace {
std::shared_ptr<TouchScreenKeyboard>& VisibleSlot() {
    static std::shared_ptr<TouchScreenKeyboard> visible;
    return visible;
}

// Byte length of the first `n` UTF-8 characters of s.
size_t PrefixBytes(const std::string& s, int n) {
    // Counts a lead byte and then skips its continuation bytes (10xxxxxx). For "aé", bytes 61 C3
    // A9, n = 1 gives 1 and n = 2 gives 3, so a character is never split.
    size_t i = 0;
    for (int k = 0; k < n && i < s.size(); ++k) {
        ++i;
        while (i < s.size() && (uint8_t(s[i]) & 0xC0) == 0x80)
            ++i;
    }
    return i;
}
} // namespace

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::Open(const std::string& text, KeyboardType type,
                                                               bool, bool multiline, bool secure, bool,
                                                               const std::string& placeholder,
                                                               int characterLimit) {
    if (auto old = Visible()) old->Finish(Status::LostFocus);
    auto k = std::make_shared<TouchScreenKeyboard>();
    k->_type = type;
    k->_multiline = multiline;
    k->_secure = secure;
    k->_placeholder = placeholder;
    k->_limit = characterLimit;
    // Must follow the limit, or the initial text would not be cut.
    k->SetText(text);
    VisibleSlot() = k;
    return k;
}

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::Visible() {
    auto& v = VisibleSlot();
    if (v && !v->active()) v.reset();
    return v;
}

void TouchScreenKeyboard::SetText(const std::string& text) {
    // A limit of zero or less means no limit.
    _text = _limit > 0 ? text.substr(0, PrefixBytes(text, _limit)) : text;
}

void TouchScreenKeyboard::Type(const std::string& utf8) {
    if (!active()) return;
    std::string add;
    // "\r\n" becomes "\n" in a multiline request and vanishes in a single-line one.
    for (char c : utf8)
        if (c != '\r' && (c != '\n' || _multiline)) add += c;
    SetText(_text + add);
}

void TouchScreenKeyboard::Backspace() {
    if (!active() || _text.empty()) return;
    // Walks back over continuation bytes to the lead byte: for "é" (C3 A9) i goes from 1 to 0 and
    // both bytes are removed.
    size_t i = _text.size() - 1;
    while (i > 0 && (uint8_t(_text[i]) & 0xC0) == 0x80)
        --i;
    _text.resize(i);
}

void TouchScreenKeyboard::Finish(Status status) {
    // The first final status wins; later calls change nothing.
    if (!active() || status == Status::Visible) return;
    _status = status;
    // Stays the last statement: if the slot held the last reference, this destroys the object.
    if (VisibleSlot().get() == this) VisibleSlot().reset();
}

const char* ToString(TouchScreenKeyboard::Status s) {
    switch (s) {
    case TouchScreenKeyboard::Status::Visible:
        return "Visible";
    case TouchScreenKeyboard::Status::Done:
        return "Done";
    case TouchScreenKeyboard::Status::Canceled:
        return "Canceled";
    case TouchScreenKeyboard::Status::LostFocus:
        return "LostFocus";
    }
    return "?";
}

} // namespace engine

#pragma once
// Requests for the on-screen keyboard. On a phone the system keyboard fills them; here the
// input system shows a text field over the game (typed with the physical keyboard: Return
// confirms, Escape cancels; OK and Cancel buttons; a tap beside the field loses focus), and
// tests or the driver fill them directly through the presenter operations.
#include <memory>
#include <string>

namespace engine {

enum class KeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    EmailAddress
};

class TouchScreenKeyboard {
public:
    enum class Status { Visible, Done, Canceled, LostFocus };

    // Opens a request (an earlier visible one loses focus). The handle stays valid as long
    // as the caller keeps it.
    static std::shared_ptr<TouchScreenKeyboard>
    Open(const std::string& text, KeyboardType type = KeyboardType::Default, bool autocorrection = true,
         bool multiline = false, bool secure = false, bool alert = false, const std::string& placeholder = "",
         int characterLimit = 0);
    // The request being shown, or null.
    static std::shared_ptr<TouchScreenKeyboard> Visible();

    bool active() const { return _status == Status::Visible; }
    Status status() const { return _status; }
    const std::string& text() const { return _text; }
    const std::string& placeholder() const { return _placeholder; }
    KeyboardType type() const { return _type; }
    bool multiline() const { return _multiline; }
    bool secure() const { return _secure; }
    int characterLimit() const { return _limit; }

    // Presenter side. Text is cut to the character limit (in characters, not bytes).
    void SetText(const std::string& text);
    void Type(const std::string& utf8);
    void Backspace();
    // Ends the request (Done, Canceled or LostFocus); the text stays readable.
    void Finish(Status status);

private:
    std::string _text, _placeholder;
    KeyboardType _type = KeyboardType::Default;
    bool _multiline = false, _secure = false;
    int _limit = 0;
    Status _status = Status::Visible;
};

const char* ToString(TouchScreenKeyboard::Status s);

} // namespace engine

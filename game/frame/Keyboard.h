#pragma once
// Requests for the on-screen keyboard. The presenter (the on-screen text field on desktop,
// the driver in tests, the phone's keyboard on a phone build) fills in the result.
#include <string>

namespace Morvane {

enum class KeyboardType;

class Keyboard {
public:
    enum class Status { Visible, Done, Canceled, LostFocus };

    static int Open(const std::string& text, KeyboardType type, bool autocorrection, bool multiline, bool secure,
                    bool alert, const std::string& placeholder, int characterLimit);
    static bool IsActive(int handle);
    static Status GetStatus(int handle);
    static std::string GetText(int handle);
    static void Release(int handle);

    // Presenter side: the request being shown, if any, and its outcome.
    static int Current();
    static const std::string& Placeholder(int handle);
    static int CharacterLimit(int handle);
    static void SetText(int handle, const std::string& text);
    static void Finish(int handle, Status status);
};

} // namespace Morvane

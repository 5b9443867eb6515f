#pragma once
// The native half of the scripts' touch-screen keyboard: the settings a script opened the keyboard
// with, kept so that the keyboard can be shown again, and every query and command forwarded to the
// shell's keyboard controller. Destroying the binding hides the keyboard. Main thread only.
//
// The keyboard controller is the shell's, above this library: this library owns the table of what
// it asks of it (KeyboardServices), which the shell fills at start-up (InstallScriptingServices,
// Classes/ShellServices.h). A call while a service is not installed logs an error naming the
// service; queries then answer false and empty text, and commands do nothing.

#include <cstdint>
#include <string>

struct KeyboardServices
{
    // Opens the keyboard (hiding an open one first); see Classes/UI/Keyboard.h.
    void (*show)(int keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
        const char* placeholder) = nullptr;
    void (*hide)() = nullptr;
    void (*setText)(const char* text) = nullptr;
    void (*getText)(std::string& text) = nullptr;
    bool (*isActive)() = nullptr;
    bool (*isDone)() = nullptr;
    bool (*wasCanceled)() = nullptr;
    void (*setInputHidden)(bool hidden) = nullptr;
};

// Replaces the installed table (a copy is kept). Installing an empty table uninstalls.
void InstallKeyboardServices(const KeyboardServices& services);
const KeyboardServices& GetKeyboardServices();

class TouchScreenKeyboardBinding
{
public:
    // Stores the settings and shows the keyboard with them and `text` (UTF-8).
    TouchScreenKeyboardBinding(const std::string& text, std::int32_t keyboardType, bool autocorrection, bool multiline,
        bool secure, bool alert, const std::string& placeholder);
    // Hides the keyboard when this binding was the last to show it.
    ~TouchScreenKeyboardBinding();
    TouchScreenKeyboardBinding(const TouchScreenKeyboardBinding&) = delete;
    TouchScreenKeyboardBinding& operator=(const TouchScreenKeyboardBinding&) = delete;

    bool IsActive() const;
    // True shows the keyboard again with the stored settings, the placeholder and no text; false hides it.
    void SetActive(bool active);
    bool IsDone() const;
    bool WasCanceled() const;
    std::string GetText() const;
    void SetText(const std::string& text);
    void SetInputHidden(bool hidden);

    std::int32_t GetKeyboardType() const { return m_KeyboardType; }
    const std::string& GetPlaceholder() const { return m_Placeholder; }

private:
    void Show(const char* text) const;

    std::int32_t m_KeyboardType;
    bool m_Autocorrection;
    bool m_Multiline;
    bool m_Secure;
    bool m_Alert;
    std::string m_Placeholder;
};

// The keyboard's input hidden for every later keyboard (scripts' TouchScreenKeyboard.hideInput).
void SetTouchScreenKeyboardInputHidden(bool hidden);

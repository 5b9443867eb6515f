#include "PlatformDependent/iOS/TouchScreenKeyboard.h"

#include "Classes/UI/Keyboard.h"

// The shell's keyboard controller sits above this library; without it every call is skipped.
ORVEL_ENTRY_POINT_WEAK_BINDING(KeyboardShow);
ORVEL_ENTRY_POINT_WEAK_BINDING(KeyboardHide);
ORVEL_ENTRY_POINT_WEAK_BINDING(KeyboardSetText);
ORVEL_ENTRY_POINT_WEAK_BINDING(KeyboardGetText);
ORVEL_ENTRY_POINT_WEAK_BINDING(KeyboardIsActive);
ORVEL_ENTRY_POINT_WEAK_BINDING(KeyboardIsDone);
ORVEL_ENTRY_POINT_WEAK_BINDING(KeyboardWasCanceled);
ORVEL_ENTRY_POINT_WEAK_BINDING(KeyboardSetInputHidden);

namespace
{
    // The binding whose keyboard is up (or was last shown); main thread only. Freeing an older
    // binding, as the collector does long after a script dropped it, must not hide the keyboard a
    // newer one shows.
    const TouchScreenKeyboardBinding* gShownBy = nullptr;
}

TouchScreenKeyboardBinding::TouchScreenKeyboardBinding(const std::string& text, std::int32_t keyboardType,
    bool autocorrection, bool multiline, bool secure, bool alert, const std::string& placeholder)
    : m_KeyboardType(keyboardType), m_Autocorrection(autocorrection), m_Multiline(multiline), m_Secure(secure),
      m_Alert(alert), m_Placeholder(placeholder)
{
    Show(text.c_str());
}

TouchScreenKeyboardBinding::~TouchScreenKeyboardBinding()
{
    if (gShownBy != this)
        return;
    gShownBy = nullptr;
    if (ORVEL_ENTRY_BOUND(KeyboardHide))
        KeyboardHide();
}

void TouchScreenKeyboardBinding::Show(const char* text) const
{
    gShownBy = this;
    if (ORVEL_ENTRY_BOUND(KeyboardShow))
        KeyboardShow(m_KeyboardType, m_Autocorrection, m_Multiline, m_Secure, m_Alert, text, m_Placeholder.c_str());
}

bool TouchScreenKeyboardBinding::IsActive() const { return ORVEL_ENTRY_BOUND(KeyboardIsActive) && KeyboardIsActive(); }

void TouchScreenKeyboardBinding::SetActive(bool active)
{
    if (active)
        Show(nullptr);
    else if (ORVEL_ENTRY_BOUND(KeyboardHide))
        KeyboardHide();
}

bool TouchScreenKeyboardBinding::IsDone() const { return ORVEL_ENTRY_BOUND(KeyboardIsDone) && KeyboardIsDone(); }

bool TouchScreenKeyboardBinding::WasCanceled() const
{
    return ORVEL_ENTRY_BOUND(KeyboardWasCanceled) && KeyboardWasCanceled();
}

std::string TouchScreenKeyboardBinding::GetText() const
{
    std::string text;
    if (ORVEL_ENTRY_BOUND(KeyboardGetText))
        KeyboardGetText(text);
    return text;
}

void TouchScreenKeyboardBinding::SetText(const std::string& text)
{
    if (ORVEL_ENTRY_BOUND(KeyboardSetText))
        KeyboardSetText(text.c_str());
}

void TouchScreenKeyboardBinding::SetInputHidden(bool hidden) { SetTouchScreenKeyboardInputHidden(hidden); }

void SetTouchScreenKeyboardInputHidden(bool hidden)
{
    if (ORVEL_ENTRY_BOUND(KeyboardSetInputHidden))
        KeyboardSetInputHidden(hidden);
}

/*
 * Forwards each binding's queries and commands to one process-wide keyboard through a table of
 * function pointers. InstallKeyboardServices fills the table; until then every entry is null, so
 * each call first passes its entry through Installed. All bindings share that single keyboard, and
 * gShownBy records which of them showed it last, which decides whether destroying a binding hides
 * it.
 */
#include "PlatformDependent/iOS/TouchScreenKeyboard.h"

#include "Runtime/Utilities/InstalledServices.h"

namespace
{
    // The binding whose keyboard is up (or was last shown); main thread only. Freeing an older
    // binding, as the collector does long after a script dropped it, must not hide the keyboard a
    // newer one shows.
    const TouchScreenKeyboardBinding* gShownBy = nullptr;

    KeyboardServices gServices;

    // A template because the entries have different function types.
    template<class Function>
    bool Installed(Function function, const char* service)
    {
        return IsServiceInstalled(function, "Keyboard", service,
            "the shell installs it at start-up (InstallScriptingServices)");
    }

    void Hide()
    {
        if (Installed(gServices.hide, "hide"))
            gServices.hide();
    }
}

void InstallKeyboardServices(const KeyboardServices& services)
{
    gServices = services;
}

const KeyboardServices& GetKeyboardServices()
{
    return gServices;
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
    // Cleared so that no pointer to a destroyed binding remains; a new binding could be created at
    // the same address and be mistaken for it.
    gShownBy = nullptr;
    Hide();
}

void TouchScreenKeyboardBinding::Show(const char* text) const
{
    // Set even when the show service is missing, so the latest binding to ask takes over ownership
    // from the earlier one.
    gShownBy = this;
    if (Installed(gServices.show, "show"))
        gServices.show(m_KeyboardType, m_Autocorrection, m_Multiline, m_Secure, m_Alert, text, m_Placeholder.c_str());
}

bool TouchScreenKeyboardBinding::IsActive() const
{
    // The order matters: the check on the left stops a call through a null pointer.
    return Installed(gServices.isActive, "isActive") && gServices.isActive();
}

void TouchScreenKeyboardBinding::SetActive(bool active)
{
    // Hiding leaves gShownBy unchanged, so the binding that showed the keyboard last still sends a
    // hide when it is destroyed.
    if (active)
        Show(nullptr);
    else
        Hide();
}

bool TouchScreenKeyboardBinding::IsDone() const { return Installed(gServices.isDone, "isDone") && gServices.isDone(); }

bool TouchScreenKeyboardBinding::WasCanceled() const
{
    return Installed(gServices.wasCanceled, "wasCanceled") && gServices.wasCanceled();
}

std::string TouchScreenKeyboardBinding::GetText() const
{
    std::string text;
    if (Installed(gServices.getText, "getText"))
        gServices.getText(text);
    return text;
}

void TouchScreenKeyboardBinding::SetText(const std::string& text)
{
    if (Installed(gServices.setText, "setText"))
        gServices.setText(text.c_str());
}

// The setting belongs to the shared keyboard, not to this binding, so it outlives the binding.
void TouchScreenKeyboardBinding::SetInputHidden(bool hidden) { SetTouchScreenKeyboardInputHidden(hidden); }

void SetTouchScreenKeyboardInputHidden(bool hidden)
{
    if (Installed(gServices.setInputHidden, "setInputHidden"))
        gServices.setInputHidden(hidden);
}

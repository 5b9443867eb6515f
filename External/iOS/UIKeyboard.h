#pragma once
// The on-screen keyboard and the views that take its text: a single-line text field, a multi-line
// text view, a toolbar of bar-button items, and the first responder that the keyboard types into.
//
// The keyboard comes with the first responder: when an editor becomes first responder the keyboard
// is shown and UIKeyboardDidShowNotification is posted; when it resigns,
// UIKeyboardWillHideNotification is posted and the keyboard goes. A frame change (a rotation, or
// the keyboard moved off screen by the system) posts "UIKeyboardDidChangeFrameNotification". Each
// carries the keyboard's end frame in window coordinates under UIKeyboardFrameEndUserInfoKey.
//
// Whoever plays the user (the host's input script, a test) types, presses the return key or a
// toolbar button, and moves the keyboard. The records are plain state; nothing is drawn. Main
// thread only.

#include "External/iOS/CGGeometry.h"
#include "External/iOS/UIView.h"

#include <functional>
#include <string>
#include <vector>

extern const char* const UIKeyboardDidShowNotification;
extern const char* const UIKeyboardWillHideNotification;
extern const char* const UIKeyboardDidChangeFrameNotification; // "UIKeyboardDidChangeFrameNotification"
extern const char* const UIKeyboardFrameEndUserInfoKey;

enum UIReturnKeyType
{
    UIReturnKeyDefault = 0,
    UIReturnKeyDone = 9
};

// What text field and text view share: the text, the keyboard's settings and the first responder.
class UITextEditor : public UIView
{
public:
    explicit UITextEditor(const CGRect& frame) : UIView(frame) {}
    ~UITextEditor() override;

    const std::string& text() const { return m_Text; }
    void setText(const std::string& text) { m_Text = text; }
    int keyboardType() const { return m_KeyboardType; }
    void setKeyboardType(int type) { m_KeyboardType = type; }
    int autocorrectionType() const { return m_AutocorrectionType; }
    void setAutocorrectionType(int type) { m_AutocorrectionType = type; }
    int keyboardAppearance() const { return m_KeyboardAppearance; }
    void setKeyboardAppearance(int appearance) { m_KeyboardAppearance = appearance; }
    bool isSecureTextEntry() const { return m_Secure; }
    void setSecureTextEntry(bool secure) { m_Secure = secure; }
    UIReturnKeyType returnKeyType() const { return m_ReturnKeyType; }
    void setReturnKeyType(UIReturnKeyType type) { m_ReturnKeyType = type; }
    float fontSize() const { return m_FontSize; }
    void setFontSize(float size) { m_FontSize = size; }

    // Shows the keyboard for this editor (a first responder that was another editor resigns first).
    bool becomeFirstResponder();
    // Hides the keyboard when this editor has it; true either way.
    bool resignFirstResponder();
    bool isFirstResponder() const;

    // The user's return key: the text field asks its return handler; the text view adds a line.
    virtual void pressReturn() = 0;

private:
    std::string m_Text;
    int m_KeyboardType = 0;
    int m_AutocorrectionType = 0;
    int m_KeyboardAppearance = 0;
    bool m_Secure = false;
    UIReturnKeyType m_ReturnKeyType = UIReturnKeyDefault;
    float m_FontSize = 17;
};

class UITextField : public UITextEditor
{
public:
    explicit UITextField(const CGRect& frame) : UITextEditor(frame) {}

    const std::string& placeholder() const { return m_Placeholder; }
    void setPlaceholder(const std::string& placeholder) { m_Placeholder = placeholder; }
    int borderStyle() const { return m_BorderStyle; }
    void setBorderStyle(int style) { m_BorderStyle = style; }
    int clearButtonMode() const { return m_ClearButtonMode; }
    void setClearButtonMode(int mode) { m_ClearButtonMode = mode; }

    // The delegate's textFieldShouldReturn:.
    void setShouldReturnHandler(std::function<bool(UITextField&)> handler) { m_ShouldReturn = std::move(handler); }
    void pressReturn() override;

private:
    std::string m_Placeholder;
    int m_BorderStyle = 0;
    int m_ClearButtonMode = 0;
    std::function<bool(UITextField&)> m_ShouldReturn;
};

class UITextView : public UITextEditor
{
public:
    explicit UITextView(const CGRect& frame) : UITextEditor(frame) {}
    void pressReturn() override;
};

enum UIBarButtonSystemItem
{
    UIBarButtonSystemItemDone = 0,
    UIBarButtonSystemItemCancel = 1
};

// A toolbar button: a system item with an action, or a custom view (system item -1, no action).
struct UIBarButtonItem
{
    int systemItem = -1;
    UIView* customView = nullptr;
    std::function<void()> action;
};

// A toolbar; every live toolbar is known to the kit, so the user can press its buttons.
class UIToolbar : public UIView
{
public:
    explicit UIToolbar(const CGRect& frame);
    ~UIToolbar() override;

    const std::vector<const UIBarButtonItem*>& items() const { return m_Items; }
    void setItems(std::vector<const UIBarButtonItem*> items) { m_Items = std::move(items); }

private:
    std::vector<const UIBarButtonItem*> m_Items;
};

// The keyboard, as the user works it.
class UIKeyboard
{
public:
    // The editor the keyboard types into; null while the keyboard is hidden.
    static UITextEditor* firstResponder();
    static bool isVisible() { return firstResponder() != nullptr; }
    // The keyboard's frame in window coordinates: the main screen's width, 216 points high (162
    // in landscape), at the bottom of the screen; below the screen after moveOffScreen.
    static CGRect frame();

    // Appends to the first responder's text; false without one or for text that is not UTF-8.
    static bool typeText(const std::string& utf8);
    // The return key of the first responder; false without one.
    static bool pressReturn();
    // Presses the button of that system item on a shown toolbar (neither it nor a
    // view above it hidden);
    // false when no such button is there.
    static bool pressToolbarButton(UIBarButtonSystemItem item);
    // The system moves the keyboard below the screen (posts the frame change); false while hidden.
    static bool moveOffScreen();
    // The keyboard re-lays out (a rotation): posts the frame change with the current frame.
    static void changeFrame();

    // Forgets the first responder without notifications (tests).
    static void resetForTesting();
};

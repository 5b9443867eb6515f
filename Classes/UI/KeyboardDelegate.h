#pragma once
// The shell's keyboard controller: a process-wide singleton that shows a text field in a toolbar
// above the keyboard (single-line input) or a text view with a toolbar of Done and Cancel
// (multi-line input), follows the keyboard's frame, and reports the entered text and whether input
// finished (done) or was cancelled. Main thread only.
//
// Inactive -> show -> active -> (Done, return key, hide) done and inactive; Cancel also sets
// canceled, and the text read afterwards is the text the keyboard was opened with. A keyboard the
// system moves off screen becomes inactive without being done.

#include "External/iOS/CGGeometry.h"
#include "External/iOS/NSNotificationCenter.h"
#include "External/iOS/UIKeyboard.h"

#include <memory>
#include <string>

struct KeyboardShowParameters
{
    const char* text = nullptr;        // UTF-8, may be null
    const char* placeholder = nullptr; // UTF-8, may be null
    int keyboardType = 0;
    int autocorrectionType = 0;
    int keyboardAppearance = 0;
    bool multiline = false;
    bool secure = false;
};

class KeyboardDelegate
{
public:
    // Makes the singleton; a second call is a programming error (asserted).
    static void Initialize();
    // The singleton, made on first use.
    static KeyboardDelegate& Instance();
    // The singleton or null.
    static KeyboardDelegate* Existing();
    // Around a hand-made rotation of the content.
    static void StartReorientation();
    static void FinishReorientation();
    // Destroys the singleton (tests).
    static void DestroyForTesting();

    KeyboardDelegate();
    ~KeyboardDelegate();
    KeyboardDelegate(const KeyboardDelegate&) = delete;
    KeyboardDelegate& operator=(const KeyboardDelegate&) = delete;

    void show(const KeyboardShowParameters& parameters);
    void showUI();
    void hide();
    void setInputHidden(bool hidden);
    void updateInputHidden();
    // Lays the toolbar and the editor out above a keyboard frame (in the engine view's points).
    void positionInput(const CGRect& keyboardFrame, float x, float y);
    std::string getText() const;
    void setText(const std::string& text);
    bool isActive() const { return m_Active; }
    bool isDone() const { return m_Done; }
    bool wasCanceled() const { return m_Canceled; }
    bool isInputHidden() const { return m_InputHidden; }
    bool isMultiline() const { return m_Multiline; }
    int keyboardType() const { return m_KeyboardType; }

    bool textFieldShouldReturn();
    void textInputDone();
    void textInputCancel();
    // The keyboard notifications (the user info holds the end frame in window coordinates).
    void keyboardDidShow(const NSNotification* notification);
    void keyboardWillHide(const NSNotification* notification);
    void keyboardDidChangeFrame(const NSNotification* notification);

    // The views, for tests and the frame tracking.
    UITextField& textField() { return *m_TextField; }
    UITextView& textView() { return *m_TextView; }
    UIToolbar& toolbar() { return *m_Toolbar; }
    UITextEditor* inputView() const { return m_InputView; }

private:
    // The keyboard's end frame of a notification in the engine view's coordinates; false without one.
    static bool EndFrameInView(const NSNotification* notification, CGRect& frame);

    std::unique_ptr<UITextView> m_TextView;
    std::unique_ptr<UITextField> m_TextField;
    UITextEditor* m_InputView = nullptr;
    std::unique_ptr<UIToolbar> m_Toolbar;
    UIBarButtonItem m_DoneItem, m_CancelItem, m_FieldItem;
    std::string m_InitialText;
    int m_KeyboardType = 0;
    bool m_InputHidden = false;
    bool m_Multiline = false;
    bool m_Active = false;
    bool m_Done = false;
    bool m_Canceled = false;
};

/*
 * Drives the on-screen keyboard through one delegate object that the free functions at the end
 * look up or create. A show prepares the editor and toolbar while they are hidden and defers the
 * display to the run loop; the platform's frame notifications then position the views and reveal
 * them. Done, Cancel and the return key all end in hide, which leaves the editor in place so its
 * text can still be read. The hide-input preference lives outside the object and so outlasts any
 * single keyboard.
 */
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/KeyboardDelegate.h"

#include "Classes/EngineInterface.h"
#include "Classes/OrvelAppController.h"
#include "External/iOS/JsonFields.h"
#include "External/iOS/NSNotificationCenter.h"
#include "External/iOS/NSRunLoop.h"
#include "External/iOS/UIApplication.h"
#include "External/iOS/UIScreen.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"

namespace
{
    std::unique_ptr<KeyboardDelegate> gKeyboard;
    // Set by the constructor and cleared by the destructor, it lets the constructor assert that no
    // second object exists, even one made outside gKeyboard.
    KeyboardDelegate* gInstance = nullptr;
    // The hide-input preference, applied at every show.
    bool gInputHiddenPreference = false;

    const float kToolbarHeight = 48;

    // A UTF-8 text of the engine, or "" (logged) when it is not UTF-8.
    std::string CheckedText(const char* text, const char* what)
    {
        if (text == nullptr)
            return std::string();
        std::string checked(text);
        if (!IsValidUTF8(checked))
        {
            ErrorString(std::string("Keyboard ") + what + " is not valid UTF-8; it is ignored");
            return std::string();
        }
        return checked;
    }

    // The area keyboardDidChangeFrame measures against: the engine view's bounds, or before that
    // view exists a rectangle of the main screen's size.
    CGRect EngineViewBounds()
    {
        if (UIView* view = GetAppGLView())
            return view->bounds();
        CGRect bounds;
        if (UIScreen* screen = UIScreen::mainScreen())
            bounds.size = screen->bounds().size;
        return bounds;
    }
}

void KeyboardDelegate::Initialize()
{
    AssertMsg(!gKeyboard, "[KeyboardDelegate Initialize] called after creating keyboard");
    // Checked again after the assertion, so that where a failed assertion does not stop the
    // program the existing keyboard and its state are kept.
    if (!gKeyboard)
        gKeyboard = std::make_unique<KeyboardDelegate>();
}

// Creates the object on demand, so a show works without an earlier Initialize; an Initialize that
// comes after it then trips the assertion there.
KeyboardDelegate& KeyboardDelegate::Instance()
{
    if (!gKeyboard)
        gKeyboard = std::make_unique<KeyboardDelegate>();
    return *gKeyboard;
}

// Used where a call must not create a keyboard as a side effect: before the first one exists,
// queries answer false or empty text and a hide does nothing.
KeyboardDelegate* KeyboardDelegate::Existing() { return gKeyboard.get(); }

void KeyboardDelegate::DestroyForTesting()
{
    gKeyboard.reset();
    // The preference is not a member, so destroying the object would leave it set for the next
    // keyboard.
    gInputHiddenPreference = false;
}

// Hides the views but leaves m_Active and the first responder alone, because FinishReorientation
// relies on m_Active to know that there is something to bring back. In single-line input the text
// field sits in the toolbar and disappears with it.
void KeyboardDelegate::StartReorientation()
{
    KeyboardDelegate* keyboard = Existing();
    if (keyboard == nullptr || !keyboard->m_Active)
        return;
    if (keyboard->m_Multiline)
        keyboard->m_TextView->setHidden(true);
    keyboard->m_Toolbar->setHidden(true);
}

void KeyboardDelegate::FinishReorientation()
{
    KeyboardDelegate* keyboard = Existing();
    if (keyboard == nullptr || !keyboard->m_Active)
        return;
    if (keyboard->m_Multiline)
        keyboard->m_TextView->setHidden(false);
    keyboard->m_Toolbar->setHidden(false);
    // Resigning and becoming first responder again lays the keyboard out for the new orientation.
    if (keyboard->m_InputView != nullptr)
    {
        keyboard->m_InputView->resignFirstResponder();
        keyboard->m_InputView->becomeFirstResponder();
    }
}

KeyboardDelegate::KeyboardDelegate()
{
    AssertMsg(gInstance == nullptr, "You can have only one instance of KeyboardDelegate");
    gInstance = this;

    m_TextView = std::make_unique<UITextView>(CGRect{ {}, { 320, 100 } });
    m_TextView->setFontSize(18);
    m_TextView->setHidden(true);

    // Only the width is replaced later, by positionInput; the origin and height stay. In the
    // 48-point toolbar, 9 above plus 30 of field leaves 9 below, which centres it vertically.
    m_TextField = std::make_unique<UITextField>(CGRect{ { 7, 9 }, { 320, 30 } });
    m_TextField->setBorderStyle(3);
    m_TextField->setFontSize(20);
    m_TextField->setClearButtonMode(1);
    m_TextField->setShouldReturnHandler([this](UITextField&) { return textFieldShouldReturn(); });

    m_Toolbar = std::make_unique<UIToolbar>(CGRect{ {}, { 320, kToolbarHeight } });
    m_Toolbar->setHidden(true);

    // The button actions and the notification handlers capture this as a raw pointer, so the
    // object must stay at one address; copying is deleted for the class.
    m_DoneItem.systemItem = UIBarButtonSystemItemDone;
    m_DoneItem.action = [this] { textInputDone(); };
    m_CancelItem.systemItem = UIBarButtonSystemItemCancel;
    m_CancelItem.action = [this] { textInputCancel(); };
    m_FieldItem.customView = m_TextField.get();

    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    center.addObserver(this, UIKeyboardDidShowNotification, [this](const NSNotification& n) { keyboardDidShow(&n); });
    center.addObserver(this, UIKeyboardWillHideNotification, [this](const NSNotification& n) { keyboardWillHide(&n); });
    center.addObserver(this, UIKeyboardDidChangeFrameNotification, [this](const NSNotification& n) { keyboardDidChangeFrame(&n); });
}

KeyboardDelegate::~KeyboardDelegate()
{
    // Unsubscribes first, so that a notification caused by resigning below cannot call into an
    // object that is being destroyed.
    NSNotificationCenter::defaultCenter().removeObserver(this);
    if (m_InputView != nullptr)
        m_InputView->resignFirstResponder();
    if (gInstance == this)
        gInstance = nullptr;
}

// Prepares the state and the editor only; showUI attaches the views later. The text pointers need
// to stay valid just for this call, since CheckedText copies them.
void KeyboardDelegate::show(const KeyboardShowParameters& parameters)
{
    // Must run before m_Multiline changes, because hide uses the old value to decide whether the
    // text view has to be removed. It also sets m_Done, which is cleared again further down.
    if (m_Active)
        hide();

    // Kept apart from the editor's text, so that getText can return it after a cancel whatever was
    // typed.
    m_InitialText = CheckedText(parameters.text, "text");
    m_Multiline = parameters.multiline;
    // Kept so the restriction of hidden input to the text keyboards applies.
    m_KeyboardType = parameters.keyboardType;

    // Both editors share the UITextEditor interface, so the settings below are written once; the
    // placeholder goes to the single-line field alone.
    UITextEditor* editor = m_TextView.get();
    if (!m_Multiline)
    {
        m_TextField->setPlaceholder(CheckedText(parameters.placeholder, "placeholder"));
        editor = m_TextField.get();
    }
    editor->setText(m_InitialText);
    editor->setKeyboardType(parameters.keyboardType);
    editor->setAutocorrectionType(parameters.autocorrectionType);
    editor->setSecureTextEntry(parameters.secure);
    editor->setKeyboardAppearance(parameters.keyboardAppearance);
    m_InputView = editor;
    if (m_Multiline)
    {
        // An earlier single-line show may have left the field inside the toolbar, where it would
        // appear beside the multi-line buttons.
        m_TextField->removeFromSuperview();
        m_Toolbar->setItems({ &m_DoneItem, &m_CancelItem });
    }
    else
    {
        m_Toolbar->addSubview(m_TextField.get());
        m_Toolbar->setItems({ &m_FieldItem, &m_DoneItem, &m_CancelItem });
    }

    // Has to follow the assignments of m_Multiline and m_KeyboardType, since the result depends on
    // both.
    setInputHidden(gInputHiddenPreference);
    m_TextField->setReturnKeyType(m_InputHidden ? UIReturnKeyDone : UIReturnKeyDefault);

    m_Done = false;
    m_Canceled = false;
    // Active from here on, before anything is visible; the deferred callback tests this flag to
    // decide whether to go on.
    m_Active = true;

    // Shown at the next turn of the run loop, as the platform's main-thread perform does; a keyboard
    // hidden or replaced before then is not shown.
    NSRunLoop::mainRunLoop().performInModes([] {
        // Looks the singleton up again instead of capturing this, so a keyboard destroyed in the
        // meantime is not touched.
        if (KeyboardDelegate* keyboard = Existing(); keyboard != nullptr && keyboard->m_Active && !keyboard->m_Done)
            keyboard->showUI();
    }, { NSRunLoopCommonModes });
}

// Attaches the views while they are still hidden. Becoming first responder brings up the platform
// keyboard, whose notification leads to positionInput, and that reveals them at the right place.
void KeyboardDelegate::showUI()
{
    if (UIView* view = GetAppGLView())
    {
        view->addSubview(m_Toolbar.get());
        if (m_Multiline)
            view->addSubview(m_TextView.get());
    }
    if (m_InputView != nullptr)
        m_InputView->becomeFirstResponder();
}

void KeyboardDelegate::hide()
{
    // Called directly, so the views are hidden and m_Active is false on return, without waiting
    // for the platform's notification.
    keyboardWillHide(nullptr);
    if (m_InputView != nullptr)
        m_InputView->resignFirstResponder();
    if (m_Multiline)
        m_TextView->removeFromSuperview();
    m_Toolbar->removeFromSuperview();
    // m_InputView is left set on purpose of reading: getText still takes the entered text from it
    // after the keyboard has gone.
    m_Done = true;
}

// Only computes the effective state; updateInputHidden applies it to the views. The request holds
// for single-line input with types 0 to 3 and 7: type 4 with hidden true still shows its field,
// type 7 does not.
void KeyboardDelegate::setInputHidden(bool hidden)
{
    const bool textKeyboard = m_KeyboardType <= 3 || m_KeyboardType == 7;
    m_InputHidden = !m_Multiline && hidden && textKeyboard;
}

void KeyboardDelegate::updateInputHidden()
{
    m_TextField->setReturnKeyType(m_InputHidden ? UIReturnKeyDone : UIReturnKeyDefault);
    // The text field is a subview of the toolbar, so this hides the field and both buttons
    // together.
    m_Toolbar->setHidden(m_InputHidden);
}

// Stacks the views upwards from the keyboard's top edge. For multi-line input with y = 480 and a
// density of 300 or less, the toolbar starts at 432 and the 100-point text view at 332, so they
// meet without a gap.
void KeyboardDelegate::positionInput(const CGRect& keyboardFrame, float x, float y)
{
    const float width = keyboardFrame.size.width;
    if (m_Multiline)
    {
        m_Toolbar->setFrame(CGRect{ { x, y - kToolbarHeight }, { width, kToolbarHeight } });
        const float height = GetScreenDPIForShell() > 300 ? 75.0f : 100.0f;
        m_TextView->setFrame(CGRect{ { x, y - kToolbarHeight - height }, { width, height } });
        m_TextView->setHidden(false);
    }
    else
    {
        const float statusBar = UIApplication::sharedApplication().statusBarHeight();
        m_Toolbar->setFrame(CGRect{ { x, y - kToolbarHeight - statusBar }, { width, kToolbarHeight } });
        CGRect field = m_TextField->frame();
        // Leaves 154 points of the toolbar's width outside the field: a 320-point keyboard gives a
        // field of 166.
        field.size.width = width - 154;
        m_TextField->setFrame(field);
    }
    updateInputHidden();
}

std::string KeyboardDelegate::getText() const
{
    if (m_Canceled)
        return m_InitialText;
    return m_InputView != nullptr ? m_InputView->text() : std::string();
}

void KeyboardDelegate::setText(const std::string& text)
{
    // m_InitialText is not touched, so a cancel after this still returns the text the keyboard was
    // opened with.
    if (m_InputView != nullptr)
        m_InputView->setText(text);
}

bool KeyboardDelegate::textFieldShouldReturn()
{
    hide();
    return true;
}

void KeyboardDelegate::textInputDone() { hide(); }

void KeyboardDelegate::textInputCancel()
{
    // Set before hide raises m_Done, so whenever input counts as done the cancel flag is already
    // right.
    m_Canceled = true;
    hide();
}

// On false the caller's frame is left as it was. Without an engine view the rectangle stays in
// window coordinates.
bool KeyboardDelegate::EndFrameInView(const NSNotification* notification, CGRect& frame)
{
    if (notification == nullptr)
        return false;
    const auto found = notification->userInfo.find(UIKeyboardFrameEndUserInfoKey);
    if (found == notification->userInfo.end())
        return false;
    frame = found->second;
    if (UIView* view = GetAppGLView())
        frame = view->convertRectFromWindow(frame);
    return true;
}

void KeyboardDelegate::keyboardDidShow(const NSNotification* notification)
{
    CGRect frame;
    // Before the first show there is no editor to place, so a keyboard notification arriving then
    // is ignored.
    if (m_InputView == nullptr || !EndFrameInView(notification, frame))
        return;
    positionInput(frame, frame.origin.x, frame.origin.y);
    m_Active = true;
}

void KeyboardDelegate::keyboardDidChangeFrame(const NSNotification* notification)
{
    CGRect frame;
    if (!EndFrameInView(notification, frame))
        return;
    m_Active = true;
    const CGRect bounds = EngineViewBounds();
    // A top edge at or below the bottom of the view means the keyboard is off screen: with bounds
    // from 0 to 480, a frame at y = 480 deactivates and one at 264 is laid out. m_Done stays
    // unchanged, as the user has not finished.
    if (frame.origin.y >= bounds.origin.y + bounds.size.height)
    {
        m_Active = false;
        m_Toolbar->setHidden(true);
        m_TextView->setHidden(true);
        return;
    }
    positionInput(frame, frame.origin.x, frame.origin.y);
}

void KeyboardDelegate::keyboardWillHide(const NSNotification*)
{
    if (m_InputView == nullptr)
        return;
    m_Toolbar->setHidden(true);
    m_TextView->setHidden(true);
    m_Active = false;
}

void InitializeKeyboardDelegate() { KeyboardDelegate::Initialize(); }
void KeyboardStartReorientation() { KeyboardDelegate::StartReorientation(); }
void KeyboardFinishReorientation() { KeyboardDelegate::FinishReorientation(); }
void HideOnScreenKeyboard() { KeyboardHide(); }

void KeyboardShow(int keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
    const char* text, const char* placeholder)
{
    KeyboardShowParameters parameters;
    parameters.text = text;
    parameters.placeholder = placeholder;
    // Values outside 0 to 7 become 0, so both -1 and 8 open type 0.
    parameters.keyboardType = keyboardType >= 0 && keyboardType <= 7 ? keyboardType : 0;
    // Runs opposite to the flag: autocorrection on gives 0, off gives 1.
    parameters.autocorrectionType = autocorrection ? 0 : 1;
    parameters.keyboardAppearance = alert ? 1 : 0;
    parameters.multiline = multiline;
    parameters.secure = secure;
    KeyboardDelegate::Instance().show(parameters);
}

void KeyboardHide()
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::Existing())
        keyboard->hide();
}

void KeyboardSetText(const char* text)
{
    // Invalid text leaves the editor's contents alone, whereas null clears them.
    if (text != nullptr && !IsValidUTF8(text))
    {
        ErrorString("Keyboard text is not valid UTF-8; it is ignored");
        return;
    }
    if (KeyboardDelegate* keyboard = KeyboardDelegate::Existing())
        keyboard->setText(text ? text : "");
}

void KeyboardGetText(std::string& text)
{
    KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
    text = keyboard != nullptr ? keyboard->getText() : std::string();
}

bool KeyboardIsActive()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
    return keyboard != nullptr && keyboard->isActive();
}

bool KeyboardIsDone()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
    return keyboard != nullptr && keyboard->isDone();
}

bool KeyboardWasCanceled()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
    return keyboard != nullptr && keyboard->wasCanceled();
}

void KeyboardSetInputHidden(bool hidden)
{
    // Stored first and regardless of whether a keyboard exists, so a later show picks it up; an
    // existing keyboard is updated at once as well.
    gInputHiddenPreference = hidden;
    if (KeyboardDelegate* keyboard = KeyboardDelegate::Existing())
    {
        keyboard->setInputHidden(hidden);
        keyboard->updateInputHidden();
    }
}

namespace
{
    // A replacing level change hides the keyboard before the old level goes.
    const bool gKeyboardLevelChangeStepRegistered = RegisterLevelChangeStep(kLevelChangeHideOnScreenKeyboard, &HideOnScreenKeyboard);
}

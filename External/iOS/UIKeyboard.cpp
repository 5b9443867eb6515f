/*
 * Keeps one first responder for the whole process and derives the keyboard from it: typed text and
 * the return key go to that editor, and the keyboard counts as visible while one is set. Editors
 * set and clear the pointer as they become and resign first responder, and their destructor clears
 * it too. Toolbars join a second shared list when constructed and leave it when destroyed, which
 * is how a button press finds them.
 */
#include "External/iOS/UIKeyboard.h"

#include "External/iOS/JsonFields.h"
#include "External/iOS/NSLog.h"
#include "External/iOS/NSNotificationCenter.h"
#include "External/iOS/UIApplication.h"
#include "External/iOS/UIScreen.h"

#include <algorithm>

const char* const UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
const char* const UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
const char* const UIKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
const char* const UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";

namespace
{
    UITextEditor* gFirstResponder = nullptr;
    bool gOffScreen = false;
    std::vector<UIToolbar*> gToolbars;

    void Post(const char* name)
    {
        // The frame is computed at the moment of posting, so callers must update gOffScreen before
        // they call this.
        NSNotificationCenter::defaultCenter().postNotificationName(name, nullptr,
            { { UIKeyboardFrameEndUserInfoKey, UIKeyboard::frame() } });
    }

    bool IsShown(const UIView& view)
    {
        if (view.isHidden())
            return false;
        for (const UIView* up = view.superview(); up != nullptr; up = up->superview())
            if (up->isHidden())
                return false;
        return true;
    }
}

UITextEditor::~UITextEditor()
{
    if (gFirstResponder == this)
        gFirstResponder = nullptr;
}

bool UITextEditor::becomeFirstResponder()
{
    // An editor that already has the keyboard posts nothing, and a keyboard moved off screen stays
    // there.
    if (gFirstResponder == this)
        return true;
    // The old editor resigns before the pointer changes, so its hide notification precedes the new
    // editor's show notification.
    if (gFirstResponder != nullptr)
        gFirstResponder->resignFirstResponder();
    gFirstResponder = this;
    // Cleared before the post, or the show notification would carry the off-screen frame left by
    // the previous editor.
    gOffScreen = false;
    Post(UIKeyboardDidShowNotification);
    return true;
}

bool UITextEditor::resignFirstResponder()
{
    if (gFirstResponder != this)
        return true;
    // Posting comes before the clear, so an observer called during the post still finds this
    // editor as first responder.
    Post(UIKeyboardWillHideNotification);
    gFirstResponder = nullptr;
    return true;
}

bool UITextEditor::isFirstResponder() const { return gFirstResponder == this; }

void UITextField::pressReturn()
{
    if (m_ShouldReturn)
        m_ShouldReturn(*this);
}

void UITextView::pressReturn() { setText(text() + "\n"); }

UIToolbar::UIToolbar(const CGRect& frame) : UIView(frame) { gToolbars.push_back(this); }

UIToolbar::~UIToolbar() { gToolbars.erase(std::remove(gToolbars.begin(), gToolbars.end(), this), gToolbars.end()); }

UITextEditor* UIKeyboard::firstResponder() { return gFirstResponder; }

CGRect UIKeyboard::frame()
{
    CGSize screen{ 320, 480 };
    if (UIScreen* main = UIScreen::mainScreen())
        screen = main->bounds().size;
    const int orientation = UIApplication::sharedApplication().statusBarOrientation();
    const bool landscape = orientation == 3 || orientation == 4;
    // Swaps the sides when the screen's shape disagrees with the orientation. A 320 by 480 screen
    // in orientation 3 becomes 480 by 320, which puts a 480 by 162 keyboard at y = 158.
    if (landscape != (screen.width > screen.height))
        std::swap(screen.width, screen.height);
    CGRect rect;
    rect.size.width = screen.width;
    rect.size.height = landscape ? 162.0f : 216.0f;
    rect.origin.y = gOffScreen ? screen.height : screen.height - rect.size.height;
    return rect;
}

bool UIKeyboard::typeText(const std::string& utf8)
{
    if (gFirstResponder == nullptr)
        return false;
    if (!IsValidUTF8(utf8))
    {
        NSLog("Keyboard: typed text is not valid UTF-8; ignored");
        return false;
    }
    gFirstResponder->setText(gFirstResponder->text() + utf8);
    return true;
}

bool UIKeyboard::pressReturn()
{
    if (gFirstResponder == nullptr)
        return false;
    gFirstResponder->pressReturn();
    return true;
}

bool UIKeyboard::pressToolbarButton(UIBarButtonSystemItem item)
{
    // The action may destroy or rearrange toolbars: find the button first, then press it.
    std::function<void()> action;
    for (const UIToolbar* toolbar : gToolbars)
    {
        if (!IsShown(*toolbar))
            continue;
        // Of several matching buttons on one toolbar the last is taken, while the outer loop stops
        // at the first toolbar, in order of construction, that has a match.
        for (const UIBarButtonItem* button : toolbar->items())
            if (button != nullptr && button->systemItem == item && button->action)
                action = button->action;
        if (action)
            break;
    }
    if (!action)
        return false;
    action();
    return true;
}

bool UIKeyboard::moveOffScreen()
{
    if (gFirstResponder == nullptr)
        return false;
    gOffScreen = true;
    Post(UIKeyboardDidChangeFrameNotification);
    return true;
}

void UIKeyboard::changeFrame() { Post(UIKeyboardDidChangeFrameNotification); }

void UIKeyboard::resetForTesting()
{
    // Toolbars stay listed, since each one removes itself when destroyed.
    gFirstResponder = nullptr;
    gOffScreen = false;
}

/*
 * Drives the on-screen keyboard through the free Keyboard functions and through
 * TouchScreenKeyboardBinding, then compares their answers with the editor views of the one shared
 * KeyboardDelegate and with what UIKeyboard has on screen. A show request sets up the state at
 * once, but the editor becomes first responder only in the next run loop turn, so tests call
 * Turn() between asking for a keyboard and typing into it. Run loop, keyboard and delegate are
 * shared by the whole process, so the fixture clears them on both sides of a test.
 */
#include <memory>
#include "Classes/EngineInterface.h"
#include "Classes/ShellServices.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/KeyboardDelegate.h"
#include "External/iOS/NSRunLoop.h"
#include "External/iOS/UIApplication.h"
#include "External/iOS/UIKeyboard.h"
#include "PlatformDependent/iOS/TouchScreenKeyboard.h"

#include "Tests/Common/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
    class Keyboard : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The scripts' keyboard reaches the controller through the table the shell installs.
            InstallScriptingServices();
            NSRunLoop::mainRunLoop().resetForTesting();
            UIKeyboard::resetForTesting();
            // Existing() has to be null when a test starts: the first test checks the answers
            // given before a controller exists.
            KeyboardDelegate::DestroyForTesting();
        }
        void TearDown() override
        {
            KeyboardDelegate::DestroyForTesting();
            UIKeyboard::resetForTesting();
            NSRunLoop::mainRunLoop().resetForTesting();
            // One test shows the status bar, which lifts single-line input by 20 points. Hiding it
            // here keeps that shift out of later tests.
            UIApplication::sharedApplication().setStatusBarHidden(true);
        }

        // The next turn of the run loop, where the keyboard is put on screen.
        static void Turn() { NSRunLoop::mainRunLoop().runInMode(NSDefaultRunLoopMode, 0, false); }

        // Autocorrection is on, secure entry and alert appearance are off, and the placeholder is
        // "name". On return the keyboard has had its turn and accepts typed text.
        static void ShowAndTurn(const char* text, bool multiline = false, int type = 0)
        {
            KeyboardShow(type, true, multiline, false, false, text, "name");
            Turn();
        }

        static std::string Text()
        {
            // KeyboardGetText fills the caller's string, so starting from an empty one makes ""
            // the result when there is no controller.
            std::string text;
            KeyboardGetText(text);
            return text;
        }
    };
}

TEST_F(Keyboard, NothingAnswersWithoutTheController)
{
    EXPECT_FALSE(KeyboardIsActive());
    EXPECT_FALSE(KeyboardIsDone());
    EXPECT_FALSE(KeyboardWasCanceled());
    EXPECT_EQ(Text(), "");
    // Hiding and setting text must not create a controller as a side effect; the null check below
    // would catch it.
    KeyboardHide();
    KeyboardSetText("x");
    EXPECT_EQ(KeyboardDelegate::Existing(), nullptr);
}

TEST_F(Keyboard, ShownAtTheNextTurnAndDoneOrCanceledThroughTheToolbar)
{
    KeyboardShow(0, true, false, false, false, "start", "name");
    KeyboardDelegate& keyboard = *KeyboardDelegate::Existing();
    // Active is already true before the turn, while the first responder is still null. Scripts
    // polling the state thus see the keyboard as open from the call on.
    EXPECT_TRUE(KeyboardIsActive());
    EXPECT_FALSE(KeyboardIsDone());
    EXPECT_EQ(UIKeyboard::firstResponder(), nullptr);
    Turn();
    ASSERT_EQ(UIKeyboard::firstResponder(), &keyboard.textField());
    EXPECT_EQ(keyboard.textField().placeholder(), "name");
    EXPECT_FALSE(keyboard.toolbar().isHidden());

    ASSERT_TRUE(UIKeyboard::typeText(" more"));
    EXPECT_EQ(Text(), "start more");
    ASSERT_TRUE(UIKeyboard::pressToolbarButton(UIBarButtonSystemItemDone));
    EXPECT_TRUE(KeyboardIsDone());
    EXPECT_FALSE(KeyboardIsActive());
    EXPECT_FALSE(KeyboardWasCanceled());
    // Done keeps the edited text, unlike Cancel below.
    EXPECT_EQ(Text(), "start more");
    EXPECT_EQ(UIKeyboard::firstResponder(), nullptr);

    // Cancel after editing: the opening text, done and canceled.
    ShowAndTurn("first");
    UIKeyboard::typeText(" edited");
    ASSERT_TRUE(UIKeyboard::pressToolbarButton(UIBarButtonSystemItemCancel));
    EXPECT_EQ(Text(), "first");
    EXPECT_TRUE(KeyboardWasCanceled());
    EXPECT_TRUE(KeyboardIsDone());

    // The return key of single-line input finishes it too.
    ShowAndTurn("again");
    ASSERT_TRUE(UIKeyboard::pressReturn());
    EXPECT_TRUE(KeyboardIsDone());
    // The show before this also had to clear the canceled flag left by the Cancel above.
    EXPECT_FALSE(KeyboardWasCanceled());
}

TEST_F(Keyboard, ShowingWhileActiveHidesFirstAndNullTextStartsEmpty)
{
    ShowAndTurn("old");
    KeyboardDelegate& keyboard = *KeyboardDelegate::Existing();
    int hides = 0;
    // The address of the local counter is the observer's key, and the handler writes to that
    // local, so it is removed right after the one call being measured.
    NSNotificationCenter::defaultCenter().addObserver(&hides, UIKeyboardWillHideNotification,
        [&](const NSNotification&) { ++hides; });
    KeyboardShow(0, true, false, false, false, nullptr, nullptr);
    NSNotificationCenter::defaultCenter().removeObserver(&hides);
    // The old keyboard goes away inside the show call, not at the next turn. The new one is
    // already active and not done, so the hide leaves no done state behind.
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(UIKeyboard::firstResponder(), nullptr);
    EXPECT_TRUE(KeyboardIsActive());
    EXPECT_FALSE(KeyboardIsDone());
    // Null replaces what the earlier show left, "old" and "name", instead of keeping it.
    EXPECT_EQ(keyboard.textField().text(), "");
    EXPECT_EQ(keyboard.textField().placeholder(), "");
    Turn();
    EXPECT_EQ(Text(), "");

    // A keyboard hidden before its turn is not put on screen.
    KeyboardShow(0, true, false, false, false, "late", nullptr);
    KeyboardHide();
    Turn();
    EXPECT_EQ(UIKeyboard::firstResponder(), nullptr);
    // Hiding before the turn still counts as finishing: done is set although the keyboard never
    // appeared.
    EXPECT_TRUE(KeyboardIsDone());
}

TEST_F(Keyboard, SettingsReachTheEditor)
{
    // Autocorrection off is type 1, the alert appearance 1; a type outside 0-7 is the default.
    KeyboardShow(4, false, false, true, true, "1234", nullptr);
    // No turn is run in this test: settings are applied to the editor during the show call.
    // Single-line input is read from the text field, multiline input from the text view.
    UITextField& field = KeyboardDelegate::Existing()->textField();
    EXPECT_EQ(field.keyboardType(), 4);
    EXPECT_EQ(field.autocorrectionType(), 1);
    EXPECT_EQ(field.keyboardAppearance(), 1);
    EXPECT_TRUE(field.isSecureTextEntry());
    KeyboardShow(9, true, true, false, false, "a", nullptr);
    UITextView& view = KeyboardDelegate::Existing()->textView();
    EXPECT_EQ(view.keyboardType(), 0);
    EXPECT_EQ(view.autocorrectionType(), 0);
    EXPECT_EQ(view.keyboardAppearance(), 0);
    EXPECT_EQ(view.text(), "a");
}

TEST_F(Keyboard, HiddenInputOnlyForSingleLineTextKeyboards)
{
    // Set once, the preference carries over to the shows that follow. Whether it is honoured
    // depends on the type and on multiline.
    KeyboardSetInputHidden(true);
    const struct { int type; bool multiline; bool hidden; } cases[] = {
        { 0, false, true }, { 3, false, true }, { 7, false, true },
        { 4, false, false }, { 5, false, false }, { 6, false, false },
        { 0, true, false },
    };
    for (const auto& c : cases)
    {
        // Each show after the first replaces a keyboard still open, so the row of type 4, coming
        // after the hidden type 7, also proves that the toolbar comes back.
        ShowAndTurn("t", c.multiline, c.type);
        KeyboardDelegate& keyboard = *KeyboardDelegate::Existing();
        EXPECT_EQ(keyboard.isInputHidden(), c.hidden) << c.type << " " << c.multiline;
        EXPECT_EQ(keyboard.toolbar().isHidden(), c.hidden) << c.type << " " << c.multiline;
        // With the toolbar hidden there is no Done button to press, so the return key takes over
        // that role.
        EXPECT_EQ(keyboard.textField().returnKeyType(), c.hidden ? UIReturnKeyDone : UIReturnKeyDefault) << c.type;
        if (c.multiline)
        {
            EXPECT_FALSE(keyboard.textView().isHidden());
        }
    }
    // Turning the preference off shows the input of the open keyboard.
    ShowAndTurn("t");
    // This acts on the open keyboard directly, with no further turn.
    KeyboardSetInputHidden(false);
    EXPECT_FALSE(KeyboardDelegate::Existing()->toolbar().isHidden());
    EXPECT_EQ(KeyboardDelegate::Existing()->textField().returnKeyType(), UIReturnKeyDefault);
}

TEST_F(Keyboard, InputSitsAboveTheKeyboard)
{
    // The keyboard's frame: the screen's width, 216 points high at the bottom of the screen.
    const CGRect keyboardFrame = UIKeyboard::frame();
    // A narrower keyboard would make the field width expected below zero or negative.
    ASSERT_GT(keyboardFrame.size.width, 154.0f);
    // Coordinates grow downwards, so what sits above the keyboard has a smaller y. On a 480 point
    // high screen top is 480 - 216 = 264, the toolbar starts at 264 - 48 = 216 and a 100 point
    // text view at 116.
    const float top = keyboardFrame.origin.y;

    ShowAndTurn("multi", true);
    KeyboardDelegate& keyboard = *KeyboardDelegate::Existing();
    const float textHeight = GetScreenDPIForShell() > 300 ? 75.0f : 100.0f;
    EXPECT_FLOAT_EQ(keyboard.toolbar().frame().origin.y, top - 48);
    EXPECT_FLOAT_EQ(keyboard.toolbar().frame().size.height, 48);
    EXPECT_FLOAT_EQ(keyboard.toolbar().frame().size.width, keyboardFrame.size.width);
    EXPECT_FLOAT_EQ(keyboard.textView().frame().size.height, textHeight);
    EXPECT_FLOAT_EQ(keyboard.textView().frame().origin.y, top - 48 - textHeight);

    // Single-line input: below the status bar's height, the field 154 points narrower, its
    // position and height kept.
    UIApplication::sharedApplication().setStatusBarHidden(false);
    // Taken before the single-line show, because only the width may change in it.
    const CGRect fieldBefore = keyboard.textField().frame();
    ShowAndTurn("single");
    EXPECT_FLOAT_EQ(keyboard.toolbar().frame().origin.y, top - 48 - 20);
    EXPECT_FLOAT_EQ(keyboard.textField().frame().size.width, keyboardFrame.size.width - 154);
    EXPECT_FLOAT_EQ(keyboard.textField().frame().size.height, fieldBefore.size.height);
    EXPECT_FLOAT_EQ(keyboard.textField().frame().origin.x, fieldBefore.origin.x);
    EXPECT_FLOAT_EQ(keyboard.textField().frame().origin.y, fieldBefore.origin.y);
}

TEST_F(Keyboard, KeyboardMovedOffScreenIsInactiveWithoutDone)
{
    ShowAndTurn("text", true);
    KeyboardDelegate& keyboard = *KeyboardDelegate::Existing();
    // This is a third way to close: neither active nor done, and not canceled, with the text still
    // readable.
    ASSERT_TRUE(UIKeyboard::moveOffScreen());
    EXPECT_FALSE(KeyboardIsActive());
    EXPECT_FALSE(KeyboardIsDone());
    EXPECT_TRUE(keyboard.toolbar().isHidden());
    EXPECT_TRUE(keyboard.textView().isHidden());
    EXPECT_FALSE(KeyboardWasCanceled());
    EXPECT_EQ(Text(), "text");
}

TEST_F(Keyboard, ReorientationHidesAndShowsTheInput)
{
    ShowAndTurn("text", true);
    KeyboardDelegate& keyboard = *KeyboardDelegate::Existing();
    KeyboardStartReorientation();
    EXPECT_TRUE(keyboard.toolbar().isHidden());
    EXPECT_TRUE(keyboard.textView().isHidden());
    KeyboardFinishReorientation();
    EXPECT_FALSE(keyboard.toolbar().isHidden());
    EXPECT_FALSE(keyboard.textView().isHidden());
    // The text view has the input focus right after the finish call, without another turn.
    EXPECT_EQ(UIKeyboard::firstResponder(), &keyboard.textView());
    EXPECT_TRUE(KeyboardIsActive());
    EXPECT_FALSE(KeyboardIsDone());
}

TEST_F(Keyboard, TextThatIsNotUTF8IsRefused)
{
    LogCapture log;
    ShowAndTurn("ok");
    // The byte 0xFF never occurs in UTF-8. The whole string is refused, so the old text stays
    // rather than the valid part "bad ".
    KeyboardSetText("bad \xff text");
    EXPECT_EQ(Text(), "ok");
    // 0xC3 opens a two-byte sequence whose second byte is absent, so typing it changes nothing.
    EXPECT_FALSE(UIKeyboard::typeText("\xc3"));
    EXPECT_EQ(Text(), "ok");
    // Two bytes of a three-byte sequence. A show has no earlier text to fall back on, so refused
    // text opens an empty keyboard instead of keeping "ok".
    KeyboardShow(0, true, false, false, false, "\xe2\x82", nullptr);
    EXPECT_EQ(Text(), "");
    EXPECT_NE(log.CountContaining("not valid UTF-8"), 0u);
}

TEST_F(Keyboard, InitializeTwiceIsReported)
{
    LogCapture log;
    InitializeKeyboardDelegate();
    KeyboardDelegate* first = KeyboardDelegate::Existing();
    InitializeKeyboardDelegate();
    // The second call keeps the existing controller, so references to it stay valid.
    EXPECT_EQ(KeyboardDelegate::Existing(), first);
    EXPECT_NE(log.CountContaining("[KeyboardDelegate Initialize] called after creating keyboard"), 0u);
}

TEST_F(Keyboard, BindingForwardsAndShowsAgainWithItsSettings)
{
    {
        // The constructor itself shows the keyboard. Text comes before type here, the reverse of
        // KeyboardShow. The enclosing block ends the binding's life before the last checks.
        TouchScreenKeyboardBinding binding("hello", 7, false, false, true, false, "who");
        Turn();
        KeyboardDelegate& keyboard = *KeyboardDelegate::Existing();
        EXPECT_TRUE(binding.IsActive());
        EXPECT_EQ(binding.GetText(), "hello");
        binding.SetText("changed");
        EXPECT_EQ(keyboard.textField().text(), "changed");
        binding.SetActive(false);
        EXPECT_TRUE(binding.IsDone());
        EXPECT_FALSE(binding.IsActive());

        // Set active again: the stored settings and placeholder, and no text.
        binding.SetActive(true);
        Turn();
        EXPECT_TRUE(binding.IsActive());
        EXPECT_FALSE(binding.IsDone());
        EXPECT_EQ(binding.GetText(), "");
        EXPECT_EQ(keyboard.textField().keyboardType(), 7);
        EXPECT_EQ(keyboard.textField().autocorrectionType(), 1);
        EXPECT_TRUE(keyboard.textField().isSecureTextEntry());
        EXPECT_EQ(keyboard.textField().placeholder(), "who");

        UIKeyboard::pressToolbarButton(UIBarButtonSystemItemCancel);
        EXPECT_TRUE(binding.WasCanceled());
        binding.SetActive(true);
        Turn();
        // Type 7 on a single line is one of the kinds that may hide their input.
        binding.SetInputHidden(true);
        EXPECT_TRUE(keyboard.isInputHidden());
        binding.SetInputHidden(false);
    }
    // Destroying the binding hides the keyboard.
    EXPECT_TRUE(KeyboardIsDone());
    EXPECT_FALSE(KeyboardIsActive());
    EXPECT_EQ(UIKeyboard::firstResponder(), nullptr);
}

TEST_F(Keyboard, FreeingAnOlderBindingLeavesTheNewerKeyboardUp)
{
    // Held by pointer so that it can be destroyed while the newer binding is alive; both work on
    // the same controller.
    auto older = std::make_unique<TouchScreenKeyboardBinding>("first", 0, false, false, false, false, "");
    Turn();
    TouchScreenKeyboardBinding newer("second", 0, false, false, false, false, "");
    Turn();
    ASSERT_TRUE(newer.IsActive());
    // The collector frees a keyboard a script dropped long ago.
    older.reset();
    // Gives a hide that was queued by the destructor the chance to run before the newer keyboard
    // is checked.
    Turn();
    EXPECT_TRUE(newer.IsActive());
    EXPECT_FALSE(KeyboardIsDone());
    EXPECT_EQ(newer.GetText(), "second");
}

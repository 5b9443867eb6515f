#pragma once
// The on-screen keyboard, as the engine below the shell calls it: the C functions over the shell's
// keyboard delegate (the platform keyboard with a toolbar above it holding the text field of
// single-line input, or a text view for multi-line input).

#include <string>

void HideOnScreenKeyboard();
// The keyboard delegate singleton (made at launch) and the reorientation bracket around a forced
// rotation of the content.
void InitializeKeyboardDelegate();
void KeyboardStartReorientation();
void KeyboardFinishReorientation();

// Opens the keyboard (hiding an open one first): keyboard type 0-7, autocorrection on or off,
// multi-line input, secure entry, the alert appearance, the initial text (null: empty) and the
// placeholder of single-line input (null: none). Texts are UTF-8; one that is not is refused.
void KeyboardShow(int keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
    const char* placeholder);
void KeyboardHide();
void KeyboardSetText(const char* text);
// The entered text; the opening text after a cancel.
void KeyboardGetText(std::string& text);
bool KeyboardIsActive();
bool KeyboardIsDone();
bool KeyboardWasCanceled();
// Hides the editor of single-line input over the keyboard (remembered for every later keyboard).
void KeyboardSetInputHidden(bool hidden);

#pragma once

// Raw device input turned into what game code asks for: named virtual axes and buttons, per-key
// states for the frame, mouse position and movement, joystick axis values, the characters typed
// this frame and an input-method composition.
//
// Key codes run from 0 to 569 (0 no key; 323-329 mouse buttons 0-6; 330 + 20 * joystick + button
// for joystick buttons, joystick 0 meaning any). Axes hold key codes in memory; stored files hold
// key names.
//
// Within a frame the platform layer writes key, mouse and joystick state, the player loop runs
// ProcessInput once, scripts query, and InputEndFrame clears the per-frame state. Main thread only.

#include <bitset>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class InputManager;

enum
{
    kKeyCodeCount = 570,
    kMouseButtonKeyCode = 323,
    kJoystickButtonKeyCode = 330,
    kJoystickRowCount = 12,
    kJoystickAxisCount = 20,
    kJoystickButtonCount = 20
};

enum InputAxisType
{
    kAxisButton = 0,
    kAxisMouseMovement = 1,
    kAxisJoystick = 2
};

// Key code of a key name (exact, case-sensitive); 0 for a name not in the table.
int KeyNameToKeyCode(const std::string& name);
// Name of a key code; "" for a code without a name.
std::string KeyCodeToKeyName(int code);

class InputAxis
{
public:
    InputAxis();
    virtual ~InputAxis() {}

    // The per-frame update of the axis value.
    virtual void Update(const InputManager& input, float dt);

    static const char* GetTypeString() { return "InputAxis"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    std::string m_Name;
    std::string descriptiveName;
    std::string descriptiveNegativeName;
    unsigned positiveButton;
    unsigned negativeButton;
    unsigned altPositiveButton;
    unsigned altNegativeButton;
    int joyNum;
    int type;
    float value;
    int axis;
    float gravity;
    float dead;
    float sensitivity;
    bool snap;
    bool invert;
};

class InputManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(InputManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::bitset<kKeyCodeCount> KeySet;

    explicit InputManager(MemLabelId label);

    // Empties the axes and the composition string, then fills the default axes.
    void Reset() override;
    // Same as ResetInput.
    void CheckConsistency() override;
    bool HasNoObjectReferences() const override { return true; }

    void MakeDefaultInputAxes();
    std::vector<InputAxis>& GetAxes() { return m_Axes; }
    const std::vector<InputAxis>& GetAxes() const { return m_Axes; }

    // Of all axes with the name, the value of largest magnitude (the earlier one on a tie); 0
    // when no axis has the name.
    float GetAxis(const std::string& name) const;
    // Any key of any axis with the name held or gone down this frame.
    bool GetButton(const std::string& name) const;

    // Key codes outside 0..569 are ignored.
    void SetKeyState(int code, bool down);
    // Held or gone down this frame.
    bool GetKey(int code) const;
    bool GetKeyDown(int code) const;
    bool GetKeyUp(int code) const;
    bool GetMouseButton(int button) const { return GetKey(kMouseButtonKeyCode + button); }
    bool GetMouseButtonDown(int button) const { return GetKeyDown(kMouseButtonKeyCode + button); }
    bool GetMouseButtonUp(int button) const { return GetKeyUp(kMouseButtonKeyCode + button); }
    const KeySet& GetHeldKeys() const { return m_CurrentKeyState; }

    // Ignored for a row of 12 or more or an axis of 20 or more.
    void SetJoystickAxis(int row, int axis, float value);
    // 0 when out of range.
    float GetJoystickAxis(int row, int axis) const;

    // Per-frame update: combined joystick row, then every axis with the frame's delta time.
    void ProcessInput();
    // Same with a given delta time.
    void ProcessInput(float dt);
    // Clears the per-frame state: gone-down and gone-up keys, mouse delta, typed characters.
    void InputEndFrame();
    // Zeroes every axis, key set, joystick value and the mouse delta.
    void ResetInput();

    void SetMousePosition(const Vector2f& position) { m_MousePos = position; }
    const Vector2f& GetMousePosition() const { return m_MousePos; }
    // X, Y and scroll wheel movement this frame.
    void SetMouseDelta(const Vector3f& delta) { m_MouseDelta = delta; }
    const Vector3f& GetMouseDelta() const { return m_MouseDelta; }
    void SetInputString(const std::string& text) { m_InputString = text; }
    const std::string& GetInputString() const { return m_InputString; }
    void SetCompositionString(const std::string& text) { m_CompositionString = text; }
    const std::string& GetCompositionString() const { return m_CompositionString; }
    void SetCompositionCursorPos(const Vector2f& position) { m_CompositionCursorPos = position; }
    const Vector2f& GetCompositionCursorPos() const { return m_CompositionCursorPos; }
    void SetTextFieldInput(bool value) { m_TextFieldInput = value; }
    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetShouldQuit(bool value) { m_ShouldQuit = value; }
    bool ShouldQuit() const { return m_ShouldQuit; }

    // Class start-up and clean-up: the key-name table.
    static void InitializeClass();
    static void CleanupClass();

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

private:
    std::vector<InputAxis> m_Axes;
    KeySet m_CurrentKeyState;
    KeySet m_ThisFrameKeyDown;
    KeySet m_ThisFrameKeyUp;
    Vector3f m_MouseDelta;
    Vector2f m_MousePos;
    float m_Joysticks[kJoystickRowCount][kJoystickAxisCount];
    std::string m_InputString;
    std::string m_CompositionString;
    Vector2f m_CompositionCursorPos;
    bool m_TextFieldInput;
    bool m_ShouldQuit;
};

void RegisterClass_InputManager();

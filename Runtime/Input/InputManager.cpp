/*
 * Turns raw key, mouse and joystick state into named axes and buttons. SetKeyState and
 * SetJoystickAxis record the state; ProcessInput merges the joysticks into row 0 and then updates
 * the axes from it. GetAxis reads the results by name, while GetButton looks at an axis's keys
 * directly. InputEndFrame clears what belongs to one frame, so it has to follow ProcessInput and
 * the frame's queries. Two global maps translate between key names and codes, for the default axes
 * and for stored ones.
 */
#include "Runtime/Input/InputManager.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Input/TimeManager.h"

namespace
{
    typedef std::map<int, std::string> KeyToName;
    typedef std::map<std::string, int> NameToKey;

    KeyToName* gKeyToName = nullptr;
    NameToKey* gNameToKey = nullptr;

    // Fills both maps on the first call and returns at once afterwards. They are created and freed
    // as a pair, so testing one pointer covers both.
    void BuildKeyNames()
    {
        if (gKeyToName != nullptr)
            return;
        gKeyToName = new KeyToName;
        gNameToKey = new NameToKey;
        KeyToName& names = *gKeyToName;
        char text[64];

        names[8] = "backspace";
        names[9] = "tab";
        names[12] = "clear";
        names[13] = "return";
        names[19] = "pause";
        names[27] = "escape";
        names[32] = "space";
        // Punctuation under its own character.
        const char* punctuation = "!\"#$&'()*+,-./:;<=>?@[\\]^_`";
        for (const char* c = punctuation; *c; ++c)
            names[(unsigned char)*c] = std::string(1, *c);
        for (int i = 0; i < 10; ++i)
            names['0' + i] = std::string(1, (char)('0' + i));
        for (int i = 0; i < 26; ++i)
            names['a' + i] = std::string(1, (char)('a' + i));
        names[127] = "delete";
        for (int i = 0; i < 96; ++i)
        {
            std::snprintf(text, sizeof(text), "world %d", i);
            names[160 + i] = text;
        }
        for (int i = 0; i < 10; ++i)
        {
            // The brackets keep keypad digits apart from the main row: "5" is code 53, "[5]" is
            // 261. With equal names the reverse map could hold only one of them.
            std::snprintf(text, sizeof(text), "[%d]", i);
            names[256 + i] = text;
        }
        // Position sets the code, starting at 266: "enter" at index 5 gets 271 and "page down",
        // the last, gets 281. One more entry would collide with "f1" at 282.
        const char* keypad[] = { "[.]", "[/]", "[*]", "[-]", "[+]", "enter", "equals",
            "up", "down", "right", "left", "insert", "home", "end", "page up", "page down" };
        for (int i = 0; i < (int)(sizeof(keypad) / sizeof(keypad[0])); ++i)
            names[266 + i] = keypad[i];
        for (int i = 0; i < 15; ++i)
        {
            std::snprintf(text, sizeof(text), "f%d", i + 1);
            names[282 + i] = text;
        }
        const char* modifiers[] = { "numlock", "caps lock", "scroll lock", "right shift", "left shift",
            "right ctrl", "left ctrl", "right alt", "left alt", "right cmd", "left cmd", "left super",
            "right super", "alt gr", "compose", "help", "print screen", "sys req", "break", "menu",
            "power", "euro", "undo" };
        for (int i = 0; i < (int)(sizeof(modifiers) / sizeof(modifiers[0])); ++i)
            names[300 + i] = modifiers[i];
        for (int i = 0; i < 7; ++i)
        {
            std::snprintf(text, sizeof(text), "mouse %d", i);
            names[kMouseButtonKeyCode + i] = text;
        }
        for (int joystick = 0; joystick < kJoystickRowCount; ++joystick)
            for (int button = 0; button < kJoystickButtonCount; ++button)
            {
                if (joystick == 0)
                    std::snprintf(text, sizeof(text), "joystick button %d", button);
                else
                    std::snprintf(text, sizeof(text), "joystick %d button %d", joystick, button);
                // Codes come in blocks of kJoystickButtonCount, block 0 being the names without a
                // joystick number; "joystick 2 button 3" lies two blocks and 3 above the base.
                names[kJoystickButtonKeyCode + kJoystickButtonCount * joystick + button] = text;
            }

        // insert keeps an existing entry and the walk goes by ascending code, so a name given to
        // two codes would resolve to the lower one.
        for (const auto& entry : names)
            gNameToKey->insert(std::make_pair(entry.second, entry.first));
    }

    // Nulling the pointers lets a later lookup rebuild the maps instead of using freed ones.
    void FreeKeyNames()
    {
        delete gKeyToName;
        delete gNameToKey;
        gKeyToName = nullptr;
        gNameToKey = nullptr;
    }

    // joyNum is not a parameter and keeps its constructor value 0, so a joystick axis made here
    // reads the combined row.
    InputAxis MakeAxis(const char* name, int type, const char* positive, const char* negative,
        const char* altPositive, const char* altNegative, int axis, float gravity, float dead,
        float sensitivity, bool snap, bool invert)
    {
        InputAxis result;
        result.m_Name = name;
        result.type = type;
        result.positiveButton = KeyNameToKeyCode(positive);
        result.negativeButton = KeyNameToKeyCode(negative);
        result.altPositiveButton = KeyNameToKeyCode(altPositive);
        result.altNegativeButton = KeyNameToKeyCode(altNegative);
        result.axis = axis;
        result.gravity = gravity;
        result.dead = dead;
        result.sensitivity = sensitivity;
        result.snap = snap;
        result.invert = invert;
        return result;
    }

    // Stored files keep key names; memory keeps key codes.
    template<class TransferFunction>
    void TransferKey(TransferFunction& transfer, unsigned& code, const char* name, UInt32 metaFlags)
    {
        // Writing looks the name up before the transfer, reading looks the code up after it. A
        // code without a name is written as an empty string.
        std::string keyName;
        if constexpr (!TransferFunction::IsReading())
            keyName = KeyCodeToKeyName((int)code);
        transfer.Transfer(keyName, name, metaFlags);
        if constexpr (TransferFunction::IsReading())
            code = (unsigned)KeyNameToKeyCode(keyName);
    }
}

// An unknown name gives 0, not an error. The maps are built on demand, so this works before
// InitializeClass has run.
int KeyNameToKeyCode(const std::string& name)
{
    BuildKeyNames();
    auto it = gNameToKey->find(name);
    return it == gNameToKey->end() ? 0 : it->second;
}

std::string KeyCodeToKeyName(int code)
{
    BuildKeyNames();
    auto it = gKeyToName->find(code);
    return it == gKeyToName->end() ? std::string() : it->second;
}

InputAxis::InputAxis()
    : positiveButton(0), negativeButton(0), altPositiveButton(0), altNegativeButton(0)
    , joyNum(0), type(kAxisButton), value(0.0f), axis(0), gravity(0.0f), dead(0.001f)
    , sensitivity(0.1f), snap(false), invert(false)
{
}

// Button axes build on their previous value over time; mouse and joystick axes are computed afresh
// and ignore dt.
void InputAxis::Update(const InputManager& input, float dt)
{
    // The stored value already has the inversion applied, so it is undone here and reapplied at
    // the end. Otherwise an inverted button axis would accumulate against its own previous value.
    if (invert)
        value = -value;

    switch (type)
    {
    case kAxisButton:
    {
        const bool positive = input.GetKey((int)positiveButton) || input.GetKey((int)altPositiveButton);
        const bool negative = input.GetKey((int)negativeButton) || input.GetKey((int)altNegativeButton);
        // Opposite keys held together freeze the value: neither sensitivity nor gravity acts on
        // it.
        if (positive && negative)
            break;
        if (positive)
        {
            // Snapping spends this update on reaching 0; growth starts with the next one. Without
            // it gravity helps while the value is still negative: from -0.5, with both rates at 3
            // and dt 0.1, it goes to -0.2 and then 0.1.
            if (snap && value < 0.0f)
                value = 0.0f;
            else
            {
                value += sensitivity * dt;
                if (value < 0.0f)
                    value += gravity * dt;
            }
            // At dt 0.02 a sensitivity of 1000 adds 20 and hits this limit in one update, so such
            // an axis acts as a switch; a sensitivity of 3 adds only 0.06.
            value = std::min(value, 1.0f);
        }
        else if (negative)
        {
            if (snap && value > 0.0f)
                value = 0.0f;
            else
            {
                value -= sensitivity * dt;
                if (value > 0.0f)
                    value -= gravity * dt;
            }
            value = std::max(value, -1.0f);
        }
        else if (gravity != 0.0f)
        {
            // Falls toward 0 without crossing it: a step of 0.06 takes 0.05 to 0, not to -0.01.
            // With gravity 0 a released axis keeps its value.
            const float g = gravity * dt;
            if (value > 0.0f)
                value = value - g < 0.0f ? 0.0f : value - g;
            else if (value < 0.0f)
                value = value + g > 0.0f ? 0.0f : value + g;
        }
        break;
    }
    case kAxisMouseMovement:
    {
        // The delta covers one frame already, so dt is not applied, and the result is not clamped:
        // 25 at sensitivity 0.1 gives 2.5.
        const Vector3f& delta = input.GetMouseDelta();
        const float movement = axis == 0 ? delta.x : axis == 1 ? delta.y : delta.z;
        value = movement * sensitivity;
        break;
    }
    case kAxisJoystick:
    {
        // Output is rescaled to start from 0 at the edge of the dead zone instead of jumping: with
        // dead 0.19, 0.595 gives (0.595 - 0.19) / 0.81 = 0.5. Sensitivity applies first, so it
        // also changes how far the stick must move to leave the zone.
        const float r = input.GetJoystickAxis(joyNum, axis) * sensitivity;
        if (r > 1.0f)
            value = 1.0f;
        else if (r < -1.0f)
            value = -1.0f;
        else if (r > -dead && r < dead)
            value = 0.0f;
        else if (r > 0.0f)
            value = (r - dead) / (1.0f - dead);
        else
            value = (r + dead) / (1.0f - dead);
        break;
    }
    default:
        break;
    }

    if (invert)
        value = -value;
}

template<class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        // The order of these calls is the order of the stored fields. value is runtime state and
        // is not stored.
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(descriptiveName, "descriptiveName");
        transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
        TransferKey(transfer, negativeButton, "negativeButton", kDebugOnlyField);
        TransferKey(transfer, positiveButton, "positiveButton", kDebugOnlyField);
        TransferKey(transfer, altNegativeButton, "altNegativeButton", 0);
        TransferKey(transfer, altPositiveButton, "altPositiveButton", 0);
        transfer.Transfer(gravity, "gravity");
        transfer.Transfer(dead, "dead");
        transfer.Transfer(sensitivity, "sensitivity", kDebugOnlyField);
        transfer.Transfer(snap, "snap");
        transfer.Transfer(invert, "invert");
        transfer.Align();
        // Stored as "int", not "SInt32": the same four bytes under the name readers compare.
        transfer.TransferWithTypeString(type, "type", "int", kDebugOnlyField);
        transfer.TransferWithTypeString(axis, "axis", "int");
        transfer.TransferWithTypeString(joyNum, "joyNum", "int");
    }
}

InputManager::InputManager(MemLabelId label)
    : GlobalGameManager(label)
    , m_MouseDelta(0.0f, 0.0f, 0.0f)
    , m_MousePos(0.0f, 0.0f)
    , m_CompositionCursorPos(0.0f, 0.0f)
    , m_TextFieldInput(false)
    , m_ShouldQuit(false)
{
    for (auto& row : m_Joysticks)
        for (float& entry : row)
            entry = 0.0f;
    MakeDefaultInputAxes();
}

void InputManager::Reset()
{
    Super::Reset();
    // MakeDefaultInputAxes appends, so without this a reset would add the defaults to the old
    // axes.
    m_Axes.clear();
    m_CompositionString.clear();
    MakeDefaultInputAxes();
}

void InputManager::CheckConsistency()
{
    Super::CheckConsistency();
    ResetInput();
}

// Horizontal, Vertical, Fire1 to Fire3 and Jump appear twice, once for keyboard and mouse and once
// for joysticks. Lookups by name consider both entries, so either device works.
void InputManager::MakeDefaultInputAxes()
{
    const char* none = "";
    m_Axes.push_back(MakeAxis("Horizontal", 0, "right", "left", "d", "a", 0, 3, 0.001f, 3, true, false));
    m_Axes.push_back(MakeAxis("Vertical", 0, "up", "down", "w", "s", 0, 3, 0.001f, 3, true, false));
    m_Axes.push_back(MakeAxis("Fire1", 0, "left ctrl", none, "mouse 0", none, 0, 1000, 0.001f, 1000, false, false));
    m_Axes.push_back(MakeAxis("Fire2", 0, "left alt", none, "mouse 1", none, 0, 1000, 0.001f, 1000, false, false));
    m_Axes.push_back(MakeAxis("Fire3", 0, "left cmd", none, "mouse 2", none, 0, 1000, 0.001f, 1000, false, false));
    m_Axes.push_back(MakeAxis("Jump", 0, "space", none, none, none, 0, 1000, 0.001f, 1000, false, false));
    m_Axes.push_back(MakeAxis("Mouse X", 1, none, none, none, none, 0, 0, 0, 0.1f, false, false));
    m_Axes.push_back(MakeAxis("Mouse Y", 1, none, none, none, none, 1, 0, 0, 0.1f, false, false));
    m_Axes.push_back(MakeAxis("Mouse ScrollWheel", 1, none, none, none, none, 2, 0, 0, 0.1f, false, false));
    m_Axes.push_back(MakeAxis("Horizontal", 2, none, none, none, none, 0, 0, 0.19f, 1, false, false));
    m_Axes.push_back(MakeAxis("Vertical", 2, none, none, none, none, 1, 0, 0.19f, 1, false, true));
    m_Axes.push_back(MakeAxis("Fire1", 0, "joystick button 0", none, none, none, 0, 1000, 0.001f, 1000, false, false));
    m_Axes.push_back(MakeAxis("Fire2", 0, "joystick button 1", none, none, none, 0, 1000, 0.001f, 1000, false, false));
    m_Axes.push_back(MakeAxis("Fire3", 0, "joystick button 2", none, none, none, 0, 1000, 0.001f, 1000, false, false));
    m_Axes.push_back(MakeAxis("Jump", 0, "joystick button 3", none, none, none, 0, 1000, 0.001f, 1000, false, false));
}

float InputManager::GetAxis(const std::string& name) const
{
    float result = 0.0f;
    // Takes the value furthest from 0, not a sum: 0.4 from keys and -0.7 from a stick give -0.7.
    // On equal magnitudes the earlier axis wins; an unknown name gives 0.
    for (const InputAxis& axis : m_Axes)
        if (axis.m_Name == name && std::fabs(axis.value) > std::fabs(result))
            result = axis.value;
    return result;
}

bool InputManager::GetButton(const std::string& name) const
{
    // Tests keys rather than axis.value, so the answer does not wait for ProcessInput. Negative
    // buttons count too: by default, holding "left" presses "Horizontal".
    for (const InputAxis& axis : m_Axes)
        if (axis.m_Name == name &&
            (GetKey((int)axis.positiveButton) || GetKey((int)axis.negativeButton) ||
             GetKey((int)axis.altPositiveButton) || GetKey((int)axis.altNegativeButton)))
            return true;
    return false;
}

void InputManager::SetKeyState(int code, bool down)
{
    // The unsigned cast turns a negative code into a huge one, so one comparison rejects both
    // ends.
    if ((unsigned)code >= (unsigned)kKeyCodeCount)
        return;
    // Both tests need the previous state, so the new one is stored last. Repeated downs of a held
    // key record no new press.
    if (down && !m_CurrentKeyState[code])
        m_ThisFrameKeyDown[code] = true;
    if (!down && m_CurrentKeyState[code])
        m_ThisFrameKeyUp[code] = true;
    m_CurrentKeyState[code] = down;
}

bool InputManager::GetKey(int code) const
{
    if ((unsigned)code >= (unsigned)kKeyCodeCount)
        return false;
    // Counting this frame's presses keeps a key that went down and up within one frame visible
    // until InputEndFrame; otherwise ProcessInput would miss the tap.
    return m_CurrentKeyState[code] || m_ThisFrameKeyDown[code];
}

bool InputManager::GetKeyDown(int code) const
{
    return (unsigned)code < (unsigned)kKeyCodeCount && m_ThisFrameKeyDown[code];
}

bool InputManager::GetKeyUp(int code) const
{
    return (unsigned)code < (unsigned)kKeyCodeCount && m_ThisFrameKeyUp[code];
}

void InputManager::SetJoystickAxis(int row, int axis, float value)
{
    if ((unsigned)row >= (unsigned)kJoystickRowCount || (unsigned)axis >= (unsigned)kJoystickAxisCount)
        return;
    // A value set for row 0 lasts only until the next ProcessInput, which recomputes that row.
    m_Joysticks[row][axis] = value;
}

float InputManager::GetJoystickAxis(int row, int axis) const
{
    if ((unsigned)row >= (unsigned)kJoystickRowCount || (unsigned)axis >= (unsigned)kJoystickAxisCount)
        return 0.0f;
    return m_Joysticks[row][axis];
}

void InputManager::ProcessInput()
{
    TimeManager* time = GetTimeManager();
    // Without a time manager dt is 0: button axes stop growing and falling, while mouse and
    // joystick axes still update.
    ProcessInput(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void InputManager::ProcessInput(float dt)
{
    // Row 0 combines every joystick: per axis the value of largest magnitude, the lowest
    // joystick winning a tie.
    for (float& entry : m_Joysticks[0])
        entry = 0.0f;
    // Must finish before the axes update, since those with joyNum 0 read this row. Joystick 1 at
    // 0.3 and joystick 2 at -0.8 give -0.8.
    for (int row = 1; row < kJoystickRowCount; ++row)
        for (int axis = 0; axis < kJoystickAxisCount; ++axis)
            if (std::fabs(m_Joysticks[row][axis]) > std::fabs(m_Joysticks[0][axis]))
                m_Joysticks[0][axis] = m_Joysticks[row][axis];

    for (InputAxis& axis : m_Axes)
        axis.Update(*this, dt);
}

void InputManager::InputEndFrame()
{
    // Held keys and joystick positions are not touched and carry over into the next frame.
    m_ThisFrameKeyDown.reset();
    m_ThisFrameKeyUp.reset();
    m_MouseDelta = Vector3f(0.0f, 0.0f, 0.0f);
    m_InputString.clear();
}

void InputManager::ResetInput()
{
    for (InputAxis& axis : m_Axes)
        axis.value = 0.0f;
    // Held keys are dropped without recording a release, so GetKeyUp stays false for them and the
    // next down report counts as a new press.
    m_CurrentKeyState.reset();
    m_ThisFrameKeyDown.reset();
    m_ThisFrameKeyUp.reset();
    for (auto& row : m_Joysticks)
        for (float& entry : row)
            entry = 0.0f;
    m_MouseDelta = Vector3f(0.0f, 0.0f, 0.0f);
}

template<class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        transfer.Transfer(m_Axes, "m_Axes", kDebugOnlyField);
}

IMPLEMENT_OBJECT_SERIALIZE(InputManager)

void InputManager::InitializeClass()
{
    BuildKeyNames();
}

void InputManager::CleanupClass()
{
    FreeKeyNames();
}

Object* InputManager::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<InputManager>(label);
}

void InputManager::RegisterClassRecord()
{
    // Registers the base class first when its record is absent, so this works whichever of the two
    // is asked for first.
    if (ClassIDToClassRecord(ClassID(GlobalGameManager)) == nullptr)
        GlobalGameManager::RegisterClassRecord();
    RegisterClassWithBases(ClassID(InputManager), sizeof(InputManager), &InputManager::CreateInstance);
}

void RegisterClass_InputManager()
{
    // Ties the key-name maps to the class: InitializeClass builds them and CleanupClass frees
    // them.
    RegisterClassCallbacks(ClassID(InputManager), &InputManager::RegisterClassRecord,
        &InputManager::InitializeClass, nullptr, &InputManager::CleanupClass);
}
ORVEL_CLASS_REGISTRATION(InputManager);

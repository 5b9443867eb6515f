/*
 * Drives an InputManager by hand and checks what scripts would read back from it. Raw state goes
 * in through the setters, ProcessInput turns it into axis values for a given time step, and
 * InputEndFrame then drops what belongs to a single frame, so the order of these calls decides
 * most results. Expected axis numbers rest on the default axes that a new manager starts with. The
 * last tests cover the stored form, in which key codes are written as key names and looked up
 * again on reading.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Tests/Runtime/Serialize/SerializeTestUtility.h"

namespace
{
    // Default axes share names: "Horizontal" exists both as a key axis and as a joystick axis, so
    // the type is needed to pick one. The pointer leads into the manager's own list, which lets a
    // test preset the value, and it must not be kept across a clear or resize of that list.
    // Callers dereference it at once, so they pass only pairs that the default axes contain.
    InputAxis* FindAxis(InputManager& input, const char* name, int type)
    {
        for (InputAxis& axis : input.GetAxes())
            if (axis.m_Name == name && axis.type == type)
                return &axis;
        return nullptr;
    }

    // Each pair is checked in both directions, so a name has to lead back to the very code it came
    // from. The joystick entries show the layout: 350 + 10 * 20 + 19 = 569 is button 19 of
    // joystick 11, the last code.
    TEST(KeyNames, TableEntriesAndUnknownNames)
    {
        struct Case { int code; const char* name; };
        const Case cases[] = {
            { 8, "backspace" }, { 32, "space" }, { 34, "\"" }, { 64, "@" }, { 92, "\\" }, { 96, "`" },
            { 48, "0" }, { 97, "a" }, { 122, "z" }, { 127, "delete" }, { 160, "world 0" }, { 255, "world 95" },
            { 256, "[0]" }, { 266, "[.]" }, { 271, "enter" }, { 272, "equals" }, { 273, "up" },
            { 281, "page down" }, { 282, "f1" }, { 296, "f15" }, { 300, "numlock" }, { 313, "alt gr" },
            { 322, "undo" }, { 323, "mouse 0" }, { 329, "mouse 6" }, { 330, "joystick button 0" },
            { 349, "joystick button 19" }, { 350, "joystick 1 button 0" }, { 569, "joystick 11 button 19" },
        };
        for (const Case& c : cases)
        {
            EXPECT_EQ(c.name, KeyCodeToKeyName(c.code)) << c.code;
            EXPECT_EQ(c.code, KeyNameToKeyCode(c.name)) << c.name;
        }
        // Codes in gaps of the table give an empty name. 297 lies just past "f15", 570 just past
        // the last joystick button, and 65 is the ASCII capital A, which has no entry because
        // letters are listed in lower case.
        for (int code : { 0, 1, 37, 65, 128, 297, 570, -1 })
            EXPECT_EQ("", KeyCodeToKeyName(code)) << code;
        // 0 means "no key" and has no name itself, so it cannot be mistaken for a real result.
        // Matching is case sensitive, and "mouse 7" and joystick 12 are each one past the end of
        // their range.
        for (const char* name : { "", "Space", "A", "mouse 7", "joystick 12 button 0" })
            EXPECT_EQ(0, KeyNameToKeyCode(name)) << name;
    }

    // Held, down and up are separate sets: a press adds to held and down, a release takes the key
    // out of held and adds it to up. GetButton has to look at down as well as held, or a tap
    // shorter than a frame would be lost.
    TEST(InputManager, KeySetsAcrossAFrame)
    {
        InputManager input(kMemManager);
        const int space = KeyNameToKeyCode("space");
        // Pressed and released within one frame: down and up, not held, still a button.
        input.SetKeyState(space, true);
        input.SetKeyState(space, false);
        EXPECT_TRUE(input.GetKeyDown(space));
        EXPECT_TRUE(input.GetKeyUp(space));
        EXPECT_FALSE(input.GetHeldKeys()[space]);
        EXPECT_TRUE(input.GetButton("Jump"));
        // The down and up marks end with the frame. Space is no longer held either, so nothing is
        // left to keep "Jump" pressed.
        input.InputEndFrame();
        EXPECT_FALSE(input.GetButton("Jump"));
        EXPECT_FALSE(input.GetKeyDown(space));

        // Mouse buttons share the key code range: the button index is added to kMouseButtonKeyCode
        // and goes through SetKeyState like a keyboard key.
        input.SetKeyState(kMouseButtonKeyCode + 1, true);
        EXPECT_TRUE(input.GetMouseButtonDown(1));
        input.InputEndFrame();
        input.SetKeyState(kMouseButtonKeyCode + 1, true); // still held: no new down
        EXPECT_FALSE(input.GetMouseButtonDown(1));
        EXPECT_TRUE(input.GetMouseButton(1));
        // Mouse button 1 is the one key held here, so it alone makes "Fire2" true. Button names
        // are case sensitive, and an unknown name reads as not pressed.
        EXPECT_TRUE(input.GetButton("Fire2"));
        EXPECT_FALSE(input.GetButton("fire2"));
        EXPECT_FALSE(input.GetButton("NoSuchAxis"));
    }

    // Both the setter and the getters have to check the range, since the code is used to pick an
    // entry in a fixed-size set. -330 is included because its magnitude would be a valid code.
    TEST(InputManager, OutOfRangeKeyCodesAreIgnored)
    {
        InputManager input(kMemManager);
        for (int code : { -1, -330, 570, 571, 100000 })
        {
            input.SetKeyState(code, true);
            EXPECT_FALSE(input.GetKey(code));
            EXPECT_FALSE(input.GetKeyDown(code));
        }
        // Shows that no refused code ended up marking some other key as held.
        EXPECT_TRUE(input.GetHeldKeys().none());
        // 569 is the last valid code, which pins the limit exactly: 569 is accepted and 570 is
        // not.
        input.SetKeyState(569, true);
        EXPECT_TRUE(input.GetKey(569));
    }

    // One axis is followed through every branch of the key smoothing. The value is preset before a
    // step where a certain starting point is needed, and keys stay held from one ProcessInput call
    // to the next until they are released.
    TEST(InputManager, KeyAxisFollowsSensitivityGravityAndSnap)
    {
        InputManager input(kMemManager);
        InputAxis& horizontal = *FindAxis(input, "Horizontal", kAxisButton);
        const int right = KeyNameToKeyCode("right");
        const int left = KeyNameToKeyCode("a");

        // Snap: a negative value jumps to 0 on the positive key, then rises by 3 * dt.
        horizontal.value = -0.4f;
        input.SetKeyState(right, true);
        // The snap uses up this whole step, so the result is exactly 0 and not 0.06. The rise
        // begins with the next call: 3 * 0.02 = 0.06.
        input.ProcessInput(0.02f);
        EXPECT_EQ(0.0f, horizontal.value);
        input.ProcessInput(0.02f);
        EXPECT_FLOAT_EQ(0.06f, horizontal.value);

        // Clamped to 1.
        horizontal.value = 0.9f;
        // Without the clamp this step would give 0.9 + 3 * 0.1 = 1.2.
        input.ProcessInput(0.1f);
        EXPECT_EQ(1.0f, horizontal.value);

        // Both directions held: unchanged.
        input.SetKeyState(left, true);
        horizontal.value = 0.5f;
        // "a" is the alternative key for the negative direction and counts as much as the main
        // one. Were it missed, "right" alone would raise the value to 0.8.
        input.ProcessInput(0.1f);
        EXPECT_EQ(0.5f, horizontal.value);

        // Neither: gravity back to 0, not past it.
        input.SetKeyState(left, false);
        input.SetKeyState(right, false);
        // Ends the frame so that the key presses made above no longer count as fresh; the next
        // step then sees both keys neither held nor just pressed.
        input.InputEndFrame();
        // Gravity takes off 3 * 0.1 per step: 0.5 becomes 0.2, and the second step would reach
        // -0.1 but stops at 0.
        input.ProcessInput(0.1f);
        EXPECT_NEAR(0.2f, horizontal.value, 1e-6f);
        input.ProcessInput(0.1f);
        EXPECT_EQ(0.0f, horizontal.value);
        EXPECT_EQ(0.0f, input.GetAxis("Horizontal"));
    }

    TEST(InputManager, JoystickAxesUseDeadZoneAndInversion)
    {
        InputManager input(kMemManager);
        struct Case { float raw; float horizontal; };
        // The numbers fit a dead zone of 0.19 with the rest stretched back to the full range:
        // (0.595 - 0.19) / (1 - 0.19) = 0.5. Without the stretch the value would jump on leaving
        // the dead zone. Raw values beyond 1 in magnitude are clamped after that.
        const Case cases[] = { { 0.1f, 0.0f }, { 0.595f, 0.5f }, { -0.595f, -0.5f }, { 1.5f, 1.0f }, { -3.0f, -1.0f } };
        for (const Case& c : cases)
        {
            // Clears the raw joystick values and the axis values of the previous case.
            input.ResetInput();
            input.SetJoystickAxis(3, 0, c.raw); // joystick 3 reaches the combined row
            input.SetJoystickAxis(3, 1, c.raw);
            input.ProcessInput(0.02f);
            EXPECT_NEAR(c.horizontal, FindAxis(input, "Horizontal", kAxisJoystick)->value, 1e-5f) << c.raw;
            // The default joystick "Vertical" is inverted.
            EXPECT_NEAR(-c.horizontal, FindAxis(input, "Vertical", kAxisJoystick)->value, 1e-5f) << c.raw;
        }

        // Combined row: largest magnitude, the lower joystick on a tie.
        input.ResetInput();
        input.SetJoystickAxis(2, 5, -0.7f);
        input.SetJoystickAxis(4, 5, 0.7f);
        input.SetJoystickAxis(5, 5, 0.3f);
        input.ProcessInput(0.02f);
        // Row 0 is the combined row. It holds the raw value with its sign, since the dead zone and
        // the inversion are applied per axis and not here.
        EXPECT_EQ(-0.7f, input.GetJoystickAxis(0, 5));

        // Rows past joystick 11, column 20 and negative rows are ignored on writing, and reading
        // such a place gives 0.
        input.SetJoystickAxis(12, 0, 1.0f);
        input.SetJoystickAxis(0, 20, 1.0f);
        input.SetJoystickAxis(-1, 0, 1.0f);
        EXPECT_EQ(0.0f, input.GetJoystickAxis(12, 0));
        EXPECT_EQ(0.0f, input.GetJoystickAxis(0, 20));
    }

    TEST(InputManager, AxisOfLargestMagnitudeWinsAndMouseAxesScaleDelta)
    {
        InputManager input(kMemManager);
        // Replaces the default axes, so the three below are the only candidates. ProcessInput is
        // not called on this manager, which leaves the hand-set values as they are.
        input.GetAxes().clear();
        InputAxis a, b, c;
        a.m_Name = b.m_Name = c.m_Name = "Horizontal";
        a.value = 0.3f;
        b.value = -0.7f;
        c.value = 0.7f; // same magnitude, later: loses
        input.GetAxes() = { a, b, c };
        // A later axis has to be strictly larger in magnitude to win: 0.7 does not replace -0.7,
        // and the sign of the winner is kept.
        EXPECT_EQ(-0.7f, input.GetAxis("Horizontal"));
        EXPECT_EQ(0.0f, input.GetAxis("Vertical"));

        InputManager mouse(kMemManager);
        // x, y and z feed "Mouse X", "Mouse Y" and the scroll wheel axis. Each is scaled by 0.1,
        // so 10 becomes 1.0, and the time step of 0.02 plays no part because a delta is already an
        // amount per frame.
        mouse.SetMouseDelta(Vector3f(10.0f, -4.0f, 2.0f));
        mouse.ProcessInput(0.02f);
        EXPECT_FLOAT_EQ(1.0f, mouse.GetAxis("Mouse X"));
        EXPECT_FLOAT_EQ(-0.4f, mouse.GetAxis("Mouse Y"));
        EXPECT_FLOAT_EQ(0.2f, mouse.GetAxis("Mouse ScrollWheel"));
        // The delta belongs to one frame; if it stayed, a mouse at rest would keep moving the
        // axis.
        mouse.InputEndFrame();
        mouse.ProcessInput(0.02f);
        EXPECT_EQ(0.0f, mouse.GetAxis("Mouse X"));
    }

    TEST(InputManager, ProcessInputUsesTheFrameDeltaTime)
    {
        TimeManager time(kMemManager);
        InputManager input(kMemManager);
        // ProcessInput without an argument takes its time step from the manager registered here,
        // so this has to come first. 3 * 0.02 gives the 0.06 expected below.
        SetManagerInContext(ManagerContext::kTimeManager, &time);
        input.SetKeyState(KeyNameToKeyCode("w"), true);
        input.ProcessInput(); // default frame delta 0.02
        EXPECT_FLOAT_EQ(0.06f, input.GetAxis("Vertical"));
        // The context outlives this test but the time manager is a local, so the entry is cleared
        // before the pointer would dangle.
        SetManagerInContext(ManagerContext::kTimeManager, nullptr);
    }

    TEST(InputManager, ResetInputKeepsMouseTextAndComposition)
    {
        InputManager input(kMemManager);
        input.SetKeyState(100, true);
        input.SetJoystickAxis(1, 1, 0.5f);
        input.SetMousePosition(Vector2f(3.0f, 4.0f));
        input.SetMouseDelta(Vector3f(1.0f, 1.0f, 1.0f));
        input.SetInputString("hi");
        input.SetCompositionString("ka");
        input.GetAxes()[0].value = 0.5f;
        // Drops keys, joystick values, the mouse delta and the axis values. The mouse position and
        // both strings stay, as the checks below show.
        input.ResetInput();
        EXPECT_FALSE(input.GetKey(100));
        EXPECT_EQ(0.0f, input.GetJoystickAxis(1, 1));
        EXPECT_EQ(0.0f, input.GetMouseDelta().x);
        EXPECT_EQ(0.0f, input.GetAxes()[0].value);
        EXPECT_EQ(3.0f, input.GetMousePosition().x);
        EXPECT_EQ("hi", input.GetInputString());
        EXPECT_EQ("ka", input.GetCompositionString());

        input.GetAxes().resize(2);
        // Reset goes further than ResetInput: it brings back the 15 default axes and also clears
        // the composition text.
        input.Reset();
        EXPECT_EQ(15u, input.GetAxes().size());
        EXPECT_EQ("", input.GetCompositionString());
    }

    // One stored axis: seven key and name strings, three floats, two bools, alignment, then
    // type, axis and joyNum stored as "int" (not "SInt32"); everything under m_Axes inherits
    // its 0x800.
    TEST(InputManager, StoredAxisTypeTree)
    {
        InputManager input(kMemManager);
        TypeTree tree;
        TypeTreeTransfer transfer(tree, 0, &input, sizeof(input));
        input.TransferTypeTree(transfer);
        const TypeTree* axis = FindTypeTreeNode(tree, "m_Axes/Array/data");
        ASSERT_NE(axis, nullptr);
        // Each line of the shape gives a node's name, type, byte size and flags, indented by
        // depth. A size of -1 stands on nodes whose length varies because they contain a string or
        // an array.
        std::string expected = "data InputAxis -1 0x8800 v3\n";
        // The order of these names is the order in the stored data, with each negative button
        // before its positive one. Swapping two of them would make existing data read back into
        // the wrong fields.
        for (const char* name : { "m_Name", "descriptiveName", "descriptiveNegativeName", "negativeButton",
                                  "positiveButton", "altNegativeButton", "altPositiveButton" })
        {
            expected += std::string("  ") + name + " string -1 0x8800\n"
                "    Array Array -1 0x4801 array\n"
                "      size SInt32 4 0x801\n"
                "      data char 1 0x801\n";
        }
        expected +=
            "  gravity float 4 0x800\n"
            "  dead float 4 0x800\n"
            "  sensitivity float 4 0x800\n"
            "  snap bool 1 0x800\n"
            "  invert bool 1 0x4800\n"
            "  type int 4 0x800\n"
            "  axis int 4 0x800\n"
            "  joyNum int 4 0x800\n";
        EXPECT_EQ(TypeTreeShape(*axis), expected);
        EXPECT_EQ(FindTypeTreeNode(tree, "m_Axes")->m_Type.View(), "vector");
    }

    TEST(InputManager, StoredAxesRoundTripThroughKeyNames)
    {
        InputManager input(kMemManager);
        dynamic_array<UInt8> buffer(kMemSerialization);
        MemoryCacheWriter writer(buffer);
        BinaryWriteTransfer write;
        write.SetCachedWriter(writer);
        input.TransferWrite(write);
        ASSERT_TRUE(write.CompleteWriting());

        // The first stored axis: count, then name "Horizontal", two empty names, then
        // negativeButton "left" before positiveButton "right".
        const char* bytes = reinterpret_cast<const char*>(buffer.data());
        int32_t count;
        std::memcpy(&count, bytes, 4);
        EXPECT_EQ(15, count);
        const std::string stored(bytes, buffer.size());
        EXPECT_LT(stored.find("left"), stored.find("right"));

        InputManager copy(kMemManager);
        // Emptied first, so that whatever is compared later must have come from the stream and not
        // from the defaults.
        copy.GetAxes().clear();
        MemoryCacheReader reader(buffer.data(), buffer.size());
        BinaryReadTransfer read;
        read.SetCachedReader(reader, 0, buffer.size());
        copy.TransferRead(read);
        // The reader must use up exactly the bytes written; a field missing on one side would show
        // here.
        EXPECT_EQ(buffer.size(), read.EndReading());
        // Stops the test on a mismatch, because the loop indexes both lists by the count of the
        // first.
        ASSERT_EQ(input.GetAxes().size(), copy.GetAxes().size());
        for (size_t i = 0; i < input.GetAxes().size(); ++i)
        {
            const InputAxis& a = input.GetAxes()[i];
            const InputAxis& b = copy.GetAxes()[i];
            EXPECT_EQ(a.m_Name, b.m_Name) << i;
            EXPECT_EQ(a.positiveButton, b.positiveButton) << i;
            EXPECT_EQ(a.negativeButton, b.negativeButton) << i;
            EXPECT_EQ(a.altPositiveButton, b.altPositiveButton) << i;
            EXPECT_EQ(a.altNegativeButton, b.altNegativeButton) << i;
            EXPECT_EQ(a.type, b.type) << i;
            EXPECT_EQ(a.axis, b.axis) << i;
            EXPECT_EQ(a.joyNum, b.joyNum) << i;
            EXPECT_EQ(a.gravity, b.gravity) << i;
            EXPECT_EQ(a.dead, b.dead) << i;
            EXPECT_EQ(a.sensitivity, b.sensitivity) << i;
            EXPECT_EQ(a.snap, b.snap) << i;
            EXPECT_EQ(a.invert, b.invert) << i;
        }
        // A name with spaces and a number survives the trip as well: "joystick button 3" is 330 +
        // 3 = 333.
        EXPECT_EQ((unsigned)KeyNameToKeyCode("joystick button 3"), copy.GetAxes()[14].positiveButton);

        // A stored name differing from a table name only in case reads back as no key.
        InputManager single(kMemManager);
        single.GetAxes().resize(1);
        single.GetAxes()[0].positiveButton = (unsigned)KeyNameToKeyCode("space");
        dynamic_array<UInt8> one(kMemSerialization);
        MemoryCacheWriter oneWriter(one);
        BinaryWriteTransfer oneWrite;
        oneWrite.SetCachedWriter(oneWriter);
        single.TransferWrite(oneWrite);
        ASSERT_TRUE(oneWrite.CompleteWriting());
        std::string patched(reinterpret_cast<const char*>(one.data()), one.size());
        const size_t at = patched.find("space");
        ASSERT_NE(std::string::npos, at);
        // Changing one letter keeps the length, so the string's stored size and all that follows
        // remain valid and only the name lookup fails.
        patched[at] = 'S';
        MemoryCacheReader patchedReader(patched.data(), patched.size());
        BinaryReadTransfer patchedRead;
        patchedRead.SetCachedReader(patchedReader, 0, patched.size());
        // Reads into the manager that still holds the code for "space", so the 0 expected below
        // shows that a failed lookup overwrites the old key.
        single.TransferRead(patchedRead);
        patchedRead.EndReading();
        ASSERT_EQ(1u, single.GetAxes().size());
        EXPECT_EQ(0u, single.GetAxes()[0].positiveButton);
    }
}

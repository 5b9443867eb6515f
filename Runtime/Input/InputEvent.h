#pragma once

// One user-interface input event: its type, the pointer position and movement, the button or
// key, the typed character and, for command events, a command name the record owns. The GUI
// layer defines the numbering of types, key codes and modifier bits; this record only stores
// them.

#include <cstdint>

#include "Runtime/Math/Vector2.h"

struct InputEvent
{
    enum
    {
        // Type of a newly constructed record.
        kIgnore = 11,
        // Type after the event was used.
        kUsed = 12
    };

    int32_t type;
    Vector2f mousePosition;
    Vector2f delta;
    int32_t button;
    int32_t modifiers;
    float pressure;
    int32_t clickCount;
    uint16_t character;
    uint16_t keyCode;
    // Owned copy, or null.
    char* commandName;

    InputEvent();
    InputEvent(const InputEvent& other);
    ~InputEvent();

    // Copies every field and the command name (the record's own is freed). Self-assignment
    // leaves the record unchanged.
    void Assign(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other)
    {
        Assign(other);
        return *this;
    }

    // Frees the previous command name and stores a copy of name (null clears it).
    void SetCommandName(const char* name);
    // "" when there is none.
    const char* GetCommandName() const { return commandName != nullptr ? commandName : ""; }

    void Use() { type = kUsed; }
};

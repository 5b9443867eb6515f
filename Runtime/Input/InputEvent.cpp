/*
 * Gives an input event its own copy of the command name: copying, assigning and renaming go
 * through one helper that duplicates the string and one that frees it, so a copied record never
 * shares its source's buffer.
 */
#include "Runtime/Input/InputEvent.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
    // Null stays null, and a failed allocation also gives null, which GetCommandName reports like
    // an absent name.
    char* DuplicateName(const char* name)
    {
        if (name == nullptr)
            return nullptr;
        const size_t size = std::strlen(name) + 1;
        char* copy = static_cast<char*>(ORVEL_MALLOC(kMemDefault, size));
        if (copy != nullptr)
            std::memcpy(copy, name, size);
        return copy;
    }

    void FreeName(char* name)
    {
        if (name != nullptr)
            ORVEL_FREE(kMemDefault, name);
    }
}

InputEvent::InputEvent()
    : type(kIgnore), mousePosition(0.0f, 0.0f), delta(0.0f, 0.0f), button(0), modifiers(0)
    , pressure(0.0f), clickCount(0), character(0), keyCode(0), commandName(nullptr)
{
}

InputEvent::InputEvent(const InputEvent& other)
    : type(other.type), mousePosition(other.mousePosition), delta(other.delta), button(other.button)
    , modifiers(other.modifiers), pressure(other.pressure), clickCount(other.clickCount)
    , character(other.character), keyCode(other.keyCode), commandName(DuplicateName(other.commandName))
{
}

InputEvent::~InputEvent()
{
    FreeName(commandName);
}

void InputEvent::Assign(const InputEvent& other)
{
    if (&other == this)
        return;
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    // Freeing first works only because self-assignment has already returned; otherwise the source
    // name would be gone.
    FreeName(commandName);
    commandName = DuplicateName(other.commandName);
}

void InputEvent::SetCommandName(const char* name)
{
    if (name == commandName)
        return;
    // Copied before the old name is freed, since name may point into the middle of it.
    char* copy = DuplicateName(name);
    FreeName(commandName);
    commandName = copy;
}

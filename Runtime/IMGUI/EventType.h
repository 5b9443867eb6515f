#pragma once
// The GUI's numbering of input event types (the InputEvent record stores them as plain integers;
// codes not listed pass through the native GUI unchanged), and the modifier bits it reads.

enum EventType
{
    kEventMouseDown = 0,
    kEventMouseUp = 1,
    kEventMouseMove = 2,
    kEventMouseDrag = 3,
    kEventKeyDown = 4,
    kEventKeyUp = 5,
    kEventScrollWheel = 6,
    kEventRepaint = 7,
    kEventLayout = 8,
    kEventDragUpdated = 9,
    kEventDragPerform = 10,
    kEventIgnore = 11,
    kEventUsed = 12,
    kEventValidateCommand = 13,
    kEventExecuteCommand = 14,
    kEventDragExited = 15
};

enum EventModifiers
{
    kModifierShift = 1
};

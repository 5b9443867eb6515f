#pragma once
// Entry points: how a lower library calls up into a subsystem that sits above it, or that is not
// part of the program at all yet.
//
// An entry point is a plain function with C linkage that one subsystem (its owner) defines. It is
// declared exactly once, with ORVEL_ENTRY_POINT, in a header in the owner's folder named after the
// owner (the header exists before the owner's code does):
//
//     // Runtime/Audio/AudioManager.h
//     ORVEL_ENTRY_POINT(AudioManager, void, AudioManagerSetPause, (GameManager& audio, bool paused));
//
// Callers include that header and call the function once ORVEL_ENTRY_BOUND says it is there:
//
//     if (ORVEL_ENTRY_BOUND(AudioManagerSetPause))
//         AudioManagerSetPause(*audio, true);
//
// The owner includes the same header and defines the function. C linkage is what makes the form
// checked: a definition whose parameters or result differ from the declaration is a "conflicting
// declaration" error, so an owner cannot drift from what its callers were compiled against. A name
// that drifts leaves the declared entry unbound, which the binding test (a program linking every
// library, run as part of the build) reports against the checked-in list of owners not built yet.
//
// Member operations of a class that does not exist yet are free functions taking the object (a
// reference to the base class that does exist), never mangled member symbols.
//
// The declaration carries the weak binding, so a program that does not link the owner still links
// and sees a null address. The owner's definition inherits it; that costs nothing once linked, and
// a duplicate definition would still be found by the owner's own tests. The alternative, a table of
// function pointers that each owner fills at registration, lost because a table cannot be checked
// against the owner's definition by the compiler and needs an order of registration.
//
// Every declaration also leaves a record (owner, name, bound or not) in one process-wide list, so the
// binding test can list what is still unbound. Records are made by the static initialisers of the
// translation units that include the header; reading the list is for tests and diagnostics only.

#include <cstddef>

// The one place where the weak binding is written.
#define ORVEL_ENTRY_POINT_WEAK_BINDING __attribute__((weak))

struct EntryPointRecord
{
    // Adds the record to the process-wide list; called by the static initialiser of the inline
    // record each ORVEL_ENTRY_POINT leaves.
    EntryPointRecord(const char* owner, const char* name, void (*address)());

    EntryPointRecord(const EntryPointRecord&) = delete;
    EntryPointRecord& operator=(const EntryPointRecord&) = delete;

    const char* owner;
    const char* name;
    void (*address)();  // null while the owner is not part of the program
    const EntryPointRecord* next;
};

// The first record of the list (most recently registered first); null before any registration.
const EntryPointRecord* GetFirstEntryPointRecord();

#define ORVEL_ENTRY_POINT(OWNER, RESULT, NAME, PARAMETERS)                                    \
    extern "C" ORVEL_ENTRY_POINT_WEAK_BINDING RESULT NAME PARAMETERS;                          \
    inline EntryPointRecord gEntryPointRecord_##NAME{#OWNER, #NAME, reinterpret_cast<void (*)()>(&NAME)}

// True when the entry point's owner is part of the program.
#define ORVEL_ENTRY_BOUND(NAME) (&NAME != nullptr)

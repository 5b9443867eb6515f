#pragma once
// Entry points: how the engine reaches an owner that is not built yet (today the navigation-mesh
// asset, whose two entries the navigation settings ask for). A built owner declares its functions
// plainly in its own header; a library that must reach one above it uses an interface or table it
// owns, which the higher library installs at start-up (Runtime/Utilities/UpperServices.h).
//
// An entry point is a plain function that its owner will define. It is declared exactly once, with
// ORVEL_ENTRY_POINT, in a header in the owner's folder named after the owner (the header exists
// before the owner's code does):
//
//     // Runtime/NavMesh/NavMesh.h
//     ORVEL_ENTRY_POINT(NavMesh, NavMeshData*, NavMeshGetNavMeshData, (Object& navMesh));
//
// A caller binds the entry point weakly, once per source file, after its includes, and calls it
// once ORVEL_ENTRY_BOUND says it is there:
//
//     ORVEL_ENTRY_POINT_WEAK_BINDING(NavMeshGetNavMeshData);
//     ...
//     if (ORVEL_ENTRY_BOUND(NavMeshGetNavMeshData))
//         manager->LoadNavMesh(NavMeshGetNavMeshData(*navMesh), ...);
//
// ORVEL_ENTRY_BOUND only compiles where the weak binding is written, so a file cannot test an
// entry point it binds strongly (whose test would always be true, and whose absence would be a
// link error).
//
// Entry points keep C linkage, unlike the built owners' functions: the weak binding names the
// symbol itself, which a C++ name's mangling would hide, and with C linkage an owner's definition
// whose parameters or result differ from the declaration is a "conflicting declaration" error
// instead of a silent overload, so the owner cannot drift from what its callers were compiled
// against. A name that drifts leaves the declared entry unbound, which the binding test (a
// program linking every library, run as part of the build) reports against the checked-in list of
// owners not built yet (Tests/EntryPoints/UnboundEntryPoints.txt).
//
// When the owner lands it defines the function in a file that includes the same header, its
// declaration becomes an ordinary one, its callers call it plainly (or through an installed
// interface, when it stands above them) and its lines leave the list. Member operations of a class
// that does not exist yet are free functions taking the object (a reference to the base class
// that does exist), never mangled member symbols.
//
// The weak binding is a property of the caller's reference, not of the declaration, so the owner's
// definition stays strong: a duplicate definition is a link error. A weakly bound caller does not
// pull the owner's code in from its static library: the player links every library whole.
//
// Every weak binding also leaves a record (owner, name, bound or not) in one process-wide list, so
// the binding test can list what is still unbound. Records are made by the static initialisers of
// the translation units that bind weakly; reading the list is for tests and diagnostics only.

#include <cstddef>

struct EntryPointRecord
{
    // Adds the record to the process-wide list; called by the static initialiser of the inline
    // record each weak binding leaves.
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

#define ORVEL_ENTRY_POINT_STRINGIZE(TEXT) #TEXT

// Declares an entry point of OWNER (in the owner's header).
#define ORVEL_ENTRY_POINT(OWNER, RESULT, NAME, PARAMETERS)                                    \
    extern "C" RESULT NAME PARAMETERS;                                                        \
    inline constexpr char kEntryPointOwner_##NAME[] = #OWNER

// Binds an entry point weakly in the calling source file: the one place where the weak binding
// is written.
#define ORVEL_ENTRY_POINT_WEAK_BINDING(NAME)                                                  \
    _Pragma(ORVEL_ENTRY_POINT_STRINGIZE(weak NAME))                                           \
    inline EntryPointRecord gEntryPointRecord_##NAME{kEntryPointOwner_##NAME, #NAME,          \
        reinterpret_cast<void (*)()>(&NAME)}

// True when the entry point's owner is part of the program (only where it is bound weakly).
#define ORVEL_ENTRY_BOUND(NAME) (sizeof(gEntryPointRecord_##NAME) != 0 && &NAME != nullptr)

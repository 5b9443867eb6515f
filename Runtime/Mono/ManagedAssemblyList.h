#pragma once
// The list of a bundle's managed files: the data-folder builder writes, beside the assemblies in
// "Data/Managed", one line per assembly (".dll") and symbol file (".mdb") with its length and
// SHA-256 digest; the player checks every such file of the folder against it before the managed
// runtime reads any. The runtime trusts the metadata of what it loads: a flipped bit in an
// assembly ends in its own assertions or a crash inside it, so a file that differs from the list,
// or that the list does not name, is refused before it gets there.
//
// The list is a text file, "<64 hexadecimal digits> <length in bytes> <file name>" a line, in
// the order of the names. A list that cannot be read or holds a malformed line names nothing.
//
// Main thread or any: everything is in the call; nothing is cached.

#include "Runtime/Mono/MonoManagerEntryPoints.h"

#include <cstdint>
#include <string>
#include <vector>

extern const char* const kManagedAssemblyListFileName; // "AssemblyDigests.txt"

// True for the names the list covers: assemblies and their symbols.
bool IsListedManagedFile(const std::string& name);

// The SHA-256 digest of the bytes as 64 lowercase hexadecimal digits.
std::string ManagedFileDigest(const void* bytes, std::size_t length);

// WriteManagedAssemblyList (the entry point the data-folder builder calls, MonoManagerEntryPoints.h)
// writes the list for every covered file of the folder, replacing an older list.

// One line per covered file of the folder that differs from the list or is not named by it
// ("Managed/<name> is damaged: ..."); empty when every file matches (or the folder holds none).
std::vector<std::string> FindDamagedManagedFiles(const std::string& managedFolder);

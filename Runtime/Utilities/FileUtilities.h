#pragma once
// Whole-file operations, existence tests, folder creation, listing and deletion. Every path is
// made absolute against the data folder first (see File.h).

#include "Runtime/Utilities/EngineString.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

// True when the file holds at least length bytes and exactly length bytes were read from its
// start (nothing is read from a file that is too short).
bool ReadFileToBuffer(std::string_view path, void* buffer, std::size_t length);
inline bool ReadFromFile(std::string_view path, void* buffer, std::size_t length) { return ReadFileToBuffer(path, buffer, length); }
// The whole file into text. False when the file cannot be opened or its size cannot be told;
// when fewer bytes than its size can be read, text is emptied and the result is false.
bool ReadFileToString(std::string_view path, EngineString& text);
bool ReadFileToString(std::string_view path, std::string& text);
// Creates or truncates the file and writes the bytes; logs when the file cannot be opened.
bool WriteBytesToFile(const void* data, std::size_t length, std::string_view path);
// Size in bytes; 0 when the file cannot be opened.
std::uint64_t GetFileLength(std::string_view path);

bool IsFileCreated(std::string_view path);
bool IsDirectoryCreated(std::string_view path);
// False when a file is in the way; true when the folder exists already; otherwise creates it
// (mode 0755, not its parents).
bool CreateDirectoryAtPath(std::string_view path);
// Creates the folder and every missing parent; false when a file is in the way or a folder
// cannot be made.
bool CreateDirectoryRecursive(std::string_view path);
// Deletes a file, or a folder with everything below it (symbolic links themselves, never what
// they point at). True when all of it was deleted; the first failure stops the walk.
bool DeleteFileOrDirectory(std::string_view path);

// Inserts AppendPathName(path, name) for every entry of the folder except names that are empty,
// start with ".", equal "cvs" (any case), end with "~" or end with ".tmp" (any case). The path
// is used as given. Sub-folders are listed, not descended into. False when the folder cannot be
// opened.
bool GetFolderContentsAtPath(std::string_view path, std::set<EngineString>& paths);
// The entry-name filter of GetFolderContentsAtPath: true for names it leaves out.
bool IsSkippedFolderEntry(std::string_view name);

// A regular file is in use when an exclusive advisory lock cannot be taken on it at once (or it
// exists but cannot be opened); a folder when any listed entry below it is in use. Nothing at
// the path is not in use.
bool IsFileOrDirectoryInUse(std::string_view path);

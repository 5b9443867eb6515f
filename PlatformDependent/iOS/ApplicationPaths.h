#pragma once

// The application's platform folders.
//
// The bundle folder holds the application's contents (its "Data" folder among them); the shell
// sets it from its command line, otherwise it is the folder of the running executable. The
// documents, library and caches folders live in the application's home folder: the shell may
// set that too; otherwise it is "orvel-player" under the user's data folder ($XDG_DATA_HOME, or
// ~/.local/share). The functions only name the folders; they create nothing. An empty result
// means the folder cannot be named.

#include <string>

void SetBundlePath(const std::string& path);
std::string GetBundlePath();
// The application's contents folder: the bundle folder.
std::string GetApplicationContentsPath();

void SetApplicationHomePath(const std::string& path);
std::string GetApplicationHomePath();
// <home>/Documents
std::string GetDocumentsPath();
// <home>/Library
std::string GetLibraryPath();
// <home>/Library/Caches
std::string GetCachesPath();

#pragma once

// The device's font files: the folder they are scanned from, the table of font files whose faces
// are known without opening them, and the global fallback face names.
//
// The phone keeps its fonts in one system folder. Here the folder is a setting: by default the
// folder "SystemFonts" beside the bundle's "Data" folder, which holds files (or links) named
// after the known files' base names. A folder that cannot be listed gives no files.
//
// Created by InitializeFontSearch and freed by CleanupFontSearch (the Font class's start-up and
// shutdown); main thread only.

#include <string>
#include <vector>

void InitializeFontSearch();
void CleanupFontSearch();

// The folder scanned for system fonts; an empty path restores the default.
void SetSystemFontFolder(const std::string& path);
std::string GetSystemFontFolder();

// Full paths of the font files (extensions ttf, ttc, otf, dfont in any case) in the font
// folders, in sorted order.
void GetFontFiles(std::vector<std::string>& paths);

struct KnownFontFile
{
    const char* family;
    const char* styleName;
    int styleFlags;     // FreeType's bits: 1 italic, 2 bold
    int faceFlags;      // FreeType's face flags; the scalable bit (1) is set on every row
};

// The row of a font file's base name (file name without folder and extension, case-sensitive).
bool LookupKnownFontFile(const std::string& baseName, std::string& family, std::string& styleName,
    int& styleFlags, int& faceFlags);
// Number of rows of the known-file table.
int GetKnownFontFileCount();

// The 11 names searched when none of a font's names has a character, in order.
const std::vector<std::string>& GetFallbackFontNames();

/*
 * Finds the system's font files and answers questions about known ones from a built-in table,
 * without opening them. The search tables live in one heap object that is created on first need
 * and dropped by CleanupFontSearch, while the chosen folder is kept apart and survives that.
 * Scanning reads the folder anew on each call; the lookup map and the fallback list are filled
 * once per state object. Nothing here takes a lock, so calls must not overlap.
 */
#include "Runtime/Filters/Misc/GetFonts.h"

#include <map>
#include <set>

#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
    // Face flags of the known files: scalable, SFNT, horizontal metrics.
    const int kKnownFaceFlags = 25;

    // One font file and the face it holds. The style flags are stored rather than derived from the
    // style name: ArialBoldItalic has 3, which is bold 2 plus italic 1, while GeezaProBold is
    // named Bold and has 0. Code that needs the weight or slant must choose which of the two it
    // goes by.
    struct KnownFontRow
    {
        const char* baseName;
        const char* family;
        const char* styleName;
        int styleFlags;
    };

    // A static fact about the phone's font files. Rows whose style flags disagree with their
    // style name are kept as the files have them.
    const KnownFontRow kKnownFontRows[] = {
        {"AppleColorEmoji", "Apple Color Emoji", "Regular", 0},
        {"AppleGothic", "AppleGothic", "Regular", 0},
        {"Arial", "Arial", "Regular", 0},
        {"ArialBold", "Arial", "Bold", 2},
        {"ArialBoldItalic", "Arial", "Bold Italic", 3},
        {"ArialHB", "Arial Hebrew", "Regular", 0},
        {"ArialHBBold", "Arial Hebrew", "Bold", 2},
        {"ArialItalic", "Arial", "Italic", 1},
        {"ArialRoundedMTBold", "Arial Rounded MT Bold", "Regular", 0},
        {"BanglaSangamMN", "Bangla Sangam MN", "Regular", 0},
        {"CourierNew", "Courier New", "Regular", 0},
        {"CourierNewBold", "Courier New", "Bold", 2},
        {"CourierNewBoldItalic", "Courier New", "Bold Italic", 3},
        {"CourierNewItalic", "Courier New", "Italic", 1},
        {"DB_LCD_Temp-Black", "DB LCD Temp", "Black", 0},
        {"DevanagariSangamMN", "Devanagari Sangam MN", "Regular", 0},
        {"Fallback", ".PhoneFallback", "Regular", 0},
        {"GeezaPro", "Geeza Pro", "Regular", 0},
        {"GeezaProBold", "Geeza Pro", "Bold", 0},
        {"Georgia", "Georgia", "Regular", 0},
        {"GeorgiaBold", "Georgia", "Bold", 2},
        {"GeorgiaBoldItalic", "Georgia", "Bold Italic", 3},
        {"GeorgiaItalic", "Georgia", "Italic", 1},
        {"GujaratiSangamMN", "Gujarati Sangam MN", "Regular", 0},
        {"GurmukhiMN", "Gurmukhi MN", "Regular", 0},
        {"HKGPW3UI", ".HKGPW3UI", "Regular", 0},
        {"HiraginoKakuGothicProNW3", "Hiragino Kaku Gothic ProN", "W3", 0},
        {"HiraginoKakuGothicProNW6", "Hiragino Kaku Gothic ProN", "W6", 2},
        {"Kailasa", "Kailasa", "Bold", 0},
        {"KannadaSangamMN", "Kannada Sangam MN", "Regular", 0},
        {"LastResort", ".LastResort", "Regular", 0},
        {"LockClock", ".Lock Clock", "Light", 0},
        {"MalayalamSangamMN", "Malayalam Sangam MN", "Regular", 0},
        {"OriyaSangamMN", "Oriya Sangam MN", "Regular", 0},
        {"PhoneKeyCaps", ".PhoneKeyCaps", "Regular", 2},
        {"PhoneKeyCapsTwo", ".PhoneKeyCapsTwo", "Regular", 2},
        {"PhonepadTwo", ".PhonepadTwo", "Regular", 0},
        {"STHeiti-Light", "Heiti TC", "Light", 0},
        {"STHeiti-Medium", "Heiti TC", "Medium", 2},
        {"SinhalaSangamMN", "Sinhala Sangam MN", "Regular", 0},
        {"TamilSangamMN", "Tamil Sangam MN", "Regular", 0},
        {"TeluguSangamMN", "Telugu Sangam MN", "Regular", 0},
        {"Thonburi", "Thonburi", "Regular", 0},
        {"ThonburiBold", "Thonburi", "Bold", 2},
        {"TimesNewRoman", "Times New Roman", "Regular", 0},
        {"TimesNewRomanBold", "Times New Roman", "Bold", 2},
        {"TimesNewRomanBoldItalic", "Times New Roman", "Bold Italic", 3},
        {"TimesNewRomanItalic", "Times New Roman", "Italic", 1},
        {"TrebuchetMS", "Trebuchet MS", "Regular", 0},
        {"TrebuchetMSBold", "Trebuchet MS", "Bold", 2},
        {"TrebuchetMSBoldItalic", "Trebuchet MS", "Bold Italic", 3},
        {"TrebuchetMSItalic", "Trebuchet MS", "Italic", 1},
        {"Verdana", "Verdana", "Regular", 0},
        {"VerdanaBold", "Verdana", "Bold", 2},
        {"VerdanaBoldItalic", "Verdana", "Bold Italic", 3},
        {"VerdanaItalic", "Verdana", "Italic", 1},
        {"Zapfino", "Zapfino", "Regular", 1},
        {"_H_AmericanTypewriter", "American Typewriter", "Regular", 0},
        {"_H_Baskerville", "Baskerville", "Regular", 0},
        {"_H_ChalkboardSE", "Chalkboard SE", "Light", 0},
        {"_H_Cochin", "Cochin", "Regular", 0},
        {"_H_Courier", "Courier", "Regular", 0},
        {"_H_Futura", "Futura", "Medium", 0},
        {"_H_Helvetica", "Helvetica", "Regular", 0},
        {"_H_HelveticaNeue", "Helvetica Neue", "Regular", 0},
        {"_H_HelveticaNeueExtras", "Helvetica Neue", "Light", 0},
        {"_H_MarkerFeltThin", "Marker Felt", "Thin", 0},
        {"_H_MarkerFeltWide", "Marker Felt", "Wide", 2},
        {"_H_Noteworthy", "Noteworthy", "Light", 0},
        {"_H_Palatino", "Palatino", "Regular", 0},
        {"_H_SnellRoundhand", "Snell Roundhand", "Regular", 0},
        {"_H__PO_Bodoni-Ornaments", "Bodoni Ornaments", "Regular", 0},
        {"_H__PO_Bodoni72-Book-SmallCaps", "Bodoni 72 Smallcaps", "Book", 0},
        {"_H__PO_Bodoni72-OldStyle", "Bodoni 72 Oldstyle", "Book", 0},
        {"_H__PO_Bodoni72", "Bodoni 72", "Book", 0},
        {"_H__PO_BradleyHand-Bold", "Bradley Hand", "Bold", 0},
        {"_H__PO_Didot", "Didot", "Regular", 0},
        {"_H__PO_GillSans", "Gill Sans", "Regular", 0},
        {"_H__PO_HoeflerText", "Hoefler Text", "Regular", 0},
        {"_H__PO_Optima", "Optima", "Regular", 0},
        {"_H__PO_PartyLET", "Party LET", "Plain", 0},
        {"_H__PO_ZapfDingbats", "Zapf Dingbats", "Regular", 0},
        {"_PO_AcademyEngraved", "Academy Engraved LET", "Plain", 0},
        {"_PO_Chalkduster", "Chalkduster", "Regular", 0},
        {"_PO_Copperplate", "Copperplate", "Regular", 0},
        {"_PO_HiraginoMinchoProNW3", "Hiragino Mincho ProN", "W3", 0},
        {"_PO_HiraginoMinchoProNW6", "Hiragino Mincho ProN", "W6", 2},
        {"_PO_Papyrus", "Papyrus", "Regular", 0},
        {"AcademyEngraved", "Academy Engraved LET", "Plain", 0},
        {"Chalkduster", "Chalkduster", "Regular", 0},
        {"Copperplate", "Copperplate", "Regular", 0},
        {"EuphemiaCAS", "Euphemia UCAS", "Regular", 0},
        {"HiraginoMinchoProNW3", "Hiragino Mincho ProN", "W3", 0},
        {"HiraginoMinchoProNW6", "Hiragino Mincho ProN", "W6", 2},
        {"Papyrus", "Papyrus", "Regular", 0},
        {"STFangsongCore", ".STFangsongCore", "Regular", 0},
        {"STKaitiCore", ".STKaitiCore", "Regular", 0},
        {"STSongCore", ".STSongCore", "Regular", 0},
        {"_H_Bodoni-Ornaments", "Bodoni Ornaments", "Regular", 0},
        {"_H_Bodoni72-Book-SmallCaps", "Bodoni 72 Smallcaps", "Book", 0},
        {"_H_Bodoni72-OldStyle", "Bodoni 72 Oldstyle", "Book", 0},
        {"_H_Bodoni72", "Bodoni 72", "Book", 0},
        {"_H_BradleyHand-Bold", "Bradley Hand", "Bold", 0},
        {"_H_Didot", "Didot", "Regular", 0},
        {"_H_GillSans", "Gill Sans", "Regular", 0},
        {"_H_HoeflerText", "Hoefler Text", "Regular", 0},
        {"_H_Marion", "Marion", "Regular", 0},
        {"_H_Optima", "Optima", "Regular", 0},
        {"_H_PartyLET", "Party LET", "Plain", 0},
        {"_H_ZapfDingbats", "Zapf Dingbats", "Regular", 0},
        {"AppleColorEmoji@2x", "Apple Color Emoji", "Regular", 0},
        {"AppleSDGothicNeoBold", "Apple SD Gothic Neo", "Bold", 0},
        {"AppleSDGothicNeoMedium", "Apple SD Gothic Neo", "Medium", 0},
        {"Symbol", "Symbol", "Regular", 0},
        {"_H_Avenir", "Avenir", "Book", 0},
        {"_H_AvenirNext", "Avenir Next", "Bold", 2},
        {"_H_AvenirNextCondensed", "Avenir Next Condensed", "Bold", 2},
    };

    // Tables that can be thrown away and built again. The map holds pointers into the static row
    // table, so it owns no rows, and deleting the state leaves them untouched.
    struct FontSearchState
    {
        std::vector<std::string> folders;
        std::map<std::string, const KnownFontRow*> knownFiles;
        std::vector<std::string> fallbackNames;
    };

    // The folder setting outlives the search tables: it is chosen before the engine starts.
    std::string& FolderSetting()
    {
        // A local static is built on first use, so the folder can be set even while other files'
        // static objects are still being initialized.
        static std::string setting;
        return setting;
    }

    // Returns a reference to the pointer itself, so that EnsureState can fill it and
    // CleanupFontSearch can set it back to null. Null means that no tables exist at the moment.
    FontSearchState*& SearchState()
    {
        static FontSearchState* state = nullptr;
        return state;
    }

    // The functions that need the tables come through here, so they also work before
    // InitializeFontSearch and after CleanupFontSearch; in the latter case they start with empty
    // tables, and another cleanup is needed to free them.
    FontSearchState& EnsureState()
    {
        if (SearchState() == nullptr)
            SearchState() = new FontSearchState();
        return *SearchState();
    }

    std::string DefaultSystemFontFolder()
    {
        std::string data(GetDataFolder().c_str());
        // The fonts lie beside the data folder: "/app/Data" leads to "/app/SystemFonts". Without a
        // data folder, or when nothing is left after its last component is removed, the current
        // directory stands in, giving "./SystemFonts" rather than a path at the file system's
        // root.
        std::string bundle = data.empty() ? std::string(".") : std::string(DeleteLastPathNameComponent(data).c_str());
        if (bundle.empty())
            bundle = ".";
        return bundle + "/SystemFonts";
    }

    std::string LowerAscii(std::string text)
    {
        // Changes only A to Z and does not depend on the locale: T is 84 and becomes 116, which is
        // t. The text is passed by value, so the caller's string stays as it was.
        for (char& c : text)
        {
            if (c >= 'A' && c <= 'Z')
                c = char(c + 32);
        }
        return text;
    }
}

// Creates the empty state only; no folder is scanned and no table filled yet. A second call keeps
// the existing state.
void InitializeFontSearch()
{
    EnsureState();
}

void CleanupFontSearch()
{
    // Deleting null does nothing, so a repeated cleanup is harmless. The pointer must be cleared,
    // because EnsureState takes anything but null for a live object. References returned by
    // GetFallbackFontNames end here.
    delete SearchState();
    SearchState() = nullptr;
}

void SetSystemFontFolder(const std::string& path)
{
    // The path is stored unchecked. It takes effect at the next GetFontFiles call, and lists
    // returned earlier do not change.
    FolderSetting() = path;
}

std::string GetSystemFontFolder()
{
    const std::string& setting = FolderSetting();
    // The default is worked out on each call and never stored, so it follows the data folder if
    // that is set later.
    return setting.empty() ? DefaultSystemFontFolder() : setting;
}

// Replaces the caller's list instead of adding to it. A folder that cannot be listed is skipped
// without a message, so an empty result can mean either a missing folder or one without fonts.
void GetFontFiles(std::vector<std::string>& paths)
{
    paths.clear();
    FontSearchState& state = EnsureState();
    // The folder list is rebuilt on each call; otherwise a changed setting would be missed and the
    // same folder would be scanned twice.
    state.folders.clear();
    state.folders.push_back(GetSystemFontFolder());
    for (const std::string& folder : state.folders)
    {
        // The set gives the files their sorted order, so the result does not depend on the order
        // in which the file system lists them.
        std::set<EngineString> entries;
        if (!GetFolderContentsAtPath(folder, entries))
            continue;
        for (const EngineString& entry : entries)
        {
            // The extension is compared in lower case, so a file ending in TTF is accepted like
            // one ending in ttf. The path itself is returned with its case unchanged.
            const std::string extension = LowerAscii(std::string(GetPathNameExtension(entry.c_str()).c_str()));
            if (extension == "ttf" || extension == "ttc" || extension == "otf" || extension == "dfont")
                paths.push_back(entry.c_str());
        }
    }
}

// On a miss the output arguments are left untouched, so callers must test the result before they
// read them. "ArialBold" gives family "Arial", style "Bold", style flags 2 and face flags 25,
// while "arialbold" is not found.
bool LookupKnownFontFile(const std::string& baseName, std::string& family, std::string& styleName,
    int& styleFlags, int& faceFlags)
{
    FontSearchState& state = EnsureState();
    // The row table is never empty, so an empty map means it was not filled yet. That happens at
    // the first lookup and again after a cleanup. If a base name occurred twice, emplace would
    // keep the earlier row.
    if (state.knownFiles.empty())
    {
        for (const KnownFontRow& row : kKnownFontRows)
            state.knownFiles.emplace(row.baseName, &row);
    }
    auto it = state.knownFiles.find(baseName);
    if (it == state.knownFiles.end())
        return false;
    family = it->second->family;
    styleName = it->second->styleName;
    styleFlags = it->second->styleFlags;
    // The face flags are the same for every row, which is why the table has no column for them.
    faceFlags = kKnownFaceFlags;
    return true;
}

int GetKnownFontFileCount()
{
    // Counted from the array at compile time, so it follows added rows and needs no search state.
    return int(sizeof(kKnownFontRows) / sizeof(kKnownFontRows[0]));
}

// The reference points into the search state and is valid until CleanupFontSearch. A caller that
// needs the names longer must copy them.
const std::vector<std::string>& GetFallbackFontNames()
{
    FontSearchState& state = EnsureState();
    if (state.fallbackNames.empty())
    {
        // The order is the search order, so the general fonts come first and the last-resort font
        // ends the list. That font appears twice because the table knows it by the family name
        // ".LastResort" and by the file name "LastResort".
        state.fallbackNames = {"Arial", "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim",
            "MS Gothic", "Hiragino Kaku Gothic ProN", "Heiti TC", "AppleGothic", ".LastResort", "LastResort"};
    }
    return state.fallbackNames;
}

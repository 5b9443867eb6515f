#pragma once

// Set-up of the font tests: the object model and the class list with Font registered with its
// code, the Font class initialiser run (FreeType started, the system-font table built from a
// folder the test chooses), fonts made through the class registry with their textures, and stored
// forms.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Filters/Misc/DynamicFontFreeType.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/GetFonts.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/Runtime/Filters/Misc/TestFontBuilder.h"

namespace FontTest
{
    inline void SwallowLog(const char*, const char*, LogType) {}

    // Once per process: the object model, the class list, the class initialisers. FreeType's
    // interpreter settings are pinned so that hinted metrics do not follow the environment.
    inline void EnsureEngine()
    {
        static bool started = false;
        if (started)
            return;
        started = true;
        setenv("FREETYPE_PROPERTIES", "truetype:interpreter-version=40", 1);
        Thread::RecordMainThread();
        InitializeObjectRegistry();
        const LogEntryHandler previous = GetLogCallback();
        SetLogCallback(&SwallowLog, true);
        RegisterAllClasses();
        InitializeClassRegistry();
        CallClassInitializers();
        SetLogCallback(previous, false);
    }

    // Restarts the font library so that the system-font table is built from folder.
    inline void RestartFontLibrary(const std::string& folder)
    {
        CleanupDynamicFonts();
        SetSystemFontFolder(folder);
        InitializeDynamicFonts();
    }

    // A font with its Texture2D, as the builders give every font: a dynamic font packs its glyphs
    // into it.
    inline Font* NewFont()
    {
        EnsureEngine();
        Font* font = ProduceObject<Font>(kMemFont);
        font->Reset();
        Texture2D* texture = ProduceObject<Texture2D>(kMemTexture);
        texture->Reset();
        font->m_Texture = texture;
        return font;
    }

    // Destroys the font and the texture it was made with.
    inline void DestroyFont(Font* font)
    {
        Object* texture = font->m_Texture.GetObject();
        DestroySingleObject(font);
        if (texture != nullptr && texture->IsDerivedFrom(ClassID(Texture2D)))
            DestroySingleObject(texture);
    }

    // A dynamic font over the bytes of a font file, awoken as after loading.
    inline Font* NewDynamicFont(const std::vector<std::uint8_t>& bytes, int fontSize, std::vector<std::string> names,
        float ascent = 0.0f)
    {
        Font* font = NewFont();
        font->m_ConvertCase = kDynamicFontConvertCase;
        font->m_FontSize = fontSize;
        font->m_Ascent = ascent;
        font->SetFontData(bytes.data(), bytes.size());
        font->GetFontNamesForEdit() = std::move(names);
        font->AwakeAfterLoad(kDidLoadFromDisk);
        return font;
    }

    inline std::vector<UInt8> Write(Font& font)
    {
        dynamic_array<UInt8> buffer(kMemSerialization);
        MemoryCacheWriter writer(buffer);
        BinaryWriteTransfer transfer;
        transfer.SetCachedWriter(writer);
        font.TransferWrite(transfer);
        EXPECT_TRUE(transfer.CompleteWriting());
        return std::vector<UInt8>(buffer.begin(), buffer.end());
    }

    inline void Read(Font& font, const std::vector<UInt8>& bytes)
    {
        MemoryCacheReader reader(bytes.data(), bytes.size());
        BinaryReadTransfer transfer;
        transfer.SetCachedReader(reader, 0, bytes.size());
        font.TransferRead(transfer);
        EXPECT_EQ(bytes.size(), transfer.EndReading());
    }

    inline CharacterInfo Glyph(UInt32 index, float advance, float left = 0.0f)
    {
        CharacterInfo info;
        info.index = index;
        info.width = advance;
        info.vert = Rectf(left, 10.0f, 8.0f, -10.0f);
        info.uv = Rectf(0.25f, 0.5f, 0.125f, 0.25f);
        return info;
    }

    // Index of needle in haystack, or -1.
    inline long Find(const std::vector<UInt8>& haystack, const std::vector<UInt8>& needle)
    {
        for (std::size_t i = 0; i + needle.size() <= haystack.size(); ++i)
        {
            if (std::equal(needle.begin(), needle.end(), haystack.begin() + long(i)))
                return long(i);
        }
        return -1;
    }

    class FontFixture : public ::testing::Test
    {
    protected:
        void SetUp() override { EnsureEngine(); }
        void TearDown() override
        {
            for (Font* font : fonts)
                DestroyFont(font);
            fonts.clear();
        }
        Font* Make()
        {
            fonts.push_back(NewFont());
            return fonts.back();
        }
        Font* MakeDynamic(const std::vector<std::uint8_t>& bytes, int fontSize, std::vector<std::string> names,
            float ascent = 0.0f)
        {
            fonts.push_back(NewDynamicFont(bytes, fontSize, std::move(names), ascent));
            return fonts.back();
        }
        std::vector<Font*> fonts;
    };
}

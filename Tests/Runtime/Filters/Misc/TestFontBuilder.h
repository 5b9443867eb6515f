/*
 * Turns a description of rectangles into the bytes of a complete TrueType file, held in memory.
 * Build sorts the glyphs by code, and that order ties the tables together: the glyph at index i
 * has id i + 1 in loca, hmtx and cmap alike. Each table is written with its own Writer, then the
 * directory is written with checksums and offsets, and the tables follow in the same order. Values
 * are big-endian, and most are cut to 16 bits, so coordinates, advances and counts must fit.
 */
#pragma once

// A TrueType font written by code, for the font tests: every glyph is a set of rectangles in font
// units, so its bitmap and metrics at a given pixel size are known without any font file from the
// system. The file has the tables a scalable face needs (head, hhea, maxp, hmtx, cmap with a
// format-12 Unicode subtable, loca, glyf, post, and a name table unless asked to leave it out);
// without an OS/2 table the face's bold and italic flags come from the head table's macStyle.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace TestFont
{
    // xMin must be below xMax and yMin below yMax: Build does not reorder corners, and swapping
    // one pair turns the contour the other way. y grows upwards from the baseline.
    struct Box
    {
        int xMin, yMin, xMax, yMax;     // font units
    };

    // Codes must differ within a font, as each gets its own cmap group. The first box also
    // supplies the left side bearing, so the leftmost box goes first.
    struct Glyph
    {
        std::uint32_t code;
        int advance;                    // font units
        std::vector<Box> boxes;         // none: an empty glyph (a space)
    };

    // The defaults make ascender and descender span exactly one em, 768 + 256 = 1024: 12 and 4
    // pixels at 16 px. Glyphs may be listed in any order.
    struct Description
    {
        std::string family = "Orvel Test Sans";
        std::string style = "Regular";
        // These are bits, so 3 is both.
        int macStyle = 0;               // 1 bold, 2 italic
        int unitsPerEm = 1024;
        int ascender = 768;
        int descender = -256;
        int lineGap = 0;
        bool withNames = true;
        std::vector<Glyph> glyphs;
    };

    class Writer
    {
    public:
        std::vector<std::uint8_t> bytes;
        void U8(int v) { bytes.push_back(std::uint8_t(v)); }
        // Negative values come out in two's complement: -256 is written as FF 00.
        void U16(int v) { U8(v >> 8); U8(v); }
        void U32(std::uint32_t v) { U16(int(v >> 16)); U16(int(v & 0xFFFF)); }
        // Adds nothing when the length is already a multiple of 4; 34 bytes become 36.
        void Pad4() { while (bytes.size() % 4) U8(0); }
    };

    // A glyph of one rectangle from x0 to x1 and from y0 to y1 (font units).
    inline Glyph BoxGlyph(std::uint32_t code, int advance, int x0, int y0, int x1, int y1)
    {
        return Glyph{code, advance, {Box{x0, y0, x1, y1}}};
    }

    // Printable ASCII (and the codes given), each a bar whose width grows with the code, so that
    // glyphs differ: code c is a box (64, 0) - (64 + 64 * (1 + c % 7), 640), advance 64 * (3 + c % 7).
    inline Description AsciiBars(const std::string& family, const std::string& style, int macStyle)
    {
        Description d;
        d.family = family;
        d.style = style;
        d.macStyle = macStyle;
        d.glyphs.push_back(Glyph{32, 256, {}});
        // 'A' is 65 and 65 % 7 is 2, so its bar runs from 64 to 256 with an advance of 320: 3 and
        // 5 pixels at 16 px. Widths repeat every seven codes, so 'A' and 'H' look the same.
        for (std::uint32_t c = 33; c < 127; ++c)
            d.glyphs.push_back(BoxGlyph(c, 64 * int(3 + c % 7), 64, 0, 64 + 64 * int(1 + c % 7), 640));
        return d;
    }

    inline std::vector<std::uint8_t> Build(const Description& d)
    {
        std::vector<Glyph> glyphs = d.glyphs;
        // The groups of a format-12 cmap must be in ascending code order. A copy is sorted because
        // the description is const.
        std::sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) { return a.code < b.code; });
        const int numGlyphs = int(glyphs.size()) + 1;   // glyph 0 is .notdef

        // Starting from 0 keeps the origin inside the font's bounding box, even when every glyph
        // begins to the right of it.
        int xMin = 0, yMin = 0, xMax = 0, yMax = 0, maxAdvance = 0, maxPoints = 0, maxContours = 0;
        for (const Glyph& g : glyphs)
        {
            maxAdvance = std::max(maxAdvance, g.advance);
            maxPoints = std::max(maxPoints, int(g.boxes.size()) * 4);
            maxContours = std::max(maxContours, int(g.boxes.size()));
            for (const Box& b : g.boxes)
            {
                xMin = std::min(xMin, b.xMin);
                yMin = std::min(yMin, b.yMin);
                xMax = std::max(xMax, b.xMax);
                yMax = std::max(yMax, b.yMax);
            }
        }

        struct Table
        {
            const char* tag;
            std::vector<std::uint8_t> data;
        };
        std::vector<Table> tables;

        // glyf and loca
        Writer glyf;
        std::vector<std::uint32_t> loca;
        loca.push_back(0);   // .notdef: empty
        // A glyph's length is the difference between its offset and the next one, so loca has one
        // entry more than there are glyphs. Two equal entries give .notdef no outline.
        loca.push_back(0);
        for (const Glyph& g : glyphs)
        {
            // A glyph without boxes writes nothing, and the offset pushed below repeats the
            // previous one, which marks it as empty.
            if (!g.boxes.empty())
            {
                int gx0 = g.boxes[0].xMin, gy0 = g.boxes[0].yMin, gx1 = g.boxes[0].xMax, gy1 = g.boxes[0].yMax;
                for (const Box& b : g.boxes)
                {
                    gx0 = std::min(gx0, b.xMin);
                    gy0 = std::min(gy0, b.yMin);
                    gx1 = std::max(gx1, b.xMax);
                    gy1 = std::max(gy1, b.yMax);
                }
                glyf.U16(int(g.boxes.size()));
                glyf.U16(gx0);
                glyf.U16(gy0);
                glyf.U16(gx1);
                glyf.U16(gy1);
                // Index of the last point of each contour: 3 for the first box, 7 for the second.
                for (std::size_t i = 0; i < g.boxes.size(); ++i)
                    glyf.U16(int(i * 4 + 3));
                glyf.U16(0);   // no instructions
                for (std::size_t i = 0; i < g.boxes.size() * 4; ++i)
                    glyf.U8(0x01);   // on curve, 16-bit deltas
                // Clockwise outer contours: (x0, y0) (x0, y1) (x1, y1) (x1, y0).
                int px = 0;
                // All x values come before all y values, each as a difference from the point
                // before. px is not reset between boxes, since the differences run on across
                // contours: boxes 0 to 640 and 0 to 64 give 0, 0, 640, 0, -640, 0, 64, 0.
                for (const Box& b : g.boxes)
                {
                    const int xs[4] = {b.xMin, b.xMin, b.xMax, b.xMax};
                    for (int x : xs) { glyf.U16(x - px); px = x; }
                }
                int py = 0;
                for (const Box& b : g.boxes)
                {
                    const int ys[4] = {b.yMin, b.yMax, b.yMax, b.yMin};
                    for (int y : ys) { glyf.U16(y - py); py = y; }
                }
                // Padding comes before the offset is recorded, so every glyph starts on a 4-byte
                // boundary. One box takes 34 bytes and is padded to 36.
                glyf.Pad4();
            }
            loca.push_back(std::uint32_t(glyf.bytes.size()));
        }
        Writer locaTable;
        // Written as 32-bit values, which must agree with the long-offsets setting in head.
        for (std::uint32_t offset : loca)
            locaTable.U32(offset);

        Writer head;
        head.U32(0x00010000);
        head.U32(0x00010000);
        head.U32(0);            // checksum adjustment
        // A fixed number the format requires in head.
        head.U32(0x5F0F3CF5);
        head.U16(0x000B);
        head.U16(d.unitsPerEm);
        for (int i = 0; i < 4; ++i) head.U32(0);   // created, modified
        head.U16(xMin);
        head.U16(yMin);
        head.U16(xMax);
        head.U16(yMax);
        head.U16(d.macStyle);
        head.U16(8);            // lowest recommended size
        head.U16(2);
        head.U16(1);            // long offsets
        head.U16(0);

        Writer hhea;
        hhea.U32(0x00010000);
        hhea.U16(d.ascender);
        hhea.U16(d.descender);
        hhea.U16(d.lineGap);
        hhea.U16(maxAdvance);
        hhea.U16(0);
        hhea.U16(0);
        hhea.U16(xMax);
        hhea.U16(1);
        hhea.U16(0);
        hhea.U16(0);
        for (int i = 0; i < 4; ++i) hhea.U16(0);
        hhea.U16(0);
        // Equal to the glyph count, so hmtx must hold an advance and bearing pair for every glyph,
        // .notdef included.
        hhea.U16(numGlyphs);

        Writer maxp;
        maxp.U32(0x00010000);
        maxp.U16(numGlyphs);
        // Limits for the largest single glyph, not totals: a glyph of two boxes needs 8 points and
        // 2 contours.
        maxp.U16(maxPoints);
        maxp.U16(maxContours);
        maxp.U16(0);
        maxp.U16(0);
        maxp.U16(2);
        for (int i = 0; i < 8; ++i) maxp.U16(0);

        Writer hmtx;
        // The entry for .notdef, half an em wide, comes first because it is glyph 0.
        hmtx.U16(d.unitsPerEm / 2);
        hmtx.U16(0);
        for (const Glyph& g : glyphs)
        {
            hmtx.U16(g.advance);
            hmtx.U16(g.boxes.empty() ? 0 : g.boxes[0].xMin);
        }

        Writer cmap;
        cmap.U16(0);
        cmap.U16(1);
        cmap.U16(3);
        cmap.U16(10);
        // Offset of the subtable: 4 bytes of header and one 8-byte record come before it.
        cmap.U32(12);
        cmap.U16(12);
        cmap.U16(0);
        cmap.U32(16 + 12 * std::uint32_t(glyphs.size()));
        cmap.U32(0);
        cmap.U32(std::uint32_t(glyphs.size()));
        for (std::size_t i = 0; i < glyphs.size(); ++i)
        {
            // Each group covers a single code, so start and end are equal. For 'a' and 'b' the
            // groups are (97, 97, 1) and (98, 98, 2).
            cmap.U32(glyphs[i].code);
            cmap.U32(glyphs[i].code);
            cmap.U32(std::uint32_t(i + 1));
        }

        Writer post;
        // This version of post carries no glyph names, so the fixed fields are the whole table.
        post.U32(0x00030000);
        for (int i = 0; i < 7; ++i) post.U32(0);

        // The directory has to be sorted by tag, so tables are added in that order; name, when
        // present, belongs between maxp and post.
        tables.push_back({"cmap", cmap.bytes});
        tables.push_back({"glyf", glyf.bytes});
        tables.push_back({"head", head.bytes});
        tables.push_back({"hhea", hhea.bytes});
        tables.push_back({"hmtx", hmtx.bytes});
        tables.push_back({"loca", locaTable.bytes});
        tables.push_back({"maxp", maxp.bytes});
        if (d.withNames)
        {
            // A PostScript name may not contain spaces: the default family and style give
            // OrvelTestSans-Regular.
            const std::string postscript = [&] {
                std::string s;
                for (char c : d.family + "-" + d.style)
                    if (c != ' ') s.push_back(c);
                return s;
            }();
            const std::string names[4] = {d.family, d.style, d.family + " " + d.style, postscript};
            const int ids[4] = {1, 2, 4, 6};
            Writer name;
            name.U16(0);
            name.U16(4);
            // Where the text starts: a 6-byte header and four 12-byte records, 54 bytes.
            name.U16(6 + 12 * 4);
            int offset = 0;
            for (int i = 0; i < 4; ++i)
            {
                name.U16(3);
                name.U16(1);
                name.U16(0x0409);
                name.U16(ids[i]);
                // Lengths and offsets count bytes, two for each character, and offsets are
                // relative to the start of the text.
                name.U16(int(names[i].size() * 2));
                name.U16(offset);
                offset += int(names[i].size() * 2);
            }
            // The texts must follow in record order for the offsets to hold. The high byte is
            // always 0, so names should be ASCII.
            for (const std::string& text : names)
                for (char c : text) { name.U8(0); name.U8(c); }
            tables.push_back({"name", name.bytes});
        }
        tables.push_back({"post", post.bytes});

        Writer file;
        const int count = int(tables.size());
        int power = 1, log2 = 0;
        // Finds the largest power of two not above the count, for the directory's search fields.
        // With 9 tables it is 8, so they are 128, 3 and 16.
        while (power * 2 <= count) { power *= 2; ++log2; }
        file.U32(0x00010000);
        file.U16(count);
        file.U16(power * 16);
        file.U16(log2);
        file.U16(count * 16 - power * 16);
        // Data begins after the 12-byte header and 16 bytes per table: at 156 for 9 tables.
        std::uint32_t offset = 12 + 16 * std::uint32_t(count);
        for (const Table& t : tables)
        {
            std::uint32_t sum = 0;
            // The checksum adds big-endian 32-bit words and wraps on overflow. Bytes past the end
            // count as 0, matching the padding written later.
            for (std::size_t i = 0; i < t.data.size(); i += 4)
            {
                std::uint32_t word = 0;
                for (std::size_t k = 0; k < 4; ++k)
                    word = (word << 8) | (i + k < t.data.size() ? t.data[i + k] : 0);
                sum += word;
            }
            for (int k = 0; k < 4; ++k) file.U8(t.tag[k]);
            file.U32(sum);
            file.U32(offset);
            // The directory stores the length without padding, while the offset moves on by the
            // padded length: 54 bytes advance it by 56.
            file.U32(std::uint32_t(t.data.size()));
            offset += std::uint32_t((t.data.size() + 3) & ~std::size_t(3));
        }
        // Must use the same order and padding as the directory loop, or the offsets already
        // written would point to the wrong data.
        for (const Table& t : tables)
        {
            file.bytes.insert(file.bytes.end(), t.data.begin(), t.data.end());
            file.Pad4();
        }
        return file.bytes;
    }
}

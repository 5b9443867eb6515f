/*
 * Draws a stack of SVG texts onto one cairo surface and converts the result to RGBA bytes with
 * straight alpha. RasteriseSvg owns the surface and calls DrawLayer for each text in order,
 * stopping at the first that fails. It then divides the alpha back out of the colours and has
 * SpreadEdgeColours fill in the clear texels near the picture. The output is written only after
 * every layer has been drawn, so a failure leaves `rgba` as it was.
 */
#include "Tools/GameContent/SvgPictures.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
    // Texels with no coverage take the colour of a covered neighbour, a few rings out from the
    // picture's edge, so that filtering at the edge blends towards the picture's own colours.
    void SpreadEdgeColours(std::vector<unsigned char>& rgba, int width, int height)
    {
        // Each ring reaches one texel further, so clear texels more than four away from the
        // picture keep their zero colour.
        constexpr int kRings = 4;
        std::vector<unsigned char> filled(std::size_t(width) * height);
        // At first a texel counts as filled when it has any alpha; later rings add the texels that
        // were given a colour.
        for (std::size_t i = 0; i < filled.size(); ++i)
            filled[i] = rgba[i * 4 + 3] != 0;
        for (int ring = 0; ring < kRings; ++ring)
        {
            // A ring reads the old marks and writes the new ones to a copy. Marking in place would
            // let a colour run on along the scan direction within a single pass.
            std::vector<unsigned char> next = filled;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const std::size_t at = std::size_t(y) * width + x;
                    if (filled[at])
                        continue;
                    int sum[3] = { 0, 0, 0 }, count = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                        {
                            const int nx = x + dx, ny = y + dy;
                            // Neighbours beyond the border are skipped, so the colours do not wrap
                            // round to the other side.
                            if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                                continue;
                            const std::size_t n = std::size_t(ny) * width + nx;
                            if (!filled[n])
                                continue;
                            for (int c = 0; c < 3; ++c)
                                sum[c] += rgba[n * 4 + c];
                            ++count;
                        }
                    if (count == 0)
                        continue;
                    // Adding half the count rounds to the nearest value: a sum of 301 over 2
                    // neighbours gives 151. Only the colour is written, so the alpha stays 0 and
                    // the texel stays invisible.
                    for (int c = 0; c < 3; ++c)
                        rgba[at * 4 + c] = static_cast<unsigned char>((sum[c] + count / 2) / count);
                    next[at] = 1;
                }
            filled.swap(next);
        }
    }
}

namespace
{
    // Draws one document over what the context holds, its view box fitted to the viewport.
    bool DrawLayer(const std::string& document, cairo_t* cr, const RsvgRectangle& viewport, std::string& problem)
    {
        GError* error = nullptr;
        // The handle belongs to this function, and each return after this point has to release it;
        // a GError that is set has to be freed as well.
        RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(document.data()), document.size(), &error);
        if (handle == nullptr)
        {
            problem = std::string("it does not parse as SVG: ") + (error != nullptr ? error->message : "no reason given");
            if (error != nullptr)
                g_error_free(error);
            return false;
        }
        gdouble width = 0, height = 0;
        gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
        RsvgLength w, h;
        RsvgRectangle viewBox;
        rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &w, &hasHeight, &h, &hasViewBox, &viewBox);
        // A document may have no size in pixels, for example when only a view box is given. That
        // is enough to scale it by, so it is refused only when both are absent or have no area.
        const bool sized = rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) && width > 0 && height > 0;
        if (!sized && (!hasViewBox || viewBox.width <= 0 || viewBox.height <= 0))
        {
            problem = "the document has neither a size nor a view box";
            g_object_unref(handle);
            return false;
        }
        // `error` is still null here, as GLib requires of an error passed in, because parsing
        // succeeded.
        const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
        // Released before the result is looked at, so success and failure share the one call.
        g_object_unref(handle);
        if (!drawn)
        {
            problem = std::string("it cannot be drawn: ") + (error != nullptr ? error->message : "no reason given");
            if (error != nullptr)
                g_error_free(error);
        }
        return drawn;
    }
}

bool RasteriseSvg(const std::vector<std::string>& layers, int width, int height, std::vector<unsigned char>& rgba,
    std::string& problem, std::size_t& failed)
{
    // Tested before any cairo object exists, so there is nothing to release. No layer is to blame,
    // so `failed` is simply 0.
    if (width <= 0 || height <= 0)
    {
        problem = "the picture has no area";
        failed = 0;
        return false;
    }
    // A new image surface starts out clear, so whatever the layers leave undrawn ends with alpha
    // 0.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport = { 0, 0, double(width), double(height) };
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (!DrawLayer(layers[i], cr, viewport, problem))
        {
            failed = i;
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
            return false;
        }
    cairo_destroy(cr);
    // Cairo may still hold drawing back, so it has to be flushed before its memory is read
    // directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // The stride is in bytes and may be more than width x 4, so rows have to be found with it.
    const int stride = cairo_image_surface_get_stride(surface);
    rgba.assign(std::size_t(width) * height * 4, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Cairo's texel: one native-endian word 0xAARRGGBB, colour premultiplied by alpha.
            std::uint32_t word;
            // Copied as a whole word, so the shifts below give the same channels on either byte
            // order.
            std::memcpy(&word, data + std::size_t(y) * stride + std::size_t(x) * 4, 4);
            const unsigned alpha = word >> 24;
            unsigned char* out = &rgba[(std::size_t(y) * width + x) * 4];
            out[3] = static_cast<unsigned char>(alpha);
            // Avoids a division by zero and leaves the colour at 0 for SpreadEdgeColours to fill.
            if (alpha == 0)
                continue;
            for (int c = 0; c < 3; ++c)
            {
                // The shifts 16, 8 and 0 take red, green and blue in turn.
                const unsigned premultiplied = (word >> (16 - 8 * c)) & 0xFF;
                // Undoes the premultiplication, rounding to nearest: a stored 64 at alpha 128
                // gives (16320 + 64) / 128 = 128. The minimum keeps the result within a byte.
                out[c] = static_cast<unsigned char>(std::min(255u, (premultiplied * 255 + alpha / 2) / alpha));
            }
        }
    cairo_surface_destroy(surface);
    // Runs last because it averages straight colours; premultiplied ones would make the faint edge
    // texels spread dark.
    SpreadEdgeColours(rgba, width, height);
    return true;
}

#pragma once
// Pictures authored as SVG files and rasterised at build time into the cells of the sprite
// atlases. The document's view box is scaled to fill the cell's pixel size (aspect kept, centred),
// and the result is stored with straight (not premultiplied) alpha, as the sprite shaders blend
// (source alpha, one minus source alpha). Texels the picture leaves clear take the colour of the
// nearest drawn texel, so bilinear filtering at an edge does not pull in black.

#include <cstddef>
#include <string>
#include <vector>

// Rasterises the SVG texts `layers` (the first at the back, each over the one before, as a plate
// under its icon) into `width` x `height` RGBA texels, top row first, straight alpha. False with
// `problem` set and `failed` the index of the layer that is not an SVG document that parses, or
// has neither a size nor a view box.
bool RasteriseSvg(const std::vector<std::string>& layers, int width, int height, std::vector<unsigned char>& rgba,
    std::string& problem, std::size_t& failed);

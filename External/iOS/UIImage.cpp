/*
 * Checks that an image file opens before wrapping its path, and turns a centre point into a frame
 * origin.
 */
#include "External/iOS/UIImage.h"

#include <cstdio>

std::unique_ptr<UIImage> UIImage::imageWithContentsOfFile(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    std::fclose(file);
    return std::unique_ptr<UIImage>(new UIImage(path));
}

void UIActivityIndicatorView::setCenter(float x, float y)
{
    CGRect rect = frame();
    // A 20 by 20 view centred on (160, 240) gets the origin (150, 230).
    rect.origin = { x - rect.size.width / 2, y - rect.size.height / 2 };
    setFrame(rect);
}

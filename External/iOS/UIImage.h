#pragma once
// Images and the two image-showing views the launch screen uses. An image here is the file it was
// read from: nothing is decoded, since nothing is drawn; a file that cannot be read gives no
// image. Main thread only.

#include "External/iOS/UIView.h"

#include <memory>
#include <string>

class UIImage
{
public:
    // Null when the file does not exist or cannot be read.
    static std::unique_ptr<UIImage> imageWithContentsOfFile(const std::string& path);
    const std::string& path() const { return m_Path; }

private:
    explicit UIImage(std::string path) : m_Path(std::move(path)) {}
    std::string m_Path;
};

class UIImageView : public UIView
{
public:
    explicit UIImageView(const CGRect& frame) : UIView(frame) {}
    UIImage* image() const { return m_Image.get(); }
    void setImage(std::unique_ptr<UIImage> image) { m_Image = std::move(image); }

private:
    std::unique_ptr<UIImage> m_Image;
};

class UIActivityIndicatorView : public UIView
{
public:
    explicit UIActivityIndicatorView(int style) : UIView(CGRect{}), m_Style(style) {}
    int style() const { return m_Style; }
    void startAnimating() { m_Animating = true; }
    void stopAnimating() { m_Animating = false; }
    bool isAnimating() const { return m_Animating; }
    // Centres the view in `rect` (its parent's bounds).
    void setCenter(float x, float y);

private:
    int m_Style;
    bool m_Animating = false;
};

#pragma once
// The launch screen: until the first level is shown, the launch image that matches the device and
// orientation ("Default%s%s.png" from the bundle), optionally with a spinning activity indicator
// (the property-list key "Orvel_LoadingActivityIndicatorStyle", absent or negative: none). Its
// controller answers the platform's orientation questions from the property list's
// "UISupportedInterfaceOrientations". Main thread only.

#include "External/iOS/UIImage.h"

#include <string>

class UIWindow;

// What the property list's "UISupportedInterfaceOrientations" holds.
struct LaunchOrientations
{
    bool several = false;
    bool portrait = false;
    bool portraitUpsideDown = false;
    bool landscapeRight = false;
    bool landscapeLeft = false;
};
LaunchOrientations ReadLaunchOrientations();

// The launch image's file name (without "png") for the device and orientation.
std::string LaunchImageName(bool pad, float screenHeightInPoints, float screenScale, int orientation,
    const LaunchOrientations& supported);

class SplashScreen : public UIImageView
{
public:
    explicit SplashScreen(const CGRect& frame) : UIImageView(frame) {}
    // Loads the image for the orientation (the previous one is released first).
    void updateOrientation(int orientation);
    void unloadImage() { setImage(nullptr); }
    int splashImageOrient() const { return m_SplashImageOrient; }
    const std::string& imageName() const { return m_ImageName; }
    const LaunchOrientations& orientations() const { return m_Orientations; }
    void setOrientations(const LaunchOrientations& orientations) { m_Orientations = orientations; }

    static SplashScreen* Instance();

private:
    int m_SplashImageOrient = 1;
    std::string m_ImageName;
    LaunchOrientations m_Orientations;
};

class SplashScreenController : public UIViewController
{
public:
    SplashScreenController() : UIViewController("SplashScreenController") {}
    void create(UIWindow* window);
    // While the launch screen shows: the tablet loads the image of the new orientation; the phone
    // keeps its splash in portrait.
    void willRotateToInterfaceOrientation(int orientation);
    void didRotateFromInterfaceOrientation(int orientation);

    static SplashScreenController* Instance();
};

void ShowSplashScreen(UIWindow* window);
void DestroySplashScreen();
// Only when no indicator exists and the style is 0 or more.
void ShowActivityIndicator(UIView* parent, int style);
void HideActivityIndicator();
UIActivityIndicatorView* GetActivityIndicator();

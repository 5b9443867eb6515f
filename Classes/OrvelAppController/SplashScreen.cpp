/*
 * Puts the launch image on screen and takes it down again. ShowSplashScreen registers the
 * orientation callbacks with the runtime, then makes the controller, whose create builds the image
 * view, hands it the property list's orientations and loads the first image. The callbacks find
 * their answers through the file-wide gSplash. The three unique_ptrs own the view, the controller
 * and the indicator, while windows and parent views get raw pointers, so the teardown functions
 * detach before they release. The indicator lives apart from the splash: DestroySplashScreen
 * leaves it alone.
 */
#include "Classes/OrvelAppController/SplashScreen.h"

#include "Classes/OrvelAppController/Orientation.h"
#include "Classes/ShellFlags.h"
#include "External/iOS/NSBundle.h"
#include "External/iOS/ObjCRuntime.h"
#include "External/iOS/UIDevice.h"
#include "External/iOS/UIScreen.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace
{
    std::unique_ptr<SplashScreen> gSplash;
    std::unique_ptr<SplashScreenController> gSplashController;
    std::unique_ptr<UIActivityIndicatorView> gIndicator;

    bool IsPad() { return UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiomPad; }

    // With no splash up, the answer is a set with every flag false, so the callbacks refuse
    // rotation and report a mask of 0 instead of following a null pointer.
    const LaunchOrientations& SupportedForSplash()
    {
        static LaunchOrientations none;
        return gSplash ? gSplash->orientations() : none;
    }

    bool SplashAutorotateTo(UIViewController*, int interfaceOrientation)
    {
        const LaunchOrientations& s = SupportedForSplash();
        switch (interfaceOrientation)
        {
            case 1: return s.portrait;
            case 2: return s.portraitUpsideDown;
            case 3: return s.landscapeLeft;
            case 4: return s.landscapeRight;
            default: return false;
        }
    }
    bool SplashAutorotate(UIViewController*) { return SupportedForSplash().several; }
    unsigned SplashSupported(UIViewController*)
    {
        const LaunchOrientations& s = SupportedForSplash();
        // Each bit is 1 shifted by the platform's interface orientation number. Portrait plus
        // landscapeRight, for example, gives 2 | 8 = 10.
        return (s.portrait ? 2u : 0u) | (s.portraitUpsideDown ? 4u : 0u) | (s.landscapeRight ? 8u : 0u) | (s.landscapeLeft ? 16u : 0u);
    }
    bool SplashStatusBarHidden(UIViewController*) { return StatusBarHiddenFromInfo(); }
    int SplashStatusBarStyle(UIViewController*) { return StatusBarStyleFromInfo(); }

    void AddSplashMethods()
    {
        const char* const name = "SplashScreenController";
        // The per-orientation question belongs to systems before 6.0; later ones use the two
        // methods below. PreInitializeShell must have set the flag before this runs.
        if (!ios60OrNewer)
            class_addMethod(name, "shouldAutorotateToInterfaceOrientation:", reinterpret_cast<IMP>(&SplashAutorotateTo));
        class_addMethod(name, "shouldAutorotate", reinterpret_cast<IMP>(&SplashAutorotate));
        class_addMethod(name, "supportedInterfaceOrientations", reinterpret_cast<IMP>(&SplashSupported));
        class_addMethod(name, "prefersStatusBarHidden", reinterpret_cast<IMP>(&SplashStatusBarHidden));
        class_addMethod(name, "preferredStatusBarStyle", reinterpret_cast<IMP>(&SplashStatusBarStyle));
    }
}

LaunchOrientations ReadLaunchOrientations()
{
    LaunchOrientations result;
    std::vector<std::string> names;
    if (!NSBundle::mainBundle().infoStringArray("UISupportedInterfaceOrientations", names))
        return result;
    // Counts the entries, not the distinct or recognised names, so a list that repeats one name
    // still sets the flag. A missing key returns earlier with everything false.
    result.several = names.size() > 1;
    for (const std::string& name : names)
    {
        // Or-ing with the earlier value keeps a match from a previous entry; a plain assignment
        // would leave only the last name's flags.
        result.portrait = result.portrait || name == "UIInterfaceOrientationPortrait";
        result.portraitUpsideDown = result.portraitUpsideDown || name == "UIInterfaceOrientationPortraitUpsideDown";
        result.landscapeRight = result.landscapeRight || name == "UIInterfaceOrientationLandscapeRight";
        result.landscapeLeft = result.landscapeLeft || name == "UIInterfaceOrientationLandscapeLeft";
    }
    return result;
}

std::string LaunchImageName(bool pad, float screenHeightInPoints, float screenScale, int orientation,
    const LaunchOrientations& supported)
{
    std::string first;
    if (pad)
    {
        const bool anyPortrait = supported.portrait || supported.portraitUpsideDown;
        const bool anyLandscape = supported.landscapeLeft || supported.landscapeRight;
        // The current orientation decides only when the list allows both families; otherwise the
        // allowed one wins. With neither allowed the result is landscape.
        const bool portrait = anyPortrait && (!anyLandscape || (orientation != 3 && orientation != 4));
        first = portrait ? "-Portrait" : "-Landscape";
    }
    else if (screenHeightInPoints == 568)
        first = "-568h";
    // A phone 568 points high at scale 2 gives "Default-568h@2x"; a tablet at scale 1 that
    // supports both families and is in orientation 3 gives "Default-Landscape".
    return "Default" + first + (screenScale > 1 ? "@2x" : "");
}

// --- SplashScreen --------------------------------------------------------------------------

void SplashScreen::updateOrientation(int orientation)
{
    UIScreen* screen = UIScreen::mainScreen();
    // The longer side counts as the height, so bounds of 568 x 320 still select the 568-point
    // image.
    const float height = std::max(screen->bounds().size.height, screen->bounds().size.width);
    m_ImageName = LaunchImageName(IsPad(), height, screen->scale(), orientation, m_Orientations);
    // Dropping the old image first means this view does not hold it while the new file loads.
    unloadImage();
    setImage(UIImage::imageWithContentsOfFile(AppendPathName(NSBundle::mainBundle().bundlePath(), m_ImageName + ".png").c_str()));
    m_SplashImageOrient = orientation;
}

SplashScreen* SplashScreen::Instance() { return gSplash.get(); }

// --- SplashScreenController ----------------------------------------------------------------

void SplashScreenController::create(UIWindow* window)
{
    UIScreen* screen = UIScreen::mainScreen();
    gSplash = std::make_unique<SplashScreen>(screen->bounds());
    gSplash->setContentScaleFactor(screen->scale());
    // Must come before the first updateOrientation, which picks the image name from these flags,
    // and before the controller becomes the window's root, since the callbacks answer from them.
    gSplash->setOrientations(ReadLaunchOrientations());
    if (IsPad())
        gSplash->setFlexibleSize(true);
    setView(gSplash.get());
    setWantsFullScreenLayout(true);
    if (window)
    {
        window->addSubview(gSplash.get());
        window->setRootViewController(this);
    }
    const int orientation = EngineOrientationFromInterface(interfaceOrientation());
    gSplash->updateOrientation(orientation);
    // The tablet's view is turned to the orientation its image was chosen for; the phone's stays
    // at 1, because its image name does not depend on orientation.
    RotateViewToOrientation(gSplash.get(), IsPad() ? orientation : 1);
}

void SplashScreenController::willRotateToInterfaceOrientation(int orientation)
{
    // The argument is an interface orientation and is converted to the engine's numbering before
    // use, as in create.
    if (IsPad() && gSplash)
        gSplash->updateOrientation(EngineOrientationFromInterface(orientation));
}

void SplashScreenController::didRotateFromInterfaceOrientation(int)
{
    // The phone loads no new image; its view is set back to orientation 1 once the rotation is
    // over.
    if (!IsPad() && gSplash)
        RotateViewToOrientation(gSplash.get(), 1);
}

SplashScreenController* SplashScreenController::Instance() { return gSplashController.get(); }

void ShowSplashScreen(UIWindow* window)
{
    AddSplashMethods();
    gSplashController = std::make_unique<SplashScreenController>();
    gSplashController->create(window);
}

void DestroySplashScreen()
{
    if (gSplash)
    {
        // A splash that was never put in a window has no superview, and the cast then yields null.
        UIWindow* window = dynamic_cast<UIWindow*>(gSplash->superview());
        // Clears the root only while it is still this controller, so a root installed in the
        // meantime stays. It has to happen before the reset below, or the window would keep a
        // pointer to a destroyed controller.
        if (window && window->rootViewController() == gSplashController.get())
            window->setRootViewController(nullptr);
        gSplash->removeFromSuperview();
        gSplash->unloadImage();
    }
    gSplash.reset();
    gSplashController.reset();
}

void ShowActivityIndicator(UIView* parent, int style)
{
    // A second call keeps the running indicator and ignores the new parent and style; a negative
    // style means none is wanted.
    if (gIndicator || style < 0)
        return;
    gIndicator = std::make_unique<UIActivityIndicatorView>(style);
    gIndicator->setContentScaleFactor(UIScreen::mainScreen()->scale());
    if (parent)
    {
        parent->addSubview(gIndicator.get());
        const CGRect bounds = parent->bounds();
        // The centre is in the parent's own coordinates: bounds of 320 x 480 put it at 160, 240.
        gIndicator->setCenter(bounds.size.width / 2, bounds.size.height / 2);
    }
    gIndicator->startAnimating();
}

void HideActivityIndicator()
{
    if (!gIndicator)
        return;
    gIndicator->stopAnimating();
    // Taken out of its parent before the reset destroys it, so that the parent keeps no pointer to
    // it.
    gIndicator->removeFromSuperview();
    gIndicator.reset();
}

UIActivityIndicatorView* GetActivityIndicator() { return gIndicator.get(); }

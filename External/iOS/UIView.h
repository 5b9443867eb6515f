#pragma once
// Views, windows and view controllers: the little of them the shell uses. A view has a frame and
// bounds in points, a content scale (pixels per point) and, when made for GL drawing, a CAEAGLLayer
// that follows its bounds and scale. Views form a tree through addSubview; a window is a view on a
// screen. Nothing is drawn by these classes: GL content lives in the layer's storage.
//
// Ownership stays with whoever made a view; the tree only points. Removing a view from the tree
// (or destroying it) detaches its children. Main thread only.

#include "External/iOS/CGGeometry.h"

#include <memory>
#include <string>
#include <vector>

class CAEAGLLayer;
class UIScreen;

// A colour of components 0-1.
struct UIColor
{
    float r = 0, g = 0, b = 0, a = 0;
    static UIColor colorWithRed(float red, float green, float blue, float alpha) { return { red, green, blue, alpha }; }
    static UIColor clearColor() { return {}; }
    static UIColor whiteColor() { return { 1, 1, 1, 1 }; }
    bool operator==(const UIColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

class UIView
{
public:
    // `glLayer`: the view's layer is a CAEAGLLayer (the platform's layer class of GL views).
    explicit UIView(const CGRect& frame, bool glLayer = false);
    virtual ~UIView();
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;

    CGRect frame() const { return m_Frame; }
    CGRect bounds() const;
    void setFrame(const CGRect& frame);
    // Sets the bounds' size (the frame keeps its origin); the origin of the bounds is not kept.
    void setBounds(const CGRect& bounds);
    // The view's transform, which this layer knows only as a rotation (radians).
    float transformRotation() const { return m_Rotation; }
    void setTransformRotation(float radians) { m_Rotation = radians; }
    // Lays out the view's content for its bounds; views that care override it.
    virtual void layoutSubviews() {}
    // The touch methods the system calls with a touch event (the changed UITouchSet and the
    // UIEvent, as opaque pointers); a plain view ignores them, views that take touches override.
    virtual void touchesBegan(void* touches, void* event) { (void)touches, (void)event; }
    virtual void touchesMoved(void* touches, void* event) { (void)touches, (void)event; }
    virtual void touchesEnded(void* touches, void* event) { (void)touches, (void)event; }
    virtual void touchesCancelled(void* touches, void* event) { (void)touches, (void)event; }

    // Hidden views stay in the tree; stored only.
    bool isHidden() const { return m_Hidden; }
    void setHidden(bool hidden) { m_Hidden = hidden; }
    // Stored only.
    UIColor backgroundColor() const { return m_BackgroundColor; }
    void setBackgroundColor(const UIColor& color) { m_BackgroundColor = color; }
    // A rectangle of the window (the root of this view's tree) in this view's coordinates: the
    // frames' origins of the view and its ancestors taken off (rotations are not applied).
    CGRect convertRectFromWindow(const CGRect& rect) const;

    // Touch and resizing settings, stored only.
    bool isMultipleTouchEnabled() const { return m_MultipleTouch; }
    void setMultipleTouchEnabled(bool enabled) { m_MultipleTouch = enabled; }
    bool isExclusiveTouch() const { return m_ExclusiveTouch; }
    void setExclusiveTouch(bool exclusive) { m_ExclusiveTouch = exclusive; }
    bool hasFlexibleSize() const { return m_FlexibleSize; }
    void setFlexibleSize(bool flexible) { m_FlexibleSize = flexible; }

    // View animations, process-wide.
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();
    float contentScaleFactor() const { return m_ContentScale; }
    void setContentScaleFactor(float scale);
    // Null for views without a GL layer.
    CAEAGLLayer* layer() const { return m_Layer.get(); }

    void addSubview(UIView* view);
    void removeFromSuperview();
    UIView* superview() const { return m_Superview; }
    const std::vector<UIView*>& subviews() const { return m_Subviews; }

private:
    void SyncLayer();

    CGRect m_Frame;
    float m_ContentScale = 1;
    float m_Rotation = 0;
    bool m_Hidden = false;
    UIColor m_BackgroundColor;
    bool m_MultipleTouch = false;
    bool m_ExclusiveTouch = false;
    bool m_FlexibleSize = false;
    std::unique_ptr<CAEAGLLayer> m_Layer;
    UIView* m_Superview = nullptr;
    std::vector<UIView*> m_Subviews;
};

// Interface orientations of the platform (the same numbers as the engine's orientations 1-4).
enum UIInterfaceOrientation
{
    UIInterfaceOrientationPortrait = 1,
    UIInterfaceOrientationPortraitUpsideDown = 2,
    UIInterfaceOrientationLandscapeLeft = 3,
    UIInterfaceOrientationLandscapeRight = 4
};

// A view controller. The orientation and status-bar questions the platform asks a controller are
// methods its class may gain at run time (class_addMethod, ObjCRuntime.h), looked up by the
// controller's class name; a class without them answers the platform's defaults.
class UIViewController
{
public:
    explicit UIViewController(std::string className = "UIViewController") : m_ClassName(std::move(className)) {}
    virtual ~UIViewController() = default;
    UIView* view() const { return m_View; }
    void setView(UIView* view) { m_View = view; }
    const std::string& className() const { return m_ClassName; }

    // The orientation the controller's interface is shown in (the device's, here: portrait until
    // the platform rotates it).
    UIInterfaceOrientation interfaceOrientation() const { return m_InterfaceOrientation; }
    void setInterfaceOrientation(UIInterfaceOrientation orientation) { m_InterfaceOrientation = orientation; }
    bool wantsFullScreenLayout() const { return m_WantsFullScreenLayout; }
    void setWantsFullScreenLayout(bool on) { m_WantsFullScreenLayout = on; }

    // The platform's questions, through the methods of the class (defaults: 30, true, true, false, 0).
    unsigned supportedInterfaceOrientations();
    bool shouldAutorotate();
    bool shouldAutorotateToInterfaceOrientation(int orientation);
    bool prefersStatusBarHidden();
    int preferredStatusBarStyle();

    // Asks the platform to rotate to the device's orientation when the controllers allow it; here
    // counted, for tests.
    static void attemptRotationToDeviceOrientation();
    static int attemptRotationCount();

    // Modal presentation: one controller at a time over this one, not owned. Dismissing tells the
    // presented controller that its view has gone.
    void presentViewController(UIViewController* controller) { m_Presented = controller; ++m_PresentCount; }
    void dismissViewController()
    {
        UIViewController* gone = m_Presented;
        m_Presented = nullptr;
        ++m_DismissCount;
        if (gone != nullptr)
            gone->viewDidDisappear(true);
    }
    // The platform's call after the controller's view left the screen; subclasses override it.
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    UIViewController* presentedViewController() const { return m_Presented; }
    int presentCount() const { return m_PresentCount; }
    int dismissCount() const { return m_DismissCount; }

private:
    UIViewController* m_Presented = nullptr;
    int m_PresentCount = 0;
    int m_DismissCount = 0;
    std::string m_ClassName;
    UIView* m_View = nullptr;
    UIInterfaceOrientation m_InterfaceOrientation = UIInterfaceOrientationPortrait;
    bool m_WantsFullScreenLayout = false;
};

class UIWindow : public UIView
{
public:
    explicit UIWindow(const CGRect& frame) : UIView(frame) {}
    ~UIWindow() override;

    UIScreen* screen() const { return m_Screen; }
    void setScreen(UIScreen* screen) { m_Screen = screen; }
    UIViewController* rootViewController() const { return m_RootViewController; }
    void setRootViewController(UIViewController* controller) { m_RootViewController = controller; }
    // Becomes the application's key window and is shown.
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    bool isVisible() const { return m_Visible; }

private:
    UIScreen* m_Screen = nullptr;
    UIViewController* m_RootViewController = nullptr;
    bool m_Visible = false;
};

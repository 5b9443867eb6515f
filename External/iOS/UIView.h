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
#include <vector>

class CAEAGLLayer;
class UIScreen;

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
    std::unique_ptr<CAEAGLLayer> m_Layer;
    UIView* m_Superview = nullptr;
    std::vector<UIView*> m_Subviews;
};

class UIViewController
{
public:
    virtual ~UIViewController() = default;
    UIView* view() const { return m_View; }
    void setView(UIView* view) { m_View = view; }

private:
    UIView* m_View = nullptr;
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

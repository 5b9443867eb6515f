/*
 * Maintains the view tree with each view's frame and optional GL layer, and answers a controller's
 * rotation and status-bar questions through methods looked up by class name at run time. Parent
 * and child views point at each other without owning, so the destructor unlinks both directions.
 * Changes of size or scale made here end in SyncLayer, which copies them to the layer. The key
 * window is held by UIApplication, and a window clears it there when destroyed.
 */
#include "External/iOS/UIView.h"

#include "External/iOS/EAGL.h"
#include "External/iOS/ObjCRuntime.h"
#include "External/iOS/UIApplication.h"

#include <algorithm>

UIView::UIView(const CGRect& frame, bool glLayer) : m_Frame(frame)
{
    if (glLayer)
        m_Layer = std::make_unique<CAEAGLLayer>();
    // Runs after the layer is created, so a new layer starts with the view's size and scale.
    SyncLayer();
}

UIView::~UIView()
{
    removeFromSuperview();
    // Children outlive their parent as roots. With the old pointer left in place, a child's own
    // removeFromSuperview would later reach into a destroyed view.
    for (UIView* child : m_Subviews)
        child->m_Superview = nullptr;
}

CGRect UIView::bounds() const
{
    CGRect rect;
    rect.size = m_Frame.size;
    return rect;
}

CGRect UIView::convertRectFromWindow(const CGRect& rect) const
{
    // Subtracts the origin of this view and of each ancestor except the root. For a view at (10,
    // 20) inside one at (0, 100) in the window, a rect at (50, 150) becomes (40, 30). A view
    // without a parent returns the rect unchanged.
    CGRect converted = rect;
    // The window's own frame places it on the screen; it is the origin of window coordinates.
    for (const UIView* view = this; view != nullptr && view->m_Superview != nullptr; view = view->m_Superview)
    {
        converted.origin.x -= view->m_Frame.origin.x;
        converted.origin.y -= view->m_Frame.origin.y;
    }
    return converted;
}

void UIView::setFrame(const CGRect& frame)
{
    m_Frame = frame;
    SyncLayer();
}

void UIView::setBounds(const CGRect& bounds)
{
    // Only the size is taken: the origin passed in is ignored, and the view's top left corner
    // stays where it was.
    m_Frame.size = bounds.size;
    SyncLayer();
}

namespace
{
bool gAnimationsEnabled = true;
int gAttemptRotationCount = 0;
} // namespace

void UIView::setAnimationsEnabled(bool enabled) { gAnimationsEnabled = enabled; }
bool UIView::areAnimationsEnabled() { return gAnimationsEnabled; }

void UIView::setContentScaleFactor(float scale)
{
    // Zero, negative and NaN scales become 1.
    m_ContentScale = scale > 0 ? scale : 1;
    SyncLayer();
}

void UIView::SyncLayer()
{
    if (!m_Layer)
        return;
    m_Layer->setBounds(bounds());
    m_Layer->setContentsScale(m_ContentScale);
}

void UIView::addSubview(UIView* view)
{
    if (!view || view == this)
        return;
    // Leaving the old parent first keeps a view in one list of subviews at a time. Adding a view
    // again to the same parent moves it to the end.
    view->removeFromSuperview();
    view->m_Superview = this;
    m_Subviews.push_back(view);
}

void UIView::removeFromSuperview()
{
    if (!m_Superview)
        return;
    std::vector<UIView*>& siblings = m_Superview->m_Subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_Superview = nullptr;
}

UIWindow::~UIWindow()
{
    // Another window may have become key since, and that one must stay.
    if (UIApplication::sharedApplication().keyWindow() == this)
        UIApplication::sharedApplication().setKeyWindow(nullptr);
}

void UIWindow::makeKeyAndVisible()
{
    m_Visible = true;
    UIApplication::sharedApplication().setKeyWindow(this);
}

bool UIWindow::isKeyWindow() const { return UIApplication::sharedApplication().keyWindow() == this; }

unsigned UIViewController::supportedInterfaceOrientations()
{
    // The cast is unchecked, so the function registered under this name must have exactly this
    // signature. Without one, the default on the next line applies; the methods below work the
    // same way.
    auto method = reinterpret_cast<unsigned (*)(UIViewController*)>(class_getMethod(m_ClassName, "supportedInterfaceOrientations"));
    return method ? method(this) : 30;
}

bool UIViewController::shouldAutorotate()
{
    auto method = reinterpret_cast<bool (*)(UIViewController*)>(class_getMethod(m_ClassName, "shouldAutorotate"));
    return method ? method(this) : true;
}

bool UIViewController::shouldAutorotateToInterfaceOrientation(int orientation)
{
    // The trailing colon belongs to the name, as in Objective-C for a method with one argument;
    // the lookup needs it.
    auto method = reinterpret_cast<bool (*)(UIViewController*, int)>(
        class_getMethod(m_ClassName, "shouldAutorotateToInterfaceOrientation:"));
    return method ? method(this, orientation) : true;
}

bool UIViewController::prefersStatusBarHidden()
{
    auto method = reinterpret_cast<bool (*)(UIViewController*)>(class_getMethod(m_ClassName, "prefersStatusBarHidden"));
    return method ? method(this) : false;
}

int UIViewController::preferredStatusBarStyle()
{
    auto method = reinterpret_cast<int (*)(UIViewController*)>(class_getMethod(m_ClassName, "preferredStatusBarStyle"));
    return method ? method(this) : 0;
}

// Only counts the request; no view or orientation changes here.
void UIViewController::attemptRotationToDeviceOrientation() { ++gAttemptRotationCount; }
int UIViewController::attemptRotationCount() { return gAttemptRotationCount; }

#include "PlatformDependent/iOS/Media/iPhoneAds.h"

#include "Classes/EngineInterface.h"
#include "External/iOS/UIApplication.h"
#include "External/iOS/UIScreen.h"
#include "PlatformDependent/iOS/Media/MediaShell.h"
#include "Runtime/Graphics/ScreenManager.h"

#include <cmath>
#include <cstring>

namespace
{
std::unique_ptr<iPhoneADError> MakeError(const NSError& error)
{
    auto record = std::make_unique<iPhoneADError>();
    record->code = static_cast<std::int32_t>(error.code);
    record->description = error.localizedDescription;
    record->reason = error.localizedFailureReason;
    return record;
}

// The content size identifiers (portrait, landscape), filled on first use and again while the
// portrait one is missing.
struct SizeIdentifiers
{
    const char* portrait = nullptr;
    const char* landscape = nullptr;
};

SizeIdentifiers gIdentifiers;

const SizeIdentifiers& Identifiers()
{
    SizeIdentifiers& pair = gIdentifiers;
    if (!pair.portrait)
    {
        if (ADBannerContentSizeIdentifierPortrait())
        {
            pair.portrait = ADBannerContentSizeIdentifierPortrait();
            pair.landscape = ADBannerContentSizeIdentifierLandscape();
        }
        else
        {
            pair.portrait = ADBannerContentSizeIdentifier320x50;
            pair.landscape = ADBannerContentSizeIdentifier480x32;
        }
    }
    return pair;
}

const char* IdentifierForKind(int kind)
{
    const SizeIdentifiers& pair = Identifiers();
    return kind == kADSizeKindPortrait ? pair.portrait : (kind == kADSizeKindLandscape ? pair.landscape : nullptr);
}

bool IsLandscape(int orientation) { return orientation == 3 || orientation == 4; }

int ScreenOrientation()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen ? screen->GetCurrentOrientation() : 1;
}
} // namespace

void ResetBannerSizeIdentifiersForTesting() { gIdentifiers = SizeIdentifiers(); }

// --- Delegates --------------------------------------------------------------------------------

void iPhoneADBannerViewDelegate::bannerViewDidLoadAd(ADBannerView* banner)
{
    resetError();
    if (banner && !banner->superview())
        if (UIView* view = MediaHostGLView())
            view->addSubview(banner);
}

bool iPhoneADBannerViewDelegate::bannerViewActionShouldBegin(ADBannerView*, bool willLeaveApplication)
{
    if (!willLeaveApplication)
        PlayerPauseForShell(true);
    return true;
}

void iPhoneADBannerViewDelegate::bannerViewActionDidFinish(ADBannerView*) { PlayerPauseForShell(false); }

void iPhoneADBannerViewDelegate::bannerViewDidFailToReceiveAd(ADBannerView*, const NSError& error)
{
    m_Error = MakeError(error);
}

void iPhoneADInterstitialAdDelegate::interstitialAdDidLoad(ADInterstitialAd*) { resetError(); }
void iPhoneADInterstitialAdDelegate::interstitialAdDidUnload(ADInterstitialAd*) { PlayerPauseForShell(false); }
bool iPhoneADInterstitialAdDelegate::interstitialAdActionShouldBegin(ADInterstitialAd*, bool) { return true; }
void iPhoneADInterstitialAdDelegate::interstitialAdActionDidFinish(ADInterstitialAd*) {}

void iPhoneADInterstitialAdDelegate::interstitialAdDidFail(ADInterstitialAd*, const NSError& error)
{
    m_Error = MakeError(error);
}

// --- Banner operations ------------------------------------------------------------------------

void SetBannerSizeKind(iPhoneADBannerView& record, int kind)
{
    if (record.bannerView)
        record.bannerView->setCurrentContentSizeIdentifier(IdentifierForKind(kind));
}

int GetBannerSizeKind(const iPhoneADBannerView& record)
{
    return record.bannerView ? SizeKindOfIdentifier(record.bannerView->currentContentSizeIdentifier()) : kADSizeKindNone;
}

int SizeKindOfIdentifier(const char* identifier)
{
    const SizeIdentifiers& pair = Identifiers();
    if (!pair.portrait || !identifier)
        return kADSizeKindNone;
    if (std::strcmp(identifier, pair.portrait) == 0)
        return kADSizeKindPortrait;
    if (pair.landscape && std::strcmp(identifier, pair.landscape) == 0)
        return kADSizeKindLandscape;
    return kADSizeKindNone;
}

CGSize BannerSizeForKind(int kind)
{
    if (!ADBannerViewClassAvailable())
        return { 0, 0 };
    return ADBannerView::sizeFromBannerContentSizeIdentifier(IdentifierForKind(kind));
}

void SetBannerOrigin(iPhoneADBannerView& record, CGPoint origin)
{
    if (record.bannerView)
        record.bannerView->setFrame({ origin, record.bannerView->frame().size });
}

// --- Rotation ---------------------------------------------------------------------------------

ADBannerViewObserver::ADBannerViewObserver(iPhoneADBannerView* view)
    : m_View(view), m_Visible(view && view->bannerView && !view->bannerView->isHidden())
{
}

void ADBannerViewObserver::orientationWillChange()
{
    m_Visible = m_View->bannerView && !m_View->bannerView->isHidden();
    if (m_View->bannerView)
        m_View->bannerView->setHidden(true);
}

void ADBannerViewObserver::orientationDidChange()
{
    const int orientation = ScreenOrientation();
    if (m_View->sizeFollowsOrientation)
        SetBannerSizeKind(*m_View, IsLandscape(orientation) ? kADSizeKindLandscape : kADSizeKindPortrait);

    if (m_View->layout == kADLayoutBottom)
    {
        // The screen's height in points, whatever resolution the game renders at.
        const UIScreen* screen = UIScreen::mainScreen();
        CGRect bounds = screen ? screen->bounds() : CGRect{};
        float height = bounds.size.height;
        if (IsLandscape(orientation) && bounds.size.width < bounds.size.height)
            height = bounds.size.width;
        const float y = std::floor(height) - BannerSizeForKind(GetBannerSizeKind(*m_View)).height;
        SetBannerOrigin(*m_View, { 0, y });
    }
    else if (m_View->layout != kADLayoutNone)
    {
        // The fake's status bar is a strip of one thickness in either orientation.
        const float y = UIApplication::sharedApplication().statusBarHeight();
        SetBannerOrigin(*m_View, { 0, y });
    }

    if (m_Visible && m_View->bannerView)
        m_View->bannerView->setHidden(false);
}

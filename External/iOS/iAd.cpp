/*
 * Answers the size and availability questions about ads and passes ad events to the delegates. Two
 * process-wide flags, both true at start, decide what the identifier getters and the class check
 * answer. An event without a delegate does nothing, and an action without one is allowed.
 */
#include "External/iOS/iAd.h"

#include <cstring>

namespace
{
bool gOrientationIdentifiers = true;
bool gBannerClass = true;
const char* const kPortrait = "ADBannerContentSizeIdentifierPortrait";
const char* const kLandscape = "ADBannerContentSizeIdentifierLandscape";

// Compares text, not pointers, and a null on either side matches nothing, not even another null.
bool Same(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }
} // namespace

const char* const ADBannerContentSizeIdentifier320x50 = "ADBannerContentSizeIdentifier320x50";
const char* const ADBannerContentSizeIdentifier480x32 = "ADBannerContentSizeIdentifier480x32";

const char* ADBannerContentSizeIdentifierPortrait() { return gOrientationIdentifiers ? kPortrait : nullptr; }
const char* ADBannerContentSizeIdentifierLandscape() { return gOrientationIdentifiers ? kLandscape : nullptr; }
void ADSetOrientationIdentifiersAvailableForTesting(bool available) { gOrientationIdentifiers = available; }
bool ADBannerViewClassAvailable() { return gBannerClass; }
void ADSetBannerViewClassAvailableForTesting(bool available) { gBannerClass = available; }

CGSize ADBannerView::sizeFromBannerContentSizeIdentifier(const char* identifier)
{
    // Tested against the constants, not the getters, so an identifier fetched earlier keeps its
    // size after the flag is turned off.
    if (Same(identifier, kPortrait) || Same(identifier, ADBannerContentSizeIdentifier320x50))
        return { 320, 50 };
    if (Same(identifier, kLandscape) || Same(identifier, ADBannerContentSizeIdentifier480x32))
        return { 480, 32 };
    return { 0, 0 };
}

// The pointer is kept, not a copy of the text, so the string must live as long as the banner uses
// it.
void ADBannerView::setCurrentContentSizeIdentifier(const char* identifier)
{
    m_Identifier = identifier;
    const CGSize size = sizeFromBannerContentSizeIdentifier(identifier);
    // An unknown or null identifier is still recorded, but its (0, 0) size leaves the frame as it
    // was. A known one keeps the origin: a banner at (0, 430) given the landscape identifier
    // becomes 480 by 32 at (0, 430).
    if (size.width > 0)
        setFrame({ frame().origin, size });
}

void ADBannerView::loadAdForTesting()
{
    if (m_Delegate)
        m_Delegate->bannerViewDidLoadAd(this);
}

bool ADBannerView::beginActionForTesting(bool willLeaveApplication)
{
    return m_Delegate ? m_Delegate->bannerViewActionShouldBegin(this, willLeaveApplication) : true;
}

void ADBannerView::finishActionForTesting()
{
    if (m_Delegate)
        m_Delegate->bannerViewActionDidFinish(this);
}

void ADBannerView::failForTesting(const NSError& error)
{
    if (m_Delegate)
        m_Delegate->bannerViewDidFailToReceiveAd(this, error);
}

void ADInterstitialAd::loadForTesting()
{
    if (m_Delegate)
        m_Delegate->interstitialAdDidLoad(this);
}

void ADInterstitialAd::unloadForTesting()
{
    if (m_Delegate)
        m_Delegate->interstitialAdDidUnload(this);
}

bool ADInterstitialAd::beginActionForTesting(bool willLeaveApplication)
{
    return m_Delegate ? m_Delegate->interstitialAdActionShouldBegin(this, willLeaveApplication) : true;
}

void ADInterstitialAd::finishActionForTesting()
{
    if (m_Delegate)
        m_Delegate->interstitialAdActionDidFinish(this);
}

void ADInterstitialAd::failForTesting(const NSError& error)
{
    if (m_Delegate)
        m_Delegate->interstitialAdDidFail(this, error);
}

#pragma once
// Banner and interstitial ads: delegates that put a loaded banner on the engine's view, pause the
// game while the user is inside an ad and keep the last error, and an observer that hides a banner
// while the screen rotates and then sizes and places it for the new orientation. Nothing in the
// engine makes an ad. Main thread only.

#include "External/iOS/iAd.h"

#include <cstdint>
#include <memory>
#include <string>

struct iPhoneADError
{
    std::int32_t code = 0;
    std::string description;
    std::string reason;
};

class iPhoneADBannerViewDelegate : public ADBannerViewDelegate
{
public:
    // Valid until the next failure, load, resetError or the delegate's end; null when none.
    const iPhoneADError* error() const { return m_Error.get(); }
    void resetError() { m_Error = nullptr; }

    void bannerViewDidLoadAd(ADBannerView* banner) override;
    bool bannerViewActionShouldBegin(ADBannerView* banner, bool willLeaveApplication) override;
    void bannerViewActionDidFinish(ADBannerView* banner) override;
    void bannerViewDidFailToReceiveAd(ADBannerView* banner, const NSError& error) override;

private:
    std::unique_ptr<iPhoneADError> m_Error;
};

class iPhoneADInterstitialAdDelegate : public ADInterstitialAdDelegate
{
public:
    const iPhoneADError* error() const { return m_Error.get(); }
    void resetError() { m_Error = nullptr; }

    void interstitialAdDidLoad(ADInterstitialAd* ad) override;
    void interstitialAdDidUnload(ADInterstitialAd* ad) override;
    bool interstitialAdActionShouldBegin(ADInterstitialAd* ad, bool willLeaveApplication) override;
    void interstitialAdActionDidFinish(ADInterstitialAd* ad) override;
    void interstitialAdDidFail(ADInterstitialAd* ad, const NSError& error) override;

private:
    std::unique_ptr<iPhoneADError> m_Error;
};

// Size kinds of a banner.
enum { kADSizeKindNone = 0, kADSizeKindPortrait = 1, kADSizeKindLandscape = 2 };
// Placement after a rotation: 0 none, 2 bottom, any other top (under the status bar).
enum { kADLayoutNone = 0, kADLayoutBottom = 2 };

struct iPhoneADBannerView
{
    ADBannerView* bannerView = nullptr;
    void* observer = nullptr;
    bool sizeFollowsOrientation = false;
    std::int32_t layout = kADLayoutNone;
};

void SetBannerSizeKind(iPhoneADBannerView& record, int kind);
int GetBannerSizeKind(const iPhoneADBannerView& record);
int SizeKindOfIdentifier(const char* identifier);
CGSize BannerSizeForKind(int kind);
void SetBannerOrigin(iPhoneADBannerView& record, CGPoint origin);
// Forgets the content size identifiers chosen on first use (tests that change the system's).
void ResetBannerSizeIdentifiersForTesting();

class ADBannerViewObserver
{
public:
    explicit ADBannerViewObserver(iPhoneADBannerView* view);
    // The handlers of the rotation's start and end ("kOrvelViewWillRotate", "kOrvelViewDidRotate").
    void orientationWillChange();
    void orientationDidChange();
    bool visible() const { return m_Visible; }

private:
    iPhoneADBannerView* m_View;
    bool m_Visible;
};

#pragma once
// Banner and interstitial ads. A banner is a view with a content size identifier; the framework
// tells its delegate of a load, an action and a failure, which tests trigger. The orientation
// identifiers exist only on newer systems (a test may take them away); the fixed-size ones always.
// Main thread only.

#include "External/iOS/AVFoundation.h"
#include "External/iOS/UIView.h"

#include <string>

// Null while the system lacks them.
const char* ADBannerContentSizeIdentifierPortrait();
const char* ADBannerContentSizeIdentifierLandscape();
extern const char* const ADBannerContentSizeIdentifier320x50;
extern const char* const ADBannerContentSizeIdentifier480x32;
void ADSetOrientationIdentifiersAvailableForTesting(bool available);
// Whether the class "ADBannerView" is found by name (NSClassFromString).
bool ADBannerViewClassAvailable();
void ADSetBannerViewClassAvailableForTesting(bool available);

class ADBannerView;
class ADInterstitialAd;

class ADBannerViewDelegate
{
public:
    virtual ~ADBannerViewDelegate() = default;
    virtual void bannerViewDidLoadAd(ADBannerView* banner) = 0;
    virtual bool bannerViewActionShouldBegin(ADBannerView* banner, bool willLeaveApplication) = 0;
    virtual void bannerViewActionDidFinish(ADBannerView* banner) = 0;
    virtual void bannerViewDidFailToReceiveAd(ADBannerView* banner, const NSError& error) = 0;
};

class ADInterstitialAdDelegate
{
public:
    virtual ~ADInterstitialAdDelegate() = default;
    virtual void interstitialAdDidLoad(ADInterstitialAd* ad) = 0;
    virtual void interstitialAdDidUnload(ADInterstitialAd* ad) = 0;
    virtual bool interstitialAdActionShouldBegin(ADInterstitialAd* ad, bool willLeaveApplication) = 0;
    virtual void interstitialAdActionDidFinish(ADInterstitialAd* ad) = 0;
    virtual void interstitialAdDidFail(ADInterstitialAd* ad, const NSError& error) = 0;
};

class ADBannerView : public UIView
{
public:
    ADBannerView() : UIView(CGRect{ {}, { 320, 50 } }) {}
    // The size of an identifier in points ((0, 0) for an unknown or null one).
    static CGSize sizeFromBannerContentSizeIdentifier(const char* identifier);

    const char* currentContentSizeIdentifier() const { return m_Identifier; }
    // Also gives the frame the identifier's size.
    void setCurrentContentSizeIdentifier(const char* identifier);
    ADBannerViewDelegate* delegate() const { return m_Delegate; }
    void setDelegate(ADBannerViewDelegate* delegate) { m_Delegate = delegate; }

    // The framework's calls to the delegate. The action answers what the delegate answered.
    void loadAdForTesting();
    bool beginActionForTesting(bool willLeaveApplication);
    void finishActionForTesting();
    void failForTesting(const NSError& error);

private:
    const char* m_Identifier = nullptr;
    ADBannerViewDelegate* m_Delegate = nullptr;
};

class ADInterstitialAd
{
public:
    ADInterstitialAdDelegate* delegate() const { return m_Delegate; }
    void setDelegate(ADInterstitialAdDelegate* delegate) { m_Delegate = delegate; }
    void loadForTesting();
    void unloadForTesting();
    bool beginActionForTesting(bool willLeaveApplication);
    void finishActionForTesting();
    void failForTesting(const NSError& error);

private:
    ADInterstitialAdDelegate* m_Delegate = nullptr;
};

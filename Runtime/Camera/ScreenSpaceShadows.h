#pragma once
// Screen-space shadows: the collected shadow of a directional light (a screen-size texture, white
// where lit) is smoothed by an eight-tap disc filter whose radius follows the light's shadow
// softness and the screen's size relative to 640 x 480 (at most twice the reference radius).
//
// The two blur materials ("Hidden/Shadow-ScreenBlur" and "Hidden/Shadow-ScreenBlurRotated", found
// through the script mapper) are made on first use and kept for the process; a shader that is not
// found is looked up again at the next call.

class RenderTexture;

// Blurs the collected texture into a new temporary render texture, which the caller owns; the
// collected texture goes back to the pool. Without either blur shader the collected texture is
// returned as it is.
RenderTexture* BlurScreenSpaceShadows(RenderTexture* collected, float cameraFar, float softness, float softnessFade);

// The radius scale of the blur for a window of w x h pixels: 1 up to the 640 x 480 area, then the
// area ratio, at most 2.
float GetScreenShadowBlurScale(float windowWidth, float windowHeight);

// The sources of the two blur shaders, which the data-folder builder stores in the built-in
// resources: "_MainTex" holds the collected shadow in red and the depth in alpha; taps whose depth
// differs from the centre's by more than the tolerance "orvel_ShadowBlurParams" gives are left out.
extern const char kShadowScreenBlurShader[];
extern const char kShadowScreenBlurRotatedShader[];

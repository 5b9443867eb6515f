// This program links every engine library whole, as the player does: every owner's registration has
// filled its fields of the tables through which lower libraries reach up (downloads to the web-stream
// loader, render textures and grab passes to the current camera, the plug-ins to the shell's pause,
// the device to the meshes' skin jobs), so the player never meets one of them empty.

#include <gtest/gtest.h>

#include "External/Plugins/ServicePluginUpperServices.h"
#include "PlatformDependent/CommonWebPlugin/OrvelWebStream.h"
#include "Runtime/Export/WWWUpperServices.h"
#include "Runtime/GfxDevice/GfxDeviceUpperServices.h"
#include "Runtime/Textures/CurrentCameraView.h"

TEST(UpperServices, EveryOwnerFillsTheFieldsOfTheTablesBelowIt)
{
    const WWWUpperServices& www = GetWWWUpperServices();
    EXPECT_EQ(www.parseWebStreamHeader, &OrvelWebStreamParseHeader);
    EXPECT_EQ(www.createWebStream, &OrvelWebStreamCreate);
    EXPECT_EQ(www.retainWebStream, &OrvelWebStreamRetain);
    EXPECT_EQ(www.releaseWebStream, &OrvelWebStreamRelease);
    EXPECT_EQ(www.feedDownloadData, &OrvelWebStreamFeedDownloadData);
    EXPECT_EQ(www.abortDownload, &OrvelWebStreamAbortDownload);
    EXPECT_EQ(www.isWebStreamReady, &OrvelWebStreamIsReady);
    EXPECT_EQ(www.waitForDecoderAndUpdate, &OrvelWebStreamWaitForDecoderAndUpdate);
    EXPECT_EQ(www.setDecoderPriority, &OrvelWebStreamSetDecoderPriority);
    EXPECT_EQ(www.getCompleteFileSize, &OrvelWebStreamGetCompleteFileSize);
    EXPECT_EQ(www.isWebStreamCached, &OrvelWebStreamIsCached);

    EXPECT_NE(GetCurrentCameraServices().getCurrentCameraView, nullptr);
    EXPECT_NE(GetServicePluginUpperServices().pauseEngine, nullptr);
    EXPECT_NE(GetGfxDeviceUpperServices().runSkinJob, nullptr);
    EXPECT_NE(GetGfxDeviceUpperServices().freeSkinJobBuffers, nullptr);
}

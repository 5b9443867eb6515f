// This program links every engine library whole, as the player does: every field of the tables a
// lower library owns for the libraries above it is filled by its owner's registration, so the
// player never reports one as missing (downloads reach the web-stream loader, render textures and
// grab passes the current camera, the plug-ins the shell's pause, the device the meshes' skin jobs,
// and the rest below).

#include <gtest/gtest.h>

#include "External/Plugins/ServicePluginUpperServices.h"
#include "PlatformDependent/CommonWebPlugin/OrvelWebStream.h"
#include "Runtime/Animation/AnimationUpperServices.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Export/WWWUpperServices.h"
#include "Runtime/Filters/Misc/FontUpperServices.h"
#include "Runtime/GfxDevice/GfxDeviceUpperServices.h"
#include "Runtime/Meshes/MeshUpperServices.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptServices.h"
#include "Runtime/Physics/PhysicsUpperServices.h"
#include "Runtime/Shaders/ShaderUpperServices.h"
#include "Runtime/Textures/CurrentCameraView.h"
#include "Runtime/Textures/TextureUpperServices.h"

#include <string>
#include <vector>

namespace
{
struct Field
{
    const char* name;
    bool filled;
};

void ExpectFilled(const std::vector<Field>& fields)
{
    for (const Field& field : fields)
        EXPECT_TRUE(field.filled) << field.name << " has no owner";
}
} // namespace

TEST(UpperServices, EveryOwnerFillsItsFields)
{
    const AnimationUpperServices& animation = GetAnimationUpperServices();
    const MeshUpperServices& mesh = GetMeshUpperServices();
    const TextureUpperServices& texture = GetTextureUpperServices();
    const PhysicsUpperServices& physics = GetPhysicsUpperServices();
    const GarbageCollectScriptServices& collection = GetGarbageCollectScriptServices();
    ExpectFilled({
        { "animation internPropertyName", animation.internPropertyName != nullptr },
        { "animation setMaterialInstanceValue", animation.setMaterialInstanceValue != nullptr },
        { "animation getBlendShapeWeightCount", animation.getBlendShapeWeightCount != nullptr },
        { "animation setBlendShapeWeight", animation.setBlendShapeWeight != nullptr },
        { "animation registerAnimationForCulling", animation.registerAnimationForCulling != nullptr },
        { "animation isRendererVisible", animation.isRendererVisible != nullptr },
        { "animation zeroInitPose", animation.zeroInitPose != nullptr },
        { "mesh prepareCollisionData", mesh.prepareCollisionData != nullptr },
        { "mesh collisionDataNeedsCooking", mesh.collisionDataNeedsCooking != nullptr },
        { "mesh awakeCollisionData", mesh.awakeCollisionData != nullptr },
        { "mesh releaseCollisionData", mesh.releaseCollisionData != nullptr },
        { "mesh forgetIntermediateRenderers", mesh.forgetIntermediateRenderers != nullptr },
        { "texture setTexEnvMipBias", texture.setTexEnvMipBias != nullptr },
        { "texture setTexEnvUVScale", texture.setTexEnvUVScale != nullptr },
        { "texture registerBuiltinTexture", texture.registerBuiltinTexture != nullptr },
        { "texture cleanupBuiltinTextures", texture.cleanupBuiltinTextures != nullptr },
        { "texture reloadProceduralMaterials", texture.reloadProceduralMaterials != nullptr },
        { "texture getCameraWindowRect", texture.getCameraWindowRect != nullptr },
        { "current camera getCurrentCameraView", GetCurrentCameraServices().getCurrentCameraView != nullptr },
        { "plug-ins pauseEngine", GetServicePluginUpperServices().pauseEngine != nullptr },
        { "device runSkinJob", GetGfxDeviceUpperServices().runSkinJob != nullptr },
        { "device freeSkinJobBuffers", GetGfxDeviceUpperServices().freeSkinJobBuffers != nullptr },
        { "physics calculateLocalBoundsForCollider", physics.calculateLocalBoundsForCollider != nullptr },
        { "physics getMeshFilterSharedMeshInstanceID", physics.getMeshFilterSharedMeshInstanceID != nullptr },
        { "shader cloneProceduralMaterial", GetShaderUpperServices().cloneProceduralMaterial != nullptr },
        { "font invokeTextureRebuildCallback", GetFontUpperServices().invokeTextureRebuildCallback != nullptr },
        { "unused-asset collection callDisableMessages", collection.callDisableMessages != nullptr },
        { "unused-asset collection continueCensus", collection.continueCensus != nullptr },
        { "unused-asset collection censusNew", collection.censusNew != nullptr },
        { "unused-asset collection censusFromStatics", collection.censusFromStatics != nullptr },
        { "unused-asset collection censusFree", collection.censusFree != nullptr },
        { "unused-asset collection wrapperInstanceID", collection.wrapperInstanceID != nullptr },
        { "unused-asset collection scriptInstanceID", collection.scriptInstanceID != nullptr },
    });

    // The component scripting services, installed whole by the scripting host, give the execution
    // order copies of script components awake in.
    const ComponentScriptingServices* previous = GetComponentScriptingServices();
    InstallComponentScriptingServices();
    ASSERT_NE(GetComponentScriptingServices(), nullptr);
    EXPECT_EQ(GetComponentScriptingServices()->getExecutionOrder, &MonoBehaviourGetExecutionOrder);
    SetComponentScriptingServices(previous);
}

// Downloads reach the web-stream loader's own functions.
TEST(UpperServices, DownloadsReachTheWebStreamLoader)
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
}

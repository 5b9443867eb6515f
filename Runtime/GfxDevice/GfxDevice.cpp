#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ServiceSlots.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceShellServices.h"
#include "Runtime/GfxDevice/GfxDeviceUpperServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GpuProgramsGLES20.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Meshes/SkinJob.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Utility.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

// The player settings decide the colour space.
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Misc/PlayerLoopSteps.h"
#include "Runtime/Misc/PlayerSteps.h"

// The shader state's property resolution comes from the shaders' library
// (GfxDeviceUpperServices.h); the operations that need it leave the device untouched without it.

const char* const kGfxDeviceInitializationFailedMessage = "   gfx device intialization failed\n";

namespace
{
GfxDevice* gCurrentDevice = nullptr;
GfxDevice* gOverrideDevice = nullptr; // never set in this system
volatile std::int32_t gNextTextureID = 10;
GfxDeviceShellServices gShellServices;
} // namespace

GfxDeviceShellServices& GetGfxDeviceShellServices()
{
    return gShellServices;
}

// ------------------------------------------------------------------------------------------------
// Statistics

void GfxDeviceStats::ClearCounters()
{
    std::memset(&counters, 0, sizeof(counters));
}

void GfxDeviceStats::ResetAll()
{
    ClearCounters();
    memory.screenWidth = 64;
    memory.screenHeight = 64;
    memory.screenFrontBPP = 4;
    memory.screenBackBPP = 4;
    memory.screenDepthBPP = 4;
    memory.screenSamples = 0;
    memory.screenBytes = 64 * 64 * (4 + 4 + 4);
    memory.renderTextureBytes = 0;
    timerStart = 0.0;
    timerAccumulated = 0.0f;
    timerFrames = 0;
    timerRunning = false;
}

// ------------------------------------------------------------------------------------------------
// Construction

GfxDevice::GfxDevice()
    : m_FogParams()
    , m_InsideFrame(false)
    , m_ActiveRenderTexture(nullptr)
    , m_Renderer(0)
    , m_UsesOpenGLTextureCoords(false)
    , m_UsesHalfTexelOffset(false)
    , m_DepthBufferFormat(0)
    , m_VBOList(nullptr)
    , m_ReservedIntegerValue(0)
    , m_SkinJobs(nullptr)
{
    m_FogParams.mode = kFogUnknown;
    ResetBaseState();
}

void GfxDevice::ResetBaseState()
{
    m_Stats.ResetAll();
    m_SavedStats.ResetAll();
    m_DefaultParamIndices = BuiltinParamIndices();
    m_ActiveRenderTexture = nullptr;
    m_InsideFrame = false;
    m_DepthBufferFormat = 0;
    for (const BuiltinParamIndices*& indices : m_BuiltinParamIndices)
        indices = &m_DefaultParamIndices;
    if (m_VBOList == nullptr)
    {
        m_VBOList = ORVEL_NEW(VBOListNode, kMemGfxDevice);
        m_VBOList->prev = m_VBOList;
        m_VBOList->next = m_VBOList;
        m_VBOList->vbo = nullptr;
    }
    TextureIdMap::Initialize();
}

GfxDevice::~GfxDevice()
{
    if (m_StaticBatch.indices != nullptr)
    {
        ORVEL_FREE(kMemGfxDevice, m_StaticBatch.indices);
        m_StaticBatch.indices = nullptr;
    }
    if (m_SkinJobs != nullptr)
    {
        WaitSkinJobs();
        ORVEL_DELETE(m_SkinJobs, kMemGfxDevice);
        m_SkinJobs = nullptr;
    }
    if (m_VBOList != nullptr)
    {
        while (m_VBOList->next != m_VBOList)
            UnlinkVBO(*m_VBOList->next);
        ORVEL_DELETE(m_VBOList, kMemGfxDevice);
        m_VBOList = nullptr;
    }
    if (gCurrentDevice == this)
        gCurrentDevice = nullptr;
}

void GfxDevice::LinkVBO(VBOListNode& node)
{
    node.prev = m_VBOList->prev;
    node.next = m_VBOList;
    m_VBOList->prev->next = &node;
    m_VBOList->prev = &node;
}

void GfxDevice::RecreateVertexBuffers(DynamicVBO* dynamicVBO)
{
    for (VBOListNode* node = m_VBOList->next; node != m_VBOList; node = node->next)
        node->vbo->ForgetLostObjects();
    if (dynamicVBO != nullptr)
        dynamicVBO->ForgetLostObjects();
    for (VBOListNode* node = m_VBOList->next; node != m_VBOList; node = node->next)
        node->vbo->Recreate();
    if (dynamicVBO != nullptr)
        dynamicVBO->Recreate();
}

void GfxDevice::UnlinkVBO(VBOListNode& node)
{
    if (node.next == nullptr || node.prev == nullptr)
        return;
    node.prev->next = node.next;
    node.next->prev = node.prev;
    node.prev = nullptr;
    node.next = nullptr;
}

// ------------------------------------------------------------------------------------------------
// Operations the base class implements for every device

void GfxDevice::ReservedIntegerHook(std::int32_t value)
{
    m_ReservedIntegerValue = value;
}

void GfxDevice::SetBlendStateFromProperty(const DeviceBlendState* state, const ParserFloatValue& alphaRef,
    const Tintcraft::PropertySheet* properties)
{
    auto resolveFloat = GFX_UPPER_SERVICE(resolveFloatProperty);
    if (resolveFloat == nullptr)
        return;
    SetBlendState(state, resolveFloat(alphaRef, properties));
}

void GfxDevice::SetModelTransform(const Matrix4x4f& matrix, std::int32_t transformType)
{
    SetWorldMatrix(matrix);
    SetTransformFlags(transformType & 3, ((transformType >> 2) & 1) != 0);
}

void GfxDevice::SetObjectScaleParam(float invScale)
{
    m_BuiltinParamValues.objectScale = Vector4f(0.0f, 0.0f, 0.0f, invScale);
}

void GfxDevice::SetMaterialFromProperties(const ParserColorValue& ambient, const ParserColorValue& diffuse,
    const ParserColorValue& specular, const ParserColorValue& emission, const ParserFloatValue& shininess,
    const Tintcraft::PropertySheet* properties)
{
    auto resolveVector = GFX_UPPER_SERVICE(resolveVectorProperty);
    auto resolveFloat = GFX_UPPER_SERVICE(resolveFloatProperty);
    if (resolveVector == nullptr || resolveFloat == nullptr)
        return;
    Vector4f a, d, s, e;
    resolveVector(a, ambient, properties);
    resolveVector(d, diffuse, properties);
    resolveVector(s, specular, properties);
    resolveVector(e, emission, properties);
    SetMaterial(a.GetPtr(), d.GetPtr(), s.GetPtr(), e.GetPtr(), resolveFloat(shininess, properties));
}

void GfxDevice::SetColorFromProperty(const ParserColorValue& color, const Tintcraft::PropertySheet* properties)
{
    auto resolveVector = GFX_UPPER_SERVICE(resolveVectorProperty);
    if (resolveVector == nullptr)
        return;
    Vector4f c;
    resolveVector(c, color, properties);
    SetColor(c.GetPtr());
}

GpuProgram* GfxDevice::CompileGpuProgram(Tintcraft::SubProgram& subProgram, const std::string& source,
    ::ShaderErrors& outErrors, UsedPropertySet* outUsedProperties)
{
    return CreateGpuProgram(subProgram, source, outErrors, outUsedProperties);
}

void GfxDevice::ReservedProgramHook() {}

void GfxDevice::EnableFogFromProperties(std::int32_t mode, const ParserFloatValue& start, const ParserFloatValue& end,
    const ParserFloatValue& density, const ParserColorValue& color, const Tintcraft::PropertySheet* properties)
{
    auto resolveVector = GFX_UPPER_SERVICE(resolveVectorProperty);
    auto resolveFloat = GFX_UPPER_SERVICE(resolveFloatProperty);
    if (resolveVector == nullptr || resolveFloat == nullptr)
        return;
    GfxFogParams params;
    params.mode = mode;
    resolveVector(params.color, color, properties);
    params.start = resolveFloat(start, properties);
    params.end = resolveFloat(end, properties);
    params.density = resolveFloat(density, properties);
    EnableFog(params);
}

// ---- Skin jobs -----------------------------------------------------------------------------------
//
// Queued copies live in blocks that never move once a job is submitted (a worker may be running
// it), so the list grows by whole blocks instead of reallocating.

struct QueuedSkinJob
{
    SkinJob job;
    VBO* vbo;  // mapped for this job; null when the job writes its own destination
};

struct SkinJobBatch
{
    static const int kBlockSize = 64;
    std::vector<std::unique_ptr<QueuedSkinJob[]>> blocks;
    int count = 0;
    int group = -1;
    bool open = false;

    QueuedSkinJob& Append()
    {
        if (count == int(blocks.size()) * kBlockSize)
            blocks.emplace_back(new QueuedSkinJob[kBlockSize]);
        QueuedSkinJob& entry = blocks[std::size_t(count / kBlockSize)][std::size_t(count % kBlockSize)];
        ++count;
        return entry;
    }
    QueuedSkinJob& At(int i) { return blocks[std::size_t(i / kBlockSize)][std::size_t(i % kBlockSize)]; }
};

namespace
{
    void* RunQueuedSkinJob(void* data)
    {
        // Queued only while the meshes' runner is there (QueueSkinJob checks it).
        GetGfxDeviceUpperServices().runSkinJob(static_cast<QueuedSkinJob*>(data)->job);
        return nullptr;
    }

    void FreeSkinJobBuffers(SkinJob& job)
    {
        if (auto freeBuffers = GFX_UPPER_SERVICE(freeSkinJobBuffers))
            freeBuffers(job);
    }
}

void GfxDevice::BeginSkinJobs(std::int32_t count)
{
    if (m_SkinJobs == nullptr)
        m_SkinJobs = ORVEL_NEW(SkinJobBatch, kMemGfxDevice)();
    if (m_SkinJobs->open)
        WaitSkinJobs();
    SkinJobBatch& batch = *m_SkinJobs;
    batch.open = true;
    batch.count = 0;
    const std::size_t blocksNeeded = std::size_t(std::max(count, 0) + SkinJobBatch::kBlockSize - 1) / SkinJobBatch::kBlockSize;
    while (batch.blocks.size() < blocksNeeded)
        batch.blocks.emplace_back(new QueuedSkinJob[SkinJobBatch::kBlockSize]);
    JobScheduler* scheduler = GetJobScheduler();
    batch.group = scheduler != nullptr && count > 0 ? scheduler->BeginGroup(count) : -1;
}

bool GfxDevice::QueueSkinJob(SkinJob& job, VBO* destination)
{
    std::uint8_t* target = job.destination;
    if (destination != nullptr)
    {
        VertexStreamData mapped;
        if (!destination->MapVertexStream(mapped, 0))
        {
            FreeSkinJobBuffers(job);
            return false;
        }
        target = mapped.buffer;
    }
    // A job with nowhere to write, or one the meshes cannot run here, is dropped.
    if (target == nullptr || GFX_UPPER_SERVICE(runSkinJob) == nullptr || m_SkinJobs == nullptr || !m_SkinJobs->open)
    {
        if (destination != nullptr)
            destination->UnmapVertexStream(0);
        FreeSkinJobBuffers(job);
        return false;
    }
    QueuedSkinJob& entry = m_SkinJobs->Append();
    entry.job = job;
    entry.job.destination = target;
    entry.vbo = destination;
    JobScheduler* scheduler = GetJobScheduler();
    // Beyond the jobs the group reserved (or without a group) the job runs here and now.
    if (scheduler == nullptr || m_SkinJobs->group < 0 || !scheduler->SubmitJob(m_SkinJobs->group, &RunQueuedSkinJob, &entry, nullptr))
        RunQueuedSkinJob(&entry);
    return true;
}

void GfxDevice::WaitSkinJobs()
{
    if (m_SkinJobs == nullptr || !m_SkinJobs->open)
        return;
    SkinJobBatch& batch = *m_SkinJobs;
    if (batch.group >= 0)
        if (JobScheduler* scheduler = GetJobScheduler())
            scheduler->WaitForGroup(batch.group);
    batch.group = -1;
    for (int i = 0; i < batch.count; ++i)
    {
        QueuedSkinJob& entry = batch.At(i);
        if (entry.vbo != nullptr)
            entry.vbo->UnmapVertexStream(0);
        FreeSkinJobBuffers(entry.job);
        entry.vbo = nullptr;
    }
    batch.count = 0;
    batch.open = false;
}

std::int32_t GfxDevice::GetQueuedSkinJobCount() const
{
    return m_SkinJobs != nullptr && m_SkinJobs->open ? m_SkinJobs->count : 0;
}
void GfxDevice::SetRenderTargetsWithFlags(std::int32_t count, RenderSurfaceHandle* colorSurfaces,
    RenderSurfaceHandle depthSurface, std::int32_t mipLevel, std::int32_t face, std::uint32_t)
{
    SetRenderTargets(count, colorSurfaces, depthSurface, mipLevel, face);
}

void GfxDevice::ReservedCameraHook() {}
void GfxDevice::ReservedLightPrePassHook() {}
void GfxDevice::ReservedSurfaceHook() {}

bool GfxDevice::SupportsRenderTextureSize(std::int32_t width, std::int32_t height) const
{
    const std::int32_t maxSize = GetGraphicsCaps().maxRenderTextureSize;
    return width <= maxSize && height <= maxSize;
}

void GfxDevice::SetRenderSurfaceHint(std::int32_t) {}

std::int32_t GfxDevice::NewTextureID()
{
    return AtomicIncrement(&gNextTextureID);
}

void GfxDevice::ReleaseTextureID(std::int32_t) {}

std::int32_t GfxDevice::MapTextureIDForUpload(std::int32_t textureID)
{
    return textureID;
}

void GfxDevice::BindNativeTexture(std::int32_t textureID, std::uint32_t glName)
{
    TextureIdMap::Update(textureID, glName);
}

bool GfxDevice::OnDeviceUnusable() { return true; }
void GfxDevice::ReservedFrameHook() {}
bool GfxDevice::ReservedFrameQueryHook() { return true; }
std::uint32_t GfxDevice::AfterSkinJobs() { return 0; }
std::uint32_t GfxDevice::PlaceFence() { return 0; }
void GfxDevice::WaitFence(std::uint32_t) {}
void GfxDevice::ReservedFenceHook0() {}
void GfxDevice::ReservedFenceHook1() {}
void GfxDevice::ReservedDrawHook() {}
void GfxDevice::ReservedTexGenHook() {}

void GfxDevice::ClearDrawStats()
{
    m_Stats.ClearCounters();
}

void GfxDevice::StartDrawStats()
{
    m_Stats.timerRunning = true;
    m_Stats.timerStart = GetTimeSinceStartup();
}

void GfxDevice::StopDrawStats()
{
    m_Stats.timerRunning = false;
    m_Stats.timerAccumulated += static_cast<float>(GetTimeSinceStartup() - m_Stats.timerStart);
}

void GfxDevice::SaveDrawStats()
{
    m_SavedStats.counters = m_Stats.counters;
    m_SavedStats.timerAccumulated = m_Stats.timerAccumulated;
    m_SavedStats.timerFrames = m_Stats.timerFrames;
}

void GfxDevice::RestoreDrawStats()
{
    m_Stats.counters = m_SavedStats.counters;
    m_Stats.timerAccumulated = m_SavedStats.timerAccumulated;
    m_Stats.timerFrames = m_SavedStats.timerFrames;
}

void GfxDevice::ReservedStatsHook() {}

std::int32_t GfxDevice::DefaultColorTargetFormat() { return 0; }
std::int32_t GfxDevice::DefaultHdrTargetFormat() { return 2; }
std::int32_t GfxDevice::ReservedQueryHook() { return 0; }
std::uint32_t GfxDevice::LookupGLTexture(std::int32_t) { return 0; }

void GfxDevice::ReservedHook0() {}
void GfxDevice::ReservedHook1() {}
void GfxDevice::ReservedHook2() {}
void GfxDevice::ReservedHook3() {}
void GfxDevice::ReservedHook4() {}
void GfxDevice::ReservedHook5() {}
void GfxDevice::ReservedHook6() {}
void GfxDevice::ReservedHook7() {}
void GfxDevice::ReservedHook8() {}
void GfxDevice::ReservedHook9() {}
void GfxDevice::ReservedHook10() {}
void GfxDevice::ReservedHook11() {}
void GfxDevice::ReservedHook12() {}
void GfxDevice::ReservedHook13() {}
void GfxDevice::ReservedHook14() {}
void GfxDevice::ReservedHook15() {}
void GfxDevice::ReservedHook16() {}
void GfxDevice::ReservedHook17() {}

void GfxDevice::ResetTextureUnitCache() {}

// ------------------------------------------------------------------------------------------------
// Installation and start-up

GfxDevice* GetGfxDevice()
{
    return gCurrentDevice;
}

GfxDevice* GetGfxDeviceAlias()
{
    return gCurrentDevice;
}

GfxDevice* GetGfxDeviceOrOverride()
{
    return gOverrideDevice ? gOverrideDevice : gCurrentDevice;
}

bool HasGfxDevice()
{
    return gCurrentDevice != nullptr;
}

void InstallGfxDevice(GfxDevice* device)
{
    gCurrentDevice = device;
}

bool InitializeGraphicsDevice()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    GfxDeviceShellServices& shell = GetGfxDeviceShellServices();
    GfxDevice* device = shell.createGfxDeviceForShell ? shell.createGfxDeviceForShell() : nullptr;
    InstallGfxDevice(device);
    if (device == nullptr)
    {
        // Reported here so that every shell stops with the same line; the shell then ends start-up.
        PrintConsole("%s", kGfxDeviceInitializationFailedMessage);
        return false;
    }

    const std::int32_t physicalMemoryMB = shell.getPhysicalMemoryMB ? shell.getPhysicalMemoryMB() : 0;
    GetGraphicsCaps().DeriveRenderPathCaps(physicalMemoryMB);
    if (settings != nullptr)
        SetActiveColorSpace(settings->GetDesiredColorSpace());
    return true;
}

std::uint64_t ReadHostClockTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::uint64_t(now.tv_sec) * 1000000000ull + std::uint64_t(now.tv_nsec);
}

namespace
{
    // A replacing level change lets the device forget its cached state in its clean-up.
    const bool gGfxDeviceLevelChangeStepRegistered = RegisterLevelChangeStep(kLevelChangeForgetDeviceState, [] {
        if (GfxDevice* device = GetGfxDevice())
            device->ForgetCachedState();
    });
}

namespace
{
    // The frame drives the installed device through the runtime's table.
    const PlayerLoopDevice kFrameDevice = {
        [] { return GetGfxDevice() != nullptr; },
        [] { return GetGfxDevice()->PresentsImmediately(); },
        [] { return GetGfxDevice()->IsInsideFrame(); },
        [] { return GetGfxDevice()->IsDeviceUsable(); },
        [] { GetGfxDevice()->BeginFrame(); },
        [] { GetGfxDevice()->EndFrame(); },
        [] { GetGfxDevice()->PresentFrame(); },
        [] { GetGfxDevice()->ClearDrawStats(); },
        [] { GetGfxDevice()->OnDeviceUnusable(); },
    };
    const bool gPlayerLoopDeviceRegistered = RegisterPlayerLoopDevice(&kFrameDevice);
}

namespace
{
    // The engine's clean-up first waits for the GPU to finish.
    const bool gGfxDevicePlayerStepRegistered = RegisterPlayerStep(kPlayerWaitForGpu, [] {
        if (GfxDevice* device = GetGfxDevice())
            device->WaitForGpu();
    });
}

namespace
{
    // The player settings choose the linear colour space only on a device that reads and writes sRGB.
    const bool gSRGBQueryRegistered =
        RegisterDeviceSRGBQuery([] { return HasGfxDevice() && GetGraphicsCaps().hasSRGBReadWrite; });
}

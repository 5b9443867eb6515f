/*
 * Numbers the memory labels that MemoryManager uses as indices into its table of allocators, so a
 * label's value alone decides which allocator serves a request. Named labels start out with the
 * default allocator, and a few are then moved to allocators for graphics, base objects, the
 * profiler or operator new. The separator and the twins all lead to the calling thread's stack
 * allocator, or to the default allocator when that thread has no stack. The helpers are plain
 * arithmetic on these numbers, which is why the order and the gaps of both lists must match
 * exactly.
 */
#pragma once

// Memory labels: every engine allocation names what the memory is for, and the memory manager
// serves each label from one allocator (see MemoryManager.h).
//
//   0-87    the named labels (kMemDefault ... kMemWinRTTLS)
//   88      kMemLabelSeperator, the border between the two halves
//   89-176  the temporary twins: label i + 89 is the temporary twin of named label i
//           (kMemDefaultTemp is 89, kMemWinRTTLSTemp is 176). Temporary memory comes from the
//           calling thread's own stack allocator and is normally freed by that thread in
//           reverse order of allocation.
//
// The label variables are compile-time constants, so they hold their values from the first
// instruction of the process on (static initialisers allocate too).

typedef int MemLabelId;

// These three constants describe one layout and change together: 88 named labels, one separator
// and 88 twins make 177. MemoryManager fills its table for each number below kMemLabelCount and
// splits it at kMemNamedLabelCount.
enum
{
    kMemNamedLabelCount = 88,   // labels 0-87
    // One more than the number of named labels, because the separator takes 88: label 0 becomes 89
    // and label 87 becomes 176. An offset of 88 would turn kMemDefault into the separator.
    kMemTempLabelOffset = 89,   // the temporary twin of label i is i + kMemTempLabelOffset
    kMemLabelCount = 177        // valid labels are 0 .. kMemLabelCount - 1
};

// The temporary twin of a named label.
constexpr MemLabelId GetTempLabel(MemLabelId label) { return label + kMemTempLabelOffset; }
// True for the separator and the temporary twins (88-176): the labels of the thread's stack allocator.
constexpr bool IsTempLabel(MemLabelId label) { return label >= kMemNamedLabelCount && label < kMemLabelCount; }
// The label is a signed int, so both ends need a test: -1 and 177 fail, 0 and 176 pass.
// MemoryManager makes the same check with a single unsigned comparison, in which a negative label
// turns into a huge number.
constexpr bool IsValidMemLabel(MemLabelId label) { return label >= 0 && label < kMemLabelCount; }

// The label's name as messages show it ("Default", "DefaultTemp", "MemLabelSeperator");
// "Custom" for a label outside 0-176.
const char* GetMemLabelName(MemLabelId label);

// Named labels.
inline constexpr MemLabelId kMemDefault = 0;
inline constexpr MemLabelId kMemPermanent = 1;
// Has an allocator to itself, IphoneNewLabelAllocator, so the used bytes reported for this label
// are not mixed with those of other labels.
inline constexpr MemLabelId kMemNewDelete = 2;
inline constexpr MemLabelId kMemMallocFree = 3;
inline constexpr MemLabelId kMemThread = 4;
inline constexpr MemLabelId kMemPVS = 5;
inline constexpr MemLabelId kMemManager = 6;
// Labels 7 to 11 and kMemTexture share the graphics allocator. Asking for the used bytes of any
// one of them gives the total of all six.
inline constexpr MemLabelId kMemDynamicGeometry = 7;
inline constexpr MemLabelId kMemVertexData = 8;
inline constexpr MemLabelId kMemImmediateGeometry = 9;
inline constexpr MemLabelId kMemGeometry = 10;
inline constexpr MemLabelId kMemBatchedGeometry = 11;
// Stands between the graphics labels in number but stays with the default allocator, so the
// graphics group cannot be written as the plain range 7 to 13.
inline constexpr MemLabelId kMemParticles = 12;
inline constexpr MemLabelId kMemTexture = 13;
inline constexpr MemLabelId kMemShader = 14;
inline constexpr MemLabelId kMemTextureCache = 15;
inline constexpr MemLabelId kMemGfxDevice = 16;
inline constexpr MemLabelId kMemGfxThread = 17;
inline constexpr MemLabelId kMemAnimation = 18;
inline constexpr MemLabelId kMemAudio = 19;
inline constexpr MemLabelId kMemAudioData = 20;
inline constexpr MemLabelId kMemAudioProcessing = 21;
// A named label without an allocator of its own: its blocks come from the default allocator, and
// the count per label is the way to tell its allocations apart from the others there.
inline constexpr MemLabelId kMemFMOD = 22;
inline constexpr MemLabelId kMemFont = 23;
inline constexpr MemLabelId kMemPhysics = 24;
inline constexpr MemLabelId kMemSerialization = 25;
inline constexpr MemLabelId kMemIO = 26;
inline constexpr MemLabelId kMemIO2 = 27;
inline constexpr MemLabelId kMemThreadStack = 28;
inline constexpr MemLabelId kMemTextAsset = 29;
inline constexpr MemLabelId kMemGarbageCollector = 30;
inline constexpr MemLabelId kMemGLib = 31;
inline constexpr MemLabelId kMemGLibImage = 32;
inline constexpr MemLabelId kMemMono = 33;
inline constexpr MemLabelId kMemMonoCode = 34;
// The one named label behind the ALLOC_GAMEOBJECT allocator, so that allocator's figures in the
// memory overview stand for this label alone.
inline constexpr MemLabelId kMemBaseObject = 35;
inline constexpr MemLabelId kMemResource = 36;
inline constexpr MemLabelId kMemRenderer = 37;
inline constexpr MemLabelId kMemTransform = 38;
inline constexpr MemLabelId kMemFile = 39;
// Despite the name this is not a temporary label: 40 lies below 88, so IsTempLabel is false and
// the default allocator serves it.
inline constexpr MemLabelId kMemTempOverflow = 40;
inline constexpr MemLabelId kMemNetwork = 41;
inline constexpr MemLabelId kMemWebCam = 42;
// Labels 43 to 45 share the profiler's allocator, which keeps what the profiler itself uses out of
// the default allocator's figures.
inline constexpr MemLabelId kMemProfiler = 43;
inline constexpr MemLabelId kMemMemoryProfiler = 44;
inline constexpr MemLabelId kMemMemoryProfilerString = 45;
inline constexpr MemLabelId kMemSkinning = 46;
inline constexpr MemLabelId kMemTerrain = 47;
inline constexpr MemLabelId kMemShadow = 48;
inline constexpr MemLabelId kMemSTL = 49;
inline constexpr MemLabelId kMemString = 50;
// Goes to the fallback allocator even after the main thread has set up the others. That allocator
// outlives ShutdownMainThread, so these blocks keep a live owner until the manager itself is
// destroyed.
inline constexpr MemLabelId kMemStaticString = 51;
inline constexpr MemLabelId kMemDynamicArray = 52;
inline constexpr MemLabelId kMemUTF16String = 53;
inline constexpr MemLabelId kMemUtility = 54;
inline constexpr MemLabelId kMemCurl = 55;
inline constexpr MemLabelId kMemPoolAlloc = 56;
inline constexpr MemLabelId kMemNavigation = 57;
inline constexpr MemLabelId kMemAssetServerCache = 58;
inline constexpr MemLabelId kMemTypeTree = 59;
inline constexpr MemLabelId kMemScriptManager = 60;
inline constexpr MemLabelId kMemSubstance = 61;
inline constexpr MemLabelId kMemSprites = 62;
inline constexpr MemLabelId kMemEditorGui = 63;
inline constexpr MemLabelId kMemEditorUtility = 64;
inline constexpr MemLabelId kMemVersionControl = 65;
inline constexpr MemLabelId kMemUndoBuffer = 66;
inline constexpr MemLabelId kMemAssetDatabase = 67;
inline constexpr MemLabelId kMemPreviewImage = 68;
inline constexpr MemLabelId kMemFBXImporter = 69;
inline constexpr MemLabelId kMemWiiDefault1 = 70;
inline constexpr MemLabelId kMemWiiDefault2 = 71;
inline constexpr MemLabelId kMemWiiRVLAux1 = 72;
inline constexpr MemLabelId kMemWiiRVLAux2 = 73;
inline constexpr MemLabelId kMemWiiRenderTexture = 74;
inline constexpr MemLabelId kMemWiiStrapReminder = 75;
inline constexpr MemLabelId kMemWiiHBM = 76;
inline constexpr MemLabelId kMemWiiMovie = 77;
inline constexpr MemLabelId kMemWiiInput = 78;
inline constexpr MemLabelId kMemWiiNand = 79;
inline constexpr MemLabelId kMemWiiVI = 80;
inline constexpr MemLabelId kMemWiiSkinning = 81;
inline constexpr MemLabelId kMemWiiPThreads = 82;
inline constexpr MemLabelId kMemPS3VideoMemory = 83;
inline constexpr MemLabelId kMemPS3RingBuffers = 84;
inline constexpr MemLabelId kMemPS3RSXBuffers = 85;
inline constexpr MemLabelId kMemPS3DelayedRelease = 86;
// The last named label. Another one after it would take 88 and push the separator and the twins
// up: the constants above would become 89, 90 and 179, and each number in the twin list would grow
// by one.
inline constexpr MemLabelId kMemWinRTTLS = 87;

// Shares the table entry of the temporary labels but is nobody's twin. It has no twin either:
// GetTempLabel(88) gives 177, which is outside the table.
inline constexpr MemLabelId kMemLabelSeperator = 88;

// Temporary twins.
inline constexpr MemLabelId kMemDefaultTemp = 89;
// A twin takes only its number from the named label, not the lifetime the name suggests: this is
// stack memory like that of the other twins.
inline constexpr MemLabelId kMemPermanentTemp = 90;
// 2 + 89 = 91. Served by the thread's stack and not by the allocator of kMemNewDelete; the special
// routes of named labels do not carry over to their twins.
inline constexpr MemLabelId kMemNewDeleteTemp = 91;
inline constexpr MemLabelId kMemMallocFreeTemp = 92;
inline constexpr MemLabelId kMemThreadTemp = 93;
inline constexpr MemLabelId kMemPVSTemp = 94;
inline constexpr MemLabelId kMemManagerTemp = 95;
// 7 + 89 = 96. Memory under the graphics twins does not show up in the graphics allocator's used
// bytes.
inline constexpr MemLabelId kMemDynamicGeometryTemp = 96;
inline constexpr MemLabelId kMemVertexDataTemp = 97;
inline constexpr MemLabelId kMemImmediateGeometryTemp = 98;
inline constexpr MemLabelId kMemGeometryTemp = 99;
inline constexpr MemLabelId kMemBatchedGeometryTemp = 100;
inline constexpr MemLabelId kMemParticlesTemp = 101;
inline constexpr MemLabelId kMemTextureTemp = 102;
inline constexpr MemLabelId kMemShaderTemp = 103;
inline constexpr MemLabelId kMemTextureCacheTemp = 104;
inline constexpr MemLabelId kMemGfxDeviceTemp = 105;
inline constexpr MemLabelId kMemGfxThreadTemp = 106;
inline constexpr MemLabelId kMemAnimationTemp = 107;
inline constexpr MemLabelId kMemAudioTemp = 108;
inline constexpr MemLabelId kMemAudioDataTemp = 109;
inline constexpr MemLabelId kMemAudioProcessingTemp = 110;
inline constexpr MemLabelId kMemFMODTemp = 111;
inline constexpr MemLabelId kMemFontTemp = 112;
inline constexpr MemLabelId kMemPhysicsTemp = 113;
inline constexpr MemLabelId kMemSerializationTemp = 114;
inline constexpr MemLabelId kMemIOTemp = 115;
inline constexpr MemLabelId kMemIO2Temp = 116;
inline constexpr MemLabelId kMemThreadStackTemp = 117;
inline constexpr MemLabelId kMemTextAssetTemp = 118;
inline constexpr MemLabelId kMemGarbageCollectorTemp = 119;
inline constexpr MemLabelId kMemGLibTemp = 120;
inline constexpr MemLabelId kMemGLibImageTemp = 121;
inline constexpr MemLabelId kMemMonoTemp = 122;
inline constexpr MemLabelId kMemMonoCodeTemp = 123;
// 35 + 89 = 124. Temporary, so unsuited to an object that has to outlive the work of the thread
// that made it.
inline constexpr MemLabelId kMemBaseObjectTemp = 124;
inline constexpr MemLabelId kMemResourceTemp = 125;
inline constexpr MemLabelId kMemRendererTemp = 126;
inline constexpr MemLabelId kMemTransformTemp = 127;
inline constexpr MemLabelId kMemFileTemp = 128;
inline constexpr MemLabelId kMemTempOverflowTemp = 129;
inline constexpr MemLabelId kMemNetworkTemp = 130;
inline constexpr MemLabelId kMemWebCamTemp = 131;
inline constexpr MemLabelId kMemProfilerTemp = 132;
inline constexpr MemLabelId kMemMemoryProfilerTemp = 133;
inline constexpr MemLabelId kMemMemoryProfilerStringTemp = 134;
inline constexpr MemLabelId kMemSkinningTemp = 135;
inline constexpr MemLabelId kMemTerrainTemp = 136;
inline constexpr MemLabelId kMemShadowTemp = 137;
inline constexpr MemLabelId kMemSTLTemp = 138;
inline constexpr MemLabelId kMemStringTemp = 139;
// 51 + 89 = 140. Unlike kMemStaticString it does not reach the fallback allocator while the
// manager is running normally, and its memory goes away with the thread's stack.
inline constexpr MemLabelId kMemStaticStringTemp = 140;
inline constexpr MemLabelId kMemDynamicArrayTemp = 141;
inline constexpr MemLabelId kMemUTF16StringTemp = 142;
inline constexpr MemLabelId kMemUtilityTemp = 143;
inline constexpr MemLabelId kMemCurlTemp = 144;
inline constexpr MemLabelId kMemPoolAllocTemp = 145;
inline constexpr MemLabelId kMemNavigationTemp = 146;
inline constexpr MemLabelId kMemAssetServerCacheTemp = 147;
inline constexpr MemLabelId kMemTypeTreeTemp = 148;
inline constexpr MemLabelId kMemScriptManagerTemp = 149;
inline constexpr MemLabelId kMemSubstanceTemp = 150;
inline constexpr MemLabelId kMemSpritesTemp = 151;
inline constexpr MemLabelId kMemEditorGuiTemp = 152;
inline constexpr MemLabelId kMemEditorUtilityTemp = 153;
inline constexpr MemLabelId kMemVersionControlTemp = 154;
inline constexpr MemLabelId kMemUndoBufferTemp = 155;
inline constexpr MemLabelId kMemAssetDatabaseTemp = 156;
inline constexpr MemLabelId kMemPreviewImageTemp = 157;
inline constexpr MemLabelId kMemFBXImporterTemp = 158;
inline constexpr MemLabelId kMemWiiDefault1Temp = 159;
inline constexpr MemLabelId kMemWiiDefault2Temp = 160;
inline constexpr MemLabelId kMemWiiRVLAux1Temp = 161;
inline constexpr MemLabelId kMemWiiRVLAux2Temp = 162;
inline constexpr MemLabelId kMemWiiRenderTextureTemp = 163;
inline constexpr MemLabelId kMemWiiStrapReminderTemp = 164;
inline constexpr MemLabelId kMemWiiHBMTemp = 165;
inline constexpr MemLabelId kMemWiiMovieTemp = 166;
inline constexpr MemLabelId kMemWiiInputTemp = 167;
inline constexpr MemLabelId kMemWiiNandTemp = 168;
inline constexpr MemLabelId kMemWiiVITemp = 169;
inline constexpr MemLabelId kMemWiiSkinningTemp = 170;
inline constexpr MemLabelId kMemWiiPThreadsTemp = 171;
inline constexpr MemLabelId kMemPS3VideoMemoryTemp = 172;
inline constexpr MemLabelId kMemPS3RingBuffersTemp = 173;
inline constexpr MemLabelId kMemPS3RSXBuffersTemp = 174;
inline constexpr MemLabelId kMemPS3DelayedReleaseTemp = 175;
// 87 + 89 = 176, the highest valid label and therefore kMemLabelCount - 1. If the two ever
// disagree, the lists have slipped against each other.
inline constexpr MemLabelId kMemWinRTTLSTemp = 176;

// The label most temporary work uses.
inline constexpr MemLabelId kMemTempAlloc = kMemDefaultTemp;

using System;
using System.Runtime.CompilerServices;
using OrvelEngine;

namespace OrvelEngineTests
{
    // Engine state that no engine API shows to scripts, read through calls the test runner
    // registers for the tests alone, and the one call that drives real frames.
    static class EngineProbe
    {
        // The instance IDs listed to survive level loads, in the order they were listed.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int[] KeptAcrossLevelLoads();

        // Turns on collisions with messages for a particle system: world collisions casting every
        // particle, or (world false) planes mode against `plane`.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetParticleCollisions(ParticleSystem system, bool world, Transform plane);

        // Runs `count` player-loop frames; the clock advances by `seconds` before each.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RunFrames(int count, float seconds);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int FrameCount();

        // The time scripts see now: the fixed time inside a fixed step, else the frame's.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern double CurrentTime();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetFixedDeltaTime(float seconds);

        // Per-frame calls of scripts that the behaviour managers' batches hold now.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int PerFrameCallCount();

        // Runs the Update behaviour manager's pass, from inside the running one when called from
        // a script's Update.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RunUpdatePass();

        // How the passes call the script's per-frame method at the slot (0 Update, 1 LateUpdate,
        // 2 FixedUpdate): 0 not judged yet, -1 the ordinary way, else its number in the batches.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int PerFrameBatchMethod(MonoBehaviour behaviour, int slot);

        // Binds a new instance of the component's script, leaving the component in its managers;
        // returns the new instance.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern MonoBehaviour BindNewInstance(MonoBehaviour behaviour);

        // Native coroutine records not done yet (running or waiting).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int CoroutineRecordCount();

        // Native coroutine records not deleted yet (done ones a managed Coroutine still holds).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int AllocatedCoroutineRecordCount();

        // Releases posted to the main thread and not yet run.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int PendingMainThreadReleases();

        // Registers a run-time script for the class, as the build's script set would hold one.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RegisterScriptForType(Type type);

        // The execution order of the class's script (made when the class has none yet).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetExecutionOrder(Type type, int order);

        // The input manager's key state (the input manager is made on first use).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetKeyState(int code, bool down);

        // The end of an input frame: the went-down and went-up sets are cleared.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void EndInputFrame();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetMousePosition(float x, float y);

        // The mouse's movement of the coming frame; z turns the wheel.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetMouseDelta(float x, float y, float z);

        // The frame's typed text and the composition string.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetInputStrings(string input, string composition);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CompositionCursorPos(out Vector2 position);

        // The preference store's file; an integer preference (scripts store only texts).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetPreferencesStorePath(string path);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetPreferenceInt(string key, int value);

        // Lists the object in the resource table under the path (stored as given).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AddResource(string path, OrvelEngine.Object target);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetHideFlags(OrvelEngine.Object target, int flags);

        // Marks the object as stored in a file (as a prefab's objects are), or as made at run time.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetPersistent(OrvelEngine.Object target, bool persistent);

        // Makes a font made by script dynamic, over a face of printable ASCII bars written in code.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void MakeDynamicFont(Font font, int fontSize);

        // Sets the texture size limit of the graphics capabilities; returns the previous limit.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int SetMaxTextureSize(int size);

        // The size of a dynamic font's texture.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void FontTextureSize(Font font, out int width, out int height);

        // A text asset whose stored text is these bytes.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern TextAsset MakeTextAsset(byte[] bytes);

        // A native text mesh over the font, at a pixel size; every texture rebuild refreshes it.
        // Returns its index.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int AddTextMesh(Font font, string text, int fontSize);

        // How many times the text mesh of that index was laid out.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int TextMeshApplyCount(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearTextMeshes();

        // The system answers a remote-notification registration with a device token.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AnswerRegistrationWithToken(byte[] token);

        // A local notification arrives; one is scheduled with the system.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ReceiveLocalNotification();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ScheduleLocalNotification();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int PresentedLocalNotificationCount();

        // The badge number of the last presented notification (-1 when none was).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int LastPresentedBadgeNumber();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ScheduledLocalNotificationCount();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ReceivedLocalNotificationCount();

        // The input manager's quit request (what the frame driver reads after each frame).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool QuitRequested();

        // A new unload-unused-assets operation, queued.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation UnloadUnusedAssets();

        // The number of assets the last unload pass reported unloading.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int LastUnloadedAssetCount();
    }
}

using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvelEngine
{
    // Work the engine completes later (a level loaded in the background, unloading unused
    // assets). A coroutine that yields one resumes when it completes. Only the engine makes one:
    // the object holds one reference to the native operation.
    [StructLayout(LayoutKind.Sequential)]
    public class AsyncOperation : WaitInstruction
    {
        internal IntPtr m_Ptr;

        internal AsyncOperation()
        {
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InternalDestroy();

        ~AsyncOperation()
        {
            InternalDestroy();
        }

        public extern bool isDone
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }

    // The operation that creates an asset bundle from memory.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AssetBundleCreateRequest : AsyncOperation
    {
        private AssetBundleCreateRequest()
        {
        }

        // The bundle the request created; null while there is none.
        public extern AssetBundle assetBundle
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Skips the bundle's script-compatibility check.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void DisableCompatibilityChecks();
    }

    // The operation that loads one asset of a bundle in the background. Only the engine makes one.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AssetBundleRequest : AsyncOperation
    {
        private AssetBundleRequest()
        {
        }
    }
}

using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvelEngine
{
    // The state-machine animation component; scripts here only hash names with it.
    public sealed class Animator : Behaviour
    {
        // The CRC-32 of the name's bytes (ASCII directly, other names as UTF-8); 0 for null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int StringToHash(string name);
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct AnimatorStateInfo
    {
        private int m_Name;
        private float m_NormalizedTime;
        private float m_Length;
        private int m_Tag;
        private int m_Loop;

        public bool MatchesName(string name) { return Animator.StringToHash(name) == m_Name; }
        public bool MatchesTag(string tag) { return Animator.StringToHash(tag) == m_Tag; }
        public int nameHash { get { return m_Name; } }
        public float normalizedTime { get { return m_NormalizedTime; } }
        public float length { get { return m_Length; } }
        public int tagHash { get { return m_Tag; } }
        public bool loop { get { return m_Loop != 0; } }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct AnimatorTransitionInfo
    {
        private int m_Name;
        private int m_UserName;
        private float m_NormalizedTime;

        public bool MatchesName(string name) { return Animator.StringToHash(name) == m_Name; }
        public bool MatchesUserName(string name) { return Animator.StringToHash(name) == m_UserName; }
        public int nameHash { get { return m_Name; } }
        public int userNameHash { get { return m_UserName; } }
        public float normalizedTime { get { return m_NormalizedTime; } }
    }

    // One clip the animator plays and its weight in the blend.
    [StructLayout(LayoutKind.Sequential)]
    public struct AnimationInfo
    {
        private int m_ClipInstanceID;
        private float m_Weight;

        public int clip { get { return m_ClipInstanceID; } }
        public float weight { get { return m_Weight; } }
    }
}

using System.Runtime.CompilerServices;

namespace OrvelEngine
{
    // A stored text or blob of bytes.
    public partial class TextAsset : Object
    {
        // The bytes read as UTF-8 up to the first zero byte.
        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The text, as scripts print the asset.
        public override string ToString()
        {
            return text;
        }

        // A new array with every byte of the asset.
        public extern byte[] bytes
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}

using System;
using System.IO;
using System.Runtime.CompilerServices;
using System.Text;

namespace OrvelEngine
{
    // The runtime console's standard output, written to the engine's console.
    public sealed class OrvelLogWriter : TextWriter
    {
        public OrvelLogWriter()
        {
        }

        public static void Init()
        {
            Console.SetOut(new OrvelLogWriter());
        }

        public override Encoding Encoding
        {
            get { return Encoding.UTF8; }
        }

        public override void Write(char value)
        {
            WriteStringToOrvelLog(value.ToString());
        }

        public override void Write(string s)
        {
            WriteStringToOrvelLog(s);
        }

        // The text is printed unchanged; null prints nothing.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void WriteStringToOrvelLog(string s);
    }

    // Entry of the class library's initialisation, called by the host that starts the runtime
    // so that console output reaches the engine's console.
    public static class LibraryInitializer
    {
        public static void Init()
        {
            OrvelLogWriter.Init();
        }
    }
}

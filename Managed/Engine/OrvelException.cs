using System;
using System.Runtime.Serialization;

namespace OrvelEngine
{
    // Raised by engine-backed members for operations the engine refuses.
    [Serializable]
    public class OrvelException : SystemException
    {
        private const int Result = unchecked((int)0x80004003);

        public OrvelException()
            : base("An engine operation was refused.")
        {
            HResult = Result;
        }

        public OrvelException(string message)
            : base(message)
        {
            HResult = Result;
        }

        public OrvelException(string message, Exception innerException)
            : base(message, innerException)
        {
            HResult = Result;
        }

        protected OrvelException(SerializationInfo info, StreamingContext context)
            : base(info, context)
        {
        }
    }
}

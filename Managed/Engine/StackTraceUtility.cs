using System;
using System.Diagnostics;
using System.Reflection;
using System.Text;

namespace OrvelEngine
{
    // Formats and cleans managed stack traces for the engine's log.
    //
    // A formatted frame reads "Namespace.Class:Method(ParamType, ParamType) (at file:line)". The
    // engine's log routine reads the source location back from the first "(at " entry: the file
    // runs up to the next ':' and the line number follows it. Traces written by the runtime
    // ("at Namespace.Class.Method (args) [0x0001c] in file:line") are rewritten into the same
    // location form by PostprocessStacktrace.
    public static class StackTraceUtility
    {
        private const string kNamespaceSeparator = ".";
        private const string kLineSeparator = ":";
        private const string kArgumentsOpen = "(";
        private const string kArgumentSeparator = ", ";
        private const string kClose = ")";
        private const string kLocationPrefix = " (at ";
        private const string kLineBreak = "\n";
        private const string kNameMessageSeparator = ": ";
        private const string kRethrowPrefix = "Rethrow as ";

        // The class whose own frames carry no source location (every entry would point there).
        private const string kLoggingClassName = "Debug";
        private const string kLoggingClassNamespace = "OrvelEngine";

        // Frames of the runtime's and the engine's own code, in both trace forms.
        private static readonly string[] kSystemFramePrefixes =
        {
            "OrvelEngine.", "System.", "Mono.", "at OrvelEngine.", "at System.", "at Mono."
        };

        // Runtime lines that are never shown.
        private const string kHiddenLinePrefix = "--- End of stack trace from previous location";
        // The engine's own frames below the script code: nothing from here on is shown.
        private const string kEngineTrailingFramesPrefix = "at OrvelEngine.SetupCoroutine.";
        // Cuts the location off the last engine frame before script code.
        private const string kSystemFrameLocationCut = " [0x";
        // Frames of the runtime's own machinery.
        private static readonly string[] kRuntimeMachineryTexts =
        {
            "(wrapper managed-to-native)", "(wrapper runtime-invoke)", "(wrapper remoting-invoke"
        };
        private const char kGeneratedNameOpen = '<';
        private const char kGeneratedNameClose = '>';
        private const string kRuntimeFramePrefix = "at ";
        private const string kInstructionOffsetOpen = "[0x";
        private const char kInstructionOffsetClose = ']';
        // The source folder of the engine's release builds.
        private const string kBuildFolder = "/usr/src/orvel/";
        // What the runtime's " [0x....] in " leaves once the offset is gone.
        private const string kRuntimeFileMarker = "  in ";

        private static string projectFolder = "";

        internal static void SetProjectFolder(string folder)
        {
            projectFolder = folder ?? "";
        }

        public static string ExtractStackTrace()
        {
            StackTrace trace = new StackTrace(1, true);
            return ExtractFormattedStackTrace(trace);
        }

        // True when the frame line belongs to the runtime's or the engine's own namespaces.
        private static bool IsSystemFrameLine(object name)
        {
            string text = (string)name;
            foreach (string prefix in kSystemFramePrefixes)
            {
                if (text.StartsWith(prefix, StringComparison.Ordinal))
                    return true;
            }
            return false;
        }

        public static string ExtractStringFromException(object exception)
        {
            string message;
            string stackTrace;
            ExtractStringFromExceptionInternal(exception, out message, out stackTrace);
            return message + kLineBreak + stackTrace;
        }

        // The message is the innermost exception's description; the trace lists the innermost
        // trace first, each outer one behind a rethrow line, then the trace of this call.
        internal static void ExtractStringFromExceptionInternal(object exceptiono, out string message, out string stackTrace)
        {
            if (exceptiono == null)
                throw new ArgumentException("ExtractStringFromExceptionInternal called with a null exception");
            Exception exception = exceptiono as Exception;
            if (exception == null)
                throw new ArgumentException("ExtractStringFromExceptionInternal called with an object that is not an exception");

            string ownTrace = exception.StackTrace;
            StringBuilder builder = new StringBuilder(ownTrace == null ? 512 : ownTrace.Length * 2);
            message = "";
            string traceText = "";
            while (exception != null)
            {
                string exceptionTrace = exception.StackTrace ?? "";
                if (traceText.Length == 0)
                    traceText = exceptionTrace;
                else
                    traceText = exceptionTrace + kLineBreak + traceText;

                string description = exception.GetType().Name;
                string exceptionMessage = exception.Message ?? "";
                if (exceptionMessage.Trim().Length != 0)
                    description = description + kNameMessageSeparator + exceptionMessage;
                message = description;

                if (exception.InnerException != null)
                    traceText = kRethrowPrefix + description + kLineBreak + traceText;
                exception = exception.InnerException;
            }

            builder.Append(traceText);
            builder.Append(kLineBreak);
            builder.Append(ExtractFormattedStackTrace(new StackTrace(1, true)));
            stackTrace = builder.ToString();
        }

        // Cleans a trace for the log; with strip set, the engine's and the runtime's inner
        // frames are left out.
        internal static string PostprocessStacktrace(string oldString, bool stripEngineInternalInformation)
        {
            if (oldString == null)
                return String.Empty;

            string[] lines = oldString.Split('\n');
            StringBuilder builder = new StringBuilder(oldString.Length);
            for (int i = 0; i < lines.Length; i++)
                lines[i] = lines[i].Trim();

            for (int i = 0; i < lines.Length; i++)
            {
                string line = lines[i];
                if (line.Length == 0 || line[0] == '\n')
                    continue;
                if (line.StartsWith(kHiddenLinePrefix, StringComparison.Ordinal))
                    continue;
                if (stripEngineInternalInformation && line.StartsWith(kEngineTrailingFramesPrefix, StringComparison.Ordinal))
                    break;

                if (stripEngineInternalInformation && i < lines.Length - 1 && IsSystemFrameLine(line))
                {
                    if (IsSystemFrameLine(lines[i + 1]))
                        continue;
                    int cut = line.IndexOf(kSystemFrameLocationCut, StringComparison.Ordinal);
                    if (cut != -1)
                        line = line.Substring(0, cut);
                }

                if (ContainsRuntimeMachinery(line))
                    continue;
                if (stripEngineInternalInformation && line[0] == kGeneratedNameOpen && line[line.Length - 1] == kGeneratedNameClose)
                    continue;

                if (line.StartsWith(kRuntimeFramePrefix, StringComparison.Ordinal))
                    line = line.Substring(kRuntimeFramePrefix.Length);

                int open = line.IndexOf(kInstructionOffsetOpen, StringComparison.Ordinal);
                if (open != -1)
                {
                    int close = line.IndexOf(kInstructionOffsetClose, open);
                    if (close != -1)
                        line = line.Remove(open, close - open + 1);
                }

                line = line.Replace(kBuildFolder, "");
                if (projectFolder.Length != 0)
                    line = line.Replace(projectFolder, "");
                line = line.Replace('\\', '/');

                int marker = line.LastIndexOf(kRuntimeFileMarker, StringComparison.Ordinal);
                if (marker != -1)
                    line = line.Substring(0, marker) + kLocationPrefix + line.Substring(marker + kRuntimeFileMarker.Length) + kClose;

                builder.Append(line);
                builder.Append(kLineBreak);
            }
            return builder.ToString();
        }

        private static bool ContainsRuntimeMachinery(string line)
        {
            foreach (string text in kRuntimeMachineryTexts)
            {
                if (line.IndexOf(text, StringComparison.Ordinal) != -1)
                    return true;
            }
            return false;
        }

        internal static string ExtractFormattedStackTrace(StackTrace stackTrace)
        {
            StringBuilder builder = new StringBuilder(255);
            for (int i = 0; i < stackTrace.FrameCount; i++)
            {
                StackFrame frame = stackTrace.GetFrame(i);
                MethodBase method = frame.GetMethod();
                if (method == null)
                    continue;
                Type classType = method.DeclaringType;
                if (classType == null)
                    continue;

                string nameSpace = classType.Namespace;
                if (!String.IsNullOrEmpty(nameSpace))
                {
                    builder.Append(nameSpace);
                    builder.Append(kNamespaceSeparator);
                }
                builder.Append(classType.Name);
                builder.Append(kLineSeparator);
                builder.Append(method.Name);
                builder.Append(kArgumentsOpen);

                ParameterInfo[] parameters = method.GetParameters();
                for (int p = 0; p < parameters.Length; p++)
                {
                    if (p != 0)
                        builder.Append(kArgumentSeparator);
                    builder.Append(parameters[p].ParameterType.Name);
                }
                builder.Append(kClose);

                string fileName = frame.GetFileName();
                if (fileName != null && !(classType.Name == kLoggingClassName && classType.Namespace == kLoggingClassNamespace))
                {
                    builder.Append(kLocationPrefix);
                    if (projectFolder.Length != 0 && fileName.StartsWith(projectFolder, StringComparison.Ordinal))
                        fileName = fileName.Substring(projectFolder.Length);
                    builder.Append(fileName);
                    builder.Append(kLineSeparator);
                    builder.Append(frame.GetFileLineNumber().ToString());
                    builder.Append(kClose);
                }
                builder.Append(kLineBreak);
            }
            return builder.ToString();
        }
    }
}

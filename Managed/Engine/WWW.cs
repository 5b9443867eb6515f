using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using System.Text;

namespace OrvelEngine
{
    // One HTTP request, started by the constructor: a GET without a body, a POST with one (an
    // empty body is still a POST). The transfer runs in the engine; this object polls it. A
    // coroutine that yields the request resumes once it is done.
    //
    // After Dispose (which cancels an unfinished transfer) or finalisation, every engine-backed
    // member raises "WWW class has already been disposed.".
    [StructLayout(LayoutKind.Sequential)]
    public sealed class WWW : IDisposable
    {
        // The engine's request; written by the engine alone.
        internal IntPtr nativeRequest;

        // The key of the status line in responseHeaders.
        internal const string StatusKey = "STATUS";

        public WWW(string url)
        {
            InitWWW(url, null, null);
        }

        public WWW(string url, WWWForm form)
        {
            byte[] postData = form.data;
            string[] headers = FlattenHeaders(form.headers);
            InitWWW(url, postData, headers);
        }

        public WWW(string url, byte[] postData, Hashtable headers)
        {
            InitWWW(url, postData, FlattenHeaders(headers));
        }

        // A download through the download cache (LoadFromCacheOrDownload).
        WWW(string url, int version, uint crc)
        {
            InitCachedWWW(url, version, crc);
        }

        // The asset bundle at url, version `version`: from the download cache when it holds that
        // version (no network), else downloaded and written to the cache on the way. Only
        // assetBundle is readable; bytes and texture log an error. A crc other than 0 is checked
        // against the download.
        public static WWW LoadFromCacheOrDownload(string url, int version)
        {
            return LoadFromCacheOrDownload(url, version, 0u);
        }

        public static WWW LoadFromCacheOrDownload(string url, int version, uint crc)
        {
            return new WWW(url, version, crc);
        }

        ~WWW()
        {
            DestroyWWW(false);
        }

        public void Dispose()
        {
            DestroyWWW(true);
        }

        // Key, value, key, value ... in the table's enumeration order; null for no table.
        internal static string[] FlattenHeaders(Hashtable headers)
        {
            if (headers == null)
                return null;
            string[] flat = new string[headers.Count * 2];
            int i = 0;
            foreach (DictionaryEntry entry in headers)
            {
                flat[i++] = entry.Key.ToString();
                flat[i++] = entry.Value.ToString();
            }
            return flat;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InitWWW(string url, byte[] postData, string[] headers);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InitCachedWWW(string url, int version, uint crc);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void DestroyWWW(bool cancel);

        // True once the transfer has ended, successfully or not.
        public extern bool isDone
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The error of a failed request ("404 Not Found" for an answer outside 2xx), else null.
        public extern string error
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // A copy of the body; empty while the transfer runs.
        public extern byte[] bytes
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The downloaded image as a new texture (JPEG, else PNG); before the download is done, or
        // when the bytes are no image, the texture holds the engine's 8x8 placeholder.
        public Texture2D texture
        {
            get { return GetTexture(false); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Texture2D GetTexture(bool markNonReadable);

        // The asset bundle the download carries; null until it is done, and for a download that
        // holds no bundle.
        public extern AssetBundle assetBundle
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // "Name: value\n" per response header.
        public extern string responseHeadersString
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The response headers by upper-case name, parsed anew on every read.
        public Dictionary<string, string> responseHeaders
        {
            get
            {
                if (!isDone)
                    throw new OrvelException("WWW is not finished downloading yet");
                return ParseHeaderText(responseHeadersString);
            }
        }

        // The body decoded in the response's character set (UTF-8 when it names none or an
        // unknown one).
        public string text
        {
            get
            {
                if (!isDone)
                    throw new OrvelException("WWW is not ready downloading yet");
                byte[] body = bytes;
                return ResponseTextEncoding().GetString(body, 0, body.Length);
            }
        }

        public static Encoding DefaultTextEncoding
        {
            get { return Encoding.ASCII; }
        }

        // Lines end at LF, CR LF or CR. A first line starting with "HTTP" is the status line; any
        // other line is "name: value" (split at the first colon followed by a blank) or skipped.
        // A name given twice keeps its values joined by ", " in arrival order.
        internal static Dictionary<string, string> ParseHeaderText(string text)
        {
            if (text == null)
                throw new ArgumentException("The header text to parse cannot be null");
            Dictionary<string, string> result = new Dictionary<string, string>();
            int lineIndex = 0;
            int start = 0;
            int length = text.Length;
            while (start < length)
            {
                int end = start;
                while (end < length && text[end] != '\n' && text[end] != '\r')
                    ++end;
                string line = text.Substring(start, end - start);
                start = end + 1;
                if (end < length && text[end] == '\r' && start < length && text[start] == '\n')
                    ++start;

                if (lineIndex++ == 0 && line.StartsWith("HTTP", StringComparison.Ordinal))
                {
                    result[StatusKey] = line;
                    continue;
                }
                int separator = line.IndexOf(": ", StringComparison.Ordinal);
                if (separator < 0)
                    continue;
                string key = line.Substring(0, separator).ToUpperInvariant();
                string value = line.Substring(separator + 2);
                string earlier;
                if (result.TryGetValue(key, out earlier))
                    result[key] = earlier + ", " + value;
                else
                    result[key] = value;
            }
            return result;
        }

        private Encoding ResponseTextEncoding()
        {
            string contentType;
            if (!responseHeaders.TryGetValue("CONTENT-TYPE", out contentType))
                return Encoding.UTF8;
            int charset = contentType.IndexOf("charset", StringComparison.OrdinalIgnoreCase);
            if (charset < 0)
                return Encoding.UTF8;
            int equals = contentType.IndexOf('=', charset);
            if (equals < 0)
                return Encoding.UTF8;
            // Further parameters go first, so that a quoted name followed by one loses its quotes.
            string name = contentType.Substring(equals + 1);
            int semicolon = name.IndexOf(';');
            if (semicolon >= 0)
                name = name.Substring(0, semicolon);
            name = name.Trim().Trim('\'', '"').Trim();
            try
            {
                return Encoding.GetEncoding(name);
            }
            catch (ArgumentException)
            {
                Debug.Log("Unsupported response charset \"" + name + "\"; the text is read as UTF-8");
                return Encoding.UTF8;
            }
            catch (NotSupportedException)
            {
                Debug.Log("Unsupported response charset \"" + name + "\"; the text is read as UTF-8");
                return Encoding.UTF8;
            }
        }

        public static string EscapeURL(string s)
        {
            return EscapeURL(s, Encoding.UTF8);
        }

        public static string EscapeURL(string s, Encoding e)
        {
            if (s == null)
                return null;
            if (s == "")
                return "";
            if (e == null)
                return null;
            return WebEscaping.UrlEscape(s, e);
        }
    }
}

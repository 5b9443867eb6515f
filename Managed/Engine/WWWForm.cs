using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Text;

namespace OrvelEngine
{
    // A request body of named fields: URL-encoded while it holds only text fields, a multipart
    // form once a raw byte part was added. Names and file names that are not plain ASCII, or that
    // hold "=?" or a double quote, go into the multipart headers as encoded words, so no name can
    // end its parameter or start another header or part; a content type holding a line break is
    // refused.
    public sealed class WWWForm
    {
        private List<byte[]> partData;
        private List<string> fieldNames;
        private List<string> fileNames;
        private List<string> contentTypes;
        private byte[] boundary;
        private bool containsFiles;

        private static readonly byte[] kPngSignature = { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A };

        public WWWForm()
        {
            partData = new List<byte[]>();
            fieldNames = new List<string>();
            fileNames = new List<string>();
            contentTypes = new List<string>();
            boundary = new byte[40];
            for (int i = 0; i < 40; ++i)
            {
                int r = Random.Range(48, 110);
                if (r > 57)
                    r += 7;
                if (r > 90)
                    r += 6;
                boundary[i] = (byte)r;
            }
        }

        public void AddField(string fieldName, string value)
        {
            AddField(fieldName, value, Encoding.UTF8);
        }

        public void AddField(string fieldName, string value, Encoding e)
        {
            // Checked before any list grows, so the four lists keep one entry per field.
            if (value == null)
                throw new ArgumentNullException("value", "A form field needs a value.");
            if (e == null)
                throw new ArgumentNullException("e", "A form field needs an encoding.");
            byte[] bytes = e.GetBytes(value);
            fieldNames.Add(fieldName);
            fileNames.Add(null);
            partData.Add(bytes);
            contentTypes.Add("text/plain; charset=\"" + e.WebName + "\"");
        }

        public void AddField(string fieldName, int i)
        {
            AddField(fieldName, i.ToString());
        }

        public void AddBinaryData(string fieldName, byte[] contents)
        {
            AddBinaryData(fieldName, contents, null, null);
        }

        public void AddBinaryData(string fieldName, byte[] contents, string fileName)
        {
            AddBinaryData(fieldName, contents, fileName, null);
        }

        public void AddBinaryData(string fieldName, byte[] contents, string fileName, string mimeType)
        {
            if (contents == null)
                throw new ArgumentNullException("contents", "Binary form data needs contents.");
            if (mimeType != null && (mimeType.IndexOf('\r') >= 0 || mimeType.IndexOf('\n') >= 0))
                throw new ArgumentException("A content type may not hold a line break.", "mimeType");
            containsFiles = true;
            bool png = IsPng(contents);
            if (fileName == null)
                fileName = fieldName + (png ? ".png" : ".dat");
            if (mimeType == null)
                mimeType = png ? "image/png" : "application/octet-stream";
            fieldNames.Add(fieldName);
            fileNames.Add(fileName);
            partData.Add(contents);
            contentTypes.Add(mimeType);
        }

        // More than the eight signature bytes, starting with them.
        internal static bool IsPng(byte[] contents)
        {
            if (contents.Length <= 8)
                return false;
            for (int i = 0; i < 8; ++i)
                if (contents[i] != kPngSignature[i])
                    return false;
            return true;
        }

        public Hashtable headers
        {
            get
            {
                Hashtable table = new Hashtable();
                if (containsFiles)
                    table["Content-Type"] = "multipart/form-data; boundary=\"" + Encoding.UTF8.GetString(boundary, 0, boundary.Length) + "\"";
                else
                    table["Content-Type"] = "application/x-www-form-urlencoded";
                return table;
            }
        }

        public byte[] data
        {
            get { return containsFiles ? MultipartBody() : UrlEncodedBody(); }
        }

        private byte[] UrlEncodedBody()
        {
            MemoryStream output = new MemoryStream(1024);
            for (int i = 0; i < fieldNames.Count; ++i)
            {
                byte[] name = WebEscaping.UrlEscapeBytes(Encoding.UTF8.GetBytes(fieldNames[i]));
                byte[] value = WebEscaping.UrlEscapeBytes(partData[i]);
                if (i > 0)
                    output.WriteByte((byte)'&');
                output.Write(name, 0, name.Length);
                output.WriteByte((byte)'=');
                output.Write(value, 0, value.Length);
            }
            return output.ToArray();
        }

        private static readonly byte[] kDashes = Encoding.ASCII.GetBytes("--");
        private static readonly byte[] kCrLf = Encoding.ASCII.GetBytes("\r\n");
        private static readonly byte[] kContentTypeLabel = Encoding.ASCII.GetBytes("Content-Type: ");
        private static readonly byte[] kDispositionOpening = Encoding.ASCII.GetBytes("Content-Disposition: form-data; name=\"");
        private static readonly byte[] kFileNameOpening = Encoding.ASCII.GetBytes("; filename=\"");
        private static readonly byte[] kQuote = Encoding.ASCII.GetBytes("\"");

        private byte[] MultipartBody()
        {
            MemoryStream output = new MemoryStream(1024);
            for (int i = 0; i < fieldNames.Count; ++i)
            {
                Write(output, kCrLf);
                Write(output, kDashes);
                Write(output, boundary);
                Write(output, kCrLf);
                Write(output, kContentTypeLabel);
                Write(output, Encoding.UTF8.GetBytes(contentTypes[i]));
                Write(output, kCrLf);
                Write(output, kDispositionOpening);
                Write(output, Encoding.UTF8.GetBytes(EncodedName(fieldNames[i])));
                Write(output, kQuote);
                if (fileNames[i] != null)
                {
                    Write(output, kFileNameOpening);
                    Write(output, Encoding.UTF8.GetBytes(EncodedName(fileNames[i])));
                    Write(output, kQuote);
                }
                Write(output, kCrLf);
                Write(output, kCrLf);
                Write(output, partData[i]);
            }
            Write(output, kCrLf);
            Write(output, kDashes);
            Write(output, boundary);
            Write(output, kDashes);
            Write(output, kCrLf);
            return output.ToArray();
        }

        // A name as it goes into a header parameter: unchanged when plain ASCII without "=?" or a
        // double quote, else an encoded word.
        internal static string EncodedName(string name)
        {
            if (name == null)
                name = "";
            if (WebEscaping.IsSevenBitClean(name, Encoding.UTF8) && name.IndexOf("=?", StringComparison.Ordinal) < 0 &&
                name.IndexOf('"') < 0)
                return name;
            return "=?" + Encoding.UTF8.HeaderName + "?Q?" + WebEscaping.QEscape(name, Encoding.UTF8) + "?=";
        }

        private static void Write(MemoryStream output, byte[] bytes)
        {
            output.Write(bytes, 0, bytes.Length);
        }
    }
}

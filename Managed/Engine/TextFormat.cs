using System.Globalization;

namespace OrvelEngine
{
    // The text form of every value type of the API. Always the invariant culture: a script's
    // "(1.5, 2.0, 0.0)" must not become "(1,5, 2,0, 0,0)" on a device set to another language,
    // since game code writes these texts to logs, save files and network requests.
    public static class TextFormat
    {
        public static string Format(string fmt, params object[] args)
        {
            return string.Format(CultureInfo.InvariantCulture, fmt, args);
        }
    }
}

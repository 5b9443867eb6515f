using System.Globalization;
using System.Threading;
using NUnit.Framework;

namespace OrvelEngineTests
{
    // Fixtures whose texts and numbers must not depend on the machine's culture derive from this.
    public abstract class InvariantCultureFixture
    {
        CultureInfo m_Culture;

        [SetUp]
        public void PinCulture()
        {
            m_Culture = Thread.CurrentThread.CurrentCulture;
            Thread.CurrentThread.CurrentCulture = CultureInfo.InvariantCulture;
        }

        [TearDown]
        public void RestoreCulture()
        {
            Thread.CurrentThread.CurrentCulture = m_Culture;
        }
    }
}

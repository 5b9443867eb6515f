using System.Globalization;
using System.Threading;
using NUnit.Framework;

namespace OrvelEngineTests
{
    // The engine pins the invariant culture when its runtime starts, for every thread scripts run
    // on, so that text and numbers never follow the host's locale.
    [TestFixture]
    public class CultureTests
    {
        [Test]
        public void TheRuntimeStartsWithTheInvariantCultureForEveryThread()
        {
            Assert.AreSame(CultureInfo.InvariantCulture, CultureInfo.DefaultThreadCurrentCulture);
            Assert.AreSame(CultureInfo.InvariantCulture, CultureInfo.DefaultThreadCurrentUICulture);
            string nameOnAnotherThread = null;
            string upperOnAnotherThread = null;
            var thread = new Thread(() =>
            {
                nameOnAnotherThread = CultureInfo.CurrentCulture.Name;
                upperOnAnotherThread = "title".ToUpper();
            });
            thread.Start();
            thread.Join();
            Assert.AreEqual("", nameOnAnotherThread);
            Assert.AreEqual("TITLE", upperOnAnotherThread);
        }
    }
}

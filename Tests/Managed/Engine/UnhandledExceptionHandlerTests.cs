using System;
using System.Reflection;
using System.Threading;
using NUnit.Framework;

namespace OrvelEngineTests
{
    // The managed half of the unhandled-exception handler: registration with the application
    // domain, and a handler that leaves other threads to the runtime.
    [TestFixture]
    public class UnhandledExceptionHandlerTests
    {
        static readonly Type s_Handler = typeof(OrvelEngine.Object).Assembly.GetType("OrvelEngine.UnhandledExceptionHandler");

        static int RegisteredHandlers()
        {
            FieldInfo field = typeof(AppDomain).GetField("UnhandledException", BindingFlags.NonPublic | BindingFlags.Instance);
            Assert.IsNotNull(field, "the runtime keeps the event in a field of that name");
            Delegate handlers = (Delegate)field.GetValue(AppDomain.CurrentDomain);
            int count = 0;
            if (handlers != null)
                foreach (Delegate handler in handlers.GetInvocationList())
                    if (handler.Method.DeclaringType == s_Handler && handler.Method.Name == "HandleUnhandledException")
                        ++count;
            return count;
        }

        [Test]
        public void RegisterUECatcherSubscribesTheHandler()
        {
            int before = RegisteredHandlers();
            MethodInfo register = s_Handler.GetMethod("RegisterUECatcher", BindingFlags.NonPublic | BindingFlags.Static);
            register.Invoke(null, null);
            Assert.AreEqual(before + 1, RegisteredHandlers());

            MethodInfo handle = s_Handler.GetMethod("HandleUnhandledException", BindingFlags.NonPublic | BindingFlags.Static);
            AppDomain.CurrentDomain.UnhandledException -=
                (UnhandledExceptionEventHandler)Delegate.CreateDelegate(typeof(UnhandledExceptionEventHandler), handle);
            Assert.AreEqual(before, RegisteredHandlers());
        }

        [Test]
        public void TheHandlerReturnsOnOtherThreads()
        {
            MethodInfo handle = s_Handler.GetMethod("HandleUnhandledException", BindingFlags.NonPublic | BindingFlags.Static);
            bool returned = false;
            Thread worker = new Thread(() =>
            {
                handle.Invoke(null, new object[] { null, new UnhandledExceptionEventArgs(new Exception("not fatal here"), false) });
                returned = true;
            });
            worker.Start();
            worker.Join();
            Assert.IsTrue(returned);
        }
    }
}

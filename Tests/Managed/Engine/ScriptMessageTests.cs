using System;
using System.Collections;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    public class Pinger : MonoBehaviour
    {
        public int pings;
        public int pongs;
        void Ping() { Trace.Add("Pinger", "Ping"); ++pings; }
        void Pong() { Trace.Add("Pinger", "Pong"); ++pongs; }
    }

    // Receivers of messages by name; each records what it got.
    public class Receiver : MonoBehaviour
    {
        public string got = "";
        void TakeFloat(float value) { got += "float:" + value + ";"; }
        void TakeInt(int value) { got += "int:" + value + ";"; }
        void TakeDouble(double value) { got += "double:" + value + ";"; }
        void TakeString(string value) { got += "string:" + value + ";"; }
        void TakeObject(object value) { got += "object:" + value + ";"; }
        void TakeTwo(int a, int b) { got += "two;"; }
        void Plain() { got += "plain;"; }
        IEnumerator Routine()
        {
            got += "routine0;";
            yield return null;
            got += "routine1;";
        }
    }

    public class DestroysOnMessage : MonoBehaviour
    {
        void Plain() { Trace.Add("Destroyer", "Plain"); Object.DestroyImmediate(gameObject); }
    }

    public class AddsOnMessage : MonoBehaviour
    {
        void Plain() { Trace.Add("Adder", "Plain"); gameObject.AddComponent<TracedMessage>(); }
    }

    public class TracedMessage : MonoBehaviour
    {
        void Plain() { Trace.Add(GetType().Name, "Plain"); }
    }

    public class TracedMessageB : TracedMessage { }

    [TestFixture]
    public class InvokeTests : FrameScenario
    {
        [Test]
        public void InvokeCallsOnceWhenTheDelayHasPassed()
        {
            Pinger pinger = Made("Pinger").AddComponent<Pinger>();
            pinger.Invoke("Ping", 0.1f);
            Frames(1);
            Assert.AreEqual(0, pinger.pings);
            Frames(3);
            Assert.AreEqual(1, pinger.pings);
            Assert.AreEqual("Pinger Ping 2", Trace.Joined());
        }

        [Test]
        public void InvokeRepeatingCallsEveryInterval()
        {
            Pinger pinger = Made("Pinger").AddComponent<Pinger>();
            // Due after the first fixed step of each frame, then every 1/16 s: once per frame.
            pinger.InvokeRepeating("Ping", 0.01f, FrameSeconds);
            Frames(4);
            Assert.AreEqual(4, pinger.pings);
            pinger.CancelInvoke();
            Frames(2);
            Assert.AreEqual(4, pinger.pings);
        }

        [TestCase(-1.0f)]
        [TestCase(0.000005f)]
        [TestCase(0.000001f)]
        public void ARepeatRateNotAbove0_00001IsRefused(float rate)
        {
            Pinger pinger = Made("Pinger").AddComponent<Pinger>();
            OrvelException thrown = Assert.Throws<OrvelException>(() => pinger.InvokeRepeating("Ping", 0.0f, rate));
            Assert.AreEqual("Invoke repeat rate has to be larger than 0.00001F)", thrown.Message);
            Frames(1);
            Assert.AreEqual(0, pinger.pings);
        }

        [Test]
        public void CancelInvokeRemovesExactNamesOnly()
        {
            Pinger pinger = Made("Pinger").AddComponent<Pinger>();
            pinger.Invoke("Ping", 0.0f);
            pinger.Invoke("Pong", 0.0f);
            pinger.CancelInvoke("ping");
            pinger.CancelInvoke("Pong");
            pinger.CancelInvoke("NeverInvoked");
            Frames(1);
            Assert.AreEqual(1, pinger.pings);
            Assert.AreEqual(0, pinger.pongs);
        }

        [Test]
        public void InvokesSurviveDisablingAndMissingMethodsAreSilent()
        {
            using (LogRecorder log = new LogRecorder())
            {
                Pinger pinger = Made("Pinger").AddComponent<Pinger>();
                pinger.Invoke("Ping", 0.0f);
                pinger.Invoke("NoSuchMethod", 0.0f);
                pinger.enabled = false;
                Frames(1);
                Assert.AreEqual(1, pinger.pings);
                Assert.AreEqual(0, log.Entries.Count);
            }
        }
    }

    [TestFixture]
    public class SendMessageTests : FrameScenario
    {
        [Test]
        public void ArgumentsConvertBetweenIntFloatAndDouble()
        {
            GameObject target = Made("Target");
            Receiver receiver = target.AddComponent<Receiver>();
            target.SendMessage("TakeFloat", 3);
            target.SendMessage("TakeInt", 2.75f);
            target.SendMessage("TakeInt", -2.75);
            target.SendMessage("TakeDouble", 4);
            target.SendMessage("TakeString", "text");
            target.SendMessage("TakeObject", 5);
            target.SendMessage("Plain", 9);
            Assert.AreEqual("float:3;int:2;int:-2;double:4;string:text;object:5;plain;", receiver.got);
        }

        [TestCase(double.NaN)]
        [TestCase(double.PositiveInfinity)]
        [TestCase(3.0e10)]
        public void ValuesWithoutAnIntFormGoThroughReflectionAndItsErrorIsLogged(double value)
        {
            using (LogRecorder log = new LogRecorder())
            {
                GameObject target = Made("Target");
                Receiver receiver = target.AddComponent<Receiver>();
                target.SendMessage("TakeInt", value);
                Assert.AreEqual("", receiver.got);
                Assert.AreEqual(1, log.Entries.FindAll(e => e.type == LogType.Exception).Count);
            }
        }

        [Test]
        public void AMismatchGoesThroughReflectionAndTheBindersErrorIsLogged()
        {
            using (LogRecorder log = new LogRecorder())
            {
                GameObject target = Made("Target");
                Receiver receiver = target.AddComponent<Receiver>();
                target.SendMessage("TakeInt", "seven");
                Assert.AreEqual("", receiver.got);
                LogRecorder.Entry entry = log.Entries.Find(e => e.type == LogType.Exception);
                StringAssert.Contains("Exception", entry.condition);
            }
        }

        [Test]
        public void AWrongArgumentCountIsTheTwoLineError()
        {
            using (LogRecorder log = new LogRecorder())
            {
                GameObject target = Made("Target");
                Receiver receiver = target.AddComponent<Receiver>();
                target.SendMessage("TakeTwo", 1);
                target.SendMessage("TakeInt");
                Assert.AreEqual("", receiver.got);
                Assert.IsTrue(log.Has("Failed to call function TakeTwo of class Receiver\nCalling function TakeTwo with 1 parameter but the function requires 2.", LogType.Error));
                Assert.IsTrue(log.Has("Failed to call function TakeInt of class Receiver\nCalling function TakeInt with no parameters but the function requires 1.", LogType.Error));
            }
        }

        [Test]
        public void AMethodReturningAnEnumeratorStartsACoroutine()
        {
            GameObject target = Made("Target");
            Receiver receiver = target.AddComponent<Receiver>();
            target.SendMessage("Routine");
            Assert.AreEqual("routine0;", receiver.got);
            Frames(1);
            Assert.AreEqual("routine0;routine1;", receiver.got);
        }

        [Test]
        public void InactiveObjectsGetNothingDisabledScriptsDo()
        {
            GameObject target = Made("Target");
            Receiver receiver = target.AddComponent<Receiver>();
            receiver.enabled = false;
            target.SendMessage("Plain");
            Assert.AreEqual("plain;", receiver.got);
            target.SetActive(false);
            target.SendMessage("Plain");
            receiver.SendMessage("Plain");
            Assert.AreEqual("plain;", receiver.got);
        }

        [Test]
        public void DeliveryStopsWhenAReceiverDestroysTheObject()
        {
            GameObject target = new GameObject("Target");
            target.AddComponent<DestroysOnMessage>();
            target.AddComponent<TracedMessage>();
            target.SendMessage("Plain");
            Assert.IsTrue(target == null);
            Assert.AreEqual("Destroyer Plain 0", Trace.Joined());
        }

        [Test]
        public void AReceiverAddedDuringDeliveryIsNotCalledAndARemovedOneIsSkipped()
        {
            GameObject target = Made("Target");
            target.AddComponent<AddsOnMessage>();
            target.SendMessage("Plain");
            Assert.AreEqual("Adder Plain 0", Trace.Joined());
            Trace.Lines.Clear();
            target.SendMessage("Plain");
            Assert.AreEqual("Adder Plain 0, TracedMessage Plain 0", Trace.Joined());
        }

        [Test]
        public void BroadcastReachesDescendantsAndUpwardsReachesAncestors()
        {
            GameObject root = Made("Root");
            GameObject child = new GameObject("Child");
            GameObject grandchild = new GameObject("Grandchild");
            child.transform.parent = root.transform;
            grandchild.transform.parent = child.transform;
            root.AddComponent<TracedMessage>();
            child.AddComponent<TracedMessageB>();
            grandchild.AddComponent<TracedMessage>();

            root.BroadcastMessage("Plain");
            AssertTrace("TracedMessage Plain 0", "TracedMessageB Plain 0", "TracedMessage Plain 0");
            Trace.Lines.Clear();
            child.SendMessageUpwards("Plain");
            AssertTrace("TracedMessageB Plain 0", "TracedMessage Plain 0");
            Trace.Lines.Clear();
            child.GetComponent<TracedMessageB>().BroadcastMessage("Plain");
            AssertTrace("TracedMessageB Plain 0", "TracedMessage Plain 0");
            Trace.Lines.Clear();
            root.SendMessage("NoSuchMethod");
            AssertTrace();
        }
    }
}

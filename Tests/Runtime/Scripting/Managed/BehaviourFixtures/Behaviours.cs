// Script classes for the script-component tests: binding problems, argument conversions and
// coroutines driven from native code.
using System;
using System.Collections;

namespace BehaviourFixtures
{
    using OrvelEngine;

    public abstract class AbstractScript : MonoBehaviour {}
    public class NotAScript {}

    // Records what it received in `got`.
    public class Receiver : MonoBehaviour
    {
        public string got = "";
        void TakeInt(int value) { got += "int:" + value + ";"; }
        void TakeFloat(float value) { got += "float:" + value.ToString(System.Globalization.CultureInfo.InvariantCulture) + ";"; }
        void TakeDouble(double value) { got += "double:" + value.ToString(System.Globalization.CultureInfo.InvariantCulture) + ";"; }
        void TakeString(string value) { got += "string:" + value + ";"; }
        void TakeBehaviour(MonoBehaviour value) { got += "behaviour;"; }
        void TakeTwo(int a, int b) { got += "two;"; }
        void OnApplicationPause(bool paused) { got += "pause:" + paused + ";"; }
        void OnLevelWasLoaded(int level) { got += "level:" + level + ";"; }

        public IEnumerator YieldNullTwice()
        {
            got += "step0;";
            yield return null;
            got += "step1;";
            yield return null;
            got += "step2;";
        }

        public IEnumerator Finishes()
        {
            got += "finished;";
            yield break;
        }
    }

    // Count their Update calls; the second's Update returns a value.
    public class Counting : MonoBehaviour
    {
        public int updates;
        void Update() { ++updates; }
    }
    public class CountingWithResult : MonoBehaviour
    {
        public int updates;
        int Update() { return ++updates; }
    }

    // Script objects that wake without a game object, recording their wake order.
    public class Woken : ScriptableObject
    {
        public static string order = "";
        void Awake() { order += GetType().Name + ";"; }
    }
    public class WokenEarly : Woken {}
    public class WokenMiddle : Woken {}
    public class WokenLate : Woken {}
}

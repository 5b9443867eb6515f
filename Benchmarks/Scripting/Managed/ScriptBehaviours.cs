// Scripts of the script-component benchmarks: a per-frame counter, a coroutine that yields null
// for ever, and a receiver of a one-int message with its direct-call baseline.
using System.Collections;
using OrvelEngine;

namespace EngineBenchmarks
{
    public class Counter : MonoBehaviour
    {
        public int count;
        void Update() { ++count; }
    }

    public class Yielder : MonoBehaviour
    {
        public int resumes;
        public IEnumerator Loop()
        {
            while (true)
            {
                yield return null;
                ++resumes;
            }
        }
    }

    public class Receiver : MonoBehaviour
    {
        public int sum;
        public void Take(int value) { sum += value; }

        public static int CallDirectly(Receiver receiver, int count)
        {
            for (int i = 0; i < count; ++i)
                receiver.Take(i);
            return receiver.sum;
        }
    }
}

using OrvelEngine;

namespace EngineBenchmarks
{
    // A script filter that hands every block back as it came: the cost of the crossing alone.
    public class PassThroughFilter : MonoBehaviour
    {
        public int blocks;
        void OnAudioFilterRead(float[] data, int channels) { ++blocks; }
    }
}

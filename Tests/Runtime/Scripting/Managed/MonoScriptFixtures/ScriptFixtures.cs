// Script classes for the script-asset tests: one class per message-method case.
using System.Collections;

// Engine classes that message parameters name, beside the fixture engine API: the engine maps
// classes of this namespace to engine classes by name.
namespace OrvelEngine
{
    public class Collider : Component {}
    public class BoxCollider : Collider {}
    public class RenderTexture : Object {}
    public class Collision {}
}

namespace ScriptFixtures
{
    using OrvelEngine;

    public class PlainBehaviour : MonoBehaviour
    {
        void Update() {}
        void Awake() {}
        void OnGUI() {}
    }

    public class UpdateWithParameter : MonoBehaviour
    {
        void Update(int frame) {}
    }

    public class CoroutineStart : MonoBehaviour
    {
        IEnumerator Start() { yield return null; }
    }

    public class CoroutineAwake : MonoBehaviour
    {
        IEnumerator Awake() { yield return null; }
    }

    public class BaseWithUpdate : MonoBehaviour
    {
        protected void Update() {}
        protected void LateUpdate() {}
    }

    public class DerivedWithUpdate : BaseWithUpdate
    {
        new void Update() {}
    }

    public class TriggerAsComponent : MonoBehaviour
    {
        void OnTriggerEnter(Component other) {}
    }

    public class TriggerAsBoxCollider : MonoBehaviour
    {
        void OnTriggerEnter(BoxCollider other) {}
    }

    public class CollisionAsObject : MonoBehaviour
    {
        void OnCollisionEnter(object collision) {}
    }

    public class CollisionAsInt : MonoBehaviour
    {
        void OnCollisionEnter(int collision) {}
    }

    public class GoodMessages : MonoBehaviour
    {
        void OnApplicationPause(bool paused) {}
        void OnLevelWasLoaded(int level) {}
        void OnBecameVisible() {}
        void OnControllerColliderHit(NotAScript hit) {}
    }

    public class BadMessages : MonoBehaviour
    {
        void OnApplicationFocus(int focused) {}
        void OnApplicationQuit(bool quitting) {}
        void OnLevelWasLoaded(int level, int extra) {}
    }

    public class ImageFilterWithOneParameter : MonoBehaviour
    {
        void OnRenderImage(RenderTexture source) {}
    }

    public class ImageFilter : MonoBehaviour
    {
        void OnRenderImage(object source, object destination) {}
    }

    public class ImageFilterOfInts : MonoBehaviour
    {
        void OnRenderImage(int source, int destination) {}
    }

    public class AudioFilters : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels) {}
    }

    public class WrongAudioFilter : MonoBehaviour
    {
        void OnAudioFilterRead(double[] data, int channels) {}
    }

    public class AudioFilterOfObjects : MonoBehaviour
    {
        void OnAudioFilterRead(object data, object channels) {}
    }

    public class AudioFilterWithOneParameter : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data) {}
    }

    public class Settings : ScriptableObject
    {
        void OnEnable() {}
    }

    public abstract class AbstractBehaviour : MonoBehaviour {}

    public class GenericBehaviour<T> : MonoBehaviour {}

    public class NotAScript
    {
        void Update() {}
    }
}

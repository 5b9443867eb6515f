using System.Collections;
using System.Runtime.CompilerServices;

namespace OrvelEngine
{
    // The base of behaviour scripts. Its instance is the script component's managed object: the
    // engine creates it when the component is added or loaded, so the constructor does nothing.
    // Invokes and coroutines are queued on the engine's delayed calls: invokes run after a fixed
    // step, after Update and after LateUpdate; coroutines resume as their yielded value says.
    public partial class MonoBehaviour : Behaviour
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern MonoBehaviour();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_CancelInvokeAll();

        // Calls the parameterless method after `time` seconds.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Invoke(string methodName, float time);

        // After `time` seconds, then every `repeatRate` seconds; a rate of 0 calls once.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void InvokeRepeating(string methodName, float time, float repeatRate);

        // Removes the queued invokes of exactly this method name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CancelInvoke(string methodName);

        public void CancelInvoke()
        {
            Internal_CancelInvokeAll();
        }

        // Calls the named method with the value and runs the enumerator it returns.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Coroutine StartCoroutine(string methodName, object value);

        public Coroutine StartCoroutine(IEnumerator routine)
        {
            return StartCoroutine_Auto(routine);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Coroutine StartCoroutine_Auto(IEnumerator routine);

        public Coroutine StartCoroutine(string methodName)
        {
            return StartCoroutine(methodName, null);
        }

        // Stops the coroutines started by this method name that wait in the delayed calls.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StopCoroutine(string methodName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StopAllCoroutines();
    }
}

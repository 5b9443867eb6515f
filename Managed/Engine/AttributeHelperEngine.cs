using System;
using System.Collections.Generic;
using System.Reflection;

namespace OrvelEngine
{
    // The component types a script class needs on its game object; the engine adds the missing
    // ones when the script is added.
    [AttributeUsage(AttributeTargets.Class, AllowMultiple = true)]
    public sealed class RequiredComponentsAttribute : Attribute
    {
        public Type m_Type0;
        public Type m_Type1;
        public Type m_Type2;

        public RequiredComponentsAttribute(Type requiredComponent)
        {
            m_Type0 = requiredComponent;
        }

        public RequiredComponentsAttribute(Type requiredComponent, Type requiredComponent2)
        {
            m_Type0 = requiredComponent;
            m_Type1 = requiredComponent2;
        }

        public RequiredComponentsAttribute(Type requiredComponent, Type requiredComponent2, Type requiredComponent3)
        {
            m_Type0 = requiredComponent;
            m_Type1 = requiredComponent2;
            m_Type2 = requiredComponent3;
        }
    }

    // Marks a script class as an editor script (never attached in the player).
    [AttributeUsage(AttributeTargets.Class)]
    public sealed class EditorScriptAttribute : Attribute
    {
    }

    // Questions the engine asks about script classes, called by name.
    internal static class AttributeHelperEngine
    {
        // The component types the class and its bases (below MonoBehaviour) require, the derived
        // class's first; null when none.
        public static Type[] GetRequiredComponents(Type klass)
        {
            List<Type> list = null;
            while (klass != null && klass != typeof(MonoBehaviour))
            {
                object[] attributes = klass.GetCustomAttributes(typeof(RequiredComponentsAttribute), false);
                Type baseType = klass.BaseType;
                foreach (RequiredComponentsAttribute attribute in attributes)
                {
                    if (list == null && attributes.Length == 1 && baseType == typeof(MonoBehaviour))
                        return new Type[] { attribute.m_Type0, attribute.m_Type1, attribute.m_Type2 };
                    if (list == null)
                        list = new List<Type>();
                    if (attribute.m_Type0 != null)
                        list.Add(attribute.m_Type0);
                    if (attribute.m_Type1 != null)
                        list.Add(attribute.m_Type1);
                    if (attribute.m_Type2 != null)
                        list.Add(attribute.m_Type2);
                }
                klass = baseType;
            }
            return list == null ? null : list.ToArray();
        }

        public static bool CheckIsEditorScript(Type klass)
        {
            while (klass != null && klass != typeof(MonoBehaviour))
            {
                if (klass.GetCustomAttributes(typeof(EditorScriptAttribute), false).Length > 0)
                    return true;
                klass = klass.BaseType;
            }
            return false;
        }
    }

    // Calls by reflection, for arguments the engine cannot pass directly; called by name. The
    // per-frame calls of scripts live in the same class (PerFrameCalls.cs): a log's trace shows
    // nothing of this class's frames.
    internal static partial class SetupCoroutine
    {
        public static object InvokeMember(object behaviour, string name, object variable)
        {
            object[] arguments = null;
            if (variable != null)
                arguments = new object[] { variable };
            return behaviour.GetType().InvokeMember(name, (BindingFlags)0x134, null, behaviour, arguments, null, null, null);
        }

        public static object InvokeStatic(Type klass, string name, object variable)
        {
            object[] arguments = null;
            if (variable != null)
                arguments = new object[] { variable };
            return klass.InvokeMember(name, (BindingFlags)0x138, null, null, arguments, null, null, null);
        }
    }
}

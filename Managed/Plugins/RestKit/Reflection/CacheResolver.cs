using System;
using System.Reflection;

namespace Kelvane.Reflection
{
    public delegate object GetDelegate(object source);
    public delegate void SetDelegate(object target, object value);
    public delegate object ConstructorDelegate();

    // The member maps of every class the reflective codec has met: for each class, its readable
    // and writable members by name, built once by the map loader and then shared by every thread.
    public sealed class CacheResolver
    {
        public delegate void MapLoader(Type type, SafeDictionary<string, MemberMap> memberMaps);

        // One field or property of a class, with how to read and write it on an instance.
        public sealed class MemberMap
        {
            public readonly MemberInfo MemberInfo;
            public readonly Type Type;
            public readonly GetDelegate Getter;   // null: the member cannot be read
            public readonly SetDelegate Setter;   // null: the member cannot be written

            public MemberMap(PropertyInfo property)
            {
                MemberInfo = property;
                Type = property.PropertyType;
                MethodInfo read = property.GetGetMethod(true);
                if (read != null)
                    Getter = source => read.Invoke(source, null);
                MethodInfo write = property.GetSetMethod(true);
                if (write != null)
                    Setter = (target, value) => write.Invoke(target, new[] { value });
            }

            public MemberMap(FieldInfo field)
            {
                MemberInfo = field;
                Type = field.FieldType;
                Getter = source => field.GetValue(source);
                if (!field.IsInitOnly && !field.IsLiteral)
                    Setter = (target, value) => field.SetValue(target, value);
            }
        }

        // Constructors by class; kept for callers that make instances (none in the kit).
        public static readonly SafeDictionary<Type, ConstructorDelegate> ConstructorCache =
            new SafeDictionary<Type, ConstructorDelegate>();

        readonly MapLoader m_Loader;
        readonly SafeDictionary<Type, SafeDictionary<string, MemberMap>> m_MemberMapsCache =
            new SafeDictionary<Type, SafeDictionary<string, MemberMap>>();
        // Serialises the building of maps so that each class's maps are built exactly once, also
        // when many threads meet a new class at the same moment; reads of built maps never wait.
        readonly object m_BuildLock = new object();
        int m_BuildCount;

        public CacheResolver(MapLoader loader)
        {
            m_Loader = loader;
        }

        // How many classes have had their maps built (each class counts once).
        public int buildCount
        {
            get { return m_BuildCount; }
        }

        public SafeDictionary<string, MemberMap> loadMaps(Type type)
        {
            if (type == null || type == typeof(object))
                return null;
            SafeDictionary<string, MemberMap> maps;
            if (m_MemberMapsCache.TryGetValue(type, out maps))
                return maps;
            lock (m_BuildLock)
            {
                if (m_MemberMapsCache.TryGetValue(type, out maps))
                    return maps;
                maps = new SafeDictionary<string, MemberMap>();
                m_Loader(type, maps);
                ++m_BuildCount;
                return m_MemberMapsCache.GetOrAdd(type, maps);
            }
        }
    }
}

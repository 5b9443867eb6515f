// Converts between live objects and JSON text by reflection: any object graph is written as JSON
// (public readable properties, then public fields, lists, arrays, string-keyed dictionaries,
// numbers, strings, enumerations as numbers), JSON is read into JsonData trees or into instances
// of a given type. Type metadata is cached process-wide; each cache has its own lock.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Reflection;

namespace JsonMapping
{
    public delegate void ExportHandler(object value, JsonWriter writer);
    public delegate object ImportHandler(object input);
    public delegate IJsonWrapper JsonWrapperFactory();
    public delegate void ExporterFunc<T>(T value, JsonWriter writer);
    public delegate TValue ImporterFunc<TJson, TValue>(TJson input);

    struct ArrayMetadata
    {
        Type m_ElementType;
        public bool IsArray;
        public bool IsList;

        public Type ElementType
        {
            get { return m_ElementType ?? typeof(JsonData); }
            set { m_ElementType = value; }
        }
    }

    struct ObjectMetadata
    {
        Type m_ElementType;
        public bool IsDictionary;
        public Dictionary<string, PropertyMetadata> Properties;

        public Type ElementType
        {
            get { return m_ElementType ?? typeof(JsonData); }
            set { m_ElementType = value; }
        }
    }

    struct PropertyMetadata
    {
        public MemberInfo Info;
        public bool IsField;
        public Type Type;
    }

    public static class JsonObjectMapper
    {
        // Deepest nesting written or read; deeper graphs fail with a JsonError.
        public const int MaxNestingDepth = 100;

        static readonly object s_ArrayMetadataLock = new object();
        static readonly object s_ConversionOperatorsLock = new object();
        static readonly object s_ObjectMetadataLock = new object();
        static readonly object s_TypePropertiesLock = new object();
        static readonly object s_StaticWriterLock = new object();

        static readonly Dictionary<Type, ArrayMetadata> s_ArrayMetadata = new Dictionary<Type, ArrayMetadata>();
        static readonly Dictionary<Type, Dictionary<Type, MethodInfo>> s_ConversionOperators =
            new Dictionary<Type, Dictionary<Type, MethodInfo>>();
        static readonly Dictionary<Type, ObjectMetadata> s_ObjectMetadata = new Dictionary<Type, ObjectMetadata>();
        static readonly Dictionary<Type, List<PropertyMetadata>> s_TypeProperties =
            new Dictionary<Type, List<PropertyMetadata>>();

        static readonly JsonWriter s_StaticWriter = new JsonWriter();
        static readonly IFormatProvider s_DateTimeFormat = DateTimeFormatInfo.InvariantInfo;

        static readonly Dictionary<Type, ExportHandler> s_BaseExporters = new Dictionary<Type, ExportHandler>();
        static readonly Dictionary<Type, ExportHandler> s_CustomExporters = new Dictionary<Type, ExportHandler>();
        static readonly Dictionary<Type, Dictionary<Type, ImportHandler>> s_BaseImporters =
            new Dictionary<Type, Dictionary<Type, ImportHandler>>();
        static readonly Dictionary<Type, Dictionary<Type, ImportHandler>> s_CustomImporters =
            new Dictionary<Type, Dictionary<Type, ImportHandler>>();

        static JsonObjectMapper()
        {
            RegisterBaseExporters();
            RegisterBaseImporters();
        }

        // ---- Public operations ---------------------------------------------------------------

        public static string ToJson(object value)
        {
            lock (s_StaticWriterLock)
            {
                s_StaticWriter.Reset();
                WriteValue(value, s_StaticWriter, true, 0);
                return s_StaticWriter.ToString();
            }
        }

        public static void ToJson(object value, JsonWriter writer) { WriteValue(value, writer, false, 0); }

        public static JsonData ToObject(string json)
        {
            return (JsonData)ReadValue(() => new JsonData(), new JsonTokenReader(json), 0);
        }

        public static JsonData ToObject(TextReader reader)
        {
            return (JsonData)ReadValue(() => new JsonData(), new JsonTokenReader(reader), 0);
        }

        public static JsonData ToObject(JsonTokenReader reader)
        {
            return (JsonData)ReadValue(() => new JsonData(), reader, 0);
        }

        public static T ToObject<T>(string json) { return (T)ReadValue(typeof(T), new JsonTokenReader(json), 0); }

        public static object ToObject(string json, Type type) { return ReadValue(type, new JsonTokenReader(json), 0); }

        public static IJsonWrapper ToWrapper(JsonWrapperFactory factory, string json)
        {
            return ReadValue(factory, new JsonTokenReader(json), 0);
        }

        public static void RegisterExporter<T>(ExporterFunc<T> exporter)
        {
            ExportHandler handler = (value, writer) => exporter((T)value, writer);
            lock (s_CustomExporters)
                s_CustomExporters[typeof(T)] = handler;
        }

        public static void RegisterImporter<TJson, TValue>(ImporterFunc<TJson, TValue> importer)
        {
            ImportHandler handler = input => importer((TJson)input);
            lock (s_CustomImporters)
                RegisterImporter(s_CustomImporters, typeof(TJson), typeof(TValue), handler);
        }

        public static void UnregisterExporters()
        {
            lock (s_CustomExporters)
                s_CustomExporters.Clear();
        }

        public static void UnregisterImporters()
        {
            lock (s_CustomImporters)
                s_CustomImporters.Clear();
        }

        // ---- Writing -------------------------------------------------------------------------

        static void WriteValue(object value, JsonWriter writer, bool privateWriter, int depth)
        {
            if (depth > MaxNestingDepth)
                throw new JsonError(string.Format(JsonTexts.MapperTooDeep, value == null ? "null" : value.GetType().ToString()));
            if (value == null)
            {
                writer.Write((string)null);
                return;
            }

            // A JsonData inside a graph goes through the writer's own calls (its checking off), so
            // separators come right whatever surrounds it.
            IJsonWrapper wrapper = value as IJsonWrapper;
            if (wrapper != null)
            {
                JsonData data = wrapper as JsonData;
                if (data != null)
                    data.WriteTo(writer, depth);
                else
                    wrapper.ToJson(writer);
                return;
            }

            if (value is string) { writer.Write((string)value); return; }
            if (value is double) { writer.Write((double)value); return; }
            if (value is int) { writer.Write((int)value); return; }
            if (value is bool) { writer.Write((bool)value); return; }
            if (value is long) { writer.Write((long)value); return; }

            if (value is Array || value is IList)
            {
                writer.WriteArrayStart();
                foreach (object element in (IEnumerable)value)
                    WriteValue(element, writer, privateWriter, depth + 1);
                writer.WriteArrayEnd();
                return;
            }

            IDictionary dictionary = value as IDictionary;
            if (dictionary != null)
            {
                writer.WriteObjectStart();
                foreach (DictionaryEntry entry in dictionary)
                {
                    string key = entry.Key as string;
                    if (key == null)
                        throw new JsonError(string.Format(JsonTexts.MapperKeyNotString, entry.Key.GetType()));
                    writer.WritePropertyName(key);
                    WriteValue(entry.Value, writer, privateWriter, depth + 1);
                }
                writer.WriteObjectEnd();
                return;
            }

            Type type = value.GetType();
            ExportHandler exporter;
            bool custom;
            lock (s_CustomExporters)
                custom = s_CustomExporters.TryGetValue(type, out exporter);
            if (custom || s_BaseExporters.TryGetValue(type, out exporter))
            {
                exporter(value, writer);
                return;
            }

            if (value is Enum)
            {
                Type underlying = Enum.GetUnderlyingType(type);
                if (underlying == typeof(long))
                    writer.Write(unchecked((ulong)Convert.ToInt64(value)));
                else if (underlying == typeof(uint) || underlying == typeof(ulong))
                    writer.Write(Convert.ToUInt64(value));
                else
                    writer.Write(Convert.ToInt32(value));
                return;
            }

            writer.WriteObjectStart();
            foreach (PropertyMetadata property in GetTypeProperties(type))
            {
                if (property.IsField)
                {
                    writer.WritePropertyName(property.Info.Name);
                    WriteValue(((FieldInfo)property.Info).GetValue(value), writer, privateWriter, depth + 1);
                }
                else
                {
                    PropertyInfo info = (PropertyInfo)property.Info;
                    if (info.GetGetMethod() == null)
                        continue;
                    writer.WritePropertyName(info.Name);
                    WriteValue(info.GetValue(value, null), writer, privateWriter, depth + 1);
                }
            }
            writer.WriteObjectEnd();
        }

        // Public instance properties (indexers left out) in reflection order, then public fields.
        static List<PropertyMetadata> GetTypeProperties(Type type)
        {
            return Cached(s_TypeProperties, s_TypePropertiesLock, type, BuildTypeProperties);
        }

        static List<PropertyMetadata> BuildTypeProperties(Type type)
        {
            var properties = new List<PropertyMetadata>();
            foreach (PropertyInfo info in type.GetProperties(BindingFlags.Public | BindingFlags.Instance))
            {
                if (info.GetIndexParameters().Length > 0)
                    continue;
                properties.Add(new PropertyMetadata { Info = info, IsField = false, Type = info.PropertyType });
            }
            foreach (FieldInfo info in type.GetFields(BindingFlags.Public | BindingFlags.Instance))
                properties.Add(new PropertyMetadata { Info = info, IsField = true, Type = info.FieldType });
            return properties;
        }

        // ---- Reading into wrappers -----------------------------------------------------------

        static bool ReadOrEnd(JsonTokenReader reader, int depth)
        {
            if (reader.Read())
                return true;
            if (depth > 0)
                throw new JsonError(JsonTexts.PrematureEnd);
            return false;
        }

        static IJsonWrapper ReadValue(JsonWrapperFactory factory, JsonTokenReader reader, int depth)
        {
            if (!ReadOrEnd(reader, depth))
                return null;
            if (reader.Token == JsonTokenKind.ArrayEnd || reader.Token == JsonTokenKind.Null)
                return null;
            if (depth > MaxNestingDepth)
                throw new JsonError(string.Format(JsonTexts.MapperTooDeepReading, typeof(JsonData)));

            IJsonWrapper instance = factory();
            switch (reader.Token)
            {
                case JsonTokenKind.String: instance.SetString((string)reader.Value); return instance;
                case JsonTokenKind.Double: instance.SetDouble((double)reader.Value); return instance;
                case JsonTokenKind.Int: instance.SetInt((int)reader.Value); return instance;
                case JsonTokenKind.Long: instance.SetLong((long)reader.Value); return instance;
                case JsonTokenKind.Boolean: instance.SetBoolean((bool)reader.Value); return instance;
                case JsonTokenKind.ArrayStart:
                    instance.SetKind(JsonValueKind.Array);
                    while (true)
                    {
                        IJsonWrapper item = ReadValue(factory, reader, depth + 1);
                        if (reader.Token == JsonTokenKind.ArrayEnd)
                            break;
                        ((IList)instance).Add(item);
                    }
                    return instance;
                case JsonTokenKind.ObjectStart:
                    instance.SetKind(JsonValueKind.Object);
                    while (true)
                    {
                        ReadOrEnd(reader, depth + 1);
                        if (reader.Token == JsonTokenKind.ObjectEnd)
                            break;
                        string name = (string)reader.Value;
                        ((IDictionary)instance)[name] = ReadValue(factory, reader, depth + 1);
                    }
                    return instance;
            }
            return instance;
        }

        // ---- Typed reading -------------------------------------------------------------------

        static object ReadValue(Type targetType, JsonTokenReader reader, int depth)
        {
            if (!ReadOrEnd(reader, depth))
                return null;
            if (reader.Token == JsonTokenKind.ArrayEnd)
                return null;
            Type valueType = Nullable.GetUnderlyingType(targetType) ?? targetType;
            if (reader.Token == JsonTokenKind.Null)
            {
                if (!targetType.IsClass && !targetType.IsInterface && valueType == targetType)
                    throw new JsonError(string.Format(JsonTexts.MapperNullToValueType, targetType));
                return null;
            }
            if (depth > MaxNestingDepth)
                throw new JsonError(string.Format(JsonTexts.MapperTooDeepReading, targetType));

            switch (reader.Token)
            {
                case JsonTokenKind.Double:
                case JsonTokenKind.Int:
                case JsonTokenKind.Long:
                case JsonTokenKind.String:
                case JsonTokenKind.Boolean:
                    return ConvertScalar(reader.Value, valueType);
                case JsonTokenKind.ArrayStart:
                    return ReadArray(targetType, reader, depth);
                case JsonTokenKind.ObjectStart:
                    return ReadObject(valueType, reader, depth);
            }
            return null;
        }

        static object ConvertScalar(object value, Type targetType)
        {
            Type jsonType = value.GetType();
            if (targetType.IsAssignableFrom(jsonType))
                return value;
            ImportHandler importer;
            lock (s_CustomImporters)
                importer = FindImporter(s_CustomImporters, jsonType, targetType);
            importer = importer ?? FindImporter(s_BaseImporters, jsonType, targetType);
            if (importer != null)
                return importer(value);
            if (targetType.IsEnum)
                return Enum.ToObject(targetType, value);
            MethodInfo conversion = GetConversionOperator(targetType, jsonType);
            if (conversion != null)
                return conversion.Invoke(null, new object[] { value });
            throw new JsonError(string.Format(JsonTexts.MapperCantConvert, value, jsonType, targetType));
        }

        static ImportHandler FindImporter(Dictionary<Type, Dictionary<Type, ImportHandler>> table, Type jsonType,
            Type targetType)
        {
            Dictionary<Type, ImportHandler> row;
            ImportHandler handler;
            if (table.TryGetValue(jsonType, out row) && row.TryGetValue(targetType, out handler))
                return handler;
            return null;
        }

        static object ReadArray(Type targetType, JsonTokenReader reader, int depth)
        {
            ArrayMetadata metadata = GetArrayMetadata(targetType);
            if (!metadata.IsArray && !metadata.IsList)
                throw new JsonError(string.Format(JsonTexts.MapperNotArray, targetType));
            IList list;
            Type elementType;
            if (!metadata.IsArray)
            {
                list = (IList)Activator.CreateInstance(targetType);
                elementType = metadata.ElementType;
            }
            else
            {
                list = new ArrayList();
                elementType = targetType.GetElementType();
            }
            while (true)
            {
                object item = ReadValue(elementType, reader, depth + 1);
                if (reader.Token == JsonTokenKind.ArrayEnd)
                    break;
                list.Add(item);
            }
            if (!metadata.IsArray)
                return list;
            Array array = Array.CreateInstance(elementType, list.Count);
            for (int i = 0; i < list.Count; ++i)
                array.SetValue(list[i], i);
            return array;
        }

        static object ReadObject(Type targetType, JsonTokenReader reader, int depth)
        {
            ObjectMetadata metadata = GetObjectMetadata(targetType);
            object instance = Activator.CreateInstance(targetType);
            while (true)
            {
                ReadOrEnd(reader, depth + 1);
                if (reader.Token == JsonTokenKind.ObjectEnd)
                    break;
                string name = (string)reader.Value;
                PropertyMetadata property;
                if (metadata.Properties.TryGetValue(name, out property))
                {
                    if (property.IsField)
                    {
                        ((FieldInfo)property.Info).SetValue(instance, ReadValue(property.Type, reader, depth + 1));
                    }
                    else
                    {
                        PropertyInfo info = (PropertyInfo)property.Info;
                        object value = ReadValue(property.Type, reader, depth + 1);
                        if (info.CanWrite && info.GetSetMethod() != null)
                            info.SetValue(instance, value, null);
                    }
                }
                else
                {
                    if (!metadata.IsDictionary)
                        throw new JsonError(string.Format(JsonTexts.MapperNoProperty, targetType, name));
                    ((IDictionary)instance).Add(name, ReadValue(metadata.ElementType, reader, depth + 1));
                }
            }
            return instance;
        }

        // ---- Metadata caches -----------------------------------------------------------------
        // Built outside the lock; a store that finds another thread's entry keeps that one. Look-ups
        // take the lock as well: a map that another thread is storing into must not be read.

        static TValue Cached<TValue>(Dictionary<Type, TValue> cache, object cacheLock, Type type, Func<Type, TValue> build)
        {
            TValue value;
            lock (cacheLock)
                if (cache.TryGetValue(type, out value))
                    return value;
            value = build(type);
            lock (cacheLock)
            {
                TValue stored;
                if (cache.TryGetValue(type, out stored))
                    return stored;
                cache[type] = value;
            }
            return value;
        }

        static ArrayMetadata GetArrayMetadata(Type type)
        {
            return Cached(s_ArrayMetadata, s_ArrayMetadataLock, type, BuildArrayMetadata);
        }

        static ArrayMetadata BuildArrayMetadata(Type type)
        {
            var metadata = new ArrayMetadata();
            metadata.IsArray = type.IsArray;
            metadata.IsList = typeof(IList).IsAssignableFrom(type);
            foreach (PropertyInfo info in type.GetProperties())
            {
                if (info.Name != "Item")
                    continue;
                ParameterInfo[] parameters = info.GetIndexParameters();
                if (parameters.Length == 1 && parameters[0].ParameterType == typeof(int))
                    metadata.ElementType = info.PropertyType;
            }
            return metadata;
        }

        static ObjectMetadata GetObjectMetadata(Type type)
        {
            return Cached(s_ObjectMetadata, s_ObjectMetadataLock, type, BuildObjectMetadata);
        }

        static ObjectMetadata BuildObjectMetadata(Type type)
        {
            var metadata = new ObjectMetadata();
            metadata.IsDictionary = typeof(IDictionary).IsAssignableFrom(type);
            metadata.Properties = new Dictionary<string, PropertyMetadata>();
            foreach (PropertyInfo info in type.GetProperties(BindingFlags.Public | BindingFlags.Instance))
            {
                if (info.Name == "Item")
                {
                    ParameterInfo[] parameters = info.GetIndexParameters();
                    if (parameters.Length == 1 && parameters[0].ParameterType == typeof(string))
                        metadata.ElementType = info.PropertyType;
                    continue;
                }
                if (info.GetIndexParameters().Length > 0)
                    continue;
                metadata.Properties[info.Name] = new PropertyMetadata { Info = info, IsField = false, Type = info.PropertyType };
            }
            foreach (FieldInfo info in type.GetFields(BindingFlags.Public | BindingFlags.Instance))
                metadata.Properties[info.Name] = new PropertyMetadata { Info = info, IsField = true, Type = info.FieldType };
            return metadata;
        }

        // The target type's implicit conversion from the JSON value's type; a missing one is
        // remembered as absent.
        static MethodInfo GetConversionOperator(Type targetType, Type jsonType)
        {
            lock (s_ConversionOperatorsLock)
            {
                Dictionary<Type, MethodInfo> row;
                if (!s_ConversionOperators.TryGetValue(targetType, out row))
                {
                    row = new Dictionary<Type, MethodInfo>();
                    s_ConversionOperators[targetType] = row;
                }
                MethodInfo found;
                if (row.TryGetValue(jsonType, out found))
                    return found;
            }
            MethodInfo conversion = targetType.GetMethod("op_Implicit", new Type[] { jsonType });
            lock (s_ConversionOperatorsLock)
            {
                Dictionary<Type, MethodInfo> row = s_ConversionOperators[targetType];
                MethodInfo stored;
                if (row.TryGetValue(jsonType, out stored))
                    return stored;
                row[jsonType] = conversion;
            }
            return conversion;
        }

        // ---- Base exporters and importers ------------------------------------------------------

        static void RegisterBaseExporters()
        {
            s_BaseExporters[typeof(byte)] = (value, writer) => writer.Write(Convert.ToInt32((byte)value));
            s_BaseExporters[typeof(char)] = (value, writer) => writer.Write(Convert.ToString((char)value));
            s_BaseExporters[typeof(DateTime)] = (value, writer) => writer.Write(Convert.ToString((DateTime)value, s_DateTimeFormat));
            s_BaseExporters[typeof(decimal)] = (value, writer) => writer.Write((decimal)value);
            s_BaseExporters[typeof(sbyte)] = (value, writer) => writer.Write(Convert.ToInt32((sbyte)value));
            s_BaseExporters[typeof(short)] = (value, writer) => writer.Write(Convert.ToInt32((short)value));
            s_BaseExporters[typeof(ushort)] = (value, writer) => writer.Write(Convert.ToInt32((ushort)value));
            s_BaseExporters[typeof(uint)] = (value, writer) => writer.Write(Convert.ToUInt64((uint)value));
            s_BaseExporters[typeof(ulong)] = (value, writer) => writer.Write((ulong)value);
        }

        static void RegisterBaseImporters()
        {
            var table = s_BaseImporters;
            RegisterImporter(table, typeof(int), typeof(byte), input => Convert.ToByte((int)input));
            RegisterImporter(table, typeof(int), typeof(ulong), input => Convert.ToUInt64((int)input));
            RegisterImporter(table, typeof(int), typeof(sbyte), input => Convert.ToSByte((int)input));
            RegisterImporter(table, typeof(int), typeof(short), input => Convert.ToInt16((int)input));
            RegisterImporter(table, typeof(int), typeof(ushort), input => Convert.ToUInt16((int)input));
            RegisterImporter(table, typeof(int), typeof(uint), input => Convert.ToUInt32((int)input));
            RegisterImporter(table, typeof(int), typeof(float), input => (float)(int)input);
            RegisterImporter(table, typeof(int), typeof(double), input => (double)(int)input);
            RegisterImporter(table, typeof(double), typeof(decimal), input => Convert.ToDecimal((double)input));
            RegisterImporter(table, typeof(long), typeof(uint), input => Convert.ToUInt32((long)input));
            RegisterImporter(table, typeof(string), typeof(char), input => Convert.ToChar((string)input));
            RegisterImporter(table, typeof(string), typeof(DateTime), input => Convert.ToDateTime((string)input, s_DateTimeFormat));
        }

        static void RegisterImporter(Dictionary<Type, Dictionary<Type, ImportHandler>> table, Type jsonType,
            Type valueType, ImportHandler importer)
        {
            Dictionary<Type, ImportHandler> row;
            if (!table.TryGetValue(jsonType, out row))
            {
                row = new Dictionary<Type, ImportHandler>();
                table[jsonType] = row;
            }
            row[valueType] = importer;
        }
    }
}

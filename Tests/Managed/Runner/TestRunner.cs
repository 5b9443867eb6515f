using System;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using System.Threading;
using NUnit.Framework;

namespace OrvelTestRunner
{
    // Runs the NUnit fixtures of one test assembly inside the engine's managed runtime, so that
    // the engine's internal calls are live while the tests run. Fixtures are found by their
    // attributes; each fixture gets one instance, its fixture set-up and tear-down around all its
    // tests and its set-up and tear-down around each test. [TestCase] rows run as separate
    // tests; [ExpectedException], [Ignore], Assert.Pass and Assert.Ignore behave as in NUnit.
    // [TestCaseSource] rows (object arrays from a static field, property or method) run as
    // separate tests too; a source that cannot be read, or gives no row, is one failing test.
    public static class Runner
    {
        static int s_Passed;
        static int s_Failed;
        static int s_Ignored;

        public static int Run(Assembly assembly, string filter)
        {
            Thread.CurrentThread.CurrentCulture = CultureInfo.InvariantCulture;
            Thread.CurrentThread.CurrentUICulture = CultureInfo.InvariantCulture;
            s_Passed = s_Failed = s_Ignored = 0;

            Type[] types;
            try
            {
                types = assembly.GetTypes();
            }
            catch (ReflectionTypeLoadException e)
            {
                foreach (Exception loader in e.LoaderExceptions)
                    Console.WriteLine("FAIL loading types: " + loader);
                Console.WriteLine("0 passed, 1 failed");
                return 1;
            }
            Array.Sort(types, (a, b) => string.CompareOrdinal(a.FullName, b.FullName));

            foreach (Type type in types)
            {
                if (type.IsAbstract || !type.IsDefined(typeof(TestFixtureAttribute), true))
                    continue;
                RunFixture(type, filter);
            }

            if (s_Passed + s_Failed == 0)
            {
                Console.WriteLine("FAIL no tests found in " + assembly.GetName().Name);
                s_Failed = 1;
            }
            if (s_Ignored > 0)
                Console.WriteLine(s_Ignored + " ignored");
            Console.WriteLine(s_Passed + " passed, " + s_Failed + " failed");
            return s_Failed;
        }

        struct TestItem
        {
            public MethodInfo method;
            public object[] arguments;
            public string name;
            public object expectedResult;
            public bool hasExpectedResult;
            public Type expectedException;
            public string expectedExceptionName;
            public string expectedMessage;
            public string ignoreReason;
        }

        // Set-ups run from the base class down, tear-downs from the derived class up (a base class's
        // tokens belong to its own assembly when it lives in another one); one class's in
        // declaration order.
        static List<MethodInfo> MethodsWith(Type type, Type attribute, bool derivedFirst = false)
        {
            var result = new List<MethodInfo>();
            foreach (MethodInfo method in type.GetMethods(BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance | BindingFlags.Static))
                if (method.IsDefined(attribute, true))
                    result.Add(method);
            result.Sort((a, b) =>
            {
                int depth = Depth(a.DeclaringType).CompareTo(Depth(b.DeclaringType)) * (derivedFirst ? -1 : 1);
                return depth != 0 ? depth : a.MetadataToken.CompareTo(b.MetadataToken);
            });
            return result;
        }

        static int Depth(Type type)
        {
            int depth = 0;
            for (Type t = type; t != null; t = t.BaseType)
                ++depth;
            return depth;
        }

        static List<TestItem> CollectTests(Type type)
        {
            var items = new List<TestItem>();
            var methods = new List<MethodInfo>(type.GetMethods(BindingFlags.Public | BindingFlags.Instance | BindingFlags.Static));
            methods.Sort((a, b) => a.MetadataToken.CompareTo(b.MetadataToken));
            foreach (MethodInfo method in methods)
            {
                string ignore = null;
                foreach (IgnoreAttribute attribute in method.GetCustomAttributes(typeof(IgnoreAttribute), true))
                    ignore = attribute.Reason ?? "";
                ExpectedExceptionAttribute expected = null;
                foreach (ExpectedExceptionAttribute attribute in method.GetCustomAttributes(typeof(ExpectedExceptionAttribute), true))
                    expected = attribute;

                if (method.IsDefined(typeof(TestAttribute), true))
                {
                    var item = new TestItem { method = method, arguments = null, name = type.FullName + "." + method.Name, ignoreReason = ignore };
                    if (expected != null)
                    {
                        item.expectedException = expected.ExpectedException;
                        item.expectedExceptionName = expected.ExpectedExceptionName;
                        item.expectedMessage = expected.ExpectedMessage;
                    }
                    items.Add(item);
                }
                foreach (TestCaseAttribute row in method.GetCustomAttributes(typeof(TestCaseAttribute), true))
                {
                    object[] arguments = row.Arguments ?? new object[0];
                    var names = new List<string>();
                    foreach (object argument in arguments)
                        names.Add(argument == null ? "null" : Convert.ToString(argument, CultureInfo.InvariantCulture));
                    var item = new TestItem
                    {
                        method = method,
                        arguments = arguments,
                        name = type.FullName + "." + (row.TestName ?? method.Name + "(" + string.Join(",", names.ToArray()) + ")"),
                        hasExpectedResult = row.HasExpectedResult,
                        expectedResult = row.ExpectedResult,
                        expectedException = row.ExpectedException,
                        expectedExceptionName = row.ExpectedExceptionName,
                        expectedMessage = row.ExpectedMessage,
                        ignoreReason = row.Ignore || row.Ignored ? (row.IgnoreReason ?? "") : ignore,
                    };
                    items.Add(item);
                }
                foreach (TestCaseSourceAttribute source in method.GetCustomAttributes(typeof(TestCaseSourceAttribute), true))
                    items.AddRange(SourceRows(type, method, source, ignore));
            }
            return items;
        }

        // The rows of a [TestCaseSource]; an unreadable or empty source becomes a test that fails.
        static List<TestItem> SourceRows(Type type, MethodInfo method, TestCaseSourceAttribute source, string ignore)
        {
            var rows = new List<TestItem>();
            Type owner = source.SourceType ?? type;
            const BindingFlags Any = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Static | BindingFlags.FlattenHierarchy;
            object values = null;
            FieldInfo field = owner.GetField(source.SourceName, Any);
            PropertyInfo property = field == null ? owner.GetProperty(source.SourceName, Any) : null;
            MethodInfo getter = field == null && property == null ? owner.GetMethod(source.SourceName, Any, null, Type.EmptyTypes, null) : null;
            if (field != null)
                values = field.GetValue(null);
            else if (property != null)
                values = property.GetValue(null, null);
            else if (getter != null)
                values = getter.Invoke(null, null);
            var enumerable = values as System.Collections.IEnumerable;
            int index = 0;
            if (enumerable != null)
            {
                foreach (object row in enumerable)
                {
                    object[] arguments = row as object[] ?? new object[] { row };
                    rows.Add(new TestItem
                    {
                        method = method,
                        arguments = arguments,
                        name = type.FullName + "." + method.Name + "[" + index++ + "]",
                        ignoreReason = ignore,
                    });
                }
            }
            if (rows.Count == 0)
                rows.Add(new TestItem { method = null, arguments = null, name = type.FullName + "." + method.Name + "[no rows from " + source.SourceName + "]" });
            return rows;
        }

        static Exception Unwrap(Exception e)
        {
            while (e is TargetInvocationException && e.InnerException != null)
                e = e.InnerException;
            return e;
        }

        // Null when the call succeeded; else the exception it raised.
        static Exception Call(MethodInfo method, object target, object[] arguments, out object result)
        {
            result = null;
            try
            {
                result = method.Invoke(method.IsStatic ? null : target, arguments);
                return null;
            }
            catch (Exception e)
            {
                return Unwrap(e);
            }
        }

        static bool CallAll(List<MethodInfo> methods, object target, string what, string fixture)
        {
            foreach (MethodInfo method in methods)
            {
                object ignored;
                Exception e = Call(method, target, null, out ignored);
                if (e != null)
                {
                    Console.WriteLine("FAIL " + fixture + " " + what + " " + method.Name + ": " + e);
                    return false;
                }
            }
            return true;
        }

        static void RunFixture(Type type, string filter)
        {
            List<TestItem> tests = CollectTests(type);
            if (!string.IsNullOrEmpty(filter))
            {
                // "a|b" runs the tests whose names hold any of the parts.
                string[] parts = filter.Split('|');
                tests = tests.FindAll(t => Array.Exists(parts, part => t.name.IndexOf(part, StringComparison.Ordinal) >= 0));
            }
            if (tests.Count == 0)
                return;

            if (type.IsDefined(typeof(IgnoreAttribute), true))
            {
                s_Ignored += tests.Count;
                return;
            }

            object fixture;
            try
            {
                fixture = Activator.CreateInstance(type);
            }
            catch (Exception e)
            {
                Console.WriteLine("FAIL " + type.FullName + " cannot be created: " + Unwrap(e));
                s_Failed += tests.Count;
                return;
            }

            List<MethodInfo> setUp = MethodsWith(type, typeof(SetUpAttribute));
            List<MethodInfo> tearDown = MethodsWith(type, typeof(TearDownAttribute), true);
            if (!CallAll(MethodsWith(type, typeof(TestFixtureSetUpAttribute)), fixture, "fixture set-up", type.FullName))
            {
                s_Failed += tests.Count;
                return;
            }
            foreach (TestItem test in tests)
                RunTest(test, fixture, setUp, tearDown);
            if (!CallAll(MethodsWith(type, typeof(TestFixtureTearDownAttribute), true), fixture, "fixture tear-down", type.FullName))
                s_Failed += 1;
        }

        static void RunTest(TestItem test, object fixture, List<MethodInfo> setUp, List<MethodInfo> tearDown)
        {
            if (test.ignoreReason != null)
            {
                s_Ignored++;
                Console.WriteLine("IGNORED " + test.name + (test.ignoreReason.Length > 0 ? ": " + test.ignoreReason : ""));
                return;
            }

            string failure = null;
            if (test.method == null)
                failure = "its case source gives no rows";
            else if (!CallAll(setUp, fixture, "set-up", test.name))
                failure = "set-up failed";
            else
            {
                object result;
                object[] arguments = ConvertArguments(test.method, test.arguments);
                Exception e = Call(test.method, fixture, arguments, out result);
                failure = Judge(test, e, result);
                if (!CallAll(tearDown, fixture, "tear-down", test.name) && failure == null)
                    failure = "tear-down failed";
            }

            if (failure == "ignored")
            {
                s_Ignored++;
                Console.WriteLine("IGNORED " + test.name);
            }
            else if (failure == null)
            {
                s_Passed++;
                Console.WriteLine("PASS " + test.name);
            }
            else
            {
                s_Failed++;
                Console.WriteLine("FAIL " + test.name + ": " + failure);
            }
        }

        static object[] ConvertArguments(MethodInfo method, object[] arguments)
        {
            if (arguments == null)
                return null;
            ParameterInfo[] parameters = method.GetParameters();
            if (parameters.Length != arguments.Length)
                return arguments;
            var converted = new object[arguments.Length];
            for (int i = 0; i < arguments.Length; ++i)
            {
                object argument = arguments[i];
                Type target = parameters[i].ParameterType;
                if (argument != null && !target.IsInstanceOfType(argument) && argument is IConvertible && !target.IsEnum)
                    argument = Convert.ChangeType(argument, target, CultureInfo.InvariantCulture);
                converted[i] = argument;
            }
            return converted;
        }

        static string Judge(TestItem test, Exception e, object result)
        {
            bool expectsException = test.expectedException != null || test.expectedExceptionName != null;
            if (e is SuccessException)
                return null;
            if (e is IgnoreException)
                return "ignored";
            if (expectsException)
            {
                if (e == null)
                    return "expected " + (test.expectedException != null ? test.expectedException.FullName : test.expectedExceptionName) + " but nothing was thrown";
                bool typeMatches = test.expectedException != null
                    ? e.GetType() == test.expectedException
                    : e.GetType().FullName == test.expectedExceptionName;
                if (!typeMatches)
                    return "expected " + (test.expectedException != null ? test.expectedException.FullName : test.expectedExceptionName) + " but got " + e;
                if (test.expectedMessage != null && e.Message != test.expectedMessage)
                    return "expected message \"" + test.expectedMessage + "\" but got \"" + e.Message + "\"";
                return null;
            }
            if (e != null)
                return e.ToString();
            if (test.hasExpectedResult && !object.Equals(result, test.expectedResult))
                return "expected result " + test.expectedResult + " but got " + result;
            return null;
        }
    }
}

/*
 * Names compiled methods as text lines, finds the methods of such lines again, and compiles a
 * queue of them in steps with a time budget. Naming and resolving check each other: a line is
 * given out only when resolving it returns the very same method. A recording gathers method
 * pointers through the compile timer's observer and names them after it has ended, because naming
 * can run managed code. Queue, position, totals and recording are plain shared variables without a
 * lock.
 */
#include "Runtime/Mono/ManagedWarmup.h"

#include <chrono>
#include <cstdint>
#include <unordered_set>

#include "Runtime/Mono/ManagedCompileTimer.h"
#include "Runtime/Mono/MonoIncludes.h"

// Exported by the runtime library but missing from its public headers: the instantiation of a
// generic class's instance, for inflating its definition's methods.
extern "C" MonoGenericContext* mono_class_get_context(MonoClass* klass);

namespace
{
    std::vector<std::string> gQueue;
    // Index of the next line to compile. Lines before it are done but stay in gQueue until
    // ClearManagedWarmup drops them all and sets this back to 0.
    std::size_t gNext = 0;
    ManagedWarmupTotals gTotals;

    bool gRecording = false;
    std::vector<MonoMethod*> gRecorded;

    double Seconds()
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    // "Namespace.Outer/Inner" for a class a line can name, or an empty text (a generic instance,
    // or a class inside one).
    std::string ClassPath(MonoClass* klass)
    {
        std::string path;
        MonoClass* outermost = klass;
        // Walks from the class outwards and puts each name in front: "Inner", then "Outer/Inner".
        // The namespace is then asked of the outermost class, the last one visited.
        for (MonoClass* level = klass; level != nullptr; level = mono_class_get_nesting_type(level))
        {
            if (mono_type_get_type(mono_class_get_type(level)) == MONO_TYPE_GENERICINST)
                return std::string();
            path = path.empty() ? std::string(mono_class_get_name(level)) : std::string(mono_class_get_name(level)) + "/" + path;
            outermost = level;
        }
        const char* nameSpace = mono_class_get_namespace(outermost);
        if (nameSpace != nullptr && nameSpace[0] != '\0')
            path = std::string(nameSpace) + "." + path;
        return path;
    }

    MonoClass* FindNested(MonoClass* outer, const std::string& name)
    {
        // The runtime keeps its place in the iterator between calls; it has to start as null.
        void* iterator = nullptr;
        while (MonoClass* nested = mono_class_get_nested_types(outer, &iterator))
            if (name == mono_class_get_name(nested))
                return nested;
        return nullptr;
    }

    // A line of a method that is no generic instance's.
    MonoMethod* ResolvePlainLine(const std::string& line)
    {
        const std::size_t bar = line.find('|');
        const std::size_t open = line.find('(');
        // The last colon before the parenthesis separates class and method. In
        // "Assembly-Game|MainMenuScreen:Start()" bar is 13, colon 28 and open 34. An empty line
        // fails the test for the bar, so line.back() is never reached for it.
        const std::size_t colon = line.rfind(':', open);
        if (bar == std::string::npos || bar == 0 || open == std::string::npos || colon == std::string::npos ||
            colon <= bar + 1 || line.back() != ')')
            return nullptr;
        // Finds only an image that is loaded already: resolving a line loads no assembly.
        MonoImage* image = mono_image_loaded(line.substr(0, bar).c_str());
        if (image == nullptr)
            return nullptr;

        // The outermost class by namespace and name, then each nested class by name.
        const std::string path = line.substr(bar + 1, colon - bar - 1);
        // For "Game.Outer/Inner" segmentEnd is 10 and outer is "Game.Outer". Its last dot, at 4,
        // splits it into namespace "Game" and class "Outer"; the loop below then looks for "Inner"
        // inside that class.
        std::size_t segmentEnd = path.find('/');
        const std::string outer = path.substr(0, segmentEnd);
        const std::size_t dot = outer.rfind('.');
        const std::string nameSpace = dot == std::string::npos ? std::string() : outer.substr(0, dot);
        const std::string name = dot == std::string::npos ? outer : outer.substr(dot + 1);
        MonoClass* klass = mono_class_from_name(image, nameSpace.c_str(), name.c_str());
        while (klass != nullptr && segmentEnd != std::string::npos)
        {
            const std::size_t next = path.find('/', segmentEnd + 1);
            klass = FindNested(klass,
                path.substr(segmentEnd + 1, next == std::string::npos ? std::string::npos : next - segmentEnd - 1));
            segmentEnd = next;
        }
        if (klass == nullptr)
            return nullptr;

        // The runtime's description matches a method by name and parameter text within the class.
        const std::string description = "X" + line.substr(colon);
        MonoMethodDesc* desc = mono_method_desc_new(description.c_str(), true);
        if (desc == nullptr)
            return nullptr;
        MonoMethod* method = mono_method_desc_search_in_class(desc, klass);
        // The description belongs to the caller and must be freed; the method found belongs to the
        // runtime.
        mono_method_desc_free(desc);
        return method;
    }

    // The parts of an entry for a generic instance, after the definition's line: the instantiated
    // class, then each type argument of the method, each by its assembly-qualified name.
    const char kClassMark[] = " @type ";
    const char kArgumentMark[] = " @arg ";

    // A method of the object's class (or a base) by name and parameter count, run on the object;
    // null when there is none or it threw.
    MonoObject* CallOn(MonoObject* target, const char* name, void** arguments, int count)
    {
        // Passing a null target through as null lets callers chain calls and test the last result
        // alone.
        if (target == nullptr)
            return nullptr;
        // mono_runtime_invoke does no virtual dispatch, so the search starts at the object's own
        // class and takes the most derived version.
        MonoMethod* method = nullptr;
        for (MonoClass* klass = mono_object_get_class(target); klass != nullptr && method == nullptr;
             klass = mono_class_get_parent(klass))
            method = mono_class_get_method_from_name(klass, name, count);
        if (method == nullptr)
            return nullptr;
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(method, target, arguments, &exception);
        return exception != nullptr ? nullptr : result;
    }

    // Each part is cut from its comma up to the next comma or bracket, at every depth: "Box[[A,
    // Lib, Culture=neutral]], Lib, Culture=neutral" becomes "Box[[A, Lib]], Lib". The search for
    // the end starts two characters on, past the part's own comma; when it finds none, the rest of
    // the text goes.
    std::string AssemblyQualifiedName(MonoType* type)
    {
        MonoObject* name = CallOn(reinterpret_cast<MonoObject*>(mono_type_get_object(mono_domain_get(), type)),
            "get_AssemblyQualifiedName", nullptr, 0);
        if (name == nullptr)
            return std::string();
        char* text = mono_string_to_utf8(reinterpret_cast<MonoString*>(name));
        std::string result = text != nullptr ? text : "";
        // The runtime allocated the text; the copy in result is made before it is freed.
        mono_free(text);
        // The assemblies are named by their names alone, as the loaded ones are found.
        for (const char* part : { ", Version=", ", Culture=", ", PublicKeyToken=" })
            for (std::size_t at = result.find(part); at != std::string::npos; at = result.find(part, at))
                result.erase(at, result.find_first_of(",]", at + 2) - at);
        return result;
    }

    MonoReflectionMethod* MethodObject(MonoMethod* method)
    {
        return mono_method_get_object(mono_domain_get(), method, nullptr);
    }

    // The type arguments of a generic method's instance; empty for any other method.
    std::vector<MonoType*> MethodTypeArguments(MonoMethod* method)
    {
        std::vector<MonoType*> arguments;
        MonoObject* object = reinterpret_cast<MonoObject*>(MethodObject(method));
        MonoObject* isGeneric = CallOn(object, "get_IsGenericMethod", nullptr, 0);
        // A generic method's definition passes this test as well, with its own type parameters as
        // arguments; GenericInstanceEntry turns it away because its definition is the method
        // itself.
        if (isGeneric == nullptr || *static_cast<MonoBoolean*>(mono_object_unbox(isGeneric)) == 0)
            return arguments;
        MonoArray* types = reinterpret_cast<MonoArray*>(CallOn(object, "GetGenericArguments", nullptr, 0));
        for (std::uintptr_t i = 0; types != nullptr && i < mono_array_length(types); ++i)
            arguments.push_back(mono_reflection_type_get_type(mono_array_get(types, MonoReflectionType*, i)));
        return arguments;
    }

    bool IsGenericInstance(MonoClass* klass)
    {
        return mono_type_get_type(mono_class_get_type(klass)) == MONO_TYPE_GENERICINST;
    }

    // The entry of a method of a generic class's instance or of a generic method's instance: the
    // line of the definition it was made from, then its instantiation. Empty when it has none.
    std::string GenericInstanceEntry(MonoMethod* method)
    {
        // Wrappers have no metadata token; instances keep their definition's.
        if (mono_method_get_token(method) == 0)
            return std::string();
        MonoClass* klass = mono_method_get_class(method);
        MonoImage* image = mono_class_get_image(klass);
        const std::vector<MonoType*> arguments = MethodTypeArguments(method);
        const bool classInstance = IsGenericInstance(klass);
        if (!classInstance && arguments.empty())
            return std::string();
        // Instance and definition share their metadata tokens, so looking the tokens up in the
        // image leads from an instance of List`1 back to List`1 itself.
        MonoClass* definitionClass = classInstance ? mono_class_get(image, mono_class_get_type_token(klass)) : klass;
        MonoMethod* definition = mono_get_method(image, mono_method_get_token(method), nullptr);
        // Both lookups must agree: the definition has to be another method than the one given, and
        // has to belong to the definition's class.
        if (definitionClass == nullptr || definition == nullptr || definition == method ||
            mono_method_get_class(definition) != definitionClass)
            return std::string();
        // This recursion goes one level deep: a definition is no instance, so its own call gets an
        // empty entry from here if its plain line fails.
        std::string entry = ManagedWarmupLine(definition);
        if (entry.empty())
            return entry;
        if (classInstance)
        {
            const std::string name = AssemblyQualifiedName(mono_class_get_type(klass));
            if (name.empty())
                return std::string();
            entry += kClassMark + name;
        }
        // The order of the arguments matters, as MakeGenericMethod takes them by position. One
        // argument without a name voids the entry.
        for (MonoType* argument : arguments)
        {
            const std::string name = AssemblyQualifiedName(argument);
            if (name.empty())
                return std::string();
            entry += kArgumentMark + name;
        }
        return entry;
    }

    MonoMethod* InstantiateMethod(MonoMethod* definition, const std::vector<std::string>& argumentNames)
    {
        MonoClass* typeClass = mono_class_from_name(mono_get_corlib(), "System", "Type");
        MonoArray* types = mono_array_new(mono_domain_get(), typeClass, argumentNames.size());
        for (std::size_t i = 0; i < argumentNames.size(); ++i)
        {
            // The parser takes a mutable text, so it is given a copy with a terminating zero of
            // its own.
            std::vector<char> name(argumentNames[i].begin(), argumentNames[i].end());
            name.push_back('\0');
            MonoType* type = mono_reflection_type_from_name(name.data(), mono_get_corlib());
            if (type == nullptr)
                return nullptr;
            // mono_array_setref tells the collector about the stored reference, which a plain
            // write into the array would not.
            mono_array_setref(types, i, mono_type_get_object(mono_domain_get(), type));
        }
        // A reference argument is passed as the object pointer itself, not as the address of a
        // variable holding it.
        void* arguments[] = { types };
        // If the runtime refuses the arguments, for example because of a constraint, the exception
        // gives null here, and the next CallOn passes it on.
        MonoObject* instance = CallOn(reinterpret_cast<MonoObject*>(MethodObject(definition)), "MakeGenericMethod",
            arguments, 1);
        MonoObject* handle = CallOn(instance, "get_MethodHandle", nullptr, 0);
        // A method handle holds the runtime's own method.
        return handle != nullptr ? *static_cast<MonoMethod**>(mono_object_unbox(handle)) : nullptr;
    }

    MonoMethod* ResolveGenericInstanceEntry(const std::string& entry, std::size_t firstMark)
    {
        MonoMethod* method = ResolvePlainLine(entry.substr(0, firstMark));
        std::vector<std::string> argumentNames;
        for (std::size_t at = firstMark; method != nullptr && at != std::string::npos;)
        {
            // Starting two characters on skips the current mark's own " @". The tail " @arg A @arg
            // B" is cut into " @arg A" and " @arg B".
            const std::size_t next = entry.find(" @", at + 2);
            const std::string part = entry.substr(at, next == std::string::npos ? std::string::npos : next - at);
            at = next;
            // The class must come before any method argument: the method is first moved into the
            // instantiated class and only then given its own type arguments. A mark out of order,
            // an unknown one or an empty argument makes the whole entry name nothing.
            if (part.rfind(kClassMark, 0) == 0 && argumentNames.empty())
            {
                // sizeof counts the terminating zero, so the length of the mark is one less: 8 - 1
                // = 7 characters for " @type ".
                std::vector<char> name(part.begin() + std::ptrdiff_t(sizeof(kClassMark) - 1), part.end());
                name.push_back('\0');
                MonoType* type = mono_reflection_type_from_name(name.data(), mono_get_corlib());
                MonoClass* instance = type != nullptr ? mono_class_from_mono_type(type) : nullptr;
                MonoGenericContext* context =
                    instance != nullptr && IsGenericInstance(instance) ? mono_class_get_context(instance) : nullptr;
                // A name that is no generic instance has no context and sets method to null, which
                // also ends the loop.
                method = context != nullptr ? mono_class_inflate_generic_method(method, context) : nullptr;
            }
            else if (part.rfind(kArgumentMark, 0) == 0 && part.size() > sizeof(kArgumentMark) - 1)
                argumentNames.push_back(part.substr(sizeof(kArgumentMark) - 1));
            else
                return nullptr;
        }
        if (method != nullptr && !argumentNames.empty())
            method = InstantiateMethod(method, argumentNames);
        return method;
    }

    void RecordCompiled(MonoMethod* method)
    {
        // Only the pointer is kept here. Naming the method may call reflection, which has to wait
        // until the observer is off.
        if (gRecording)
            gRecorded.push_back(method);
    }
}

std::string ManagedWarmupLine(MonoMethod* method)
{
    if (method == nullptr)
        return std::string();
    MonoClass* klass = mono_method_get_class(method);
    if (klass == nullptr)
        return std::string();
    const std::string path = ClassPath(klass);

    MonoMethodSignature* signature = mono_method_signature(method);
    MonoImage* image = mono_class_get_image(klass);
    if (signature == nullptr || image == nullptr)
        return std::string();
    if (!path.empty())
    {
        char* parameters = mono_signature_get_desc(signature, true);
        std::string line = std::string(mono_image_get_name(image)) + "|" + path + ":" + mono_method_get_name(method) +
            "(" + (parameters != nullptr ? parameters : "") + ")";
        mono_free(parameters);
        // When two overloads have the same text, the search returns one of them; the other fails
        // this comparison and gets no plain line.
        if (ResolveManagedWarmupLine(line) == method)
            return line;
    }
    // Generic instances are named by their definition and their instantiation. Wrappers and
    // overloads the text cannot tell apart name no method of their own: only an entry that leads
    // back to this very method is one.
    const std::string entry = GenericInstanceEntry(method);
    return !entry.empty() && ResolveManagedWarmupLine(entry) == method ? entry : std::string();
}

MonoMethod* ResolveManagedWarmupLine(const std::string& line)
{
    // Both marks begin with " @", so the first one found divides the definition's line from the
    // instantiation.
    const std::size_t firstMark = line.find(" @");
    if (firstMark != std::string::npos)
        return ResolveGenericInstanceEntry(line, firstMark);
    return ResolvePlainLine(line);
}

void QueueManagedWarmup(const char* const* lines, std::size_t count)
{
    // Each line is copied into the queue, so the caller's array need not outlive the call.
    for (std::size_t i = 0; i < count; ++i)
        if (lines[i] != nullptr)
            gQueue.emplace_back(lines[i]);
    gTotals.queued += int(count);
}

bool HasManagedWarmupWork()
{
    return gNext < gQueue.size();
}

void RunManagedWarmupStep(double budgetSeconds)
{
    if (!HasManagedWarmupWork())
        return;
    const double start = Seconds();
    // The clock is read after a line, not before it, so even a budget of 0 compiles one line, and
    // a step can overrun by the last line's time. With a budget of 0.002 and lines of 0.0015
    // seconds, the step does two and ends at 0.003.
    do
    {
        // The position moves on before the compilation, so a line that fails is counted as
        // unresolved and not tried again.
        MonoMethod* method = ResolveManagedWarmupLine(gQueue[gNext++]);
        if (method != nullptr && mono_compile_method(method) != nullptr)
            ++gTotals.compiled;
        else
            ++gTotals.unresolved;
    } while (HasManagedWarmupWork() && Seconds() - start < budgetSeconds);
    gTotals.seconds += Seconds() - start;
    if (!HasManagedWarmupWork())
        ClearManagedWarmup();
}

void ClearManagedWarmup()
{
    // Swapping with an empty vector gives the memory back, which clear() need not do. The position
    // must return to 0 with it, or lines queued later would be skipped.
    std::vector<std::string>().swap(gQueue);
    gNext = 0;
}

ManagedWarmupTotals GetManagedWarmupTotals()
{
    return gTotals;
}

void BeginManagedCompileRecording()
{
    gRecorded.clear();
    gRecording = true;
    SetMainThreadCompileObserver(&RecordCompiled);
}

std::vector<std::string> EndManagedCompileRecording()
{
    // The observer goes first: naming a method can compile others on this thread, and recording
    // those would grow gRecorded while the loop below walks it.
    SetMainThreadCompileObserver(nullptr);
    gRecording = false;
    std::vector<std::string> lines;
    std::unordered_set<std::string> seen;
    for (MonoMethod* method : gRecorded)
    {
        std::string line = ManagedWarmupLine(method);
        // Lines are compared as text and the first one stays, which keeps the order of
        // compilation. The set takes its own copy before the line is moved away.
        if (!line.empty() && seen.insert(line).second)
            lines.push_back(std::move(line));
    }
    gRecorded.clear();
    return lines;
}

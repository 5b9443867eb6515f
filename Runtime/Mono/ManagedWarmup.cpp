#include "Runtime/Mono/ManagedWarmup.h"

#include <chrono>
#include <unordered_set>

#include "Runtime/Mono/ManagedCompileTimer.h"
#include "Runtime/Mono/MonoIncludes.h"

namespace
{
    std::vector<std::string> gQueue;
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
        void* iterator = nullptr;
        while (MonoClass* nested = mono_class_get_nested_types(outer, &iterator))
            if (name == mono_class_get_name(nested))
                return nested;
        return nullptr;
    }

    void RecordCompiled(MonoMethod* method)
    {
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
    if (path.empty() || signature == nullptr || image == nullptr)
        return std::string();
    char* parameters = mono_signature_get_desc(signature, true);
    std::string line = std::string(mono_image_get_name(image)) + "|" + path + ":" + mono_method_get_name(method) + "(" +
        (parameters != nullptr ? parameters : "") + ")";
    mono_free(parameters);
    // Wrappers, generic methods' instances and overloads the text cannot tell apart name no
    // method of their own: only a line that leads back to this very method is one.
    return ResolveManagedWarmupLine(line) == method ? line : std::string();
}

MonoMethod* ResolveManagedWarmupLine(const std::string& line)
{
    const std::size_t bar = line.find('|');
    const std::size_t open = line.find('(');
    const std::size_t colon = line.rfind(':', open);
    if (bar == std::string::npos || bar == 0 || open == std::string::npos || colon == std::string::npos || colon <= bar + 1 ||
        line.back() != ')')
        return nullptr;
    MonoImage* image = mono_image_loaded(line.substr(0, bar).c_str());
    if (image == nullptr)
        return nullptr;

    // The outermost class by namespace and name, then each nested class by name.
    const std::string path = line.substr(bar + 1, colon - bar - 1);
    std::size_t segmentEnd = path.find('/');
    const std::string outer = path.substr(0, segmentEnd);
    const std::size_t dot = outer.rfind('.');
    const std::string nameSpace = dot == std::string::npos ? std::string() : outer.substr(0, dot);
    const std::string name = dot == std::string::npos ? outer : outer.substr(dot + 1);
    MonoClass* klass = mono_class_from_name(image, nameSpace.c_str(), name.c_str());
    while (klass != nullptr && segmentEnd != std::string::npos)
    {
        const std::size_t next = path.find('/', segmentEnd + 1);
        klass = FindNested(klass, path.substr(segmentEnd + 1, next == std::string::npos ? std::string::npos : next - segmentEnd - 1));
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
    mono_method_desc_free(desc);
    return method;
}

void QueueManagedWarmup(const char* const* lines, std::size_t count)
{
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
    do
    {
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
    SetMainThreadCompileObserver(nullptr);
    gRecording = false;
    std::vector<std::string> lines;
    std::unordered_set<std::string> seen;
    for (MonoMethod* method : gRecorded)
    {
        std::string line = ManagedWarmupLine(method);
        if (!line.empty() && seen.insert(line).second)
            lines.push_back(std::move(line));
    }
    gRecorded.clear();
    return lines;
}

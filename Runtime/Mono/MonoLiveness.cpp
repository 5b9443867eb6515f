#include "Runtime/Mono/MonoLiveness.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include <sparsehash/dense_hash_set>

#include <mono/metadata/profiler.h>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoRuntimeAdditions.h"
#include "Runtime/Utilities/LogAssert.h"

// The collector's switch: collections wait while it is disabled (calls nest).
extern "C" {
void GC_disable(void);
void GC_enable(void);
}

// The recorder is the runtime's profiler interface's only client here.
struct _MonoProfiler
{
    int unused;
};

namespace
{
    // Every managed object starts with two words: its virtual table and its lock word. Field
    // offsets of a value type count from a boxed copy's start, so a value lying elsewhere has its
    // fields at the offset minus this header.
    const std::ptrdiff_t kObjectHeaderSize = 2 * sizeof(void*);
    const int kReportBatchSize = 64;
    const std::size_t kArrayChunk = 64;
    // Initial reservations stop here; the arrays still grow past it as the walk needs.
    const std::size_t kLargestInitialReservation = std::size_t(1) << 18;

    std::atomic<int> gCollectionHolds{ 0 };

    // The virtual tables the runtime has created, per domain, in creation order.
    struct ClassRecorder
    {
        std::mutex mutex;
        std::vector<std::pair<MonoDomain*, MonoVTable*> > tables;
        bool installed = false;
    };

    ClassRecorder& Recorder()
    {
        static ClassRecorder* recorder = new ClassRecorder();
        return *recorder;
    }

    _MonoProfiler gRecorderProfiler = { 0 };

    void RecordVTable(MonoProfiler*, MonoVTable* vtable)
    {
        ClassRecorder& recorder = Recorder();
        std::lock_guard<std::mutex> lock(recorder.mutex);
        recorder.tables.emplace_back(mono_vtable_domain(vtable), vtable);
    }

    // An unloaded domain's tables are freed with it; a later domain may come back at its address.
    void ForgetDomain(MonoProfiler*, MonoDomain* domain)
    {
        ClassRecorder& recorder = Recorder();
        std::lock_guard<std::mutex> lock(recorder.mutex);
        std::vector<std::pair<MonoDomain*, MonoVTable*> >& tables = recorder.tables;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < tables.size(); ++i)
            if (tables[i].first != domain)
                tables[kept++] = tables[i];
        tables.resize(kept);
    }

    // What a field of a given type can hold, for the walk.
    enum class SlotKind
    {
        kNone,      // strings, primitives, enums, pointers, open generic parameters
        kReference, // a class, object, array or reference-type generic instance
        kValue      // a value type other than an enum, scanned where it lies
    };

    SlotKind ClassifyFieldType(MonoType* type, MonoClass*& valueClass)
    {
        valueClass = nullptr;
        switch (mono_type_get_type(type))
        {
            case MONO_TYPE_CLASS:
            case MONO_TYPE_OBJECT:
            case MONO_TYPE_ARRAY:
            case MONO_TYPE_SZARRAY:
                return SlotKind::kReference;
            case MONO_TYPE_GENERICINST:
            case MONO_TYPE_VALUETYPE:
            {
                MonoClass* klass = mono_class_from_mono_type(type);
                if (klass == nullptr)
                    return SlotKind::kNone;
                if (!mono_class_is_valuetype(klass))
                    return SlotKind::kReference;
                if (mono_class_is_enum(klass))
                    return SlotKind::kNone;
                valueClass = klass;
                return SlotKind::kValue;
            }
            default:
                return SlotKind::kNone;
        }
    }

    bool IsInstanceFieldWithSlot(MonoClassField* field)
    {
        const std::uint32_t flags = mono_field_get_flags(field);
        return (flags & (MONO_FIELD_ATTR_STATIC | MONO_FIELD_ATTR_LITERAL)) == 0;
    }

    // Appends the offsets of every reference slot of an instance of `klass` (its parents' fields
    // included), relative to `base`: 0 for an object's own start, minus the header for a value
    // lying in place. Value-type fields are flattened into their own slots; the recursion follows
    // value-type nesting only, which the type system bounds.
    void AppendReferenceOffsets(MonoClass* klass, std::ptrdiff_t base, std::vector<std::ptrdiff_t>& offsets)
    {
        for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
        {
            void* iterator = nullptr;
            while (MonoClassField* field = mono_class_get_fields(current, &iterator))
            {
                if (!IsInstanceFieldWithSlot(field))
                    continue;
                MonoClass* valueClass = nullptr;
                const SlotKind kind = ClassifyFieldType(mono_field_get_type(field), valueClass);
                if (kind == SlotKind::kNone)
                    continue;
                const int offset = mono_field_get_offset(field);
                if (offset < 0)
                    continue;
                if (kind == SlotKind::kReference)
                    offsets.push_back(base + offset);
                else
                    AppendReferenceOffsets(valueClass, base + offset - kObjectHeaderSize, offsets);
            }
        }
    }

    // What the walk needs of one class, built the first time an object of it is met.
    struct ClassLayout
    {
        bool passesFilter = false;
        bool hasReferences = false;
        bool isArray = false;
        bool elementsAreValues = false;
        std::size_t elementSize = 0;
        // Reference slots: from the object's start, or for value elements from the element's.
        std::vector<std::ptrdiff_t> offsets;
    };

    // One entry of the work stack: an object still to scan, or the rest of an array from `next`.
    struct PendingScan
    {
        MonoObject* object;
        const ClassLayout* layout;
        std::size_t next;
    };

    MonoObject* ReadReference(const void* address)
    {
        // Another thread may store here at the same time; either value is a live object.
        return __atomic_load_n(static_cast<MonoObject* const*>(address), __ATOMIC_RELAXED);
    }

    // Four times and once the expected count (at least 1000), saturating instead of overflowing.
    std::size_t SaturatingTimes(std::size_t value, std::size_t factor)
    {
        if (value > std::numeric_limits<std::size_t>::max() / factor)
            return std::numeric_limits<std::size_t>::max();
        return value * factor;
    }
}

struct LivenessState
{
    MonoClass* filter = nullptr;
    LivenessReportCallback callback = nullptr;
    void* userData = nullptr;
    MonoDomain* domain = nullptr;
    MonoImage* coreLibrary = nullptr;
    std::size_t firstUnreported = 0;
    // Every object recorded (the visited set, sized for four times the expected count), and those
    // that pass the filter in visiting order: what the passes report.
    google::dense_hash_set<std::uintptr_t> visitedSet;
    std::vector<MonoObject*> passing;
    // The last class looked up: objects of one class tend to come together.
    MonoClass* lastClass = nullptr;
    const ClassLayout* lastLayout = nullptr;
    std::vector<PendingScan> stack;
    std::unordered_map<MonoClass*, ClassLayout> layouts;

    const ClassLayout& LayoutOf(MonoClass* klass)
    {
        if (klass == lastClass)
            return *lastLayout;
        auto found = layouts.find(klass);
        if (found != layouts.end())
        {
            lastClass = klass;
            lastLayout = &found->second;
            return found->second;
        }
        ClassLayout& layout = layouts[klass];
        lastClass = klass;
        lastLayout = &layout;
        layout.passesFilter = filter == nullptr || klass == filter || mono_class_is_subclass_of(klass, filter, false);
        if (mono_class_get_rank(klass) > 0)
        {
            layout.isArray = true;
            MonoClass* element = mono_class_get_element_class(klass);
            layout.elementSize = (std::size_t)mono_class_array_element_size(element);
            if (mono_class_is_valuetype(element))
            {
                layout.elementsAreValues = true;
                if (!mono_class_is_enum(element))
                    AppendReferenceOffsets(element, -kObjectHeaderSize, layout.offsets);
                layout.hasReferences = !layout.offsets.empty();
            }
            else
                layout.hasReferences = true;
        }
        else
        {
            AppendReferenceOffsets(klass, 0, layout.offsets);
            layout.hasReferences = !layout.offsets.empty();
        }
        return layout;
    }

    void Mark(MonoObject* object)
    {
        if (object == nullptr)
            return;
        const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(object);
        if (visitedSet.find(address) != visitedSet.end())
            return;
        const ClassLayout& layout = LayoutOf(mono_object_get_class(object));
        // A leaf that fails the filter is of no interest: not even remembered.
        if (!layout.hasReferences && !layout.passesFilter)
            return;
        visitedSet.insert(address);
        if (layout.passesFilter)
            passing.push_back(object);
        if (layout.hasReferences)
            stack.push_back({ object, &layout, 0 });
    }

    void MarkSlots(const char* base, const std::vector<std::ptrdiff_t>& offsets)
    {
        for (std::ptrdiff_t offset : offsets)
            Mark(ReadReference(base + offset));
    }

    void ProcessStack()
    {
        while (!stack.empty())
        {
            const PendingScan scan = stack.back();
            stack.pop_back();
            const ClassLayout& layout = *scan.layout;
            if (!layout.isArray)
            {
                MarkSlots(reinterpret_cast<const char*>(scan.object), layout.offsets);
                continue;
            }
            MonoArray* array = reinterpret_cast<MonoArray*>(scan.object);
            const std::size_t length = mono_array_length(array);
            if (scan.next >= length)
                continue;
            const std::size_t end = length - scan.next > kArrayChunk ? scan.next + kArrayChunk : length;
            // The rest of the array waits below what these elements reach, so the stack stays as
            // deep as the graph is wide, never as deep as it is nested.
            if (end < length)
                stack.push_back({ scan.object, scan.layout, end });
            const char* elements = mono_array_addr_with_size(array, (int)layout.elementSize, 0);
            if (layout.elementsAreValues)
            {
                for (std::size_t i = scan.next; i < end; ++i)
                    MarkSlots(elements + i * layout.elementSize, layout.offsets);
            }
            else
            {
                for (std::size_t i = scan.next; i < end; ++i)
                    Mark(ReadReference(elements + i * sizeof(MonoObject*)));
            }
        }
    }

    void BeginPass()
    {
        firstUnreported = passing.size();
        stack.clear();
    }

    void ReportPass()
    {
        MonoObject* batch[kReportBatchSize];
        int count = 0;
        for (std::size_t i = firstUnreported; i < passing.size(); ++i)
        {
            batch[count++] = passing[i];
            if (count == kReportBatchSize)
            {
                callback(batch, count, userData);
                count = 0;
            }
        }
        if (count > 0)
            callback(batch, count, userData);
        firstUnreported = passing.size();
    }

    void MarkStatics(MonoVTable* vtable)
    {
        MonoClass* klass = mono_vtable_class(vtable);
        if (klass == nullptr || mono_class_get_image(klass) == coreLibrary || class_is_generic_or_parameter(klass))
            return;
        const char* data = static_cast<const char*>(mono_vtable_get_static_field_data(vtable));
        if (data == nullptr)
            return;
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
        {
            const std::uint32_t flags = mono_field_get_flags(field);
            if ((flags & MONO_FIELD_ATTR_STATIC) == 0 || (flags & (MONO_FIELD_ATTR_LITERAL | MONO_FIELD_ATTR_HAS_RVA)) != 0)
                continue;
            // Thread-statics have no place in the class's static data (offset -1).
            const int offset = mono_field_get_offset(field);
            if (offset < 0)
                continue;
            MonoClass* valueClass = nullptr;
            const SlotKind kind = ClassifyFieldType(mono_field_get_type(field), valueClass);
            if (kind == SlotKind::kReference)
                Mark(ReadReference(data + offset));
            else if (kind == SlotKind::kValue)
            {
                std::vector<std::ptrdiff_t> offsets;
                AppendReferenceOffsets(valueClass, -kObjectHeaderSize, offsets);
                MarkSlots(data + offset, offsets);
            }
            ProcessStack();
        }
    }
};

void InstallManagedClassRecorder()
{
    ClassRecorder& recorder = Recorder();
    {
        std::lock_guard<std::mutex> lock(recorder.mutex);
        if (recorder.installed)
            return;
        recorder.installed = true;
    }
    MonoProfilerHandle handle = mono_profiler_create(&gRecorderProfiler);
    mono_profiler_set_vtable_loaded_callback(handle, &RecordVTable);
    mono_profiler_set_domain_unloaded_callback(handle, &ForgetDomain);
}

LivenessCapacities LivenessInitialCapacities(int expectedObjects)
{
    const std::size_t count = expectedObjects < 1000 ? 1000 : (std::size_t)expectedObjects;
    return { SaturatingTimes(count, 4), count };
}

int LivenessCollectionHolds()
{
    return gCollectionHolds.load();
}

LivenessState* liveness_state_new(_MonoClass* filter, int capacity, LivenessReportCallback callback,
    void* userData)
{
    MonoDomain* domain = mono_domain_get();
    if (domain == nullptr || callback == nullptr)
        return nullptr;
    GC_disable();
    ++gCollectionHolds;
    LivenessState* state = new (std::nothrow) LivenessState();
    if (state == nullptr)
    {
        --gCollectionHolds;
        GC_enable();
        return nullptr;
    }
    state->filter = filter;
    state->callback = callback;
    state->userData = userData;
    state->domain = domain;
    state->coreLibrary = mono_get_corlib();
    state->visitedSet.set_empty_key(0);
    state->visitedSet.set_deleted_key(1);
    const LivenessCapacities capacities = LivenessInitialCapacities(capacity);
    try
    {
        state->visitedSet.resize(std::min(capacities.visited, kLargestInitialReservation));
        state->stack.reserve(std::min(capacities.stack, kLargestInitialReservation));
        state->passing.reserve(std::min(capacities.stack, kLargestInitialReservation));
    }
    catch (const std::bad_alloc&)
    {
        // The arrays grow as the walk needs; a smaller start is no failure.
    }
    return state;
}

void liveness_from_statics(LivenessState* state)
{
    if (state == nullptr)
        return;
    if (!Recorder().installed)
    {
        ErrorString("The managed census cannot walk static fields: the class recorder was not installed before the runtime started.");
        return;
    }
    state->BeginPass();
    // A copy: walking may set up nothing, but another thread may create classes meanwhile.
    std::vector<MonoVTable*> tables;
    {
        ClassRecorder& recorder = Recorder();
        std::lock_guard<std::mutex> lock(recorder.mutex);
        tables.reserve(recorder.tables.size());
        for (const auto& entry : recorder.tables)
            if (entry.first == state->domain)
                tables.push_back(entry.second);
    }
    for (MonoVTable* vtable : tables)
        state->MarkStatics(vtable);
    state->ReportPass();
}

void liveness_from_root(_MonoObject* root, LivenessState* state)
{
    if (state == nullptr)
        return;
    state->BeginPass();
    state->Mark(root);
    state->ProcessStack();
    state->ReportPass();
}

void liveness_state_free(LivenessState* state)
{
    if (state == nullptr)
        return;
    delete state;
    --gCollectionHolds;
    GC_enable();
}

namespace
{
    // The unloading of unused assets takes its census of the managed heap through these, and
    // marks the script of each script instance the census goes on from.
    const bool gMonoLivenessGarbageCollectServicesFilled = [] {
        GarbageCollectScriptServices& services = GetGarbageCollectScriptServices();
        services.censusNew = &liveness_state_new;
        services.censusFromStatics = &liveness_from_statics;
        services.censusFree = &liveness_state_free;
        services.scriptInstanceID = &MonoBehaviourGetScriptInstanceID;
        return true;
    }();
}

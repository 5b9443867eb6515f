#include "Runtime/Misc/GarbageCollectSharedAssets.h"

#include <ctime>
#include <vector>

#include <sparsehash/dense_hash_map>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Utility.h"

namespace
{
    // The flag word the transfer bodies see during the collector's reference pass.
    const UInt32 kGarbageCollectRemapFlags = 0x2002000;
    const int kNoRecord = -1;

    UnloadUnusedAssetsStatistics gLastStatistics;

    // Classes whose objects are kept when reached but whose references are not followed.
    bool IsLeafClass(int classID)
    {
        switch (classID)
        {
            case ClassID_Texture:
            case ClassID_Texture2D:
            case ClassID_Mesh:
            case ClassID_TagManager:
            case ClassID_RenderTexture:
            case ClassID_Cubemap:
            case ClassID_ScriptMapper:
            case ClassID_MonoScript:
            case 117:
            case ClassID_AssetBundle:
            case ClassID_ResourceManager:
            case 149:
            case ClassID_PreloadData:
            case 158:
                return true;
            default:
                return false;
        }
    }

    std::uint64_t ReadTicks()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return (std::uint64_t)now.tv_sec * 1000000000ull + (std::uint64_t)now.tv_nsec;
    }

    // Milliseconds between two tick readings, through seconds held as a float.
    float ElapsedMilliseconds(std::uint64_t start, std::uint64_t end)
    {
        const float seconds = (float)AbsoluteTimeToNanoseconds(end - start) * 1e-9f;
        return seconds * 1000.0f;
    }

    int LoadedObjectCount()
    {
        InstanceIDMap* map = Object::GetInstanceIDMap();
        return map != nullptr ? (int)map->size() : 0;
    }

    struct ObjectRecord
    {
        Object* object;
        int classID;
        bool persistent;
        bool marked;
    };

    template<class T>
    using TempVector = std::vector<T, stl_allocator<T, kMemGarbageCollectorTemp> >;

    typedef google::dense_hash_map<SInt32, int, InstanceIDHash, std::equal_to<SInt32>,
        stl_allocator<std::pair<const SInt32, int>, kMemGarbageCollectorTemp> > RecordIndexMap;

    class GarbageCollectorState;

    // Marks every reference an object's remap transfer hands it; the IDs stay as they are.
    class GenericSlowGarbageCollector : public GenerateIDFunctor
    {
    public:
        explicit GenericSlowGarbageCollector(GarbageCollectorState* state) : m_State(state) {}
        SInt32 GenerateInstanceID(SInt32 instanceID, UInt32 metaFlags) override;

    private:
        GarbageCollectorState* m_State;
    };

    class GarbageCollectorState
    {
    public:
        GarbageCollectorState() : m_Functor(this)
        {
            m_HashIndex.set_empty_key(kInstanceIDMapEmptyKey);
            m_HashIndex.set_deleted_key(kInstanceIDMapDeletedKey);
        }

        // Records of every object in the map; run-time game objects and transforms leave (they
        // belong to the scene, whose components are roots); roots are marked.
        void FindLiveObjects()
        {
            InstanceIDMap* map = Object::GetInstanceIDMap();
            if (map == nullptr)
                return;
            m_Records.reserve(map->size());
            for (InstanceIDMap::const_iterator it = map->begin(); it != map->end(); ++it)
            {
                Object* object = it->second;
                if (object == nullptr)
                    continue;
                m_Records.push_back({ object, object->GetCachedClassID(), object->IsPersistent(), false });
            }

            for (size_t i = 0; i < m_Records.size();)
            {
                const ObjectRecord& record = m_Records[i];
                if (!record.persistent && (record.classID == ClassID_GameObject || record.classID == ClassID_Transform))
                {
                    m_Records[i] = m_Records.back();
                    m_Records.pop_back();
                    continue;
                }
                ++i;
            }

            for (size_t i = 0; i < m_Records.size(); ++i)
            {
                if (!IsRoot(m_Records[i]))
                    continue;
                ++m_RootCount;
                MarkRecord((int)i);
            }
            m_CandidateCount = (int)m_Records.size() - m_RootCount;
        }

        // The instance-ID index of the records the roots left unmarked.
        void CreateObjectMapping()
        {
            SInt32 highestPositiveID = 0;
            int negativeCount = 0;
            int positiveCount = 0;
            for (const ObjectRecord& record : m_Records)
            {
                if (record.marked)
                    continue;
                const SInt32 instanceID = record.object->GetInstanceID();
                if (instanceID < 0)
                    ++negativeCount;
                else if (instanceID > 0)
                {
                    ++positiveCount;
                    if (instanceID > highestPositiveID)
                        highestPositiveID = instanceID;
                }
            }

            m_UseDenseTable = highestPositiveID < kGarbageCollectorDenseTableLimit;
            m_HashIndex.resize(negativeCount + (m_UseDenseTable ? 0 : positiveCount));
            if (m_UseDenseTable)
                m_DenseIndex.assign((size_t)highestPositiveID + 1, kNoRecord);

            for (size_t i = 0; i < m_Records.size(); ++i)
            {
                const ObjectRecord& record = m_Records[i];
                if (record.marked)
                    continue;
                const SInt32 instanceID = record.object->GetInstanceID();
                if (instanceID > 0 && m_UseDenseTable)
                    m_DenseIndex[(size_t)instanceID] = (int)i;
                else if (instanceID != 0)
                    m_HashIndex[instanceID] = (int)i;
            }
        }

        void MarkObjects(bool includeManagedObjects)
        {
            for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
                MarkObject(GetManagerFromContext(slot));

            if (includeManagedObjects)
                BeginManagedCensus();

            while (!m_Stack.empty())
            {
                const int index = m_Stack.back();
                m_Stack.pop_back();
                Traverse(m_Records[(size_t)index]);
            }

            EndManagedCensus();
        }

        // Unregisters (firing the destroy events) and deletes every unmarked object.
        int DeleteObjects()
        {
            TempVector<SInt32> unusedIDs;
            TempVector<SInt32> unusedBehaviourIDs;
            for (const ObjectRecord& record : m_Records)
            {
                if (record.marked)
                    continue;
                unusedIDs.push_back(record.object->GetInstanceID());
                if (record.classID == ClassID_MonoBehaviour)
                    unusedBehaviourIDs.push_back(record.object->GetInstanceID());
            }

            // Script instances that go run their disable messages first, while everything they
            // may touch still exists.
            if (!unusedBehaviourIDs.empty())
            {
                if (auto callDisableMessages = GC_SCRIPT_SERVICE(callDisableMessages))
                    for (SInt32 instanceID : unusedBehaviourIDs)
                        if (Component* behaviour = dynamic_cast<Component*>(Object::IDToPointerNoLock(instanceID)))
                            callDisableMessages(*behaviour);
            }

            TempVector<Object*> objects;
            objects.reserve(unusedIDs.size());
            for (SInt32 instanceID : unusedIDs)
                objects.push_back(Object::IDToPointerNoLock(instanceID));

            int deleted = 0;
            ObjectRegistryAutoLock lock;
            for (size_t i = 0; i < objects.size(); ++i)
            {
                Object* object = objects[i];
                // A destroy event of an earlier object may have taken this one with it.
                if (object == nullptr || Object::IDToPointerNoLock(unusedIDs[i]) != object)
                    continue;
                DestroyObjectUnlocked(object);
                ++deleted;
            }
            return deleted;
        }

        void MarkInstanceID(SInt32 instanceID)
        {
            const int index = FindRecord(instanceID);
            if (index != kNoRecord)
                MarkRecord(index);
        }

        void MarkObject(Object* object)
        {
            if (object != nullptr)
                MarkInstanceID(object->GetInstanceID());
        }

        int GetRecordCount() const { return (int)m_Records.size(); }
        int GetRootCount() const { return m_RootCount; }
        int GetCandidateCount() const { return m_CandidateCount; }
        bool UsesDenseTable() const { return m_UseDenseTable; }
        int GetDenseTableLength() const { return (int)m_DenseIndex.size(); }
        int GetHashMapEntries() const { return (int)m_HashIndex.size(); }
        bool RanManagedCensus() const { return m_RanCensus; }

    private:
        bool IsRoot(const ObjectRecord& record) const
        {
            // Run-time components belong to the scene; a script instance only while it sits on a
            // game object.
            if (!record.persistent)
            {
                if (record.classID == ClassID_MonoBehaviour)
                {
                    const Component* behaviour = dynamic_cast<const Component*>(record.object);
                    if (behaviour != nullptr && behaviour->GetGameObjectInstanceID() != 0)
                        return true;
                }
                else if (::IsDerivedFrom(record.classID, ClassID_Component))
                    return true;
            }
            if (record.classID == ClassID_AssetBundle)
                return true;
            return (record.object->GetHideFlags() & Object::kHideFlagDontUnload) != 0;
        }

        int FindRecord(SInt32 instanceID) const
        {
            if (instanceID == 0)
                return kNoRecord;
            if (instanceID > 0 && m_UseDenseTable)
                return (size_t)instanceID < m_DenseIndex.size() ? m_DenseIndex[(size_t)instanceID] : kNoRecord;
            RecordIndexMap::const_iterator it = m_HashIndex.find(instanceID);
            return it != m_HashIndex.end() ? it->second : kNoRecord;
        }

        void MarkRecord(int index)
        {
            ObjectRecord& record = m_Records[(size_t)index];
            if (record.marked)
                return;
            record.marked = true;
            if (!IsLeafClass(record.classID))
                m_Stack.push_back(index);
        }

        // Game objects and transforms are walked directly; an object that reports one of their
        // class IDs without being one takes the generic path like every other class.
        void Traverse(const ObjectRecord& record)
        {
            Object* object = record.object;
            if (record.classID == ClassID_GameObject)
            {
                if (GameObject* gameObject = dynamic_cast<GameObject*>(object))
                {
                    // Resolving stores the component pointer back into the list (and may load it).
                    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                        MarkObject(gameObject->GetComponentPtrAtIndex(i));
                    return;
                }
            }
            else if (record.classID == ClassID_Transform)
            {
                if (Transform* transform = dynamic_cast<Transform*>(object))
                {
                    MarkObject(transform->GetGameObjectPtr());
                    for (int i = 0; i < transform->GetChildrenCount(); ++i)
                        MarkObject(transform->GetChild(i));
                    MarkObject(transform->GetParent());
                    return;
                }
            }

            // A script instance: its game object and its script, then the census goes on from its
            // managed instance and its coroutines' managed objects into the managed heap. The
            // census reads every reference field of the instance, its serialized fields among
            // them, so the remap transfer's walk of those fields would only repeat it.
            if (record.classID == ClassID_MonoBehaviour && m_CensusState != nullptr)
            {
                if (Component* behaviour = dynamic_cast<Component*>(object))
                {
                    MarkInstanceID(behaviour->GetGameObjectInstanceID());
                    MarkInstanceID(m_Census.scriptInstanceID(*behaviour));
                    m_Census.continueCensus(*behaviour, m_CensusState);
                    return;
                }
            }

            PPtrRemapTransfer transfer(kGarbageCollectRemapFlags, false);
            transfer.SetGenerateIDFunctor(&m_Functor);
            object->TransferRemap(transfer);
        }

        // The scripting host's census services, each reported by name when nobody filled it.
        bool FetchCensusServices()
        {
            m_Census.censusNew = GC_SCRIPT_SERVICE(censusNew);
            m_Census.censusFromStatics = GC_SCRIPT_SERVICE(censusFromStatics);
            m_Census.censusFree = GC_SCRIPT_SERVICE(censusFree);
            m_Census.wrapperInstanceID = GC_SCRIPT_SERVICE(wrapperInstanceID);
            m_Census.continueCensus = GC_SCRIPT_SERVICE(continueCensus);
            m_Census.scriptInstanceID = GC_SCRIPT_SERVICE(scriptInstanceID);
            return m_Census.censusNew != nullptr && m_Census.censusFromStatics != nullptr && m_Census.censusFree != nullptr &&
                m_Census.wrapperInstanceID != nullptr && m_Census.continueCensus != nullptr &&
                m_Census.scriptInstanceID != nullptr;
        }

        static void ReportManagedObjects(_MonoObject** objects, int count, void* userData)
        {
            GarbageCollectorState* state = static_cast<GarbageCollectorState*>(userData);
            for (int i = 0; i < count; ++i)
            {
                const SInt32 instanceID = state->m_Census.wrapperInstanceID(objects[i]);
                if (instanceID != 0)
                    state->MarkInstanceID(instanceID);
            }
        }

        // Engine objects reachable from the static fields of the loaded managed classes. The
        // managed world stays stopped until EndManagedCensus.
        void BeginManagedCensus()
        {
            ScriptingManager* scripting = GetScriptingManager();
            if (scripting == nullptr || !FetchCensusServices())
                return;
            _MonoClass* engineObjectClass = scripting->GetManagedClassForClassID(ClassID_Object);
            if (engineObjectClass == nullptr)
                return;
            m_CensusState = m_Census.censusNew(engineObjectClass, (int)m_Records.size(), &ReportManagedObjects, this);
            if (m_CensusState == nullptr)
                return;
            m_RanCensus = true;
            m_Census.censusFromStatics(m_CensusState);
        }

        void EndManagedCensus()
        {
            if (m_CensusState == nullptr)
                return;
            m_Census.censusFree(m_CensusState);
            m_CensusState = nullptr;
        }

        TempVector<ObjectRecord> m_Records;
        TempVector<int> m_DenseIndex;
        RecordIndexMap m_HashIndex;
        TempVector<int> m_Stack;
        GenericSlowGarbageCollector m_Functor;
        GarbageCollectScriptServices m_Census;
        LivenessState* m_CensusState = nullptr;
        bool m_UseDenseTable = false;
        bool m_RanCensus = false;
        int m_RootCount = 0;
        int m_CandidateCount = 0;
    };

    SInt32 GenericSlowGarbageCollector::GenerateInstanceID(SInt32 instanceID, UInt32 metaFlags)
    {
        (void)metaFlags;
        m_State->MarkInstanceID(instanceID);
        return instanceID;
    }
}

void UnloadUnusedAssets(bool includeMonoReferencedObjects)
{
    UnloadUnusedAssetsStatistics statistics;
    const std::uint64_t start = ReadTicks();
    statistics.loadedBefore = LoadedObjectCount();

    int deleted = 0;
    {
        GarbageCollectorState state;

        const std::uint64_t beforeFind = ReadTicks();
        state.FindLiveObjects();
        const std::uint64_t afterFind = ReadTicks();

        state.CreateObjectMapping();
        const std::uint64_t afterMapping = ReadTicks();

        state.MarkObjects(includeMonoReferencedObjects);
        const std::uint64_t afterMark = ReadTicks();

        statistics.loadedAfterMarking = LoadedObjectCount();
        if (statistics.loadedAfterMarking != statistics.loadedBefore)
            ErrorString("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.");

        const std::uint64_t beforeDelete = ReadTicks();
        deleted = state.DeleteObjects();
        const std::uint64_t afterDelete = ReadTicks();

        statistics.recordCount = state.GetRecordCount();
        statistics.rootCount = state.GetRootCount();
        statistics.candidateCount = state.GetCandidateCount();
        statistics.usedDenseTable = state.UsesDenseTable();
        statistics.denseTableLength = state.GetDenseTableLength();
        statistics.hashMapEntries = state.GetHashMapEntries();
        statistics.ranManagedCensus = state.RanManagedCensus();
        statistics.findLiveObjectsMs = ElapsedMilliseconds(beforeFind, afterFind);
        statistics.createObjectMappingMs = ElapsedMilliseconds(afterFind, afterMapping);
        statistics.markObjectsMs = ElapsedMilliseconds(afterMapping, afterMark);
        statistics.deleteObjectsMs = ElapsedMilliseconds(beforeDelete, afterDelete);
    }

    if (PersistentManager* persistentManager = GetPersistentManagerPtr())
        persistentManager->UnloadUnusedFiles();

    const std::uint64_t end = ReadTicks();
    statistics.deletedCount = deleted;
    statistics.loadedAfter = LoadedObjectCount();
    statistics.totalMs = ElapsedMilliseconds(start, end);

    PrintConsole("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
        statistics.loadedBefore - statistics.loadedAfter, statistics.loadedAfter);
    PrintConsole("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)\n\n",
        statistics.totalMs, statistics.findLiveObjectsMs, statistics.createObjectMappingMs,
        statistics.markObjectsMs, statistics.deleteObjectsMs);

    gLastStatistics = statistics;
}

const UnloadUnusedAssetsStatistics& GetLastUnloadUnusedAssetsStatistics()
{
    return gLastStatistics;
}

GarbageCollectScriptServices& GetGarbageCollectScriptServices()
{
    static constinit GarbageCollectScriptServices services;
    return services;
}

#include "Runtime/BaseClasses/BehaviourManager.h"

#include "Runtime/BaseClasses/Behaviour.h"

namespace
{
    BehaviourManager* gBehaviourManager = nullptr;
    FixedBehaviourManager* gFixedBehaviourManager = nullptr;
    LateBehaviourManager* gLateBehaviourManager = nullptr;
    UpdateManager* gUpdateManager = nullptr;

    template<class T>
    T& Instance(T*& slot)
    {
        if (slot == nullptr)
            slot = new T();
        return *slot;
    }

    template<class T>
    void Destroy(T*& slot)
    {
        delete slot;
        slot = nullptr;
    }
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (Container::iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        for (BehaviourCall& call : it->second.order->calls)
            if (call.node != nullptr)
                call.node->m_CallArray = nullptr;
        delete it->second.live;
        delete it->second.pending;
        delete it->second.order;
    }
    m_Lists.clear();
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int queueKey)
{
    Container::iterator it = m_Lists.find(queueKey);
    if (it == m_Lists.end())
    {
        Lists lists = { new BehaviourList(), new BehaviourList(), new BehaviourCallArray() };
        it = m_Lists.insert(Container::value_type(queueKey, lists)).first;
    }
    node.RemoveFromList();
    it->second.pending->push_back(node);
}

int BaseBehaviourManager::GetRegisteredCount() const
{
    int count = 0;
    for (Container::const_iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
        count += it->second.live->size() + it->second.pending->size();
    return count;
}

void BaseBehaviourManager::IntegrateLists()
{
    for (Container::iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        BehaviourList& pending = *it->second.pending;
        if (pending.empty())
            continue;
        BehaviourCallArray& order = *it->second.order;
        for (BehaviourList::Node* node = pending.front(); node != pending.end(); node = node->GetNext())
        {
            BehaviourListNode& link = static_cast<BehaviourListNode&>(*node);
            Behaviour* owner = link.GetData();
            link.m_CallArray = &order;
            link.m_CallIndex = order.calls.size();
            order.calls.push_back({ &link, owner, owner->GetGameObjectPtr(), owner->GetCachedScriptingObject() });
        }
        it->second.live->append(pending);
    }
}

namespace
{
    // How many slots ahead of the call the pass fetches the next behaviours and their objects.
    const std::size_t kFetchAhead = 16;

    // A fetch is only a hint: an address that is null or gone costs nothing, never a fault.
    void FetchTwoLines(const void* address)
    {
        const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(address);
        __builtin_prefetch(address);
        __builtin_prefetch(reinterpret_cast<const void*>(start + 64));
    }

    struct PassDepth
    {
        explicit PassDepth(int& depth) : m_Depth(++depth) {}
        ~PassDepth() { --m_Depth; }
        int& m_Depth;
    };
}

template<void (Behaviour::*Method)()>
void BaseBehaviourManager::CommonUpdate()
{
    IntegrateLists();
    PassDepth depth(m_PassDepth);
    // A pass run from inside a call leaves the slots where they are: the outer pass holds indices.
    const bool closeGaps = m_PassDepth == 1;

    // Keys created by calls during the pass enter the map without invalidating the iterator;
    // their nodes wait in pending lists, so their arrays are empty this pass.
    for (Container::iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        BehaviourCallArray& order = *it->second.order;
        std::vector<BehaviourCall>& calls = order.calls;
        // Nodes appended from here on (by a pass run inside a call) were called by that pass.
        const std::size_t count = calls.size();
        const std::size_t hiddenBegin = order.hiddenBegin, hiddenEnd = order.hiddenEnd;
        std::size_t kept = 0;
        for (std::size_t index = 0; index < count; ++index)
        {
            if (index + kFetchAhead < count)
            {
                // The behaviour's first two cache lines; for a script, the game object's two and
                // the instance's first too (a native behaviour's call reads neither).
                const BehaviourCall& ahead = calls[index + kFetchAhead];
                FetchTwoLines(ahead.owner);
                if (ahead.instance != nullptr)
                {
                    FetchTwoLines(ahead.gameObject);
                    __builtin_prefetch(ahead.instance);
                }
            }
            if (index >= hiddenBegin && index < hiddenEnd)
                continue;
            BehaviourCall call = calls[index];
            if (call.node == nullptr)
                continue;
            if (closeGaps)
            {
                if (kept != index)
                {
                    calls[kept] = call;
                    calls[index].node = nullptr;
                    call.node->m_CallIndex = kept;
                }
                ++kept;
                order.hiddenBegin = index + 1;
                order.hiddenEnd = count;
            }
            (call.owner->*Method)();
        }
        if (!closeGaps)
            continue;
        order.hiddenBegin = order.hiddenEnd = 0;
        // Slots a nested pass appended follow the kept ones, in their order.
        for (std::size_t index = count; index < calls.size(); ++index)
        {
            BehaviourCall call = calls[index];
            if (call.node == nullptr)
                continue;
            call.node->m_CallIndex = kept;
            calls[kept++] = call;
        }
        calls.resize(kept);
    }
}

void BehaviourManager::Update()
{
    CommonUpdate<&Behaviour::Update>();
}

void FixedBehaviourManager::Update()
{
    CommonUpdate<&Behaviour::FixedUpdate>();
}

void LateBehaviourManager::Update()
{
    CommonUpdate<&Behaviour::LateUpdate>();
}

void UpdateManager::Update()
{
    CommonUpdate<&Behaviour::Update>();
}

BehaviourManager& GetBehaviourManager() { return Instance(gBehaviourManager); }
FixedBehaviourManager& GetFixedBehaviourManager() { return Instance(gFixedBehaviourManager); }
LateBehaviourManager& GetLateBehaviourManager() { return Instance(gLateBehaviourManager); }
UpdateManager& GetUpdateManager() { return Instance(gUpdateManager); }

void InitializeBehaviourManagers()
{
    Instance(gBehaviourManager);
    Instance(gFixedBehaviourManager);
    Instance(gLateBehaviourManager);
    Instance(gUpdateManager);
}

void CleanupBehaviourManagers()
{
    Destroy(gBehaviourManager);
    Destroy(gFixedBehaviourManager);
    Destroy(gLateBehaviourManager);
    Destroy(gUpdateManager);
}

#include "Runtime/BaseClasses/BehaviourManager.h"

#include "Runtime/BaseClasses/Behaviour.h"

namespace
{
    BehaviourManager* gBehaviourManager = nullptr;
    FixedBehaviourManager* gFixedBehaviourManager = nullptr;
    LateBehaviourManager* gLateBehaviourManager = nullptr;
    UpdateManager* gUpdateManager = nullptr;
    BehaviourBatchRunner gBatchRunner = nullptr;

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

int BaseBehaviourManager::GetCallSlotCount() const
{
    int count = 0;
    for (Container::const_iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
        count += (int)it->second.order->calls.size();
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
            order.calls.push_back({ &link, owner, owner->GetGameObjectPtr(), owner->GetCachedScriptingObject(),
                link.m_BatchCall, 0 });
        }
        order.view.slots = order.calls.data();
        it->second.live->append(pending);
    }
}

void BaseBehaviourManager::CloseGaps(BehaviourCallArray& order)
{
    if (order.holes == 0)
        return;
    order.holes = 0;
    std::vector<BehaviourCall>& calls = order.calls;
    std::size_t kept = 0;
    for (std::size_t index = 0; index < calls.size(); ++index)
    {
        const BehaviourCall call = calls[index];
        if (call.node == nullptr)
            continue;
        if (kept != index)
        {
            calls[kept] = call;
            call.node->m_CallIndex = kept;
        }
        ++kept;
    }
    calls.resize(kept);
}

void SetBehaviourBatchRunner(BehaviourBatchRunner runner)
{
    gBatchRunner = runner;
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
    // A pass run from inside a call leaves the slots where they are (the outer pass holds
    // indices) and makes its calls one by one.
    const bool outer = m_PassDepth == 1;
    const BehaviourBatchRunner runner = outer ? gBatchRunner : nullptr;

    // Keys created by calls during the pass enter the map without invalidating the iterator;
    // their nodes wait in pending lists, so their arrays are empty this pass.
    for (Container::iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        BehaviourCallArray& order = *it->second.order;
        std::vector<BehaviourCall>& calls = order.calls;
        if (outer)
            CloseGaps(order);
        // Nodes appended from here on (by a pass run inside a call) were called by that pass.
        const std::size_t count = calls.size();
        const std::size_t hiddenBegin = order.view.hiddenBegin, hiddenEnd = order.view.hiddenEnd;
        if (outer)
            order.view.hiddenEnd = count;
        std::size_t index = 0;
        while (index < count)
        {
            if (index + kFetchAhead < count)
            {
                // The behaviour's first two cache lines; for a script, the game object's two and
                // the instance's first too (a native behaviour's call reads neither). A batch
                // call reads none of them.
                const BehaviourCall& ahead = calls[index + kFetchAhead];
                if (ahead.batchCall == 0)
                {
                    FetchTwoLines(ahead.owner);
                    if (ahead.instance != nullptr)
                    {
                        FetchTwoLines(ahead.gameObject);
                        __builtin_prefetch(ahead.instance);
                    }
                }
            }
            if (index >= hiddenBegin && index < hiddenEnd)
            {
                index = hiddenEnd;
                continue;
            }
            const BehaviourCall call = calls[index];
            if (call.node == nullptr)
            {
                ++index;
                continue;
            }
            if (outer)
                order.view.hiddenBegin = index + 1;
            if (call.batchCall != 0 && runner != nullptr)
            {
                // Given back where it began, the slot is the pass's own to call.
                const std::size_t next = runner(order.view, index, count);
                if (next != index)
                {
                    index = next;
                    continue;
                }
            }
            (call.owner->*Method)();
            ++index;
        }
        if (outer)
            order.view.hiddenBegin = order.view.hiddenEnd = 0;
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

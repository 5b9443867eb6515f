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
        delete it->second.live;
        delete it->second.pending;
    }
    m_Lists.clear();
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int queueKey)
{
    Container::iterator it = m_Lists.find(queueKey);
    if (it == m_Lists.end())
    {
        Lists lists = { new BehaviourList(), new BehaviourList() };
        it = m_Lists.insert(Container::value_type(queueKey, lists)).first;
    }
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
        it->second.live->append(*it->second.pending);
}

template<void (Behaviour::*Method)()>
void BaseBehaviourManager::CommonUpdate()
{
    IntegrateLists();

    // Keys created by calls during the pass enter the map without invalidating the iterator;
    // their nodes wait in pending lists, so their live lists are empty this pass.
    for (Container::iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        BehaviourList& live = *it->second.live;
        BehaviourList waiting;
        waiting.append(live);
        while (!waiting.empty())
        {
            BehaviourListNode* node = waiting.front();
            live.push_back(*node);
            (node->GetData()->*Method)();
        }
        // A node still in `waiting` would be detached by its destructor here.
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

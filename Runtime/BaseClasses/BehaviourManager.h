#pragma once

// The behaviour managers: per-frame passes over the behaviours that registered for them.
//
// Each manager keeps, per signed queue key (a script's execution order), a live list and a
// pending list of intrusive ListNodes. Registration appends to the pending list; a pass first
// integrates every pending list into its live list, then walks the keys in ascending order and
// calls every node of the key's live list in list order. Behaviours may register, unregister,
// disable or destroy themselves and others from inside the calls: a node unlinked during the
// pass is never reached, a node linked during the pass waits in a pending list for the next
// pass, and every node that stays registered is called exactly once, in key order and, within a
// key, in the order of integration.
//
// Next to its live list each key keeps the same nodes in a contiguous array, in list order, with
// the owner to call and the objects the call will read, so that the pass is a walk over memory
// it can fetch ahead of the calls rather than a chase through the behaviours' links. The array
// changes only where the list does: integration appends the pending nodes, a node that leaves
// clears its own slot (it knows where it sits), and a pass closes the gaps before it calls.
//
// A slot may also carry a batch call: the number under which the scripting host keeps the call
// of that node's method on the managed side. A pass that meets such slots hands the run of them
// to the host's batch runner, which makes the calls from one entry into the scripting runtime
// instead of one entry per call, keeping the same rules (each call guarded on its own, a slot
// emptied during the run skipped), and gives back the slot where the pass goes on.
//
// Registration and removal are constant-time and allocate nothing; only the first use of a new
// queue key allocates its map entry and its two list heads, and a pass that integrates more
// nodes than a key's array has ever held grows that array. Main thread only.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class Behaviour;

// An intrusive list link. While unlinked both links are null. Linking a node first unlinks it;
// a node unlinks itself when destroyed. The node's owner owns it; a list owns only its head.
template<class T>
class ListNode
{
public:
    explicit ListNode(T* owner = nullptr) : m_Prev(nullptr), m_Next(nullptr), m_Data(owner) {}
    ~ListNode() { RemoveFromList(); }
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;

    bool IsInList() const { return m_Next != nullptr; }
    void RemoveFromList()
    {
        if (m_Next == nullptr)
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = m_Next = nullptr;
    }
    // Links this node right before `before` (at the end of a list when `before` is its head).
    void InsertBefore(ListNode& before)
    {
        RemoveFromList();
        m_Prev = before.m_Prev;
        m_Next = &before;
        m_Prev->m_Next = this;
        before.m_Prev = this;
    }

    T* GetData() const { return m_Data; }
    void SetData(T* owner) { m_Data = owner; }
    ListNode* GetNext() const { return m_Next; }
    ListNode* GetPrev() const { return m_Prev; }

private:
    template<class> friend class List;
    ListNode* m_Prev;
    ListNode* m_Next;
    T* m_Data;
};

// A circular list behind a sentinel head; an empty list's head points at itself.
template<class T>
class List
{
public:
    typedef ListNode<T> Node;

    List() : m_Head() { m_Head.m_Prev = m_Head.m_Next = &m_Head; }
    // Detaches whatever is still linked (the nodes are not the list's to free).
    ~List() { Reset(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    bool empty() const { return m_Head.m_Next == &m_Head; }
    Node* front() const { return m_Head.m_Next; }
    Node* end() { return &m_Head; }
    void push_back(Node& node) { node.InsertBefore(m_Head); }

    // Moves every node of `other` to the end of this list, keeping their order.
    void append(List& other)
    {
        if (other.empty())
            return;
        Node* first = other.m_Head.m_Next;
        Node* last = other.m_Head.m_Prev;
        Node* tail = m_Head.m_Prev;
        tail->m_Next = first;
        first->m_Prev = tail;
        last->m_Next = &m_Head;
        m_Head.m_Prev = last;
        other.m_Head.m_Prev = other.m_Head.m_Next = &other.m_Head;
    }

    // Unlinks every node (their links become null) and empties the list.
    void Reset()
    {
        Node* node = m_Head.m_Next;
        while (node != &m_Head && node != nullptr)
        {
            Node* next = node->m_Next;
            node->m_Prev = node->m_Next = nullptr;
            node = next;
        }
        m_Head.m_Prev = m_Head.m_Next = &m_Head;
    }

    int size() const
    {
        int count = 0;
        for (const Node* node = m_Head.m_Next; node != &m_Head; node = node->m_Next)
            ++count;
        return count;
    }

private:
    Node m_Head;
};

class BehaviourListNode;

// One slot of a key's call array: the node, its owner, the objects its call reads first
// (fetched ahead of the call; they are hints only, never dereferenced by the manager), and the
// node's batch call (0: the pass calls the owner itself). A slot whose node left holds a null
// node until a pass closes the gap. The batch runner reads slots as laid out here.
struct BehaviourCall
{
    BehaviourListNode* node;
    Behaviour* owner;
    const void* gameObject;
    const void* instance;
    std::int32_t batchCall;
    std::int32_t unused;
};
static_assert(sizeof(BehaviourCall) == 40 && offsetof(BehaviourCall, batchCall) == 32,
    "the batch runner reads the slots with this layout");

// What a batch runner reads and writes while its calls run, laid out as it reads it. A call may
// run a pass of its own, which can move the slots (it appends to the array).
struct BehaviourCallView
{
    // The array's first slot; kept current whenever the array grows.
    BehaviourCall* slots = nullptr;
    // While a pass is calling slot `hiddenBegin - 1`, the slots [hiddenBegin, hiddenEnd) are
    // still to come in it: a pass run from inside that call skips them, as they are not yet live.
    std::size_t hiddenBegin = 0;
    std::size_t hiddenEnd = 0;
};
static_assert(sizeof(BehaviourCallView) == 24, "the batch runner reads the view with this layout");

struct BehaviourCallArray
{
    BehaviourCallView view;
    std::vector<BehaviourCall> calls;
    // Slots emptied since a pass last closed the gaps.
    std::size_t holes = 0;
};

// Makes the calls of the slots from `begin` on, up to `end`, for as long as they carry a batch
// call, from one entry into the scripting runtime; each call is made only while its slot still
// holds its node, and `view.hiddenBegin` is set before it as the pass does. Returns the slot at
// which the pass goes on: `end`, one past a call whose failure the runner reported, or a slot it
// leaves to the pass; given back `begin`, the pass calls that slot's owner itself.
typedef std::size_t (*BehaviourBatchRunner)(BehaviourCallView& view, std::size_t begin, std::size_t end);
// The scripting host's runner; null (the default) leaves every call to the pass.
void SetBehaviourBatchRunner(BehaviourBatchRunner runner);

// A behaviour's link into a behaviour manager: a list node that also knows its slot in the
// manager's call array, and clears it whenever it leaves its list (unlinked or destroyed).
class BehaviourListNode : public ListNode<Behaviour>
{
public:
    explicit BehaviourListNode(Behaviour* owner = nullptr) : ListNode<Behaviour>(owner) {}
    ~BehaviourListNode() { LeaveCallArray(); }

    void RemoveFromList()
    {
        LeaveCallArray();
        ListNode<Behaviour>::RemoveFromList();
    }

    // The batch call that this node's slot carries (0: none); it follows the node into every
    // array it joins, and a slot it sits in now takes it at once.
    std::int32_t GetBatchCall() const { return m_BatchCall; }
    void SetBatchCall(std::int32_t batchCall)
    {
        m_BatchCall = batchCall;
        if (m_CallArray != nullptr)
            m_CallArray->calls[m_CallIndex].batchCall = batchCall;
    }

private:
    friend class BaseBehaviourManager;
    void LeaveCallArray()
    {
        if (m_CallArray == nullptr)
            return;
        m_CallArray->calls[m_CallIndex].node = nullptr;
        ++m_CallArray->holes;
        m_CallArray = nullptr;
    }

    BehaviourCallArray* m_CallArray = nullptr;
    std::size_t m_CallIndex = 0;
    std::int32_t m_BatchCall = 0;
};

typedef List<Behaviour> BehaviourList;

class BaseBehaviourManager
{
public:
    BaseBehaviourManager() {}
    // Frees the list heads and map entries; behaviours still linked are detached, never freed.
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    // The per-frame pass.
    virtual void Update() = 0;

    // Appends the node to the pending list of the key (created on first use); a node linked
    // anywhere is moved, never linked twice. Removal is the behaviour's own: node.RemoveFromList().
    void AddBehaviour(BehaviourListNode& node, int queueKey);

    // Registered nodes (live and pending) over all keys; for diagnostics and tests.
    int GetRegisteredCount() const;
    // Slots of the call arrays over all keys, empty ones included; for diagnostics and tests.
    int GetCallSlotCount() const;
    bool IsEmpty() const { return GetRegisteredCount() == 0; }

protected:
    // The pass over every key, calling Method on each node's owner.
    template<void (Behaviour::*Method)()>
    void CommonUpdate();

    // Moves every pending list to the end of its live list (and its nodes to the end of the
    // key's call array).
    void IntegrateLists();
    // Moves the slots that still hold a node to the front of the array, in their order, and
    // drops the rest.
    static void CloseGaps(BehaviourCallArray& order);

    struct Lists
    {
        BehaviourList* live;
        BehaviourList* pending;
        BehaviourCallArray* order;
    };
    typedef std::map<std::int32_t, Lists> Container;
    Container m_Lists;
    // Passes of this manager running now: more than one when a call runs a pass of its own.
    int m_PassDepth = 0;
};

// Update() on every registered behaviour, once per frame.
class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// FixedUpdate() on every registered behaviour, once in every fixed step.
class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// LateUpdate() on every registered behaviour, once per frame after the BehaviourManager pass.
class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Update() on every registered behaviour, once per frame late in the frame.
class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// The four managers, created by InitializeBehaviourManagers (or on first use) and destroyed by
// CleanupBehaviourManagers, both in the order BehaviourManager, FixedBehaviourManager,
// LateBehaviourManager, UpdateManager.
BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();

void InitializeBehaviourManagers();
void CleanupBehaviourManagers();

/*
 * Keeps callbacks in a multiset sorted by due time and runs them in passes. The free CallDelayed
 * forwards to the manager, which turns the delay into an absolute time and stores a record; Update
 * walks the queue from the front and stops at the first record that is not yet due. Single records
 * are erased through Remove, which shifts the cursors of running passes, so a callback may change
 * the queue in the middle of a pass. User data stays with its record until the record's clean-up
 * takes it.
 */
#include "Runtime/BaseClasses/CallDelayed.h"

#include <iterator>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"

// The time manager's code belongs to the player runtime; only its inline readers are used here.

DelayedCallManager::DelayedCallManager(MemLabelId label)
    : GlobalGameManager(label), m_PassDepth(0), m_TimeStamp(0)
{
}

DelayedCallManager::~DelayedCallManager()
{
    ClearAll();
}

DelayedCallManager::Container::iterator DelayedCallManager::CallDelayed(DelayedCall* func, PPtr<Object> object,
    float delay, void* userData, float repeatRate, CleanupUserData* cleanup, int mode)
{
    const TimeManager* time = GetTimeManager();
    if (delay == 0.0f)
        delay = -1.0f;

    Callback callback;
    // The sum is made in double and then narrowed to float, as Update narrows the current time, so
    // both sides of its comparison have the same precision. At game time 12.5 a delay of 0 has
    // become -1 and gives 11.5, which sorts ahead of a call due at 12.
    callback.time = (float)((time != nullptr ? time->GetCurTime() : 0.0) + delay);
    callback.frame = (mode & kWaitForNextFrame) ? (time != nullptr ? time->GetFrameCount() : 0) + 1 : -1;
    callback.repeatRate = repeatRate;
    callback.repeat = repeatRate != 0.0f;
    callback.userData = userData;
    callback.call = func;
    callback.cleanup = cleanup;
    // Only the instance ID is kept, so the queue holds no pointer that could dangle; Update
    // resolves it just before the call.
    callback.object = object.GetInstanceID();
    callback.mode = mode;
    callback.timeStamp = m_TimeStamp;
    // A multiset inserts after the records with an equal key.
    return m_CallObjects.insert(callback);
}

void DelayedCallManager::Remove(Container::iterator it, bool runCleanup)
{
    // A pass whose next record is the one being erased would otherwise resume from a dead
    // iterator. Erasing from a multiset leaves the other iterators valid, so no other cursor needs
    // a change.
    for (int depth = 0; depth < m_PassDepth; ++depth)
        if (m_Cursors[depth] == it)
            ++m_Cursors[depth];
    // Read before the erase frees the node. The clean-up itself comes last, because it may queue
    // or cancel calls and must find the queue consistent.
    CleanupUserData* cleanup = it->cleanup;
    void* userData = it->userData;
    m_CallObjects.erase(it);
    if (runCleanup && cleanup != nullptr && userData != nullptr)
        cleanup(userData);
}

void DelayedCallManager::Update(int modeMask)
{
    // Each running pass needs its own slot in m_Cursors: depths 0 to 7 are usable, and a ninth
    // pass would have nowhere to keep its position.
    if (m_PassDepth == kMaxNestedPasses)
    {
        ErrorString("Delayed calls nested too deeply; the pass is skipped");
        return;
    }

    const TimeManager* time = GetTimeManager();
    const float now = time != nullptr ? (float)time->GetCurTime() : 0.0f;
    const int frame = time != nullptr ? time->GetFrameCount() : 0;
    // With the counter at 4 this pass gets 5: calls queued earlier carry at most 4 and may run,
    // while those queued from its callbacks carry 5 or more and are passed over.
    const int passStamp = ++m_TimeStamp;

    Container::iterator& cursor = m_Cursors[m_PassDepth++];
    Container::iterator it = m_CallObjects.begin();
    while (it != m_CallObjects.end() && now >= it->time)
    {
        // Set before any callback runs and read again after it: if the callback erases the
        // following record, Remove has moved the cursor on by then.
        cursor = std::next(it);
        const Callback& record = *it;

        // Queued during this pass (or a pass nested in it), or not due in this phase or frame.
        if ((record.mode & modeMask) == 0 || record.timeStamp >= passStamp || frame < record.frame)
        {
            it = cursor;
            continue;
        }

        Object* object = Object::IDToPointerNoLock(record.object);
        if (object == nullptr)
        {
            // A repeating call ends here too, since no next occurrence has been queued yet.
            Remove(it, true);
            it = cursor;
            continue;
        }

        // Copied out because Remove destroys the node that record refers to.
        DelayedCall* call = record.call;
        void* userData = record.userData;
        CleanupUserData* cleanup = record.cleanup;
        if (record.repeat)
        {
            // The next occurrence is queued before the call, so the callback can cancel its own
            // repetition. No clean-up runs here, as the copy still needs the user data. The
            // interval counts from the old due time: due at 10 with a rate of 2 and run at 10.3,
            // the call is next due at 12.
            Callback next = record;
            next.time += next.repeatRate;
            if (next.mode & kWaitForNextFrame)
                next.frame = frame + 1;
            m_CallObjects.insert(next);
            Remove(it, false);
            call(object, userData);
        }
        else
        {
            // With the record gone before the call, a cancel from inside the callback cannot find
            // it, and the clean-up below runs just once.
            Remove(it, false);
            call(object, userData);
            if (cleanup != nullptr && userData != nullptr)
                cleanup(userData);
        }
        it = cursor;
    }
    --m_PassDepth;
}

// The matches test runs during the sweep and must not change the queue: the sweep's iterator is
// not in m_Cursors, so Remove would not move it.
template<class Matches>
void DelayedCallManager::RemoveMatching(SInt32 instanceID, Matches matches)
{
    // Clean-ups run after the sweep, in queue order, so one that cancels further calls cannot
    // pull records from under it.
    std::vector<std::pair<CleanupUserData*, void*> > cleanups;
    Container::iterator it = m_CallObjects.begin();
    while (it != m_CallObjects.end())
    {
        Container::iterator current = it++;
        if (current->object != instanceID || !matches(*current))
            continue;
        if (current->cleanup != nullptr && current->userData != nullptr)
            cleanups.push_back(std::make_pair(current->cleanup, current->userData));
        Remove(current, false);
    }
    for (const auto& cleanup : cleanups)
        cleanup.first(cleanup.second);
}

void DelayedCallManager::CancelCallDelayed(PPtr<Object> object, DelayedCall* func, ShouldCancelCall* shouldCancel,
    void* cancelUserData)
{
    RemoveMatching(object.GetInstanceID(), [&](const Callback& record) {
        return record.call == func && (shouldCancel == nullptr || shouldCancel(record.userData, cancelUserData) == 1);
    });
}

void DelayedCallManager::CancelCallDelayed2(PPtr<Object> object, DelayedCall* funcA, DelayedCall* funcB)
{
    RemoveMatching(object.GetInstanceID(), [&](const Callback& record) {
        return record.call == funcA || record.call == funcB;
    });
}

bool DelayedCallManager::HasDelayedCall(PPtr<Object> object, DelayedCall* func, ShouldCancelCall* match,
    void* matchData) const
{
    for (const Callback& record : m_CallObjects)
        if (record.object == object.GetInstanceID() && record.call == func &&
            (match == nullptr || match(record.userData, matchData) == 1))
            return true;
    return false;
}

void DelayedCallManager::ClearAll()
{
    // Swapping the records out first lets clean-ups queue or cancel calls without touching the
    // container being walked. Running passes are sent to the end of the new queue and stop there.
    Container cleared;
    cleared.swap(m_CallObjects);
    for (int depth = 0; depth < m_PassDepth; ++depth)
        m_Cursors[depth] = m_CallObjects.end();
    for (const Callback& record : cleared)
        if (record.cleanup != nullptr && record.userData != nullptr)
            record.cleanup(record.userData);
}

Object* DelayedCallManager::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<DelayedCallManager>(label);
}

void DelayedCallManager::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(DelayedCallManager), sizeof(DelayedCallManager), &DelayedCallManager::CreateInstance);
}

bool CallDelayed(DelayedCall* func, PPtr<Object> object, float delay, void* userData, float repeatRate,
    CleanupUserData* cleanup, int mode)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    // The caller hands over the user data whatever the result, and must not release it again after
    // false.
    if (manager == nullptr)
    {
        ErrorString("CallDelayed: there is no delayed-call manager");
        if (cleanup != nullptr && userData != nullptr)
            cleanup(userData);
        return false;
    }
    manager->CallDelayed(func, object, delay, userData, repeatRate, cleanup, mode);
    return true;
}

void RegisterClass_DelayedCallManager()
{
    RegisterClassCallbacks(ClassID(DelayedCallManager), &DelayedCallManager::RegisterClassRecord, nullptr, nullptr, nullptr);
}

#pragma once
// A table of steps that a sequence of the player runtime (a level change, the loading
// integration) runs for subsystems that sit above it. The runtime cannot call up, so the sequence
// owns the table, one slot per step in the order it runs them, and each subsystem fills its slot
// when the program starts: a registration beside the step's code in the subsystem's own file, so
// a program holds the step exactly when it holds that code.
//
// A slot nobody filled is reported as an error naming the step, once per slot and process: a
// program that lacks the subsystem says what it did not do instead of quietly doing less than the
// player (which links every subsystem and fills every slot). Once, because the sequences run
// every frame or every level and one line per process says it all.
//
// The slots live in zero-initialised storage, so a registration made by a static initialiser of
// another file finds them whatever the order of initialisation. No lock: slots are filled before
// the first frame (or by a test between its runs) and only read afterwards, each step by the one
// thread that runs it.

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

template <typename Callback, int Count>
class SubsystemSteps
{
public:
    static constexpr int kCount = Count;

    // sequence names the sequence in the report ("level change"); names[i] names slot i.
    constexpr SubsystemSteps(const char* sequence, const char* const (&names)[Count]) : m_Sequence(sequence)
    {
        for (int i = 0; i < Count; ++i)
            m_Names[i] = names[i];
    }

    // Fills a slot; a later registration replaces the earlier one (tests install doubles).
    // Returns true, for the registering file's static initialiser.
    bool Register(int slot, Callback callback)
    {
        if (slot < 0 || slot >= Count)
            return false;
        m_Callbacks[slot] = callback;
        m_Reported[slot] = false;
        return true;
    }

    // The slot's callback; null (with the report, once) when nobody filled it.
    Callback Get(int slot)
    {
        if (slot < 0 || slot >= Count)
            return nullptr;
        if (m_Callbacks[slot] == nullptr && !m_Reported[slot])
        {
            m_Reported[slot] = true;
            ErrorString(FormatString("The %s step \"%s\" has no owner in this program; it is not run", m_Sequence,
                m_Names[slot])
                            .c_str());
        }
        return m_Callbacks[slot];
    }

    // Reports every slot nobody filled (each once, as Get does), for a sequence that checks its
    // table before it first runs rather than inside its first run.
    void ReportUnfilled()
    {
        for (int slot = 0; slot < Count; ++slot)
            Get(slot);
    }

    bool IsFilled(int slot) const { return slot >= 0 && slot < Count && m_Callbacks[slot] != nullptr; }
    const char* GetName(int slot) const { return slot >= 0 && slot < Count ? m_Names[slot] : nullptr; }

private:
    const char* m_Sequence;
    const char* m_Names[Count] = {};
    Callback m_Callbacks[Count] = {};
    bool m_Reported[Count] = {};
};

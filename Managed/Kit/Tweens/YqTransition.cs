using System;
using OrvelEngine;

public delegate void TransitionEndDelegate(YqTransition transition);
public delegate void TransitionPrepareDelegate(YqTransition transition);

// A named group of tween descriptions that a control or panel starts together on a state change:
// one element per tween (a kind and its parameter block), a main subject that every element
// animates and extra subjects that the colour elements animate too. A run keeps one record per
// tween it started; the end delegate is raised once per run, when its last finite tween ends, when
// it is ended or stopped, or at once when nothing could start (panels wait on it to unlock input).
//
// A record belongs to the run only while its tween's data is that record: the runner aborts tweens
// without callbacks on a level load and hands them to other starts, so the transition never stops
// or counts a tween whose data is no longer its record. The element lists and settings are stored
// data; the records, subjects' list and delegates are run-time state and are not serialized.
[Serializable]
public class YqTransition
{
    // A run record: a list item holding one tween of the run.
    public sealed class RunRecord : IYqListNode
    {
        public YqAnimation tween;
        IYqListNode m_Prev, m_Next;
        public IYqListNode prev { get { return m_Prev; } set { m_Prev = value; } }
        public IYqListNode next { get { return m_Next; } set { m_Next = value; } }
    }

    // A list item holding one extra subject.
    public sealed class SubjectHolder : IYqListNode
    {
        public GameObject subject;
        IYqListNode m_Prev, m_Next;
        public IYqListNode prev { get { return m_Prev; } set { m_Prev = value; } }
        public IYqListNode next { get { return m_Next; } set { m_Next = value; } }
    }

    public string name;
    public YqAnimation.ANIM_TYPE[] animTypes = new YqAnimation.ANIM_TYPE[0];
    public YqTweenSettings[] settings = new YqTweenSettings[0];
    [NonSerialized] protected internal YqLinkedList<RunRecord> runningRecords;
    [NonSerialized] protected internal YqLinkedList<RunRecord> freeRecords = new YqLinkedList<RunRecord>();
    [NonSerialized] protected internal GameObject mainSubject;
    [NonSerialized] protected internal YqLinkedList<SubjectHolder> extraSubjects = new YqLinkedList<SubjectHolder>();
    [NonSerialized] protected TransitionEndDelegate endDelegate;
    [NonSerialized] protected TransitionPrepareDelegate prepareDelegate;
    public bool modified;
    [NonSerialized] protected bool ending;

    public YqTransition(string name)
    {
        this.name = name;
    }

    public static bool IsColorKind(YqAnimation.ANIM_TYPE kind)
    {
        return kind == YqAnimation.ANIM_TYPE.SpriteColor || kind == YqAnimation.ANIM_TYPE.MaterialColor ||
               kind == YqAnimation.ANIM_TYPE.TextColor || kind == YqAnimation.ANIM_TYPE.SpriteColorB ||
               kind == YqAnimation.ANIM_TYPE.TextColorB;
    }

    static bool Holds(RunRecord record)
    {
        return record.tween != null && record.tween.data == record;
    }

    public void Start()
    {
        if (mainSubject == null && (extraSubjects == null || extraSubjects.Head == null))
        {
            // Nothing to animate: the run is over before it began (a caller waiting never hangs).
            Stop();
            RaiseEnd();
            return;
        }
        Stop();
        if (prepareDelegate != null)
            prepareDelegate(this);
        YqAnimationRunner.instance.StartTransition(this);
        if (!AnyRunning)
            RaiseEnd();
    }

    public void End() { Finish(true); }

    public void Stop() { Finish(false); }

    // End (every tween at its end value) or Stop (Relative tweens at their end, the others where
    // they stand); one end delegate for the whole run.
    void Finish(bool toEnd)
    {
        if (runningRecords == null || runningRecords.Head == null)
            return;
        ending = true;
        try
        {
            while (runningRecords.Head != null)
            {
                RunRecord record = runningRecords.Head;
                YqAnimation tween = record.tween;
                Release(record);
                if (tween != null && tween.data == record)
                {
                    tween.data = null;
                    tween.endDelegate = null;
                    bool jump = toEnd || tween.mode == YqAnimation.VALUE_MODE.Relative;
                    YqAnimationRunner.instance.StopAnimation(tween, jump);
                }
            }
        }
        finally
        {
            ending = false;
        }
        RaiseEnd();
    }

    public bool IsRunning
    {
        get
        {
            if (runningRecords == null)
                return false;
            for (RunRecord r = runningRecords.Head; r != null; r = (RunRecord)r.next)
                if (Holds(r) && r.tween.duration > 0f)
                    return true;
            return false;
        }
    }

    public bool AnyRunning
    {
        get
        {
            if (runningRecords == null)
                return false;
            for (RunRecord r = runningRecords.Head; r != null; r = (RunRecord)r.next)
                if (Holds(r))
                    return true;
            return false;
        }
    }

    public void Pause() { SetPaused(true); }

    public void Resume() { SetPaused(false); }

    void SetPaused(bool value)
    {
        if (runningRecords == null)
            return;
        for (RunRecord r = runningRecords.Head; r != null; r = (RunRecord)r.next)
            if (Holds(r))
                r.tween.Paused = value;
    }

    public GameObject MainSubject { get { return mainSubject; } set { mainSubject = value; } }

    public void AddExtraSubject(GameObject subject)
    {
        if (extraSubjects == null)
            extraSubjects = new YqLinkedList<SubjectHolder>();
        SubjectHolder h = new SubjectHolder();
        h.subject = subject;
        extraSubjects.Add(h);
    }

    public void RemoveExtraSubject(GameObject subject)
    {
        if (extraSubjects == null)
            return;
        for (SubjectHolder h = extraSubjects.Head; h != null; h = (SubjectHolder)h.next)
        {
            if (h.subject == subject)
            {
                extraSubjects.Remove(h);
                return;
            }
        }
    }

    public YqLinkedList<SubjectHolder> ExtraSubjects { get { return extraSubjects; } }

    public void add_EndDelegate(TransitionEndDelegate d) { endDelegate += d; }
    public void remove_EndDelegate(TransitionEndDelegate d) { endDelegate -= d; }
    public void add_PrepareDelegate(TransitionPrepareDelegate d) { prepareDelegate += d; }
    public void remove_PrepareDelegate(TransitionPrepareDelegate d) { prepareDelegate -= d; }

    public int AddElement()
    {
        int index = animTypes != null ? animTypes.Length : 0;
        Array.Resize(ref animTypes, index + 1);
        Array.Resize(ref settings, index + 1);
        animTypes[index] = YqAnimation.ANIM_TYPE.Position;
        settings[index] = new YqTweenSettings(this);
        modified = true;
        return index;
    }

    public YqTweenSettings AddElementOfType(YqAnimation.ANIM_TYPE kind)
    {
        int index = AddElement();
        animTypes[index] = kind;
        return settings[index];
    }

    // An index outside the list is ignored.
    public void RemoveElement(int index)
    {
        modified = true;
        if (animTypes == null || settings == null || index < 0 || index >= animTypes.Length || index >= settings.Length)
            return;
        animTypes = RemovedAt(animTypes, index);
        settings = RemovedAt(settings, index);
    }

    static T[] RemovedAt<T>(T[] source, int index)
    {
        T[] result = new T[source.Length - 1];
        Array.Copy(source, 0, result, 0, index);
        Array.Copy(source, index + 1, result, index, source.Length - index - 1);
        return result;
    }

    // An index outside the list is ignored.
    public void SetElementType(int index, YqAnimation.ANIM_TYPE kind)
    {
        if (animTypes == null || index < 0 || index >= animTypes.Length)
            return;
        if (animTypes[index] != kind)
            modified = true;
        animTypes[index] = kind;
    }

    public const string LabelSeparator = " - ";

    public string[] GetElementLabels()
    {
        int count = animTypes != null ? animTypes.Length : 0;
        string[] labels = new string[count];
        for (int i = 0; i < count; ++i)
        {
            labels[i] = i.ToString(System.Globalization.CultureInfo.InvariantCulture) + LabelSeparator + animTypes[i];
            if (settings != null && i < settings.Length && settings[i] != null)
                settings[i].owner = this;
        }
        return labels;
    }

    public void CopyFrom(YqTransition src)
    {
        modified = false;
        if (src == null || src.animTypes == null)
            return;
        animTypes = (YqAnimation.ANIM_TYPE[])src.animTypes.Clone();
        settings = new YqTweenSettings[animTypes.Length];
        for (int i = 0; i < animTypes.Length; ++i)
        {
            settings[i] = new YqTweenSettings(this);
            if (src.settings != null && i < src.settings.Length && src.settings[i] != null)
                settings[i].CopyFrom(src.settings[i]);
        }
    }

    public RunRecord NewRunRecord()
    {
        if (runningRecords == null)
            runningRecords = new YqLinkedList<RunRecord>();
        if (freeRecords == null)
            freeRecords = new YqLinkedList<RunRecord>();
        RunRecord record = freeRecords.Head;
        if (record != null)
            freeRecords.Remove(record);
        else
            record = new RunRecord();
        runningRecords.Add(record);
        return record;
    }

    // A record leaves the run and becomes spare.
    void Release(RunRecord record)
    {
        record.tween = null;
        runningRecords.Remove(record);
        freeRecords.Add(record);
    }

    // The end delegate of every tween the transition starts.
    public void OnTweenEnded(YqAnimation tween)
    {
        RunRecord record = tween != null ? tween.data as RunRecord : null;
        if (record == null || runningRecords == null || record.tween != tween)
            return;
        tween.data = null;
        Release(record);
        if (endDelegate == null || ending)
            return;
        if (IsRunning)
            return;
        RaiseEnd();
    }

    public void RaiseEnd()
    {
        if (!ending && endDelegate != null)
            endDelegate(this);
    }
}

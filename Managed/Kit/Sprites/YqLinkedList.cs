using System.Collections.Generic;

// An item of an intrusive list: the links live in the item, so listing never allocates.
public interface IYqListNode
{
    IYqListNode prev { get; set; }
    IYqListNode next { get; set; }
}

// An intrusive doubly linked list with a built-in cursor and pooled iterators that survive removal.
public class YqLinkedList<T> where T : class, IYqListNode
{
    protected List<YqListIterator<T>> activeIterators = new List<YqListIterator<T>>();
    protected List<YqListIterator<T>> freeIterators = new List<YqListIterator<T>>();
    protected T head;
    protected T cursor;
    protected T cursorNext;
    protected int count;

    public int Count { get { return count; } }
    public bool Empty { get { return head == null; } }
    public T Head { get { return head; } }
    public T Current { get { return cursor; } set { cursor = value; } }

    public void Add(T item)
    {
        if (head != null)
        {
            item.next = head;
            head.prev = item;
        }
        head = item;
        ++count;
    }

    public void Remove(T item)
    {
        if (head == null || item == null)
            return;
        if (head.Equals(item))
        {
            head = (T)item.next;
            // An iterator standing on the old head resumes on the new one: its next step visits it.
            for (int i = 0; i < activeIterators.Count; ++i)
            {
                YqListIterator<T> it = activeIterators[i];
                if (it.Current != null && it.Current.Equals(item))
                    it.ResumeAt(head);
            }
        }
        else
        {
            for (int i = 0; i < activeIterators.Count; ++i)
            {
                YqListIterator<T> it = activeIterators[i];
                if (it.Current != null && it.Current.Equals(item))
                    it.Current = (T)item.prev;
            }
            if (item.next != null)
            {
                if (item.prev != null)
                    item.prev.next = item.next;
                item.next.prev = item.prev;
            }
            else if (item.prev != null)
            {
                item.prev.next = null;
            }
        }
        item.next = null;
        item.prev = null;
        --count;
    }

    public void Clear()
    {
        count = 0;
        if (head == null)
            return;
        IYqListNode node = head;
        while (node != null)
        {
            IYqListNode following = node.next;
            node.prev = null;
            node.next = null;
            node = following;
        }
        head = null;
        cursor = null;
        cursorNext = null;
    }

    public bool Rewind()
    {
        cursor = head;
        if (cursor == null)
        {
            cursorNext = null;
            return false;
        }
        cursorNext = (T)head.next;
        return true;
    }

    public bool MoveNext()
    {
        cursor = cursorNext;
        if (cursor != null)
            cursorNext = (T)cursor.next;
        return cursor != null;
    }

    public YqListIterator<T> GetIterator()
    {
        YqListIterator<T> it;
        if (freeIterators.Count > 0)
        {
            it = freeIterators[freeIterators.Count - 1];
            freeIterators.RemoveAt(freeIterators.Count - 1);
        }
        else
        {
            it = new YqListIterator<T>();
        }
        activeIterators.Add(it);
        it.Begin(this);
        return it;
    }

    public void ReleaseIterator(YqListIterator<T> it)
    {
        if (activeIterators.Remove(it))
            freeIterators.Add(it);
    }
}

// A walk over a YqLinkedList that the list repairs when the item under it is removed.
public class YqListIterator<T> where T : class, IYqListNode
{
    protected T current;
    protected YqLinkedList<T> list;
    // Set when the item under the iterator was the removed head: the iterator already stands on the
    // item its next step must visit.
    bool resume;

    public bool Begin(YqLinkedList<T> l)
    {
        list = l;
        current = l.Head;
        resume = false;
        return current == null;
    }

    public bool Done { get { return current == null; } }

    public bool Next()
    {
        if (NextNoRemove())
            return true;
        End();
        return false;
    }

    public bool NextNoRemove()
    {
        if (resume)
            resume = false;
        else if (current != null)
            current = (T)current.next;
        return current != null;
    }

    public void End()
    {
        resume = false;
        list.ReleaseIterator(this);
    }

    public T Current { get { return current; } set { current = value; resume = false; } }
    public YqLinkedList<T> List { get { return list; } set { list = value; } }

    internal void ResumeAt(T item)
    {
        current = item;
        resume = true;
    }
}

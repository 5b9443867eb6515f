using System;
using System.Collections.Generic;
using OrvelEngine;

public enum Aisle
{
    Produce = 0,
    Dairy = 1,
    Frozen = 7
}

[Serializable]
public class Price
{
    public int cents;
    public string currency = "EUR";
}

// A script with a field of every kind a scene description sets.
public class Shelf : MonoBehaviour
{
    public int slots = 4;
    public float height = 1.5f;
    public double weight;
    public bool refrigerated;
    public byte tier;
    public string label = "unnamed";
    public Aisle aisle = Aisle.Produce;
    public Vector3 offset;
    public Color tint = Color.white;
    public int[] counts;
    public List<string> tags;
    public Price price;
    public Price[] history;
    public Shelf next;
    public GameObject owner;
    public Transform anchor;
    public List<Shelf> neighbours;
    public PriceTable table;
    [SerializeField]
    private int hiddenSlots = 3;
    private int notStored = 9;
    // Counts the Awake calls this instance has seen, stored: a builder that ran the message would
    // leave 1 in the file.
    public int awakeCalls;

    public int HiddenSlots { get { return hiddenSlots; } }
    public int NotStored { get { return notStored; } }

    void Awake()
    {
        awakeCalls++;
    }
}

// A shelf of a derived class still fills a field declared as Shelf.
public class CornerShelf : Shelf
{
    public float angle = 90f;
}

public abstract class AbstractShelf : MonoBehaviour
{
}

public class NotAScript
{
    public int value;
}

public class PriceTable : ScriptableObject
{
    public float[] prices;
    public string title = "prices";
}

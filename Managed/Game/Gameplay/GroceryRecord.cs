using System;
using System.Text;
using OrvelEngine;

// Quarter turns, clockwise. Turning clockwise adds 1 modulo 4.
public enum GroceryOrientation
{
    Upright = 0,
    Clockwise = 1,
    UpsideDown = 2,
    CounterClockwise = 3,
}

// The kinds of grocery. Records hold 0 to 10; per-type tables are sized by Count.
public enum GroceryType
{
    Type0 = 0, Type1, Type2, Type3, Type4, Type5, Type6, Type7, Type8, Type9, Type10,
}

// What the game needs to know of a grocery as a thing to be bagged: its kind, the weights and
// speeds of the load rules, its turn, whether it was crushed, and its footprint: the covered unit
// cells of its upright shape. The footprint is kept upright and every read goes through the
// orientation mapping, so a turn changes one number instead of rebuilding the array.
// Values come from the prefab; Init checks them, since prefabs may come from a bundle.
[Serializable]
public class GroceryRecord
{
    public const int TypeCount = 11;
    // The largest footprint side a record accepts; the bag grid's own sides are bounded the same.
    public const int MaxFootprintSide = 64;

    public QOB_Grocery owner;
    public int[,] shape = new int[0, 0];
    public GroceryType groceryType;
    public int reservedValue = 10;
    public float minWeight = 4.0f;
    public float maxWeight = 6.0f;
    public float minImpactSpeed = 4.0f;
    public float maxDropRows = 6.0f;
    public float maxSpeed;
    public float maxSpeedSquared;
    public GroceryOrientation orientation;
    public bool crushed;
    public Vector3 storedPoint;
    public int shapeWidth;
    public int shapeHeight;

    static bool Usable(float value) { return !float.IsNaN(value) && !float.IsInfinity(value) && value >= 0; }

    string OwnerName { get { return (object)owner != null && owner != null ? owner.name : "(no grocery)"; } }

    public void Init(QOB_Grocery grocery)
    {
        owner = grocery;
        if ((int)groceryType < 0 || (int)groceryType >= TypeCount)
        {
            Debug.LogError("Grocery " + OwnerName + ": type " + (int)groceryType + " is outside 0.." + (TypeCount - 1) + "; using type 0");
            groceryType = GroceryType.Type0;
        }
        if (!Usable(minWeight) || !Usable(maxWeight) || !Usable(minImpactSpeed) || !Usable(maxDropRows) || maxDropRows <= 0)
        {
            Debug.LogError("Grocery " + OwnerName + ": weights or speeds are not finite and positive; using the defaults");
            minWeight = 4.0f;
            maxWeight = 6.0f;
            minImpactSpeed = 4.0f;
            maxDropRows = 6.0f;
        }
        int turn = (int)orientation;
        if (turn < 0 || turn > 3)
            orientation = GroceryOrientation.Upright;
        float g = Mathf.Abs(Physics.gravity.y);
        maxSpeed = Mathf.Sqrt(2 * g * maxDropRows + minImpactSpeed * minImpactSpeed);
        maxSpeedSquared = maxSpeed * maxSpeed;
    }

    public int GetWidthFor(GroceryOrientation o)
    {
        return o == GroceryOrientation.Clockwise || o == GroceryOrientation.CounterClockwise ? shapeHeight : shapeWidth;
    }

    public int GetHeightFor(GroceryOrientation o)
    {
        return o == GroceryOrientation.Clockwise || o == GroceryOrientation.CounterClockwise ? shapeWidth : shapeHeight;
    }

    public int GetWidth() { return GetWidthFor(orientation); }
    public int GetHeight() { return GetHeightFor(orientation); }

    void Map(int x, int y, GroceryOrientation o, out int tx, out int ty)
    {
        int w = shapeWidth, h = shapeHeight;
        switch (o)
        {
            case GroceryOrientation.Clockwise: tx = w - 1 - y; ty = x; break;
            case GroceryOrientation.UpsideDown: tx = w - 1 - x; ty = h - 1 - y; break;
            case GroceryOrientation.CounterClockwise: tx = y; ty = h - 1 - x; break;
            default: tx = x; ty = y; break;
        }
    }

    // Reads outside the footprint return the nearest edge cell; an empty footprint reads 0.
    public int GetCell(int x, int y, GroceryOrientation o)
    {
        if (shapeWidth <= 0 || shapeHeight <= 0 || shape == null)
            return 0;
        int tx, ty;
        Map(x, y, o, out tx, out ty);
        tx = Mathf.Clamp(tx, 0, shapeWidth - 1);
        ty = Mathf.Clamp(ty, 0, shapeHeight - 1);
        return shape[tx, ty];
    }

    public bool IsCellFilled(int x, int y) { return GetCell(x, y, orientation) == 1; }

    public void SetCell(int x, int y, int value)
    {
        int tx, ty;
        Map(x, y, orientation, out tx, out ty);
        if (tx >= 0 && ty >= 0 && tx < shapeWidth && ty < shapeHeight)
            shape[tx, ty] = value;
    }

    public int CountFilledCells()
    {
        int count = 0;
        for (int x = 0; x < shapeWidth; ++x)
            for (int y = 0; y < shapeHeight; ++y)
                if (shape[x, y] == 1)
                    ++count;
        return count;
    }

    // The footprint from the boxes' world bounds, taken in the grocery's current turn and stored
    // upright. A box with a size that is not finite, or a footprint wider than MaxFootprintSide,
    // is refused: the footprint stays empty and the error names the grocery.
    public void BuildShape(BoundsGizmo[] boxes)
    {
        if (boxes == null || boxes.Length == 0)
            return;
        Bounds all = boxes[0].GetWorldBounds();
        bool usable = true;
        for (int i = 0; i < boxes.Length; ++i)
        {
            Bounds b = i == 0 ? all : boxes[i].GetWorldBounds();
            Vector3 s = b.size;
            if (!Usable(s.x) || !Usable(s.y) || !Usable(Mathf.Abs(b.center.x)) || !Usable(Mathf.Abs(b.center.y)))
                usable = false;
            if (i > 0)
                all.Encapsulate(b);
        }
        Vector3 size = all.max - all.min;
        if (!usable || !(size.x <= MaxFootprintSide) || !(size.y <= MaxFootprintSide))
        {
            Debug.LogError("Grocery " + OwnerName + ": bounds boxes are not finite or exceed " + MaxFootprintSide + " cells; footprint refused");
            shape = new int[0, 0];
            shapeWidth = shapeHeight = 0;
            return;
        }
        int w = Mathf.RoundToInt(size.x), h = Mathf.RoundToInt(size.y);
        if (orientation == GroceryOrientation.Upright || orientation == GroceryOrientation.UpsideDown)
        {
            shape = new int[w, h];
            shapeWidth = w;
            shapeHeight = h;
        }
        else
        {
            shape = new int[h, w];
            shapeWidth = h;
            shapeHeight = w;
        }
        Vector3 origin = all.min;
        foreach (BoundsGizmo box in boxes)
        {
            Bounds b = box.GetWorldBounds();
            int x0 = Mathf.RoundToInt(b.min.x - origin.x), x1 = Mathf.RoundToInt(b.max.x - origin.x);
            int y0 = Mathf.RoundToInt(b.min.y - origin.y), y1 = Mathf.RoundToInt(b.max.y - origin.y);
            for (int x = x0; x < x1; ++x)
                for (int y = y0; y < y1; ++y)
                    SetCell(x, y, 1);
        }
    }

    // Text-table key of a type's name: the prefix and the type's number.
    public const string DisplayNameKeyPrefix = "grocery_name_";

    // The grocery type's name in the current language; the key itself when the table has none.
    public string GetDisplayName()
    {
        return TextTable.GetText(DisplayNameKeyPrefix + ((int)groceryType).ToString(System.Globalization.CultureInfo.InvariantCulture));
    }

    public void LogShape()
    {
        GameUtil.Log("Shape of " + OwnerName + " turned " + (int)orientation);
        StringBuilder line = new StringBuilder();
        for (int y = 0; y < GetHeight(); ++y)
        {
            if (y > 0)
                line.Append(" | ");
            for (int x = 0; x < GetWidth(); ++x)
                line.Append(GetCell(x, y, orientation));
        }
        GameUtil.Log(line.ToString());
    }
}

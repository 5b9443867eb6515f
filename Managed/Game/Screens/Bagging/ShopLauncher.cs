using System.Globalization;
using OrvelEngine;

// The coin counter of the play field: a rolling number following the player's balance, a
// floating signed change at each change when asked for, and a tap that opens the coin shop.
// Subscribed to the balance while enabled.
public class ShopLauncher : MonoBehaviour
{
    public const string AmountPrefix = "+";
    public const string DeltaLayer = GameNames.BadgeLayer;
    public static readonly Color GainColour = new Color(1f, 0.92156863f, 0.015686275f, 1f);
    public static readonly Color LossColour = new Color(1f, 0f, 0f, 1f);

    public UIPushButton button;
    public RollingCounter counter;
    public ScreenTransition deltaText;
    public bool showDeltas;
    public Vector3 deltaOffset = new Vector3(0f, 1f, 0f);
    public int lastCoins;

    // The counter that CoinShop slides has its tap given by each show; any other opens the shop.
    void Start()
    {
        if (button != null && CoinShop.Counter != gameObject)
            button.SetInputHandler(OnTap);
        lastCoins = PlayerData.GetBalance();
        if (counter != null)
            counter.SetNow(lastCoins);
    }

    void OnEnable()
    {
        PlayerData.coinsChanged += OnCoinsChanged;
        // Changes made while the counter was away are shown at once, not floated as one delta.
        lastCoins = PlayerData.GetBalance();
        if (counter != null)
            counter.SetNow(lastCoins);
    }

    void OnDisable()
    {
        PlayerData.coinsChanged -= OnCoinsChanged;
    }

    public void OnCoinsChanged(int newBalance)
    {
        if (counter != null)
            counter.RollTo(newBalance);
        if (showDeltas)
            ShowDelta(newBalance - lastCoins);
        lastCoins = newBalance;
    }

    public static string DeltaText(int delta)
    {
        return (delta < 0 ? "" : AmountPrefix) + delta.ToString(CultureInfo.InvariantCulture);
    }

    public static Color DeltaColour(int delta)
    {
        return delta < 0 ? LossColour : GainColour;
    }

    public void ShowDelta(int delta)
    {
        if (delta == 0)
            return;
        if (deltaText != null)
            deltaText.SetHidden(true);
        Vector3 at = (counter != null ? counter.transform.position : transform.position) + deltaOffset;
        ScreenController screens = GameRoot.get_ScreenController();
        deltaText = screens != null
            ? screens.ShowWorldText(ScreenTransitionKind.PopMove, DeltaColour(delta), DeltaText(delta), at, deltaOffset * 4f, 0f, 1f, 2f, 4)
            : null;
        if (deltaText != null)
            GameUtil.SetLayerRecursively(deltaText.gameObject, DeltaLayer);
    }

    public void OnTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap)
            return;
        BaggingCards.ReloadContent();
        BaggingCards.OpenShop(ShopScreen.GeneralMessageKey);
    }
}

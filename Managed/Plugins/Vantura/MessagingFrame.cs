using System;
using System.Collections.Generic;
using System.Globalization;
using JsonMapping;
using OrvelEngine;

// A small advert the messaging server serves: a background picture with an ad picture and a
// close button on top, drawn as three screen-space GUI textures. The frame asks the server for
// its definition, lays the pictures out for the screen's size and orientation, downloads them,
// and once every picture is in and a show was requested, shows them and reports the impression.
// A tap on the close picture reports the close and ends the frame; a tap on the ad either opens
// an http(s) address in the system browser or, when actions are allowed, sends a message to a
// named game object, reporting the tap before and the result after.
//
// Frames live in the session's map by frame id (VanturaSession.GetFrame), which also reloads a
// frame whose shown time expired or whose loading stalled. Nothing in the client shows a frame
// or allows actions on its own: RequestShow and actionsAllowed (VanturaSettings by default) are
// for the game to call and set. What the server sends is not trusted: a definition that does not
// read leaves the frame unloaded with one logged error, pictures that do not decode leave it not
// ready, and pictures of a replaced or closed frame are destroyed. Main thread only.
public sealed class MessagingFrame
{
    readonly VanturaSender m_Sender;
    readonly string m_FrameId;
    readonly object m_ClosedLock = new object();
    readonly object m_ShowingLock = new object();
    readonly Dictionary<string, List<FrameElement>> m_Images = new Dictionary<string, List<FrameElement>>();
    FrameDefinition m_Definition;
    readonly FrameElement m_Background;
    readonly FrameElement m_Ad;
    readonly FrameElement m_Close;
    bool m_ShowRequested;
    bool m_Closed;
    bool m_Showing;
    DateTime m_RequestTime;
    DateTime? m_RefreshTime;
    public bool actionsAllowed;
    int m_State;
    int m_ShowCount;

    public MessagingFrame(string frameId)
    {
        m_Sender = VanturaSender.Instance;
        m_FrameId = frameId;
        actionsAllowed = VanturaSettings.FrameActionsAllowed;
        m_Background = new FrameElement(VanturaTexts.FrameBackgroundPrefix + frameId, Vector3.zero, null);
        m_Ad = new FrameElement(VanturaTexts.FrameAdPrefix + frameId, new Vector3(0f, 0f, 1f), m_Background.gameObject);
        m_Close = new FrameElement(VanturaTexts.FrameClosePrefix + frameId, new Vector3(0f, 0f, 2f), m_Background.gameObject);
        foreach (FrameElement element in Elements())
            element.gameObject.SendMessage(VanturaTexts.FrameAttachMethod, this);
        LoadDefinition();
    }

    public string frameId { get { return m_FrameId; } }
    // 0 until every picture of the definition is in, then 1.
    public int state { get { return m_State; } }
    public FrameDefinition definition { get { return m_Definition; } }
    public FrameElement background { get { return m_Background; } }
    public FrameElement ad { get { return m_Ad; } }
    public FrameElement closeButton { get { return m_Close; } }
    public bool showRequested { get { return m_ShowRequested; } }
    public DateTime requestTime { get { return m_RequestTime; } }
    public DateTime? refreshTime { get { return m_RefreshTime; } }
    // Shows so far (each reported one impression).
    public int showCount { get { return m_ShowCount; } }

    public bool closed
    {
        get { lock (m_ClosedLock) return m_Closed; }
    }

    FrameElement[] Elements() { return new[] { m_Background, m_Ad, m_Close }; }

    public bool IsBackground(GameObject gameObject) { return m_Background.gameObject == gameObject; }

    // The game asks for the frame: it is shown at once when ready, else as soon as it is.
    public void RequestShow()
    {
        m_ShowRequested = true;
        if (m_State == 1 && !closed)
            Show();
    }

    // --- Loading ---------------------------------------------------------------------------------

    public void LoadDefinition()
    {
        m_State = 0;
        m_RequestTime = VanturaClock.UtcNow;
        if (m_Sender == null)
        {
            VanturaLog.Write(VanturaLog.Error, VanturaTexts.FrameNoSender, m_FrameId);
            return;
        }
        int width = Screen.width;
        int height = Screen.height;
        if (VanturaPlatform.IsEditor || VanturaPlatform.IsWebPlayer)
        {
            int swapped = width;
            width = height;
            height = swapped;
        }
        VanturaSession session = VanturaSession.Instance;
        VanturaIdentity identity = session != null ? session.Identity() : new VanturaIdentity(null, null, null, 0);
        m_Sender.Enqueue(new FrameRequest(identity, m_FrameId, width, height), DefinitionArrived);
    }

    public void Reload()
    {
        m_RefreshTime = null;
        LoadDefinition();
    }

    // Due for the session's refresh: a shown frame past its expiration, or a definition asked for
    // more than two minutes ago that has not finished loading.
    public bool NeedsRefresh(DateTime now)
    {
        if (closed)
            return false;
        if (m_RefreshTime.HasValue && m_RefreshTime.Value <= now)
            return true;
        return m_State == 0 && (now - m_RequestTime).TotalMinutes > VanturaSession.FrameLoadMinutes;
    }

    void DefinitionArrived(string address, WWW www)
    {
        if (closed)
            return;
        FrameDefinition definition;
        try
        {
            definition = FrameDefinition.Read(JsonObjectMapper.ToObject(www.text));
        }
        catch (Exception e)
        {
            VanturaLog.Write(VanturaLog.Error, DefinitionError(e), e.Message);
            return;
        }
        m_Definition = definition;
        m_Images.Clear();
        Layout();
        LoadPicture(m_Background, definition.backgroundImage);
        LoadPicture(m_Ad, definition.adImage);
        LoadPicture(m_Close, definition.closeImage);
    }

    // The log line for what reading a definition threw: a missing key, a value of the wrong
    // kind, or anything else.
    static string DefinitionError(Exception e)
    {
        if (e is KeyNotFoundException)
            return VanturaTexts.FrameMissingKey;
        if (e is InvalidCastException || e is InvalidOperationException)
            return VanturaTexts.FrameWrongKind;
        return VanturaTexts.FrameInvalid;
    }

    // An element without an address gives up its old picture; one with an address waits for its
    // new picture (the old one is drawn until it is replaced).
    void LoadPicture(FrameElement element, string address)
    {
        if (string.IsNullOrEmpty(address))
        {
            element.ClearTexture();
            return;
        }
        element.loaded = false;
        List<FrameElement> waiting;
        if (!m_Images.TryGetValue(address, out waiting))
        {
            waiting = new List<FrameElement>();
            m_Images[address] = waiting;
        }
        waiting.Add(element);
        m_Sender.Enqueue(address, false, (arrived, www) => PictureArrived(element, arrived, www));
    }

    void PictureArrived(FrameElement element, string address, WWW www)
    {
        List<FrameElement> waiting;
        if (closed || !m_Images.TryGetValue(address, out waiting) || !waiting.Contains(element) || !element.exists)
        {
            VanturaLog.Write(VanturaLog.Warning, VanturaTexts.FramePictureUnknown, address);
            return;
        }
        waiting.Remove(element);
        Texture2D picture = new Texture2D(0, 0);
        byte[] bytes = www.bytes;
        if (!IsPngOrJpeg(bytes) || !picture.LoadImage(bytes))
        {
            VanturaLog.Write(VanturaLog.Error, VanturaTexts.FramePictureUnreadable, address);
            OrvelEngine.Object.Destroy(picture);
            return;
        }
        element.SetTexture(picture);
        if (IsReady())
        {
            m_State = 1;
            if (m_ShowRequested)
                Show();
        }
    }

    // The engine's decoder leaves a placeholder picture (and reports success) for bytes it cannot
    // read, so a body that does not even start like a PNG or a JPEG file is refused here.
    static bool IsPngOrJpeg(byte[] bytes)
    {
        if (bytes == null || bytes.Length < 8)
            return false;
        bool png = bytes[0] == 0x89 && bytes[1] == 0x50 && bytes[2] == 0x4E && bytes[3] == 0x47
            && bytes[4] == 0x0D && bytes[5] == 0x0A && bytes[6] == 0x1A && bytes[7] == 0x0A;
        bool jpeg = bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
        return png || jpeg;
    }

    // The ad picture is in; the background and the close button are in or have no picture.
    public bool IsReady()
    {
        if (m_Definition == null || !m_Ad.loaded)
            return false;
        if (!string.IsNullOrEmpty(m_Definition.backgroundImage) && !m_Background.loaded)
            return false;
        return string.IsNullOrEmpty(m_Definition.closeImage) || m_Close.loaded;
    }

    // --- Layout and showing ------------------------------------------------------------------------

    // The pictures' rectangles for the screen as it is now (pixels from the bottom left).
    public void Layout()
    {
        FrameDefinition d = m_Definition;
        if (d == null)
            return;
        float height = Screen.height;
        FrameDefinition.Offset offset;
        if (d.orientationMode == 0)
            offset = d.portraitOffset;
        else if (d.orientationMode == 1)
            offset = d.landscapeOffset;
        else
            offset = height < Screen.width ? d.landscapeOffset : d.portraitOffset;
        m_Background.SetRectangle(offset.x, height - (offset.y + d.backgroundHeight), d.backgroundHeight, d.backgroundWidth);
        m_Ad.SetRectangle(offset.x + d.location.x, height - (offset.y + d.location.y + d.location.height), d.location.height,
            d.location.width);
        m_Close.SetRectangle(offset.x + d.close.x, height - (d.close.y + offset.y + d.close.height), d.close.height, d.close.width);
    }

    void Show()
    {
        lock (m_ShowingLock)
        {
            if (m_Showing)
                return;
            m_Showing = true;
        }
        try
        {
            VanturaLog.Write(VanturaLog.Information, VanturaTexts.FrameShown, m_FrameId);
            m_RefreshTime = VanturaClock.UtcNow.AddSeconds(m_Definition.expirationSeconds);
            // A picture the definition does not have is not drawn (and so takes no taps).
            foreach (FrameElement element in Elements())
                element.SetEnabled(element.loaded);
            m_ShowCount += 1;
            if (!string.IsNullOrEmpty(m_Definition.impressionAddress))
                m_Sender.Enqueue(m_Definition.impressionAddress, true);
        }
        finally
        {
            lock (m_ShowingLock)
                m_Showing = false;
        }
    }

    // --- Clicks ------------------------------------------------------------------------------------

    public void Click(GameObject element, Vector3 screenPosition)
    {
        if (m_State != 1 || closed)
            return;
        if (element == m_Close.gameObject)
        {
            if (!string.IsNullOrEmpty(m_Definition.closeAddress))
                m_Sender.Enqueue(m_Definition.closeAddress, true);
            Close(true);
        }
        else if (element == m_Ad.gameObject)
        {
            Rect inset = m_Ad.guiTexture.pixelInset;
            AdClick(screenPosition.x - inset.x, (inset.y + inset.height) - screenPosition.y);
        }
    }

    // The tap on the ad at (x, y) from the picture's top left; the result code reported after an
    // action (-3 when nothing was sent).
    public int AdClick(float localX, float localY)
    {
        if (m_State != 1 || closed)
            return 0;
        string target = m_Definition.clickTarget;
        if (string.IsNullOrEmpty(target))
            return 0;
        bool message = target.Contains(VanturaTexts.FrameMessageAction);
        bool allowed = target.Contains(VanturaTexts.FrameAllowedAction);
        int result = 0;
        if (!message && !allowed)
            OpenInBrowser(target);
        else
        {
            if (!string.IsNullOrEmpty(m_Definition.preClickAddress))
                m_Sender.Enqueue(Append(m_Definition.preClickAddress,
                    string.Format(CultureInfo.InvariantCulture, VanturaTexts.FrameClickFormat, localX, localY)), true);
            result = RunAction(target, message);
            if (!string.IsNullOrEmpty(m_Definition.postClickAddress))
                m_Sender.Enqueue(Append(m_Definition.postClickAddress,
                    string.Format(CultureInfo.InvariantCulture, VanturaTexts.FrameResultFormat, result)), true);
        }
        Close(true);
        return result;
    }

    // Either action text needs actions allowed; a target too short to name a method is no action.
    int RunAction(string target, bool message)
    {
        if (!actionsAllowed)
        {
            VanturaLog.Write(VanturaLog.Warning, VanturaTexts.FrameActionRefused, target);
            return VanturaTexts.FrameResultRefused;
        }
        string receiver;
        string method;
        if (!ParseAction(target, out receiver, out method))
        {
            VanturaLog.Write(VanturaLog.Warning, VanturaTexts.FrameActionMalformed, target);
            return VanturaTexts.FrameResultRefused;
        }
        GameObject holder = GameObject.Find(receiver);
        if (holder == null)
        {
            VanturaLog.Write(VanturaLog.Warning, VanturaTexts.FrameNoReceiver, receiver);
            return VanturaTexts.FrameResultRefused;
        }
        holder.SendMessage(method);
        return message ? VanturaTexts.FrameResultMessage : VanturaTexts.FrameResultAllowed;
    }

    // "{m}://Receiver.Method()": the receiver (VanturaAds when the target names none) and method.
    public static bool ParseAction(string target, out string receiver, out string method)
    {
        receiver = VanturaTexts.FrameDefaultReceiver;
        method = null;
        if (target == null || target.Length <= VanturaTexts.FrameActionPrefixLength)
            return false;
        string rest = target.Substring(VanturaTexts.FrameActionPrefixLength);
        if (rest.Contains(VanturaTexts.FrameCallSuffix))
            rest = rest.Substring(0, rest.Length - VanturaTexts.FrameCallSuffix.Length);
        int separator = rest.IndexOf(VanturaTexts.FrameReceiverSeparator, StringComparison.Ordinal);
        if (separator >= 0)
        {
            receiver = rest.Substring(0, separator);
            method = rest.Substring(separator + 1);
        }
        else
            method = rest;
        return receiver.Length > 0 && method.Length > 0;
    }

    static string Append(string address, string pairs)
    {
        return address + (address.Contains(VanturaTexts.QueryMarker) ? VanturaTexts.PairSeparator : VanturaTexts.QueryMarker) + pairs;
    }

    // Only web addresses leave the game; anything else is logged (the frame still closes).
    static void OpenInBrowser(string target)
    {
        Uri uri;
        if (Uri.TryCreate(target, UriKind.Absolute, out uri) && (uri.Scheme == Uri.UriSchemeHttp || uri.Scheme == Uri.UriSchemeHttps))
            Application.OpenURL(target);
        else
            VanturaLog.Write(VanturaLog.Warning, VanturaTexts.FrameAddressRefused, target);
    }

    // --- Closing -----------------------------------------------------------------------------------

    public void Close(bool destroy)
    {
        VanturaLog.Write(VanturaLog.Information, VanturaTexts.FrameClosing, m_FrameId);
        lock (m_ClosedLock)
        {
            if (m_Closed)
                return;
            m_Closed = true;
        }
        foreach (FrameElement element in Elements())
        {
            if (destroy)
                element.Destroy();
            else
            {
                element.SetEnabled(false);
                element.ClearTexture();
            }
        }
        m_Images.Clear();
        VanturaSession session = VanturaSession.Instance;
        if (session != null)
            session.RemoveFrame(m_FrameId, this);
    }
}

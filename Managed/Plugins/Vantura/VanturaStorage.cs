using System;
using System.Collections.Generic;
using System.Globalization;
using JsonMapping;
using OrvelEngine;

// The client's values in the player preferences: the last successful report (UTC epoch
// milliseconds), the session id, the device's generated id and the sender's saved requests (a
// JSON list of addresses). A value that cannot be read is logged and counts as absent; nothing
// read from storage can end the caller. Created once, under a lock; used on the main thread.
public sealed class VanturaStorage
{
    static readonly object s_CreateLock = new object();
    static VanturaStorage s_Instance;

    public static VanturaStorage Instance
    {
        get
        {
            lock (s_CreateLock)
            {
                if (s_Instance == null)
                    s_Instance = new VanturaStorage();
                return s_Instance;
            }
        }
    }

    // Set by a refused store, cleared by one that succeeds.
    bool m_StoreFailing;

    VanturaStorage() {}

    // A store the preferences file refuses is logged; the value stays in the preferences' memory
    // and reaches the file with the next write that succeeds, so the client goes on. A file that
    // cannot be written (no data home) refuses every store: only the first of them is logged.
    public void Store(string key, string value)
    {
        try
        {
            PlayerPrefs.SetString(key, value);
            m_StoreFailing = false;
        }
        catch (PlayerPrefsException e)
        {
            if (!m_StoreFailing)
                VanturaLog.Write(VanturaLog.Warning, VanturaTexts.StoreFailed, key, e.Message);
            m_StoreFailing = true;
        }
    }

    // The stored text, or null when the key is missing.
    public string Get(string key)
    {
        return PlayerPrefs.HasKey(key) ? PlayerPrefs.GetString(key) : null;
    }

    public void Delete(string key)
    {
        PlayerPrefs.DeleteKey(key);
    }

    public EpochTime LastReportTime
    {
        get { return ReadNumber(VanturaTexts.LastReportKey, EpochTime.Parse); }
        set { Store(VanturaTexts.LastReportKey, value.ToString()); }
    }

    public VanturaId SessionId
    {
        get { return ReadNumber(VanturaTexts.SessionIdStorageKey, VanturaId.Parse); }
        set { Store(VanturaTexts.SessionIdStorageKey, value.ToString()); }
    }

    // A UUID made on first use and kept: the device's own id where the platform gives none.
    public string DeviceUuid
    {
        get
        {
            string stored = Get(VanturaTexts.DeviceUuidKey);
            Guid parsed;
            if (stored != null && TryParseGuid(stored, out parsed))
                return stored;
            string made = Guid.NewGuid().ToString("D", CultureInfo.InvariantCulture);
            Store(VanturaTexts.DeviceUuidKey, made);
            return made;
        }
    }

    static bool TryParseGuid(string text, out Guid guid)
    {
        try
        {
            guid = new Guid(text);
            return true;
        }
        catch (Exception)
        {
            guid = Guid.Empty;
            return false;
        }
    }

    T ReadNumber<T>(string key, Func<string, T> parse) where T : class
    {
        string text = Get(key);
        if (text == null)
            return null;
        T value = parse(text);
        if (value == null)
            VanturaLog.Write(VanturaLog.Warning, VanturaTexts.StorageUnreadable, key);
        return value;
    }

    public void StoreJson(string key, object value)
    {
        Store(key, JsonObjectMapper.ToJson(value));
    }

    // The stored JSON read as T; null when missing or unreadable (which is logged).
    public T ReadJson<T>(string key) where T : class
    {
        string text = Get(key);
        if (text == null)
            return null;
        try
        {
            return JsonObjectMapper.ToObject<T>(text);
        }
        catch (Exception e)
        {
            VanturaLog.Write(VanturaLog.Warning, VanturaTexts.StoredQueueUnreadable, e.Message);
            return null;
        }
    }

    // The stored list of addresses; null when missing, unreadable, or holding anything but texts.
    public List<string> ReadAddressList(string key)
    {
        List<string> addresses = ReadJson<List<string>>(key);
        if (addresses == null)
            return null;
        foreach (string address in addresses)
        {
            if (string.IsNullOrEmpty(address))
            {
                VanturaLog.Write(VanturaLog.Warning, VanturaTexts.StoredQueueUnreadable, "an entry is not an address");
                return null;
            }
        }
        return addresses;
    }
}

using System;
using System.Collections.Generic;
using OrvelEngine;

// The back-end client the game's session component connects with: the connect call (game,
// connection and user identifiers, an authentication text, a partner identifier, a success and an
// error callback), the connected client and its key-value table, and the error.
//
// It has no network of its own. A connect answers on the main thread in a later frame: with a
// client holding the table of service addresses given to ServiceTable (by the host that knows the
// back end, or by tests), or, while there is none, with an error saying the back end cannot be
// reached. A connect without a game identifier fails at once, before anything is queued.
namespace PlayerIOClient
{
    public delegate void Callback<T>(T value);

    public enum ErrorCode
    {
        GeneralError = 0,
        UnknownGame = 1,
        BackEndUnreachable = 2
    }

    public sealed class PlayerIOError
    {
        public readonly ErrorCode ErrorCode;
        public readonly string Message;

        public PlayerIOError(ErrorCode errorCode, string message)
        {
            ErrorCode = errorCode;
            Message = message;
        }

        public override string ToString()
        {
            return "PlayerIOError[" + ErrorCode + "]: " + Message;
        }
    }

    // Texts by key, as the back end hands them to a connected client.
    public sealed class KeyValueTable
    {
        readonly Dictionary<string, string> m_Values;

        public KeyValueTable(IDictionary<string, string> values)
        {
            m_Values = new Dictionary<string, string>(values);
        }

        // The text under the key; the empty text for a key the table lacks.
        public string GetString(string key)
        {
            string value;
            return key != null && m_Values.TryGetValue(key, out value) ? value : "";
        }

        public bool Contains(string key) { return key != null && m_Values.ContainsKey(key); }
    }

    public sealed class Client
    {
        readonly KeyValueTable m_Table;

        internal Client(string connectUserId, KeyValueTable table)
        {
            ConnectUserId = connectUserId;
            m_Table = table;
        }

        public string ConnectUserId { get; private set; }

        // The back end's key-value table of this connection.
        public KeyValueTable Settings { get { return m_Table; } }
    }

    public static class PlayerIO
    {
        // The table a successful connect hands out; null makes every connect fail (no back end).
        public static Dictionary<string, string> ServiceTable;

        public static void Connect(string gameId, string connectionId, string userId, string auth, string partnerId,
            Callback<Client> successCallback, Callback<PlayerIOError> errorCallback)
        {
            if (string.IsNullOrEmpty(gameId))
            {
                if (errorCallback != null)
                    errorCallback(new PlayerIOError(ErrorCode.UnknownGame, "No game identifier was given"));
                return;
            }
            Dictionary<string, string> table = ServiceTable;
            if (table == null)
            {
                PlayerIODispatcher.Later(() =>
                {
                    if (errorCallback != null)
                        errorCallback(new PlayerIOError(ErrorCode.BackEndUnreachable, "The back end cannot be reached"));
                });
                return;
            }
            Client client = new Client(userId, new KeyValueTable(table));
            PlayerIODispatcher.Later(() =>
            {
                if (successCallback != null)
                    successCallback(client);
            });
        }
    }

    // Runs the callbacks in the frame after the connect, on the main thread, from a hidden object
    // that survives level loads.
    public sealed class PlayerIODispatcher : MonoBehaviour
    {
        static PlayerIODispatcher s_Instance;
        readonly List<KeyValuePair<int, Action>> m_Pending = new List<KeyValuePair<int, Action>>();

        internal static void Later(Action action)
        {
            if (s_Instance == null)
            {
                GameObject holder = new GameObject("PlayerIODispatcher");
                OrvelEngine.Object.DontDestroyOnLoad(holder);
                s_Instance = holder.AddComponent<PlayerIODispatcher>();
            }
            s_Instance.m_Pending.Add(new KeyValuePair<int, Action>(Time.frameCount, action));
        }

        void Update()
        {
            if (m_Pending.Count == 0)
                return;
            int frame = Time.frameCount;
            List<Action> due = new List<Action>();
            m_Pending.RemoveAll(pending =>
            {
                if (pending.Key >= frame)
                    return false;
                due.Add(pending.Value);
                return true;
            });
            foreach (Action action in due)
                action();
        }
    }
}

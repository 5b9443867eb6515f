#pragma once

// Requests for the user's permission to use the web cam and the microphone. The manager keeps
// the granted permissions and at most one pending request; while a request is pending, a hidden
// dialog game object carrying the managed script "UserAuthorizationDialog" takes part in the
// GUI, and the dialog's reply completes the request's asynchronous operation. In this player
// both permissions start out granted.
//
// Main thread only.

#include "Runtime/Serialize/AsyncOperation.h"

class Component;

class UserAuthorizationManager
{
public:
    enum
    {
        kWebCam = 1,
        kMicrophone = 2
    };

    // The request's operation: done once it is no longer the pending request.
    class UserAuthorizationManagerOperation : public AsyncOperation
    {
    public:
        explicit UserAuthorizationManagerOperation(UserAuthorizationManager& manager) : m_Manager(manager) {}
        bool IsDone() override;
        float GetProgress() override { return 0.0f; }

    private:
        UserAuthorizationManager& m_Manager;
    };

    // Returned when no request was started: always done.
    class UserAuthorizationManagerErrorOperation : public AsyncOperation
    {
    public:
        bool IsDone() override { return true; }
        float GetProgress() override { return 0.0f; }
    };

    UserAuthorizationManager();
    ~UserAuthorizationManager();

    UserAuthorizationManager(const UserAuthorizationManager&) = delete;
    UserAuthorizationManager& operator=(const UserAuthorizationManager&) = delete;

    // A new operation with reference count 1 for the caller.
    AsyncOperation* RequestUserAuthorization(int mode);
    // Every bit of mode is granted.
    bool HasUserAuthorization(int mode) const;
    // When granted, the requested bits join the granted set; the request ends, and a pending
    // operation's completion callback runs. remember has no effect.
    void ReplyToUserAuthorizationRequest(bool granted, bool remember);
    // The bits of the pending request (what the dialog asks for), 0 when none.
    int GetUserAuthorizationRequestMode() const { return m_Requested; }

    // Called by the GUI for every event it dispatches: destroys the dialog once no request is
    // pending, creates it (hidden) while one is, and returns its script component or null.
    Component* Update();

    int GetGranted() const { return m_Granted; }
    SInt32 GetDialogInstanceID() const { return m_Dialog; }
    bool HasPendingOperation() const { return m_PendingOperation != nullptr; }

    // Back to the start state (both granted, nothing pending, no dialog); used at clean-up.
    void Reset();

private:
    int m_Granted;
    int m_Requested;
    UserAuthorizationManagerOperation* m_PendingOperation;
    SInt32 m_Dialog;
};

UserAuthorizationManager& GetUserAuthorizationManager();

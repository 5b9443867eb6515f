// Internal calls of OrvelEngine.LocalNotification and OrvelEngine.NotificationServices over the
// platform's notification services.
//
// A LocalNotification keeps the address of its binding (which owns one platform notification) in
// its first field. Destroy runs from the finaliser on the runtime's finaliser thread: it takes the
// binding out of the holder at once and frees it through the main thread's release queue, where
// the platform's objects live; a second Destroy finds the field empty.

#include "PlatformDependent/iOS/Notifications.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
    LocalNotificationBinding* BindingOf(MonoObject* self)
    {
        return self != nullptr ? static_cast<LocalNotificationBinding*>(NativeValuePointer(self)) : nullptr;
    }

    void FreeBinding(void* binding)
    {
        ORVEL_DELETE(static_cast<LocalNotificationBinding*>(binding), kMemDefault);
    }

    // The binding of a notification that is null or has none raises, as for every value holder.
    LocalNotificationBinding& BindingOrRaise(MonoObject* self)
    {
        LocalNotificationBinding* binding = BindingOf(self);
        if (binding == nullptr)
            ThrowNullReferenceForWrapper();
        return *binding;
    }
}

static void LocalNotification_Set_Custom_PropApplicationIconBadgeNumber(MonoObject* self, SInt32 value)
{
    BindingOrRaise(self).SetApplicationIconBadgeNumber(value);
}

static void LocalNotification_CUSTOM_Destroy(MonoObject* self)
{
    if (self == nullptr)
        return;
    if (void* binding = TakeNativeValuePointer(self))
        ReleaseOnMainThread(&FreeBinding, binding);
}

static void LocalNotification_CUSTOM_InitWrapper(MonoObject* self)
{
    LocalNotification_CUSTOM_Destroy(self);
    LocalNotificationBinding* binding = ORVEL_NEW(LocalNotificationBinding, kMemDefault)();
    SetNativeValuePointer(self, binding);
}

static void NotificationServices_CUSTOM_PresentLocalNotificationNow(MonoObject* notification)
{
    if (notification == nullptr)
        ThrowNullReference("(null)");
    PresentLocalNotificationNow(BindingOrRaise(notification));
}

static void NotificationServices_CUSTOM_CancelAllLocalNotifications()
{
    CancelAllLocalNotifications();
}

static void NotificationServices_CUSTOM_ClearLocalNotifications()
{
    ClearLocalNotifications();
}

static void NotificationServices_CUSTOM_ClearRemoteNotifications()
{
    ClearRemoteNotifications();
}

static void NotificationServices_CUSTOM_RegisterForRemoteNotificationTypes(SInt32 notificationTypes)
{
    RegisterForRemoteNotificationTypes(notificationTypes);
}

static MonoArray* NotificationServices_Get_Custom_PropDeviceToken()
{
    const std::uint8_t* token = GetRemoteNotificationDeviceToken();
    const std::int32_t length = GetRemoteNotificationDeviceTokenLength();
    if (token == nullptr)
        return nullptr;
    MonoArray* bytes = mono_array_new(mono_domain_get(), mono_get_byte_class(), (uintptr_t)length);
    for (std::int32_t i = 0; i < length; ++i)
        mono_array_set(bytes, std::uint8_t, i, token[i]);
    return bytes;
}

static const InternalCallEntry kOrvelEngineLocalNotification_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.LocalNotification::set_applicationIconBadgeNumber",
        LocalNotification_Set_Custom_PropApplicationIconBadgeNumber),
    ORVEL_INTERNAL_CALL("OrvelEngine.LocalNotification::Destroy", LocalNotification_CUSTOM_Destroy),
    ORVEL_INTERNAL_CALL("OrvelEngine.LocalNotification::InitWrapper", LocalNotification_CUSTOM_InitWrapper),
    ORVEL_INTERNAL_CALL("OrvelEngine.NotificationServices::PresentLocalNotificationNow",
        NotificationServices_CUSTOM_PresentLocalNotificationNow),
    ORVEL_INTERNAL_CALL("OrvelEngine.NotificationServices::CancelAllLocalNotifications",
        NotificationServices_CUSTOM_CancelAllLocalNotifications),
    ORVEL_INTERNAL_CALL("OrvelEngine.NotificationServices::ClearLocalNotifications", NotificationServices_CUSTOM_ClearLocalNotifications),
    ORVEL_INTERNAL_CALL("OrvelEngine.NotificationServices::ClearRemoteNotifications", NotificationServices_CUSTOM_ClearRemoteNotifications),
    ORVEL_INTERNAL_CALL("OrvelEngine.NotificationServices::RegisterForRemoteNotificationTypes",
        NotificationServices_CUSTOM_RegisterForRemoteNotificationTypes),
    ORVEL_INTERNAL_CALL("OrvelEngine.NotificationServices::get_deviceToken", NotificationServices_Get_Custom_PropDeviceToken),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineLocalNotification, kOrvelEngineLocalNotification_Calls);

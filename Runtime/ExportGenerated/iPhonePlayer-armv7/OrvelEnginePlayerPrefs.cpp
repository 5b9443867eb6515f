// Internal calls of OrvelEngine.PlayerPrefs and OrvelEngine.SystemInfo over the platform's
// preferences and device facts.
//
// A null key or value reaches the store as the empty string, which names an entry like any other.
// Storing a preference reports what the store did with it: the store refuses text that is not
// UTF-8, and a value is only kept for good once the store's file was written, so a
// set writes the store and answers false when the file could not be written (an unwritable
// library folder). The value then stays in memory and goes out with the next write that works.

#include "PlatformDependent/iOS/PlayerPrefs.h"
#include "PlatformDependent/iOS/SystemInfo.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

static ScriptingBool PlayerPrefs_CUSTOM_TrySetSetString(MonoString* key, MonoString* value)
{
    const std::string keyText = ManagedStringToStdString(key);
    const std::string valueText = ManagedStringToStdString(value);
    if (!PlayerPrefs::SetString(keyText, valueText))
        return false;
    return PlayerPrefs::Sync();
}

static MonoString* PlayerPrefs_CUSTOM_GetString(MonoString* key, MonoString* defaultValue)
{
    const std::string keyText = ManagedStringToStdString(key);
    const std::string defaultText = ManagedStringToStdString(defaultValue);
    return StringToManagedString(PlayerPrefs::GetString(keyText, defaultText).c_str());
}

static ScriptingBool PlayerPrefs_CUSTOM_HasKey(MonoString* key)
{
    return PlayerPrefs::HasKey(ManagedStringToStdString(key));
}

static void PlayerPrefs_CUSTOM_DeleteKey(MonoString* key)
{
    PlayerPrefs::DeleteKey(ManagedStringToStdString(key));
}

static MonoString* SystemInfo_Get_Custom_PropOperatingSystem()
{
    return StringToManagedString(GetOperatingSystemString().c_str());
}

static MonoString* SystemInfo_Get_Custom_PropDeviceModel()
{
    return StringToManagedString(GetDeviceModelString().c_str());
}

static const InternalCallEntry kOrvelEnginePlayerPrefs_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.PlayerPrefs::TrySetSetString", PlayerPrefs_CUSTOM_TrySetSetString),
    ORVEL_INTERNAL_CALL("OrvelEngine.PlayerPrefs::GetString", PlayerPrefs_CUSTOM_GetString),
    ORVEL_INTERNAL_CALL("OrvelEngine.PlayerPrefs::HasKey", PlayerPrefs_CUSTOM_HasKey),
    ORVEL_INTERNAL_CALL("OrvelEngine.PlayerPrefs::DeleteKey", PlayerPrefs_CUSTOM_DeleteKey),
    ORVEL_INTERNAL_CALL("OrvelEngine.SystemInfo::get_operatingSystem", SystemInfo_Get_Custom_PropOperatingSystem),
    ORVEL_INTERNAL_CALL("OrvelEngine.SystemInfo::get_deviceModel", SystemInfo_Get_Custom_PropDeviceModel),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEnginePlayerPrefs, kOrvelEnginePlayerPrefs_Calls);

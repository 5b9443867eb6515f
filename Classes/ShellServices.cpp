#include "Classes/ShellServices.h"

#include "Classes/AppRootViewController.h"
#include "Classes/EngineInterface.h"
#include "Classes/Orvel/DisplayManager.h"
#include "Classes/Orvel/GlesHelper.h"
#include "Classes/UI/Keyboard.h"
#include "PlatformDependent/iOS/SystemInfo.h"
#include "PlatformDependent/iOS/TouchScreenKeyboard.h"
#include "PlatformDependent/iOS/iPhoneInput.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/RegisterAllInternalCalls.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/ScriptingShellServices.h"
#include "Runtime/GfxDevice/GfxDeviceShellServices.h"

void InstallGfxDeviceShellServices()
{
    GfxDeviceShellServices& services = GetGfxDeviceShellServices();
    services.createGfxDeviceForShell = &CreateGfxDeviceForShell;
    services.presentFrameToDisplay = &PresentFrameToDisplay;
    services.mainSurfaceNeedsMSAAResolve = &MainSurfaceNeedsMSAAResolve;
    services.getDeviceGeneration = &GetIOSDeviceGeneration;
    services.compareSystemVersion = &CompareSystemVersion;
    services.getPhysicalMemoryMB = &GetPhysicalMemoryMB;
}

void InstallScriptingServices()
{
    InstallScriptingBindings();
    ScriptingShellServices services;
    services.getTouchCount = &GetTouchCount;
    services.getTouch = &GetTouch;
    services.getCurrentAcceleration = &GetCurrentAcceleration;
    services.getDeviceOrientation = &GetDeviceOrientation;
    services.displaySystemSize = &DisplayHandleSystemSize;
    services.displayRenderingSize = &DisplayHandleRenderingSize;
    services.displayRenderingBuffers = &DisplayHandleRenderingBuffers;
    services.displaySetRenderingResolution = &DisplayHandleSetRenderingResolution;
    services.getRootViewController = &GetAppRootViewController;
    InstallScriptingShellServices(services);

    KeyboardServices keyboard;
    keyboard.show = &KeyboardShow;
    keyboard.hide = &KeyboardHide;
    keyboard.setText = &KeyboardSetText;
    keyboard.getText = &KeyboardGetText;
    keyboard.isActive = &KeyboardIsActive;
    keyboard.isDone = &KeyboardIsDone;
    keyboard.wasCanceled = &KeyboardWasCanceled;
    keyboard.setInputHidden = &KeyboardSetInputHidden;
    InstallKeyboardServices(keyboard);
}

/*
 * Saves and loads the always-included shader list, and ties the creation and destruction of the
 * camera registry to this class's registration callbacks, so the registry does not depend on a
 * GraphicsSettings object existing.
 */
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/RenderingClassRegistrations.h"

GraphicsSettings::GraphicsSettings(MemLabelId label)
    : GlobalGameManager(label), m_AlwaysIncludedShaders(kMemRenderer), m_Flag(false)
{
}

GraphicsSettings::~GraphicsSettings() = default;

template<class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The base class's data goes first and the list follows under this name. m_Flag is not
    // transferred, so it starts as false in each new object.
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
}

IMPLEMENT_OBJECT_SERIALIZE(GraphicsSettings)

Object* GraphicsSettings::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<GraphicsSettings>(label);
}

void GraphicsSettings::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(GraphicsSettings), int(sizeof(GraphicsSettings)), &GraphicsSettings::CreateInstance);
}

void GraphicsSettings::InitializeClass()
{
    CreateCameraRegistry();
}

void GraphicsSettings::CleanupClass()
{
    DestroyCameraRegistry();
}

void RegisterClass_GraphicsSettings()
{
    // The initialise and cleanup callbacks form a pair: without the second, the registry made by
    // the first would not be destroyed here.
    RegisterClassCallbacks(ClassID(GraphicsSettings), &GraphicsSettings::RegisterClassRecord,
        &GraphicsSettings::InitializeClass, nullptr, &GraphicsSettings::CleanupClass);
}
ORVEL_CLASS_REGISTRATION(GraphicsSettings);

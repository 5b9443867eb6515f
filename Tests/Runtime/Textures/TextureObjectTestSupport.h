#pragma once
// Texture objects on a live device: the engine's class list once per process, an ES 2.0 device
// on a headless context per test, and every texture the test made destroyed afterwards.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace textest
{
inline void EnsureObjectSystem()
{
    static bool initialized = false;
    if (initialized)
        return;
    initialized = true;
    Thread::RecordMainThread();
    InitializeObjectRegistry();
    RegisterAllClasses();
    InitializeClassRegistry();
    GetManagerContext().InitializeClassIDs();
    CallClassInitializers();
    CallClassPostInitializers();
}

template<class T>
T* NewTexture()
{
    T* texture = NewObjectWithLabel<T>(kMemTexture);
    AllocateAndRegisterInstanceID(texture);
    texture->Reset();
    texture->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return texture;
}

class TextureObjectTest : public gltest::GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        EnsureObjectSystem();
        gltest::GLES20DeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Context->BindFramebuffer();
        Texture::ResetQualityState();
    }
    void TearDown() override
    {
        std::vector<Object*> textures;
        Object::FindAllDerivedObjectPointers(ClassID(Texture), &textures, false);
        for (Object* texture : textures)
            DestroySingleObject(texture);
        Texture::ResetQualityState();
        gltest::GLES20DeviceTest::TearDown();
    }
};
} // namespace textest

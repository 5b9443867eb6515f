#pragma once
// Texture objects on a live device: the engine's class list once per process (the serialization
// tests' start-up), an ES 2.0 device
// on a headless context per test, and every texture the test made destroyed afterwards.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Tests/Runtime/Serialize/PersistentTestFixtures.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace textest
{
template<class T>
T* NewTexture()
{
    T* texture = NewObjectWithLabel<T>(kMemTexture);
    AllocateAndRegisterInstanceID(texture);
    texture->Reset();
    texture->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return texture;
}

// An ES 2.0 device drawing into the context's framebuffer over the 64 x 48 viewport.
class DeviceTest : public gltest::GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        gltest::GLES20DeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Context->BindFramebuffer();
        UseWholeViewport(Device());
    }
};

class TextureObjectTest : public DeviceTest
{
protected:
    void SetUp() override
    {
        PersistentTest::EnsureEngine();
        DeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        Texture::ResetQualityState();
    }
    void TearDown() override
    {
        std::vector<Object*> textures;
        Object::FindAllDerivedObjectPointers(ClassID(Texture), &textures, false);
        for (Object* texture : textures)
            DestroySingleObject(texture);
        Texture::ResetQualityState();
        DeviceTest::TearDown();
    }
};
} // namespace textest

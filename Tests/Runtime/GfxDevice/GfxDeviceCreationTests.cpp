/*
 * Follows the birth of an OpenGL ES 2.0 device, first by calling NewGfxDeviceGLES20 directly and
 * then through InitializeGraphicsDevice, which gets its device from a factory in the shell
 * services table. The small functions below are plugged into that table to choose the device and
 * the reported memory. The tests run on a bare context with no device installed, so each one
 * deletes the devices it creates.
 */
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"

using namespace gltest;

namespace
{
GfxDevice* CreateNoDevice() { return nullptr; }
GfxDevice* CreateES20Device() { return NewGfxDeviceGLES20(); }
std::int32_t PhysicalMemory1000() { return 1000; }
std::int32_t PhysicalMemory256() { return 256; }
} // namespace

using GfxDeviceCreationTest = GLContextTest;

TEST_F(GfxDeviceCreationTest, ProbesThenAnnouncesTheDevice)
{
    // The capture has to exist before the device does, because the driver report is printed during
    // creation.
    ConsoleCapture console;
    GfxDevice* device = NewGfxDeviceGLES20();
    ASSERT_NE(device, nullptr);
    const std::string& text = console.Text();

    const std::size_t renderer = text.find("Renderer: llvmpipe");
    // The vendor text comes from the capabilities that the probe filled in, while renderer and
    // version are spelled out and tie this test to one Mesa software driver.
    const std::size_t vendor = text.find("Vendor:   " + GetGraphicsCaps().vendorString + "\n");
    const std::size_t version = text.find("Version:  OpenGL ES 3.2 Mesa 22.3.6\n");
    const std::size_t extensions = text.find("GL_OES_packed_depth_stencil");
    const std::size_t created = text.find("Creating OpenGLES2.0 graphics device\n");
    ASSERT_NE(renderer, std::string::npos) << text;
    ASSERT_NE(vendor, std::string::npos);
    ASSERT_NE(version, std::string::npos);
    ASSERT_NE(extensions, std::string::npos);
    ASSERT_NE(created, std::string::npos);
    EXPECT_LT(renderer, vendor);
    EXPECT_LT(vendor, version);
    EXPECT_LT(version, extensions);
    EXPECT_LT(extensions, created);
    // Searching from created + 1 steps past the line already found, so a hit would mean a second
    // announcement.
    EXPECT_EQ(text.find("Creating", created + 1), std::string::npos);

    // The API asked for decides the device, whatever GL_VERSION says.
    EXPECT_EQ(device->GetRenderer(), kGfxRendererOpenGLES20);
    EXPECT_TRUE(device->UsesOpenGLTextureCoords());
    EXPECT_FALSE(device->UsesHalfTexelOffset());
    EXPECT_FALSE(device->IsInsideFrame());
    ORVEL_DELETE(device, kMemGfxDevice);
}

TEST_F(GfxDeviceCreationTest, StartUpWithoutADeviceFails)
{
    EXPECT_EQ(GetGfxDevice(), nullptr);
    EXPECT_FALSE(HasGfxDevice());

    {
        // The block ends this capture before the next one starts, since captures share one active
        // slot.
        ConsoleCapture console;
        EXPECT_FALSE(InitializeGraphicsDevice()); // no factory at all
        EXPECT_EQ(console.Text(), "   gfx device intialization failed\n");
    }
    // A factory that returns null ends in the same message and the same false as no factory.
    GetGfxDeviceShellServices().createGfxDeviceForShell = &CreateNoDevice;
    ConsoleCapture console;
    EXPECT_FALSE(InitializeGraphicsDevice());
    EXPECT_EQ(console.Text(), "   gfx device intialization failed\n");
    EXPECT_FALSE(HasGfxDevice());
}

TEST_F(GfxDeviceCreationTest, StartUpInstallsTheShellsDeviceAndDerivesThePrePassFlag)
{
    GfxDeviceShellServices& shell = GetGfxDeviceShellServices();
    shell.createGfxDeviceForShell = &CreateES20Device;
    // With 1000 MB the pre-pass flag comes out true and with 256 MB false; the exact limit between
    // them is not pinned down here.
    shell.getPhysicalMemoryMB = &PhysicalMemory1000;
    ASSERT_TRUE(InitializeGraphicsDevice());
    ASSERT_TRUE(HasGfxDevice());
    GfxDevice* device = GetGfxDevice();
    EXPECT_EQ(GetGfxDeviceAlias(), device);
    EXPECT_EQ(GetGfxDeviceOrOverride(), device);
    EXPECT_EQ(device->GetRenderer(), kGfxRendererOpenGLES20);
    EXPECT_TRUE(GetGraphicsCaps().hasPrePassRenderLoop);
    ORVEL_DELETE(device, kMemGfxDevice);
    EXPECT_FALSE(HasGfxDevice()); // a destroyed device uninstalls itself

    // The factory set above is still in the table, so just the memory figure differs in this
    // second start-up.
    shell.getPhysicalMemoryMB = &PhysicalMemory256;
    ASSERT_TRUE(InitializeGraphicsDevice());
    EXPECT_FALSE(GetGraphicsCaps().hasPrePassRenderLoop);
    ORVEL_DELETE(GetGfxDevice(), kMemGfxDevice);
}

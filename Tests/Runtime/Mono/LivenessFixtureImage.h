#pragma once
// The image of the census and runtime-addition tests' C# fixtures
// (Tests/Runtime/Scripting/Managed/LivenessFixtures), loaded once into the scripting tests' domain.

#include <string>

#include "Runtime/Mono/MonoIncludes.h"
#include "Tests/Runtime/Scripting/ScriptingTestFixture.h"

inline MonoImage* LivenessFixtureImage()
{
    static MonoImage* image = [] {
        ScriptingTest::Manager();
        const std::string path = ScriptingTest::FixtureDataFolder() + "/Managed/LivenessFixtures.dll";
        MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), path.c_str());
        return assembly ? mono_assembly_get_image(assembly) : nullptr;
    }();
    return image;
}

/*
 * Answers two questions about managed classes from their metadata and supplies the natives behind
 * three internal calls. RegisterRuntimeAdditionInternalCalls binds those natives by name, and the
 * one piece of shared state is an atomic switch that managed threads read through a wrapper.
 */
#include "Runtime/Mono/MonoRuntimeAdditions.h"

#include <atomic>
#include <cstdint>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // Pointer-sized, read by managed threads at any time.
    std::atomic<std::intptr_t> gSocketSecurityEnabled{ 0 };

    // Narrows the C++ bool to the MonoBoolean that managed code expects back from an internal
    // call.
    MonoBoolean SocketSecurityEnabledCall()
    {
        return Environment_get_SocketSecurityEnabled() ? 1 : 0;
    }
}

bool class_is_generic_or_parameter(MonoClass* klass)
{
    if (klass == nullptr)
        return false;
    MonoType* type = mono_class_get_type(klass);
    if (mono_type_is_generic_parameter(type))
        return true;
    // An instance carries its definition's token, but its parameters are bound.
    if (mono_type_get_type(type) == MONO_TYPE_GENERICINST)
        return false;
    // Arrays, pointers and the like have no type definition of their own to carry parameters.
    const std::uint32_t token = mono_class_get_type_token(klass);
    // The top byte of a token names its table and the low 24 bits the row: 0x02000005 is row 5 of
    // the type definitions. Row 0 means there is no definition.
    if ((token & 0xff000000u) != MONO_TOKEN_TYPE_DEF || (token & 0x00ffffffu) == 0)
        return false;
    std::uint32_t owner = 0;
    // A non-zero row means at least one generic parameter exists; the owner is a required output
    // that is not used.
    return mono_metadata_get_generic_param_row(mono_class_get_image(klass), token, &owner) != 0;
}

bool class_is_abstract(MonoClass* klass)
{
    return klass != nullptr && (mono_class_get_flags(klass) & MONO_TYPE_ATTR_ABSTRACT) != 0;
}

void set_socket_security_enabled(bool enabled)
{
    gSocketSecurityEnabled.store(enabled ? 1 : 0);
}

MonoString* Environment_get_EmbeddingHostName()
{
    static const char* const kHostName = "mono";
    return mono_string_new(mono_domain_get(), kHostName);
}

bool Environment_get_SocketSecurityEnabled()
{
    return gSocketSecurityEnabled.load() != 0;
}

void OrvelLogWriter_CUSTOM_WriteStringToOrvelLog(MonoString* text)
{
    if (text == nullptr)
        return;
    PrintConsole("%s", ManagedStringToStdString(text).c_str());
}

void RegisterRuntimeAdditionInternalCalls()
{
    // Registration resets the switch, so a caller that wants it on must set it afterwards.
    set_socket_security_enabled(false);
    mono_add_internal_call("System.Environment::get_EmbeddingHostName",
        reinterpret_cast<const void*>(&Environment_get_EmbeddingHostName));
    mono_add_internal_call("System.Environment::get_SocketSecurityEnabled",
        reinterpret_cast<const void*>(&SocketSecurityEnabledCall));
    mono_add_internal_call("System.IO.OrvelLogWriter::WriteStringToOrvelLog",
        reinterpret_cast<const void*>(&OrvelLogWriter_CUSTOM_WriteStringToOrvelLog));
}

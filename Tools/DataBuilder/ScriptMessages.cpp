#include "Tools/DataBuilder/ScriptMessages.h"

#include <cstring>

#include "Runtime/Mono/MonoIncludes.h"

// The image cache's and the runtime counters' set-up, which the runtime's start does itself
// (opening and closing images counts into them); exported without a header.
extern "C" void mono_images_init(void);
extern "C" void mono_perfcounters_init(void);

const char* const kMouseMessageNames[7] = {
    "OnMouseDown", "OnMouseUpAsButton", "OnMouseUp", "OnMouseDrag", "OnMouseEnter", "OnMouseOver", "OnMouseExit",
};

namespace
{
    void EnsureImageCache()
    {
        static bool ready = false;
        if (ready)
            return;
        if (mono_get_root_domain() == nullptr)
        {
            mono_perfcounters_init();
            mono_images_init();
        }
        ready = true;
    }

    bool IsMouseMessageName(const char* name)
    {
        for (const char* message : kMouseMessageNames)
            if (std::strcmp(name, message) == 0)
                return true;
        return false;
    }
}

bool AssemblyDefinesMouseMessages(const std::string& path, bool& defines, std::string& error)
{
    defines = false;
    EnsureImageCache();
    MonoImageOpenStatus status = MONO_IMAGE_OK;
    MonoImage* image = mono_image_open(path.c_str(), &status);
    if (image == nullptr || status != MONO_IMAGE_OK)
    {
        error = "cannot read the script assembly " + path + ": " + mono_image_strerror(status);
        return false;
    }
    const MonoTableInfo* methods = mono_image_get_table_info(image, MONO_TABLE_METHOD);
    const int rows = methods != nullptr ? mono_table_info_get_rows(methods) : 0;
    for (int row = 0; row < rows && !defines; ++row)
    {
        uint32_t columns[MONO_METHOD_SIZE];
        mono_metadata_decode_row(methods, row, columns, MONO_METHOD_SIZE);
        defines = IsMouseMessageName(mono_metadata_string_heap(image, columns[MONO_METHOD_NAME]));
    }
    mono_image_close(image);
    return true;
}

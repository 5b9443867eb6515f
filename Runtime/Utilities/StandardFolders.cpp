#include "Runtime/Utilities/StandardFolders.h"

#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlatformServices.h"

#include <string>

namespace
{
EngineString ExistingFolderOrEmpty(const std::string& folder)
{
    if (folder.empty())
        return EngineString();
    if (!CreateDirectoryRecursive(folder))
        return EngineString();
    return EngineString(folder);
}
} // namespace

EngineString GetDataPath()
{
    return AppendPathName(PlatformApplicationContentsPath(), "Data");
}

EngineString GetStreamingAssetsPath()
{
    return AppendPathName(GetDataPath(), "Raw");
}

EngineString GetPersistentDataPath()
{
    return ExistingFolderOrEmpty(PlatformDocumentsPath());
}

EngineString GetTemporaryCachePath()
{
    return ExistingFolderOrEmpty(PlatformCachesPath());
}

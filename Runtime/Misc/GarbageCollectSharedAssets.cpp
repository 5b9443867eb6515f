#include "Runtime/Misc/GarbageCollectSharedAssets.h"

void UnloadUnusedAssets(bool includeMonoReferencedObjects)
{
    (void)includeMonoReferencedObjects;
}

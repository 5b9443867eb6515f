#pragma once
// The cached download object (a download of type 2): a download that is served from the download
// cache when the cache holds its file and version, and goes to the network otherwise.

#include "Runtime/Utilities/EntryPoint.h"

class Object;
class WWW;

// The asset bundle of a finished cached download: the bundle of the download it wraps when that
// one went to the network, else the bundle it loaded from the cache; null when there is none.
ORVEL_ENTRY_POINT(WWWCached, Object*, GetAssetBundleFromCachedDownload, (WWW& download));

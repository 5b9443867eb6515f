#pragma once
// The native service plug-ins' library (ad interstitials, analytics, the social network, sharing,
// micro-blogging, the game service, push notifications, player analytics): one library exporting
// every entry point the managed bindings call through "__Internal".


// Address of the plug-in function with C linkage named `entryPointName` ("_facebookInit"), or null
// when the library has none of that name. The start-up registration binds each name of its table
// through this, so the table stays the one list of names while the functions keep their own
// signatures in the library.
void* GetNativePluginFunction(const char* entryPointName);

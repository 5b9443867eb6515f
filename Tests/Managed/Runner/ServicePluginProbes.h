#pragma once

// The native service plug-ins' journal and scripted states as internal calls of the test class
// OrvelPluginTests.ServicePluginProbe, and the "__Internal" registration the plug-in tests run
// with (the player's start-up registration: only the plug-in table's names resolve).
void RegisterServicePluginProbes();
void RegisterNativePluginsForTests();

#pragma once

// The game service's account, its executor and the bridge's record of script calls as internal
// calls of the test class OrvelEngineTests.GameCenterProbe.
void RegisterGameCenterProbes();

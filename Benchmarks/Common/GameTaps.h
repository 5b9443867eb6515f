#pragma once
// The taps the game's benchmarks play from the main menu into a level, at points of the view from
// its top left (320 × 568 points), as the game's play run makes them: Play at 3.0 s, the pack
// list's mode button, the centred pack, the grid's first tile (its tap ends at 8.3 s), and the
// level intro's play at 11.0 s. An input script for the input-script feeder.

inline const char* const kGameTapsToLevel =
    "3.0 touch a began 160 384\n3.1 touch a ended 160 384\n"
    "4.0 touch b began 80 484\n4.1 touch b ended 80 484\n"
    "6.5 touch c began 160 264\n6.6 touch c ended 160 264\n"
    "8.2 touch d began 55 164\n8.3 touch d ended 55 164\n"
    "11.0 touch e began 240 380\n11.1 touch e ended 240 380\n";

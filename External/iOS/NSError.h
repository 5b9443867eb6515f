#pragma once
// The kits' error: one type for every kit that reports one (URL loading, the game service, media,
// ads, web views), so a program that links them all holds one definition of it.

#include <string>

struct NSError
{
    std::string domain;
    long code = 0;
    std::string localizedDescription;   // empty: none
    std::string localizedFailureReason; // empty: none
};

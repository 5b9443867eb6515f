#pragma once
// What the game's classes take for granted of the data they are given, checked on every script
// component and script asset the game's content writes: a wrong table here would not be refused
// by the player, it would crash, hang or silently misbehave in the middle of play (a tip drawn
// from an empty pool, a theme spin that never finds a different theme, a star fill divided by a
// zero threshold, a panel whose transition lets taps through mid-move).
//
// The rules are data: one row per (script class, field, rule), applied to every object of that
// class or a class derived from it, on the values the build stored (the class's own defaults for
// fields the description leaves out). A broken rule is reported at the element's JSON path with
// the field and the reason.
//
// Main thread, during a build (the objects and the game's assemblies are live).

#include <string>
#include <vector>

#include "Tools/DataBuilder/BuildErrors.h"

class Object;

enum class ContentRule
{
    kRequired,          // a reference that is not null
    kLengthAtLeast,     // an array of at least `number` elements
    kAllTrue,           // an array of at least `number` elements, each of them true
    kThresholds,        // "<field>1" > 0 and "<field>1" <= "<field>2" <= "<field>3"
    kClockThresholds,   // when strictly ascending, "<field>1" > 0 (descending means less is better)
    kDistinctIdsAtLeast,// an array of records with at least `number` different "id" texts (ignoring case)
    kRowModels,         // pack definitions: a row model (non-null) for each row of the pack's levels
    kAtLeastAsLongAs,   // an array at least as long as the array of the row's `other` field
    kLengthExactly,     // an array of exactly `number` elements
    kNonZeroMember,     // a vector whose member named by `other` ("x", "y" or "z") is not 0
};

struct ContentRuleRow
{
    const char* scriptClass;
    const char* field;
    ContentRule rule;
    int number;
    const char* reason;
    const char* other = nullptr;
};

// The rules, in the order they are checked.
const std::vector<ContentRuleRow>& GameContentRules();

// Applies every rule whose class the object is of (a script component or script asset);
// reports at `where`. For the builder's script object check (DataFolderBuilder.h).
void CheckGameContentRules(Object& object, const JsonPath& where, BuildErrors& errors);

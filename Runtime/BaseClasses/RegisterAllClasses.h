#pragma once

// The engine's class list: one registration entry per class present in the player, 67 in all,
// in the order the engine registers them. Every entry hands its class ID and callbacks to
// RegisterClassCallbacks; the records are made when InitializeClassRegistry runs the register
// callbacks. A class whose code is not part of this build registers its record (ID, name, base,
// abstract flag) without a factory, so stored data naming it is recognised while producing it
// yields null. When a class's code arrives its entry becomes the class's own registration.
//
// The list is an explicit function rather than static registration, so it holds whatever the
// static link keeps and whatever order static initialisers run in.

void RegisterAllClasses();

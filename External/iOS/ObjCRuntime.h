#pragma once
// The little of the platform's class runtime the shell uses: methods added to a class at run time
// (class_addMethod), looked up by class name and selector. Adding a selector the class has already
// fails, as on the platform, so a caller can tell a second installation. Main thread only.

#include <string>

using IMP = void (*)();

// False (nothing changed) when the class has the selector already.
bool class_addMethod(const std::string& className, const std::string& selector, IMP implementation);
// The implementation, or null.
IMP class_getMethod(const std::string& className, const std::string& selector);
// How many selectors the class was given.
int class_methodCount(const std::string& className);
// Forgets every added method (tests).
void class_resetMethodsForTesting();

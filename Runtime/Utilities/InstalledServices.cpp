/*
 * Logs an error entry on each call, joining table, service and installer into one sentence.
 */
#include "Runtime/Utilities/InstalledServices.h"

#include <string>

#include "Runtime/Utilities/LogAssert.h"

void ReportServiceNotInstalled(const char* table, const char* service, const char* installer)
{
    ErrorString(std::string(table) + " service " + service + " is not installed: " + installer);
}

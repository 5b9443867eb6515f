#pragma once
// The check a table of services makes before each call, for the tables a lower library owns and a
// higher one installs at start-up (the scripting host's, the internal calls' shell table, the
// keyboard's): a service nobody installed is a logged error naming the table, the service and who
// installs it ("<table> service <service> is not installed: <installer>"), every time it is asked
// for, never a silent skip. The report is the upper-service tables' own, with the every-call policy.

#include "Runtime/Utilities/UpperServices.h"

// True when the service's function is installed; otherwise reports it and answers false.
template<class Function>
bool IsServiceInstalled(Function function, const char* table, const char* service, const char* installer)
{
    if (function != nullptr)
        return true;
    ReportMissingService(MissingServicePolicy::kEveryCall, table, service, installer);
    return false;
}

#pragma once
// The check a table of services makes before each call, for the tables a lower library owns and a
// higher one installs at start-up (the scripting host's, the internal calls' shell table, the
// keyboard's): a service nobody installed is a logged error naming the table, the service and who
// installs it, every time it is asked for, never a silent skip.

// Logs "<table> service <service> is not installed: <installer>".
void ReportServiceNotInstalled(const char* table, const char* service, const char* installer);

// True when the service's function is installed; otherwise reports it and answers false.
template<class Function>
bool IsServiceInstalled(Function function, const char* table, const char* service, const char* installer)
{
    if (function != nullptr)
        return true;
    ReportServiceNotInstalled(table, service, installer);
    return false;
}

#pragma once
// How a library reaches the libraries above it: it owns a table of function pointers (a struct of
// its own, one field per service, null until filled), and each owner fills its fields from a
// registration in its own file, at start-up before the first frame. A program holds a service
// exactly when it holds the owner's code; the player links every library and so fills every field.
//
// A call on a field nobody filled is reported as an error naming the table and the field, once
// per field and process (the services are asked for on every frame or draw), and the caller goes
// on with the value it has without it. A program that lacks an owner says what it does not do
// instead of quietly doing less than the player.
//
// Tables live in constant-initialised storage, so a registration made by a static initialiser of
// another file finds them whatever the order of initialisation. Fields are written before the
// first frame (or by a test between its runs) and read afterwards, from any thread.
//
// The tables one installer fills whole at start-up (Runtime/Utilities/InstalledServices.h) report
// through the same reporter with the other policy: every call, naming the installer.

// How a table reports a service nobody filled.
enum class MissingServicePolicy
{
    // "The <table>'s service "<service>" has no owner in this program; it goes on without it",
    // the first time for that table and service in the process only.
    kOncePerService,
    // "<table> service <service> is not installed: <installer>", every time it is asked for.
    kEveryCall,
};

// Logs the error for a service nobody filled, as the policy says; installer is the one who
// installs the table (kEveryCall only).
void ReportMissingService(MissingServicePolicy policy, const char* table, const char* service,
    const char* installer = nullptr);

// The field's service when filled; otherwise null, after the report (once per field).
template <typename Service>
Service UpperService(Service service, const char* table, const char* field)
{
    if (service == nullptr)
        ReportMissingService(MissingServicePolicy::kOncePerService, table, field);
    return service;
}

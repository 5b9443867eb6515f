#include "Runtime/Export/WWWUpperServices.h"

namespace
{
    constinit WWWUpperServices gServices;
}

WWWUpperServices& GetWWWUpperServices()
{
    return gServices;
}

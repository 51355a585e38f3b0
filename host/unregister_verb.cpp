#include "host/server_library.h"
#include "host/verbs.h"

#include <iostream>

namespace tuvi::host {

int unregister_verb(Arguments libraries)
{
    return call_server_exports(libraries, "DllUnregisterServer", "unregistered", std::cout, std::cerr);
}

}

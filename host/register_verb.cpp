#include "host/server_library.h"
#include "host/verbs.h"

#include <iostream>

namespace tuvi::host {

int register_verb(Arguments libraries)
{
    return call_server_exports(libraries, "DllRegisterServer", "registered", std::cout, std::cerr);
}

}

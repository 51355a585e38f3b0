/*
 * Unregister verb: calls DllUnregisterServer per library, printing "unregistered" per class.
 */
#include "host/server_library.h"
#include "host/verbs.h"

namespace tuvi::host {

VerbAction setup_unregister_verb(CLI::App& command)
{
    return setup_server_export_verb(command, "DllUnregisterServer", "unregistered");
}

}

// The exported entry points of TuviBookmark.so: DllGetClassObject, DllCanUnloadNow,
// DllRegisterServer and DllUnregisterServer, over its one class.

#include "TuviNewBookmark/automation_object.h"
#include "platform/com/server.h"

namespace {

tuvi::com::Server& server()
{
    static tuvi::com::Server instance({ tuvi::bookmark::TTuviBookmarkControlImpl::registration() });
    return instance;
}

}

TUVI_COM_SERVER_EXPORTS(server())

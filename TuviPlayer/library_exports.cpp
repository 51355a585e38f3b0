// The four exported entry points of TuviPlayerControl.so, serving its one class.

#include "TuviPlayer/automation_object.h"
#include "platform/com/server.h"

namespace {

tuvi::com::Server& server()
{
    static tuvi::com::Server instance({ tuvi::player::TTuviPlayerLibraryImpl::registration() });
    return instance;
}

}

TUVI_COM_SERVER_EXPORTS(server())

// The four exported entry points of TuviPlayerEventSenderProj.so, serving its one class.

#include "TuviEventSender/automation_object.h"
#include "platform/com/server.h"

namespace {

tuvi::com::Server& server()
{
    static tuvi::com::Server instance({ tuvi::sender::TTuviPlayerEventSenderImpl::registration() });
    return instance;
}

}

TUVI_COM_SERVER_EXPORTS(server())

// The four exported entry points of TuviMediaPlayer.so, serving its one class.

#include "TuviMediaPlayer/automation_object.h"
#include "platform/com/server.h"

namespace {

tuvi::com::Server& server()
{
    static tuvi::com::Server instance({ tuvi::mediaplayer::TTuviMediaPlayerImpl::registration() });
    return instance;
}

}

TUVI_COM_SERVER_EXPORTS(server())

// The exported entry points of tuvi_test_control.so.

#include "platform/com/server.h"
#include "tests/platform/com/test_control.h"

namespace {

tuvi::com::Server& server()
{
    static tuvi::com::Server instance({ tuvi::test::TestControl::registration() });
    return instance;
}

}

TUVI_COM_SERVER_EXPORTS(server())

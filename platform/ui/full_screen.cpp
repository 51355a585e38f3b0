#include "platform/ui/full_screen.h"

namespace tuvi::ui {

namespace {

FullScreenService* g_installed = nullptr;

}

FullScreenService* full_screen_service()
{
    return g_installed;
}

FullScreenService* set_full_screen_service(FullScreenService* service)
{
    FullScreenService* previous = g_installed;
    g_installed = service;
    return previous;
}

}

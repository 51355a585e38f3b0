#pragma once

// The globals every page's scripts see, installed into its heap when the page is made: window
// (the global object itself), document (parentWindow, getElementById, location, URL), location
// (href, protocol, host, pathname, search, hash), console.log, alert and confirm through the
// process's dialog service, and window.close(). UI thread only.

namespace tuvi::browser {

class Page;

void install_window_globals(Page& page);

}

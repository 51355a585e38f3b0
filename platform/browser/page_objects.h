#pragma once

// The automation objects a page makes: the controls of its object elements (by the CLSID of
// their classid attribute, with their params loaded through the control's property bag, which
// applies them in its property-map order) and new ActiveXObject(progid). Creation goes through
// the registry, as a container's does. A failure says its reason and the page goes on. UI thread
// only.

#include "platform/browser/page_outline.h"
#include "platform/com/com_ptr.h"
#include "platform/com/dispatch.h"

#include <string>

namespace tuvi::browser {

class Page;

struct CreatedObject {
    com::ComPtr<com::IDispatch> object;
    std::string failure; // why there is no object (UTF-8)
};

// The element's control, or why it cannot be made.
CreatedObject create_object(const ObjectElement& element);

// Loads the element's params into its control (a fresh start when it has none).
void load_params(Page& page, const ObjectElement& element, com::IDispatch& object);

void install_activex_object(Page& page);

}

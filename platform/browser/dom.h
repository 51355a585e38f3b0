#pragma once

// The document a page's scripts and its layout share, apart from the loading that fills it: the
// elements that have an id (what getElementById finds) and the control of each object element,
// under the key the element got in the outline (ObjectElement::key). The layout finds a control
// by the key its box carries (object_marks.h), never by counting elements. UI thread only.

#include "platform/browser/page_outline.h"
#include "platform/com/com_ptr.h"
#include "platform/com/dispatch.h"

#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace tuvi::browser {

class Dom {
public:
    void set_elements(std::vector<PageElement> elements) { m_elements = std::move(elements); }
    const std::vector<PageElement>& elements() const { return m_elements; }
    // The index in elements() of the first element with the id, in document order.
    std::optional<size_t> index_of_id(std::string_view id) const;

    // The control made for the object element `key`; a null one for an element whose control
    // could not be made.
    void add_object(int key, com::ComPtr<com::IDispatch> object);
    com::IDispatch* object(int key) const;

private:
    std::vector<PageElement> m_elements;
    std::map<int, com::ComPtr<com::IDispatch>> m_objects;
};

// The value of the attribute `name` (lower case) of the element, if it has one.
std::optional<std::string_view> attribute_of(const PageElement& element, std::string_view name);

}

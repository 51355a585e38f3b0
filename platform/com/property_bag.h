#pragma once

// Persistence through a property bag: named values a container keeps for a control, such as the
// PARAM elements of a page's object tag (which arrive as BSTR text). PropertyBag is the concrete
// bag: an ordered list of named Variants.
//
// A control's persisted properties are its property map: an ordered list of (name, DISPID).
// load_properties() walks the map in its order and writes each value present in the bag through
// the object's own IDispatch (the same setter script uses), converting it first to the type the
// setter declares; save_properties() reads each in the same order into the bag.
// PersistPropertyBag implements IPersistPropertyBag from those two for Object<...>. Everything
// here runs on the thread of the object being loaded or saved.

#include "platform/com/com_ptr.h"
#include "platform/com/dispatch.h"
#include "platform/com/object.h"
#include "platform/com/type_info.h"
#include "platform/com/variant.h"

#include <string>
#include <string_view>
#include <vector>

namespace tuvi::com {

inline constexpr Guid IID_IPropertyBag = guid("{55272A00-42CB-11CE-8135-00AA004BB851}");
inline constexpr Guid IID_IPersistPropertyBag = guid("{37D84F60-42CB-11CE-8135-00AA004BB851}");

class IPropertyBag : public IUnknown {
public:
    static constexpr const Guid& iid = IID_IPropertyBag;

    // S_OK with the value, or E_INVALIDARG when the bag has no value of that name.
    virtual HRESULT Read(std::u16string_view name, Variant& value) = 0;
    virtual HRESULT Write(std::u16string_view name, const Variant& value) = 0;
};

class IPersistPropertyBag : public IUnknown {
public:
    static constexpr const Guid& iid = IID_IPersistPropertyBag;

    virtual HRESULT GetClassID(Guid& clsid) = 0;
    // The object starts afresh, with nothing loaded.
    virtual HRESULT InitNew() = 0;
    virtual HRESULT Load(IPropertyBag* bag) = 0;
    virtual HRESULT Save(IPropertyBag* bag, bool clear_dirty, bool save_all) = 0;
};

// Names match without regard to ASCII case, as PARAM names do; a Write of a name already there
// replaces its value in place.
class PropertyBag final : public Object<IPropertyBag> {
public:
    struct Entry {
        std::u16string name;
        Variant value;
    };

    HRESULT Read(std::u16string_view name, Variant& value) override;
    HRESULT Write(std::u16string_view name, const Variant& value) override;

    const std::vector<Entry>& entries() const { return m_entries; }
    const Variant* find(std::u16string_view name) const;

private:
    std::vector<Entry> m_entries;
};

struct PropertyMapEntry {
    std::u16string name;
    DISPID id { DISPID_UNKNOWN };
};
using PropertyMap = std::vector<PropertyMapEntry>;

// Stops at the first property that fails and returns its failure: DISP_E_TYPEMISMATCH for a
// value that does not convert, DISP_E_MEMBERNOTFOUND for a property the object cannot write, or
// what the setter returned. The thread's error info then names the property (for a setter's own
// DISP_E_EXCEPTION it keeps the setter's description). A setter's S_FALSE (a refused edit) does
// not stop the load.
HRESULT load_properties(IDispatch& object, const PropertyMap& map, IPropertyBag& bag);
HRESULT save_properties(IDispatch& object, const PropertyMap& map, IPropertyBag& bag);

// IPersistPropertyBag for an object whose persisted properties are its property map. The object
// names the map and its class; InitNew keeps the values the object was created with.
class PersistPropertyBag : public IPersistPropertyBag {
public:
    using Interface = IPersistPropertyBag;

    HRESULT GetClassID(Guid& clsid) override;
    HRESULT InitNew() override { return S_OK; }
    HRESULT Load(IPropertyBag* bag) override;
    HRESULT Save(IPropertyBag* bag, bool clear_dirty, bool save_all) override;

protected:
    virtual const PropertyMap& property_map() const = 0;
    virtual const ClassInfo& class_info() const = 0;

private:
    ComPtr<IDispatch> own_dispatch();
};

}

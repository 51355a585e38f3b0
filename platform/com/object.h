#pragma once

// Object<Interfaces...>: reference counting and QueryInterface for a class that implements the
// listed interfaces, so the class itself writes neither.
//
//     class Player final : public Object<Dispatch<Player, IPlayer>, ConnectionPointContainer,
//                                        ObjectSafety<IPlayer>> { ... };
//     ComPtr<Player> player = make<Player>();
//
// QueryInterface answers IID_IUnknown (always with the same pointer: the object's identity), each
// listed interface's `iid`, and IID_IDispatch when a listed interface derives from IDispatch. A
// list entry may be a ready-made implementation of an interface (a "mixin" such as
// ConnectionPointContainer) that names the interface it implements in `using Interface = ...`.
//
// The count starts at one reference, which make() hands to its ComPtr. Counting is atomic, so
// references may be taken and dropped on any thread; everything else about the object is the
// business of the thread its class says.

#include "platform/com/com_ptr.h"
#include "platform/com/dispatch.h"
#include "platform/com/module.h"

#include <atomic>
#include <type_traits>

namespace tuvi::com {

namespace detail {

template <class I>
struct interface_of {
    using type = I;
};

template <class I>
    requires requires { typename I::Interface; }
struct interface_of<I> {
    using type = typename I::Interface;
};

}

template <class... Interfaces>
class Object : public Interfaces... {
public:
    HRESULT QueryInterface(const Guid& iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = find_interface(iid);
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return m_references.fetch_add(1) + 1; }
    uint32_t Release() override
    {
        uint32_t left = m_references.fetch_sub(1) - 1;
        if (left == 0)
            delete this;
        return left;
    }

    // The object's identity: the pointer QueryInterface(IID_IUnknown) gives.
    IUnknown* unknown() { return first_interface(); }

    // Counts this object among the module's live objects until it is destroyed (class factories
    // do this, so that DllCanUnloadNow says no while any of their objects lives).
    void count_in(Module& module) { m_module_lock = ModuleLock(module); }

protected:
    Object() = default;
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

private:
    template <class I>
    using InterfaceOf = typename detail::interface_of<I>::type;

    template <class First, class... Rest>
    IUnknown* first_interface_of()
    {
        return static_cast<InterfaceOf<First>*>(static_cast<First*>(this));
    }
    IUnknown* first_interface() { return first_interface_of<Interfaces...>(); }

    void* find_interface(const Guid& iid)
    {
        if (iid == IID_IUnknown)
            return first_interface();
        void* found = nullptr;
        ((found = listed_interface<Interfaces>(iid)) || ...);
        return found;
    }

    template <class I>
    void* listed_interface(const Guid& iid)
    {
        using Interface = InterfaceOf<I>;
        Interface* pointer = static_cast<I*>(this);
        if (iid == Interface::iid)
            return pointer;
        if constexpr (std::is_base_of_v<IDispatch, Interface> && !std::is_same_v<IDispatch, Interface>) {
            if (iid == IDispatch::iid)
                return static_cast<IDispatch*>(pointer);
        }
        return nullptr;
    }

    std::atomic<uint32_t> m_references { 1 };
    ModuleLock m_module_lock;
};

}

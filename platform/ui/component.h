#pragma once

// The root of every form part: a name, a tag and an owner. The owner frees what it owns: when it
// is destroyed, it destroys its components in reverse creation order; a component destroyed
// earlier leaves its owner's list by itself. A component with an owner must therefore live on
// the heap (make it with create<T>(owner)); one without an owner belongs to whoever made it.
//
// Names are unique among the components of one owner (compared without regard to ASCII case, as
// the platform's names are); the empty name may repeat. UI thread only.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tuvi::ui {

class Component {
public:
    explicit Component(Component* owner = nullptr);
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    const std::string& name() const { return m_name; }
    // Throws tuvi::base::Error when another component of the same owner has the name already.
    void set_name(std::string name);

    int tag() const { return m_tag; }
    void set_tag(int tag) { m_tag = tag; }

    Component* owner() const { return m_owner; }
    // The components this one owns, in creation order.
    const std::vector<Component*>& components() const { return m_components; }

    // The owned component with that name (ASCII case ignored), or null. Owned components only,
    // not theirs.
    Component* find_component(std::string_view name) const;
    template <typename T>
    T* find(std::string_view name) const { return dynamic_cast<T*>(find_component(name)); }

    // Expires when this component is destroyed; WeakRef below is the usual way to hold it.
    std::weak_ptr<void> liveness() const { return m_alive; }

    // True while this component or one of its owners is being destroyed: parts that are going
    // anyway are not rearranged on the way.
    bool being_destroyed() const;

protected:
    // Called first by destructors that take the component apart before ~Component runs: from
    // here on it reads as destroyed (being_destroyed(), expired liveness).
    void mark_destroying()
    {
        m_destroying = true;
        m_alive.reset();
    }

private:
    std::shared_ptr<void> m_alive { std::make_shared<char>(0) };
    Component* m_owner { nullptr };
    std::vector<Component*> m_components;
    std::string m_name;
    int m_tag { 0 };
    bool m_destroying { false };
};

// Makes a component on the heap that `owner` will free; the arguments after the owner go to the
// component's constructor.
template <typename T, typename... Args>
T& create(Component& owner, Args&&... args)
{
    return *new T(&owner, std::forward<Args>(args)...);
}

// A pointer to a component that reads null once the component is gone: for pointers kept across
// events (the mouse capture) and for calls deferred to the loop.
template <typename T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* component)
        : m_component(component)
        , m_alive(component ? component->liveness() : std::weak_ptr<void> {})
    {
    }

    T* get() const { return m_alive.expired() ? nullptr : m_component; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* m_component { nullptr };
    std::weak_ptr<void> m_alive;
};

}

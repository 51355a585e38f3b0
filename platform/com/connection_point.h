#pragma once

// Connection points: how an object calls back the sinks its clients give it (events, property
// change notices). A client asks the object's IConnectionPointContainer for the point of an
// interface, then Advise()s its sink there and gets a cookie to Unadvise() with.
//
// ConnectionPoint<Sink> is the ready-made point an object keeps as a member: it holds the sinks
// (each as Sink, one reference each) under cookies counting up from 1, refuses more than its sink
// limit with CONNECT_E_ADVISELIMIT, and lives and dies with its owner (its reference count is the
// owner's). ConnectionPointContainer is the ready-made container for Object<...>: the object
// lists its points in connection_points(). Owner's thread only.

#include "platform/com/com_ptr.h"
#include "platform/com/dispatch.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace tuvi::com {

class IConnectionPointContainer;

inline constexpr Guid IID_IConnectionPoint = guid("{B196B286-BAB4-101A-B69C-00AA00341D07}");
inline constexpr Guid IID_IConnectionPointContainer = guid("{B196B284-BAB4-101A-B69C-00AA00341D07}");

class IConnectionPoint : public IUnknown {
public:
    static constexpr const Guid& iid = IID_IConnectionPoint;

    // The IID of the sink interface this point calls.
    virtual HRESULT GetConnectionInterface(Guid& iid) = 0;
    virtual HRESULT GetConnectionPointContainer(ComPtr<IConnectionPointContainer>& container) = 0;
    // E_POINTER for no sink, CONNECT_E_ADVISELIMIT when full, CONNECT_E_CANNOTCONNECT when the sink
    // does not implement the interface.
    virtual HRESULT Advise(IUnknown* sink, uint32_t& cookie) = 0;
    // CONNECT_E_NOCONNECTION for a cookie that is not connected.
    virtual HRESULT Unadvise(uint32_t cookie) = 0;
};

class IConnectionPointContainer : public IUnknown {
public:
    static constexpr const Guid& iid = IID_IConnectionPointContainer;

    virtual HRESULT EnumConnectionPoints(std::vector<ComPtr<IConnectionPoint>>& points) = 0;
    // CONNECT_E_NOCONNECTION when the object has no point for that interface.
    virtual HRESULT FindConnectionPoint(const Guid& iid, ComPtr<IConnectionPoint>& point) = 0;
};

inline constexpr size_t no_sink_limit = std::numeric_limits<size_t>::max();

// Sink is the C++ interface the point calls: IDispatch for an event dispinterface (Advise asks the
// sink for the point's IID, then for IDispatch), or the interface named by the IID itself.
template <class Sink>
class ConnectionPoint : public IConnectionPoint {
public:
    ConnectionPoint(IUnknown& owner, const Guid& iid, size_t sink_limit = no_sink_limit);
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    HRESULT QueryInterface(const Guid& iid, void** out) override;
    uint32_t AddRef() override { return m_owner.AddRef(); }
    uint32_t Release() override { return m_owner.Release(); }
    HRESULT GetConnectionInterface(Guid& iid) override;
    HRESULT GetConnectionPointContainer(ComPtr<IConnectionPointContainer>& container) override;
    HRESULT Advise(IUnknown* sink, uint32_t& cookie) override;
    HRESULT Unadvise(uint32_t cookie) override;

    const Guid& iid() const { return m_iid; }
    size_t size() const { return m_sinks.size(); }
    bool is_connected(uint32_t cookie) const;

    struct Connection {
        uint32_t cookie { 0 };
        ComPtr<Sink> sink;
    };
    // The connections now, in the order they were made. Calling sinks from this copy stays safe
    // when a sink unadvises during the calls; check is_connected() before each to skip those gone.
    std::vector<Connection> connections() const { return m_sinks; }

protected:
    ~ConnectionPoint() = default;

    // A reference to the owner, for calls to sinks that might drop the owner's last one.
    ComPtr<IUnknown> keep_owner_alive() { return ComPtr<IUnknown>(&m_owner); }

private:
    IUnknown& m_owner;
    Guid m_iid;
    size_t m_sink_limit { no_sink_limit };
    std::vector<Connection> m_sinks;
    uint32_t m_last_cookie { 0 };
};

// IConnectionPointContainer from the points the object lists.
class ConnectionPointContainer : public IConnectionPointContainer {
public:
    using Interface = IConnectionPointContainer;

    HRESULT EnumConnectionPoints(std::vector<ComPtr<IConnectionPoint>>& points) override;
    HRESULT FindConnectionPoint(const Guid& iid, ComPtr<IConnectionPoint>& point) override;

protected:
    // The object's points, in the order enumeration gives them.
    virtual std::vector<IConnectionPoint*> connection_points() = 0;
};

}

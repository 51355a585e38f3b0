#include "platform/com/connection_point.h"

#include "platform/com/property_notify.h"

#include <algorithm>
#include <type_traits>

namespace tuvi::com {

template <class Sink>
ConnectionPoint<Sink>::ConnectionPoint(IUnknown& owner, const Guid& iid, size_t sink_limit)
    : m_owner(owner)
    , m_iid(iid)
    , m_sink_limit(sink_limit)
{
}

template <class Sink>
HRESULT ConnectionPoint<Sink>::QueryInterface(const Guid& iid, void** out)
{
    if (!out)
        return E_POINTER;
    if (iid != IID_IUnknown && iid != IID_IConnectionPoint) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    *out = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

template <class Sink>
HRESULT ConnectionPoint<Sink>::GetConnectionInterface(Guid& iid)
{
    iid = m_iid;
    return S_OK;
}

template <class Sink>
HRESULT ConnectionPoint<Sink>::GetConnectionPointContainer(ComPtr<IConnectionPointContainer>& container)
{
    void* raw = nullptr;
    HRESULT result = m_owner.QueryInterface(IID_IConnectionPointContainer, &raw);
    container = ComPtr<IConnectionPointContainer>::adopt(static_cast<IConnectionPointContainer*>(raw));
    return result;
}

template <class Sink>
HRESULT ConnectionPoint<Sink>::Advise(IUnknown* sink, uint32_t& cookie)
{
    cookie = 0;
    if (!sink)
        return E_POINTER;
    if (m_sinks.size() >= m_sink_limit)
        return CONNECT_E_ADVISELIMIT;
    void* raw = nullptr;
    if (FAILED(sink->QueryInterface(m_iid, &raw))) {
        if (!std::is_same_v<Sink, IDispatch> || FAILED(sink->QueryInterface(IID_IDispatch, &raw)))
            return CONNECT_E_CANNOTCONNECT;
    }
    cookie = ++m_last_cookie;
    m_sinks.push_back(Connection { cookie, ComPtr<Sink>::adopt(static_cast<Sink*>(raw)) });
    return S_OK;
}

template <class Sink>
HRESULT ConnectionPoint<Sink>::Unadvise(uint32_t cookie)
{
    auto found = std::find_if(m_sinks.begin(), m_sinks.end(), [&](const Connection& c) { return c.cookie == cookie; });
    if (found == m_sinks.end())
        return CONNECT_E_NOCONNECTION;
    // The sink's last reference may go here, and its destructor may call back into this point.
    ComPtr<Sink> leaving = std::move(found->sink);
    m_sinks.erase(found);
    return S_OK;
}

template <class Sink>
bool ConnectionPoint<Sink>::is_connected(uint32_t cookie) const
{
    return std::any_of(m_sinks.begin(), m_sinks.end(), [&](const Connection& c) { return c.cookie == cookie; });
}

template class ConnectionPoint<IDispatch>;
template class ConnectionPoint<IPropertyNotifySink>;

HRESULT ConnectionPointContainer::EnumConnectionPoints(std::vector<ComPtr<IConnectionPoint>>& points)
{
    points.clear();
    for (IConnectionPoint* point : connection_points())
        points.emplace_back(point);
    return S_OK;
}

HRESULT ConnectionPointContainer::FindConnectionPoint(const Guid& iid, ComPtr<IConnectionPoint>& point)
{
    point.reset();
    for (IConnectionPoint* candidate : connection_points()) {
        Guid candidate_iid;
        if (SUCCEEDED(candidate->GetConnectionInterface(candidate_iid)) && candidate_iid == iid) {
            point = ComPtr<IConnectionPoint>(candidate);
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

}

#pragma once

// The pin behaviour every filter shares: the connection handshake and its bookkeeping. A derived
// pin says which types it takes (CheckMediaType) and offers (GetMediaType) and may check the
// other pin (CheckConnect) and finish or undo a connection (CompleteConnect, BreakConnect).
// Connecting and disconnecting run under the filter lock on the thread that builds the graph,
// only while the filter is stopped; references are counted with the pin's filter.

#include "platform/media/filter.h"

#include <mutex>

namespace tuvi::media {

class BaseFilter;

class BasePin : public IPin {
public:
    HRESULT QueryInterface(const Guid& iid, void** out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    HRESULT Connect(IPin* receive, const MediaType* type) override;
    HRESULT ReceiveConnection(IPin* connector, const MediaType& type) override;
    HRESULT Disconnect() override;
    HRESULT ConnectedTo(IPin** pin) override;
    HRESULT ConnectionMediaType(MediaType* type) override;
    HRESULT QueryPinInfo(PIN_INFO* info) override;
    HRESULT QueryDirection(PIN_DIRECTION* direction) override;
    HRESULT QueryAccept(const MediaType& type) override;
    HRESULT EnumMediaTypes(std::vector<MediaType>& types) override;
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

    // S_OK for a type the pin takes.
    virtual HRESULT CheckMediaType(const MediaType& type) = 0;
    // The pin's preferred type at `position` (from 0); VFW_S_NO_MORE_ITEMS past the last.
    virtual HRESULT GetMediaType(int position, MediaType* type);
    // Takes the agreed type.
    virtual HRESULT SetMediaType(const MediaType& type);
    // Whether `pin` may be connected at all: it must point the other way.
    virtual HRESULT CheckConnect(IPin* pin);
    // Undoes what CheckConnect and CompleteConnect set up.
    virtual HRESULT BreakConnect();
    // The last step of a connection, once both pins agreed on the type.
    virtual HRESULT CompleteConnect(IPin* receive);
    // The filter starts (leaves the stopped state) or stops streaming; connected pins only.
    virtual HRESULT Active();
    virtual HRESULT Inactive();

    bool IsConnected() const { return static_cast<bool>(m_Connected); }
    IPin* GetConnected() const { return m_Connected.get(); }
    const MediaType& CurrentMediaType() const { return m_mt; }
    const std::u16string& Name() const { return m_name; }
    PIN_DIRECTION direction() const { return m_direction; }
    BaseFilter* filter() const { return m_pFilter; }

protected:
    BasePin(BaseFilter* filter, std::recursive_mutex& lock, PIN_DIRECTION direction, std::u16string name);
    virtual ~BasePin() = default;
    BasePin(const BasePin&) = delete;
    BasePin& operator=(const BasePin&) = delete;

    bool filter_stopped() const;

    BaseFilter* m_pFilter { nullptr };
    std::recursive_mutex& m_lock;
    com::ComPtr<IPin> m_Connected;
    MediaType m_mt;
    REFERENCE_TIME m_tStart { 0 };
    REFERENCE_TIME m_tStop { 0 };
    double m_dRate { 1.0 };

private:
    // VFW_E_ALREADY_CONNECTED or VFW_E_NOT_STOPPED when the pin cannot take a connection now.
    HRESULT may_connect() const;
    HRESULT check_connection(IPin* other, const MediaType& type);
    HRESULT AgreeMediaType(IPin* receive, const MediaType* type);
    HRESULT AttemptConnection(IPin* receive, const MediaType& type);

    PIN_DIRECTION m_direction { PINDIR_INPUT };
    std::u16string m_name;
};

}

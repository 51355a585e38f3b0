#include "platform/media/allocator.h"

#include "platform/media/buffer_sample.h"
#include "platform/media/media_errors.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace tuvi::media {

namespace {

// One block of memory for all buffers; each buffer starts after its prefix at a multiple of the
// alignment (the prefix is aligned too, as the platform's allocator does).
class MemoryAllocator final : public com::Object<IMemAllocator> {
public:
    HRESULT SetProperties(const ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override
    {
        if (!request || !actual)
            return E_POINTER;
        std::lock_guard lock(m_mutex);
        if (m_committed)
            return VFW_E_ALREADY_COMMITTED;
        if (m_outstanding > 0)
            return VFW_E_BUFFERS_OUTSTANDING;
        const long align = request->cbAlign;
        if (align < 1 || (align & (align - 1)) != 0)
            return VFW_E_BADALIGN;
        if (request->cBuffers < 0 || request->cbBuffer < 0 || request->cbPrefix < 0)
            return com::E_INVALIDARG;
        m_properties = *request;
        m_properties_set = true;
        *actual = m_properties;
        return S_OK;
    }

    HRESULT GetProperties(ALLOCATOR_PROPERTIES* properties) override
    {
        if (!properties)
            return E_POINTER;
        std::lock_guard lock(m_mutex);
        *properties = m_properties;
        return S_OK;
    }

    HRESULT Commit() override
    {
        std::lock_guard lock(m_mutex);
        if (!m_properties_set || m_properties.cBuffers == 0)
            return VFW_E_SIZENOTSET;
        if (m_committed)
            return S_OK;
        if (m_samples.empty())
            make_buffers();
        m_committed = true;
        return S_OK;
    }

    HRESULT Decommit() override
    {
        std::lock_guard lock(m_mutex);
        m_committed = false;
        m_available.notify_all();
        if (m_outstanding == 0)
            free_buffers();
        return S_OK;
    }

    HRESULT GetBuffer(IMediaSample** sample) override
    {
        if (!sample)
            return E_POINTER;
        *sample = nullptr;
        std::unique_lock lock(m_mutex);
        m_available.wait(lock, [this] { return !m_committed || !m_free.empty(); });
        if (!m_committed)
            return VFW_E_NOT_COMMITTED;
        BufferSample* taken = m_free.back();
        m_free.pop_back();
        taken->reset();
        // An outstanding sample keeps its allocator alive.
        if (m_outstanding++ == 0)
            AddRef();
        *sample = taken;
        return S_OK;
    }

private:
    void make_buffers()
    {
        const auto align = static_cast<std::size_t>(m_properties.cbAlign);
        const auto prefix = (static_cast<std::size_t>(m_properties.cbPrefix) + align - 1) / align * align;
        const auto stride = prefix + (static_cast<std::size_t>(m_properties.cbBuffer) + align - 1) / align * align;
        m_memory.assign(stride * static_cast<std::size_t>(m_properties.cBuffers) + align, 0);
        const auto base = reinterpret_cast<std::uintptr_t>(m_memory.data());
        const std::size_t skip = (align - base % align) % align;
        for (long i = 0; i < m_properties.cBuffers; ++i) {
            std::uint8_t* buffer = m_memory.data() + skip + static_cast<std::size_t>(i) * stride + prefix;
            m_samples.push_back(std::make_unique<BufferSample>(buffer, m_properties.cbBuffer,
                [this](BufferSample* back) { give_back(back); }));
            m_free.push_back(m_samples.back().get());
        }
    }

    void free_buffers()
    {
        m_free.clear();
        m_samples.clear();
        m_memory.clear();
        m_memory.shrink_to_fit();
    }

    void give_back(BufferSample* sample)
    {
        bool last = false;
        {
            std::lock_guard lock(m_mutex);
            m_free.push_back(sample);
            last = --m_outstanding == 0;
            if (last && !m_committed)
                free_buffers();
            m_available.notify_one();
        }
        if (last)
            Release();
    }

    std::mutex m_mutex;
    std::condition_variable m_available;
    ALLOCATOR_PROPERTIES m_properties { 0, 0, 1, 0 };
    bool m_properties_set { false };
    bool m_committed { false };
    // Samples handed out and not yet back.
    int m_outstanding { 0 };
    std::vector<std::uint8_t> m_memory;
    std::vector<std::unique_ptr<BufferSample>> m_samples;
    std::vector<BufferSample*> m_free;
};

}

com::ComPtr<IMemAllocator> make_memory_allocator() { return com::make<MemoryAllocator>(); }

}

#pragma once

// Calls into a control by member name through its IDispatch, as a page's script does: a test
// fixture derives from DispatchCalls and names the control it calls in dispatch_target().
// Unknown names fail the test.

#include "platform/base/text.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace tuvi::test {

class DispatchCalls {
protected:
    virtual ~DispatchCalls() = default;
    virtual com::IDispatch& dispatch_target() = 0;

    com::HRESULT call(std::u16string_view name, com::InvokeKind kind, std::vector<com::Variant> args = {},
        com::Variant* result = nullptr, com::ExceptionInfo* exception = nullptr)
    {
        com::DISPID id;
        EXPECT_EQ(dispatch_target().GetIDsOfNames(name, id), com::S_OK) << base::utf16_to_utf8(name);
        return dispatch_target().Invoke(id, kind, args, result, exception);
    }
    com::HRESULT put(std::u16string_view name, com::Variant value)
    {
        return call(name, com::InvokeKind::property_put, { value });
    }
    com::Variant get(std::u16string_view name)
    {
        com::Variant result;
        EXPECT_EQ(call(name, com::InvokeKind::property_get, {}, &result), com::S_OK);
        return result;
    }
    com::HRESULT method(std::u16string_view name, std::vector<com::Variant> args = {},
        com::ExceptionInfo* exception = nullptr)
    {
        return call(name, com::InvokeKind::method, std::move(args), nullptr, exception);
    }
};

}

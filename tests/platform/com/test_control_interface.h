#pragma once

// The automation surface of the test control (library tuvi_test_control.so, ProgID
// "TuviTest.TestControl"): a dual interface shaped like the real controls' ones, for the tests of
// the automation core and of `tuvi register`. Callers that load the library hold only this header.

#include "platform/com/dispatch.h"

#include <cstdint>
#include <string>

namespace tuvi::test {

using com::DISPID;
using com::Guid;
using com::guid;
using com::HRESULT;

inline constexpr Guid CLSID_TestControl = guid("{EC2B0F71-FD86-4D0C-9E27-29F2D084A048}");
inline constexpr Guid LIBID_TuviTest = guid("{191F6318-CDF0-49DC-AAB6-C12E771E8236}");
inline constexpr Guid IID_ITestControl = guid("{CF1C2FAA-6962-4A75-8924-80741D665791}");
inline constexpr Guid DIID_ITestControlEvents = guid("{FC744687-03B3-4CE1-B470-F42DE1059477}");

inline constexpr const char* k_test_prog_id = "TuviTest.TestControl";

namespace dispid {
inline constexpr DISPID Count = 15;
inline constexpr DISPID Title = 16;
inline constexpr DISPID Speed = 17;
inline constexpr DISPID Version = 18;
inline constexpr DISPID Move = 19;
inline constexpr DISPID Fail = 20;
inline constexpr DISPID Ask = 21;
inline constexpr DISPID LastAnswer = 22;
inline constexpr DISPID SetterLog = 23;
// Event of ITestControlEvents.
inline constexpr DISPID Asked = 1;
}

// Its failure message, in code page 949: "파일을 열 수 없습니다" (the file cannot be opened).
inline constexpr const char* k_fail_message = "\xC6\xC4\xC0\xCF\xC0\xBB \xBF\xAD \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9";

class ITestControl : public com::IDispatch {
public:
    static constexpr const Guid& iid = IID_ITestControl;

    // Persisted, written through the property-change protocol.
    virtual HRESULT get_Count(int32_t* value) = 0;
    virtual HRESULT put_Count(int32_t value) = 0;
    virtual HRESULT get_Title(std::u16string* value) = 0;
    virtual HRESULT put_Title(const std::u16string& value) = 0;
    virtual HRESULT get_Speed(float* value) = 0;
    virtual HRESULT put_Speed(float value) = 0;
    // Read only: 1.
    virtual HRESULT get_Version(int32_t* value) = 0;
    // Sets Count and Speed at once, without asking anyone.
    virtual HRESULT Move(int32_t distance, float speed) = 0;
    // Always throws tuvi::base::Error::from_ansi(k_fail_message) inside.
    virtual HRESULT Fail() = 0;
    // Raises Asked(question, answer) with both by reference and keeps the answer the sinks leave.
    virtual HRESULT Ask(const std::u16string& question, const std::u16string& answer) = 0;
    virtual HRESULT get_LastAnswer(std::u16string* value) = 0;
    // The names of the persisted-property setters in the order they were called: "Title,Count".
    virtual HRESULT get_SetterLog(std::u16string* value) = 0;
};

}

/*
 * Gives media code one namespace for every result code. The general codes come from tuvi::com
 * through using-declarations, and the pipeline's own codes are constants built with make_hresult.
 */
#pragma once

// Result codes of the media pipeline, with the platform's names and values. The general ones of
// platform/com/hresult.h are named here too, so that media code says S_OK as it says
// VFW_E_NOT_CONNECTED.

#include "platform/com/hresult.h"

namespace tuvi::media {

using com::E_FAIL;
using com::E_INVALIDARG;
using com::E_NOINTERFACE;
using com::E_NOTIMPL;
using com::E_OUTOFMEMORY;
using com::E_POINTER;
using com::E_UNEXPECTED;
using com::FAILED;
using com::HRESULT;
using com::make_hresult;
using com::S_FALSE;
using com::S_OK;
using com::SUCCEEDED;

// A wait that timed out.
inline constexpr HRESULT E_ABORT = make_hresult(0x80004004);

// PcmOutputPin::GetMediaType returns this for any position past its single type.
inline constexpr HRESULT VFW_S_NO_MORE_ITEMS = make_hresult(0x00040103);
inline constexpr HRESULT VFW_S_DUPLICATE_NAME = make_hresult(0x0004022D);

inline constexpr HRESULT VFW_E_NO_ACCEPTABLE_TYPES = make_hresult(0x80040207);
inline constexpr HRESULT VFW_E_INVALID_DIRECTION = make_hresult(0x80040208);
// BaseInputPin::Receive returns this for a pin with no connection. BaseOutputPin's Deliver calls
// return it when there is no downstream pin.
inline constexpr HRESULT VFW_E_NOT_CONNECTED = make_hresult(0x80040209);
// BaseOutputPin::Active and GetDeliveryBuffer return this when connecting left no allocator.
inline constexpr HRESULT VFW_E_NO_ALLOCATOR = make_hresult(0x8004020A);
inline constexpr HRESULT VFW_E_ALREADY_CONNECTED = make_hresult(0x80040204);
inline constexpr HRESULT VFW_E_BUFFER_OVERFLOW = make_hresult(0x8004020D);
inline constexpr HRESULT VFW_E_BADALIGN = make_hresult(0x8004020E);
inline constexpr HRESULT VFW_E_ALREADY_COMMITTED = make_hresult(0x8004020F);
inline constexpr HRESULT VFW_E_BUFFERS_OUTSTANDING = make_hresult(0x80040210);
inline constexpr HRESULT VFW_E_NOT_COMMITTED = make_hresult(0x80040211);
inline constexpr HRESULT VFW_E_SIZENOTSET = make_hresult(0x80040212);
inline constexpr HRESULT VFW_E_CANNOT_CONNECT = make_hresult(0x80040217);
inline constexpr HRESULT VFW_E_CANNOT_RENDER = make_hresult(0x80040218);
inline constexpr HRESULT VFW_E_NOT_STOPPED = make_hresult(0x80040224);
// BaseInputPin::Receive returns this while its filter is stopped.
inline constexpr HRESULT VFW_E_WRONG_STATE = make_hresult(0x80040227);
// BaseInputPin::Receive returns this when a sample carries a type that CheckMediaType refuses.
inline constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = make_hresult(0x8004022A);
inline constexpr HRESULT VFW_E_SAMPLE_TIME_NOT_SET = make_hresult(0x80040249);
inline constexpr HRESULT VFW_E_MEDIA_TIME_NOT_SET = make_hresult(0x80040251);
inline constexpr HRESULT VFW_E_NOT_IN_GRAPH = make_hresult(0x8004025F);
inline constexpr HRESULT VFW_E_NOT_FOUND = make_hresult(0x80040216);

}

#include "platform/com/error_info.h"

#include <utility>

namespace tuvi::com {

namespace {

thread_local std::optional<ErrorInfo> t_error_info;

}

void set_error_info(ErrorInfo info) { t_error_info = std::move(info); }

void clear_error_info() { t_error_info.reset(); }

std::optional<ErrorInfo> get_error_info() { return std::exchange(t_error_info, std::nullopt); }

const ErrorInfo* peek_error_info() { return t_error_info ? &*t_error_info : nullptr; }

}

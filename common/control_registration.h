#pragma once

// How every control of this system registers: apartment threading, MiscStatus 131473 (recompose
// on resize, can't link inside, inside-out, activate when visible, set client site first: what a
// form-based control asks of its container), toolbox bitmap 1 and the one verb "Properties".
// A control names only what is its own.

#include "platform/com/registration.h"

#include <string>

namespace tuvi::common {

inline constexpr uint32_t k_control_misc_status = 131473;

com::ClassRegistration control_registration(const com::Guid& clsid, std::string prog_id, std::string help_string,
    com::TypeLibrary type_library, com::CreateFunction create);

}

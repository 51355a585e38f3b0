#include "common/control_registration.h"

namespace tuvi::common {

com::ClassRegistration control_registration(const com::Guid& clsid, std::string prog_id, std::string help_string,
    com::TypeLibrary type_library, com::CreateFunction create)
{
    com::ClassRegistration entry;
    entry.clsid = clsid;
    entry.prog_id = std::move(prog_id);
    entry.help_string = std::move(help_string);
    entry.threading_model = "Apartment";
    entry.type_library = std::move(type_library);
    entry.misc_status = k_control_misc_status;
    entry.toolbox_bitmap = 1;
    entry.verbs = { com::ObjectVerb { "Properties", 0, 2 } };
    entry.create = std::move(create);
    return entry;
}

}

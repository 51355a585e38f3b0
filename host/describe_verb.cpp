#include "host/class_description.h"
#include "host/server_library.h"
#include "host/verbs.h"
#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/com/class_factory.h"
#include "platform/com/create.h"
#include "platform/com/error_info.h"
#include "platform/com/server.h"
#include "platform/loop/loop.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <memory>

namespace tuvi::host {

namespace {

using com::ComPtr;
using com::FAILED;
using com::HRESULT;
using com::SUCCEEDED;

constexpr const char* k_footer = R"(
LIB is a control library (a path, or any name ending in .so): its classes are described without
registering them. PROGID is a registered class, e.g. TuviBookmark.TuviBookmarkControl.
Each member is one line: DISPID, kind, and its signature in automation types; a property lists
whether it can be read and written. Exit status 1 when the library or class cannot be loaded.)";

std::string reason_of(HRESULT result)
{
    std::optional<com::ErrorInfo> info = com::get_error_info();
    return info && !info->description.empty() ? base::utf16_to_utf8(info->description) : com::hresult_text(result);
}

// The class's description, from a fresh object of it.
com::ClassInfo class_info_of(ComPtr<com::IDispatch> object, const com::Guid& clsid)
{
    if (ComPtr<com::IProvideClassInfo> provider = object.query<com::IProvideClassInfo>()) {
        const com::ClassInfo* info = nullptr;
        if (SUCCEEDED(provider->GetClassInfo(info)) && info)
            return *info;
    }
    com::ClassInfo info;
    info.clsid = clsid;
    object->GetTypeInfo(info.dispatch);
    return info;
}

void describe_library(const std::string& path, std::ostream& out)
{
    ServerLibrary library(path);
    auto get_class_object = reinterpret_cast<com::DllGetClassObjectFunction>(library.entry_point("DllGetClassObject"));
    if (!get_class_object)
        throw base::Error(library.path().string() + " is not a control library: it has no DllGetClassObject entry point");
    for (const com::ClassRegistration& entry : library.classes()) {
        void* raw = nullptr;
        HRESULT result = get_class_object(entry.clsid, com::IID_IClassFactory, &raw);
        if (FAILED(result))
            throw base::Error(library.path().string() + " does not serve " + entry.prog_id + ": " + reason_of(result));
        auto factory = ComPtr<com::IClassFactory>::adopt(static_cast<com::IClassFactory*>(raw));
        raw = nullptr;
        result = factory->CreateInstance(nullptr, com::IID_IDispatch, &raw);
        if (FAILED(result))
            throw base::Error(entry.prog_id + " cannot be created: " + reason_of(result));
        auto object = ComPtr<com::IDispatch>::adopt(static_cast<com::IDispatch*>(raw));
        print_class(out, entry.prog_id, class_info_of(object, entry.clsid));
        out << "  library   " << library.path().string() << "\n";
    }
}

void describe_prog_id(const std::string& prog_id, std::ostream& out)
{
    com::Guid clsid;
    HRESULT result = com::clsid_from_prog_id(prog_id, clsid);
    ComPtr<com::IDispatch> object;
    if (SUCCEEDED(result))
        result = com::create_instance(clsid, object);
    if (FAILED(result))
        throw base::Error(prog_id + " cannot be created: " + reason_of(result));
    print_class(out, prog_id, class_info_of(object, clsid));
}

bool names_a_library(const std::string& name)
{
    return name.ends_with(".so") || name.find('/') != std::string::npos || std::filesystem::is_regular_file(name);
}

}

VerbAction setup_describe_verb(CLI::App& command)
{
    auto names = std::make_shared<std::vector<std::string>>();
    command.add_option("LIB|PROGID", *names, "a control library or the ProgID of a registered class")->required();
    command.footer(k_footer);
    return [names] {
        // The controls' forms make timers and sockets, which need a loop, though none runs here.
        loop::Loop loop;
        int status = k_exit_ok;
        for (const std::string& name : *names) {
            try {
                if (names_a_library(name))
                    describe_library(name, std::cout);
                else
                    describe_prog_id(name, std::cout);
            } catch (const base::Error& error) {
                std::cerr << "tuvi describe: " << error.utf8() << "\n";
                status = k_exit_failed;
            }
        }
        return status;
    };
}

}

#include "platform/registry/key_path.h"

#include "platform/base/error.h"
#include "platform/base/text.h"

namespace tuvi::registry {

namespace {

constexpr char k_separator = '\\';

std::string_view trim_one_separator(std::string_view path)
{
    if (path.starts_with(k_separator))
        path.remove_prefix(1);
    if (path.ends_with(k_separator))
        path.remove_suffix(1);
    return path;
}

}

std::vector<std::string> split_key_path(std::string_view path)
{
    std::string_view rest = trim_one_separator(path);
    std::vector<std::string> names;
    if (rest.empty())
        return names;
    for (;;) {
        size_t end = rest.find(k_separator);
        std::string_view name = rest.substr(0, end);
        if (name.empty())
            throw base::Error(base::utf8_to_ansi("registry key path \"" + std::string(path)
                                                 + "\" is not valid: it has an empty key name"));
        names.emplace_back(name);
        if (end == std::string_view::npos)
            return names;
        rest.remove_prefix(end + 1);
    }
}

std::string join_key_path(const std::vector<std::string>& names)
{
    std::string path;
    for (const auto& name : names) {
        if (!path.empty())
            path += k_separator;
        path += name;
    }
    return path;
}

std::string child_key_path(std::string_view parent, std::string_view relative)
{
    std::vector<std::string> names = split_key_path(parent);
    for (auto& name : split_key_path(relative))
        names.push_back(std::move(name));
    return join_key_path(names);
}

std::string full_key_name(Hive hive, std::string_view path)
{
    std::string name = hive == Hive::classes_root ? "HKEY_CLASSES_ROOT" : "HKEY_CURRENT_USER";
    if (!path.empty())
        name += k_separator + std::string(path);
    return name;
}

}

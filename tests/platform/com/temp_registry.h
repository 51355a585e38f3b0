#pragma once

// Points $TUVI_REGISTRY at a fresh database in a temporary folder, once per test process and
// before anything opens tuvi::registry::Registry::user(); the folder goes when the process ends.
// Child processes (the tuvi host) inherit the variable and so share the database.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace tuvi::test {

class TempRegistry {
public:
    static const std::filesystem::path& use()
    {
        static TempRegistry registry;
        return registry.m_file;
    }

private:
    TempRegistry()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tuvi-com-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder from " + pattern);
        m_folder = pattern;
        m_file = m_folder / "registry.db";
        setenv("TUVI_REGISTRY", m_file.c_str(), 1);
    }
    ~TempRegistry()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::filesystem::path m_folder;
    std::filesystem::path m_file;
};

}

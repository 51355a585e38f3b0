#pragma once

// A fresh folder under the system's temporary folder to write a test's pages into, removed with
// everything in it when the test ends.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace tuvi::test {

class PageFolder {
public:
    PageFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tuvi-browser-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder from " + pattern);
        m_path = pattern;
    }
    ~PageFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    PageFolder(const PageFolder&) = delete;
    PageFolder& operator=(const PageFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // Writes `text` (bytes as given) into the folder and returns the file's path.
    std::filesystem::path write(const std::string& name, const std::string& text) const
    {
        std::filesystem::path file = m_path / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

private:
    std::filesystem::path m_path;
};

}

/*
 * Reads the version resource straight from a 64-bit little-endian ELF file without loading it.
 * ElfFile wraps a binary stream whose every read is checked against the size taken at open, and
 * throws an error naming the file on any failure. section_text checks the header, loads the
 * section name table and returns the bytes of the first section named base::k_version_section;
 * read_version_resource cuts them at the first NUL and splits each line at its first '='.
 */
#include "host/version_resource_reader.h"

#include "platform/base/error.h"
#include "platform/base/version_resource.h"

#include <cstring>
#include <elf.h>
#include <fstream>
#include <sstream>

namespace tuvi::host {

namespace {

// A version resource is a few lines; anything larger is not one.
constexpr std::uint64_t k_max_resource_bytes = 64 * 1024;
// Section names are short; the table is read in one piece up to this size.
constexpr std::uint64_t k_max_name_table_bytes = 1024 * 1024;

class ElfFile {
public:
    explicit ElfFile(const std::filesystem::path& path)
        : m_path(path)
        , m_in(path, std::ios::binary)
    {
        if (!m_in)
            fail("cannot be opened");
        m_in.seekg(0, std::ios::end);
        m_size = static_cast<std::uint64_t>(m_in.tellg());
    }

    // `count` bytes at `offset`, which must lie inside the file.
    std::string bytes(std::uint64_t offset, std::uint64_t count)
    {
        // Written as a subtraction so offset plus count cannot wrap: with size 100, offset 90 and
        // count 20, the read fails because 20 > 10.
        if (offset > m_size || count > m_size - offset)
            fail("is cut short or damaged");
        std::string data(count, '\0');
        m_in.seekg(static_cast<std::streamoff>(offset));
        if (!m_in.read(data.data(), static_cast<std::streamsize>(count)))
            fail("cannot be read");
        return data;
    }

    template <typename Record>
    Record record(std::uint64_t offset)
    {
        Record value;
        const std::string data = bytes(offset, sizeof value);
        std::memcpy(&value, data.data(), sizeof value);
        return value;
    }

    [[noreturn]] void fail(const std::string& what) const
    {
        throw base::Error("'" + m_path.string() + "' " + what);
    }

private:
    std::filesystem::path m_path;
    std::ifstream m_in;
    std::uint64_t m_size { 0 };
};

std::string section_text(ElfFile& file)
{
    const auto header = file.record<Elf64_Ehdr>(0);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64
        || header.e_ident[EI_DATA] != ELFDATA2LSB)
        file.fail("is not a 64-bit little-endian ELF library");
    // An unexpected section entry size or a name-table index past the table counts as no resource,
    // not as an error.
    if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shstrndx >= header.e_shnum)
        return {};
    auto section = [&](unsigned index) { return file.record<Elf64_Shdr>(header.e_shoff + std::uint64_t { index } * sizeof(Elf64_Shdr)); };
    const Elf64_Shdr names = section(header.e_shstrndx);
    if (names.sh_size > k_max_name_table_bytes)
        file.fail("has a damaged section table");
    const std::string table = file.bytes(names.sh_offset, names.sh_size);
    for (unsigned index = 0; index < header.e_shnum; ++index) {
        const Elf64_Shdr candidate = section(index);
        // The std::string table ends in a NUL, so strcmp from any in-range offset stops inside it.
        if (candidate.sh_name >= table.size() || std::strcmp(table.c_str() + candidate.sh_name, base::k_version_section) != 0)
            continue;
        if (candidate.sh_size > k_max_resource_bytes)
            file.fail("has a version resource too large to be one");
        return file.bytes(candidate.sh_offset, candidate.sh_size);
    }
    return {};
}

}

VersionEntries read_version_resource(const std::filesystem::path& library)
{
    ElfFile file(library);
    std::string text = section_text(file);
    // Only the text before the first NUL is parsed.
    text = text.substr(0, text.find('\0'));
    VersionEntries entries;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        // Lines without '=' are skipped; the split is at the first '=', so "a=b=c" gives key "a"
        // and value "b=c".
        if (equals != std::string::npos)
            entries.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
    return entries;
}

}

#pragma once

// The version information a library carries, as the platform's version resources do: lines of
// "Key=Value" text in an ELF section of its own, ".tuvi_version", which a reader finds in the
// file without loading the library (tuvi about LIB). Keys in capitals are the fixed part
// (LANGUAGE, FILEVERSION, PRODUCTVERSION); the others are the string table ("FileDescription",
// "ProductName", ...). The text is UTF-8.
//
//     TUVI_VERSION_RESOURCE("LANGUAGE=1042\n" "FILEVERSION=2.0.0.1\n" "ProductName=Velotune Filter\n")

namespace tuvi::base {

inline constexpr const char* k_version_section = ".tuvi_version";

}

#define TUVI_VERSION_RESOURCE(text)                                                                \
    [[gnu::used, gnu::section(".tuvi_version")]] static const char tuvi_version_resource[] = text

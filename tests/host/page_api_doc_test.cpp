// docs/page-api.md against what the libraries say of themselves (tuvi describe): every member and
// event of every built control has its row, with its DISPID and signature, and no row names
// anything the control lacks.

#include "tests/host/tuvi_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

using namespace tuvi::test;

namespace {

// "15 property Time: long (read, write)": what identifies a member in both texts.
using Members = std::set<std::string>;

// One class from `tuvi describe`. Its whole unindented line is its prog_id, and the indented lines
// after it, until the next unindented line, add to its ids and members.
struct Described {
    std::string prog_id;
    // Filled from indented non-member lines that end in a braced 36-character GUID, in the order
    // they appear.
    std::vector<std::string> ids; // the CLSID and the interface IIDs
    Members members;
};

// The exit status is only checked with EXPECT, so on failure the output is still parsed and the
// test goes on to report the mismatched rows.
std::vector<Described> describe(const std::string& library)
{
    Outcome outcome = run_tuvi("describe " + quoted(library));
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    std::vector<Described> classes;
    // Only lines indented by exactly four spaces are members. Example: "    15 property Time: long
    // (read, write)" becomes the key "15 property Time: long (read, write)", the same shape that
    // document rows are turned into.
    const std::regex member(R"(^    (-?\d+) +(property|method|event) +(.*)$)");
    const std::regex id(R"((\{[0-9A-F-]{36}\})$)");
    std::istringstream lines(outcome.out);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (!line.starts_with(" ")) {
            classes.push_back({ line, {}, {} });
        } else if (std::regex_match(line, match, member)) {
            // A set, so a member listed twice counts once and order does not matter.
            classes.back().members.insert(match[1].str() + " " + match[2].str() + " " + match[3].str());
        } else if (std::regex_search(line, match, id)) {
            classes.back().ids.push_back(match[1]);
        }
    }
    return classes;
}

// The document's sections ("## ..."), each with the text and member rows it holds: a table row
// "| DISPID | `signature` | ..." under "### Properties", "### Methods" or "### Events".
struct Section {
    std::string text;
    Members members;
};

// Lines before the first "## " heading fall into the section named "". Each line, including the
// "## " heading itself, is appended to the text of the section it opens or belongs to.
std::map<std::string, Section> document_sections()
{
    std::ifstream file(PAGE_API_DOCUMENT);
    EXPECT_TRUE(file) << PAGE_API_DOCUMENT;
    // The first cell is the DISPID and the second is the backticked signature. Any later cells are
    // ignored.
    const std::regex row(R"(^\| (-?\d+) \| `([^`]*)` \|.*)");
    const std::map<std::string, std::string> kinds { { "### Properties", "property" }, { "### Methods", "method" },
        { "### Events", "event" } };
    std::map<std::string, Section> sections;
    std::string section;
    std::string kind;
    for (std::string line; std::getline(file, line);) {
        std::smatch match;
        if (line.starts_with("## ")) {
            section = line.substr(3);
            // Clearing the kind keeps a new section's tables from being read as rows until its own
            // Properties, Methods or Events heading.
            kind.clear();
        } else if (line.starts_with("### ")) {
            // Any other "### " heading clears the kind, so tables under it are not taken as member
            // rows.
            kind = kinds.contains(line) ? kinds.at(line) : "";
        } else if (!kind.empty() && std::regex_match(line, match, row)) {
            sections[section].members.insert(match[1].str() + " " + kind + " " + match[2].str());
        }
        sections[section].text += line + "\n";
    }
    return sections;
}

// CONTROL_LIBRARIES is a '|'-separated list: "a.so|b.so" gives two libraries, and an empty string
// gives none.
std::vector<std::string> control_libraries()
{
    std::vector<std::string> libraries;
    std::istringstream list(CONTROL_LIBRARIES);
    for (std::string library; std::getline(list, library, '|');)
        libraries.push_back(library);
    return libraries;
}

}

TEST(PageApiDocument, DocumentsEveryMemberOfEveryBuiltControlAsTheLibrarySaysIt)
{
    TempRegistry::use();
    std::map<std::string, Section> sections = document_sections();
    // Every control is expected to list the standard members as well, so they are merged into each
    // control's rows. An absent section would be created empty by operator[] here, which the
    // assert catches.
    const Members& standard = sections["Standard form surface"].members;
    ASSERT_FALSE(standard.empty());
    size_t documented = 0;
    const std::vector<std::string> libraries = control_libraries();
    for (const std::string& library : libraries) {
        for (const Described& described : describe(library)) {
            const std::string heading = "`" + described.prog_id + "`";
            ASSERT_TRUE(sections.contains(heading)) << "no section " << heading;
            const Section& section = sections[heading];
            Members rows = section.members;
            rows.insert(standard.begin(), standard.end());
            // Set equality fails both on an undocumented member and on a row for something the
            // control lacks.
            EXPECT_EQ(rows, described.members) << heading;
            for (const std::string& id : described.ids)
                EXPECT_NE(section.text.find(id), std::string::npos) << heading << " lacks " << id;
            ++documented;
        }
    }
    // At least one class per library, and at least four libraries, so an empty or truncated
    // library list cannot pass unnoticed.
    EXPECT_GE(documented, libraries.size());
    EXPECT_GE(libraries.size(), 4u);
}

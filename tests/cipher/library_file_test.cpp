// Checks of the built library file itself, read without loading it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "elf_file.hpp"
#include "vantok_version.h"

namespace vantok::test {
namespace {

// Every non-local defined dynamic symbol must be a function, and together they must be exactly
// Decrypt and Encrypt, so any extra export fails.
TEST(LibraryFile, ExportsExactlyEncryptAndDecrypt) {
    const ElfFile library(VANTOK_LIBRARY_FILE);
    std::set<std::string> exported;
    for (const auto& symbol : library.DefinedDynamicSymbols()) {
        // Local symbols cannot be reached by callers, so they are left out of the set.
        if (symbol.binding == STB_LOCAL) continue;
        EXPECT_EQ(symbol.type, unsigned{STT_FUNC}) << symbol.name;
        exported.insert(symbol.name);
    }
    EXPECT_EQ(exported, (std::set<std::string>{"Decrypt", "Encrypt"}));
}

// The library decides everything from its arguments and the processor: it
// calls nothing that reads the environment or opens a file.
TEST(LibraryFile, ImportsNothingThatReadsTheEnvironmentOrFiles) {
    const ElfFile library(VANTOK_LIBRARY_FILE);
    // These are libc entry points for reading the environment, opening or reading files, and
    // loading other libraries.
    const std::set<std::string> forbidden = {
        "getenv", "secure_getenv", "__libc_secure_getenv", "environ", "__environ",
        "open",   "open64",        "openat",               "openat64", "fopen", "fopen64",
        "freopen", "opendir",      "read",                 "pread",    "pread64", "dlopen"};
    std::vector<std::string> imported;
    for (const std::string& name : library.ImportedDynamicSymbols()) {
        imported.push_back(name);
        EXPECT_FALSE(forbidden.contains(name)) << name;
    }
    // The table was read: the library needs strlen, at least.
    EXPECT_NE(std::find(imported.begin(), imported.end(), "strlen"), imported.end());
}

// The chain is checked one link at a time, because read_symlink follows only one level:
// libVantok.so leads to libVantok.so.1, which leads to libVantok.so.VANTOK_VERSION.
TEST(LibraryFile, HasTheVersionedNameAndTheLoadName) {
    const std::filesystem::path loadName = VANTOK_LIBRARY_FILE;
    EXPECT_EQ(loadName.filename(), "libVantok.so");
    EXPECT_EQ(std::filesystem::read_symlink(loadName), "libVantok.so.1");
    EXPECT_EQ(std::filesystem::read_symlink(loadName.parent_path() / "libVantok.so.1"),
              "libVantok.so." VANTOK_VERSION);
}

// This reads the test program's own list of needed libraries. No entry may contain "Vantok", so
// the library can only be reached through dlopen.
TEST(LibraryFile, TestProgramDoesNotLinkTheLibrary) {
    for (const auto& needed : ElfFile("/proc/self/exe").NeededLibraries()) {
        EXPECT_EQ(needed.find("Vantok"), std::string::npos) << needed;
    }
}

// Returns nothing when the section is missing, which makes the callers' ASSERT_NE on the looked-up
// note fail. The section must be a note section that is allocated and read-only.
std::vector<ElfNote> VantokNotes() {
    const ElfFile library(VANTOK_LIBRARY_FILE);
    const auto section = library.Section(".note.Vantok");
    if (!section) return {};
    EXPECT_EQ(section->sh_type, unsigned{SHT_NOTE});
    EXPECT_TRUE(section->sh_flags & SHF_ALLOC);
    EXPECT_FALSE(section->sh_flags & SHF_WRITE);
    return library.Notes(*section);
}

// The returned pointer points into notes and is only valid while that vector lives.
const ElfNote* NoteOfType(const std::vector<ElfNote>& notes, std::uint32_t type) {
    for (const auto& note : notes) {
        if (note.owner == "Vantok" && note.type == type) return &note;
    }
    return nullptr;
}

TEST(LibraryFile, CarriesTheVersionRecord) {
    const auto notes = VantokNotes();
    const ElfNote* record = NoteOfType(notes, 1);
    ASSERT_NE(record, nullptr);
    std::map<std::string, std::string> fields;
    // Each line is split at its first '=', so a value may itself contain '='. A line without '='
    // fails the test, and a repeated key keeps its last value.
    std::istringstream lines(std::string(record->description.begin(), record->description.end()));
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        ASSERT_NE(equals, std::string::npos) << line;
        fields[line.substr(0, equals)] = line.substr(equals + 1);
    }
    // The whole map is compared, so a missing or an extra field fails.
    const std::map<std::string, std::string> expected = {
        {"FileVersionNumber", VANTOK_VERSION}, {"ProductVersionNumber", VANTOK_VERSION},
        {"FileType", "Application"},      {"Language", "0412 Korean"},
        {"CodePage", "949"},              {"Comments", ""},
        {"CompanyName", ""},              {"FileDescription", ""},
        {"FileVersion", VANTOK_VERSION},  {"InternalName", ""},
        {"LegalCopyright", ""},           {"LegalTrademarks", ""},
        {"OriginalFilename", ""},         {"ProductName", ""},
        {"ProductVersion", "1.0.0.0"},
    };
    EXPECT_EQ(fields, expected);
}

TEST(LibraryFile, CarriesThe32By32SixteenColourIcon) {
    const auto notes = VantokNotes();
    const ElfNote* icon = NoteOfType(notes, 2);
    ASSERT_NE(icon, nullptr);
    const auto& ico = icon->description;
    // Values are read little-endian. at() throws on a description that is too short instead of
    // reading past its end.
    auto u16 = [&](std::size_t at) { return unsigned(ico.at(at) | ico.at(at + 1) << 8); };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    // ICONDIR: reserved 0, type 1 (icon), one image.
    EXPECT_EQ(u16(0), 0u);
    EXPECT_EQ(u16(2), 1u);
    ASSERT_EQ(u16(4), 1u);
    // Its directory entry: 32 x 32, 16 colours, 4 bits a pixel.
    EXPECT_EQ(ico.at(6), 32);
    EXPECT_EQ(ico.at(7), 32);
    EXPECT_EQ(ico.at(8), 16);
    EXPECT_EQ(u16(12), 4u);
    const std::size_t imageSize = u32(14);
    const std::size_t imageAt = u32(18);
    // The single image must end exactly where the note ends.
    ASSERT_EQ(imageAt + imageSize, ico.size());
    // The bitmap header: 32 wide, 64 high (colour and mask), 4 bits a pixel,
    // and room for the palette, the pixels and the transparency mask.
    EXPECT_EQ(u32(imageAt + 4), 32u);
    // The bitmap header's height counts both the colour rows and the mask rows, so 64 means 32
    // visible rows.
    EXPECT_EQ(u32(imageAt + 8), 64u);
    EXPECT_EQ(u16(imageAt + 14), 4u);
    // The size works out as 40 header bytes, plus 16 palette entries of 4 bytes (64), plus 32×32
    // pixels at 4 bits (512), plus a 1-bit mask of 32 rows of 4 bytes (128), which is 744 bytes.
    EXPECT_EQ(imageSize, 40u + 16 * 4 + 32 * 32 / 2 + 32 * 4);
}

}  // namespace
}  // namespace vantok::test

// A minimal reader of 64-bit ELF files, enough to check what a built library
// exports, what it needs and what notes it carries, without loading it.
#ifndef VANTOK_TESTS_ELF_FILE_HPP
#define VANTOK_TESTS_ELF_FILE_HPP

#include <elf.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantok::test {

struct ElfSymbol {
    std::string name;
    unsigned type;     // STT_FUNC, STT_OBJECT, ...
    unsigned binding;  // STB_GLOBAL, STB_WEAK, ...
};

struct ElfNote {
    std::string owner;
    std::uint32_t type;
    std::vector<unsigned char> description;
};

class ElfFile {
public:
    // Reads the whole file; throws std::runtime_error if it is not a 64-bit ELF file.
    explicit ElfFile(const std::string& path);

    std::optional<Elf64_Shdr> Section(const std::string& name) const;
    // Symbols of the dynamic symbol table that the file defines.
    std::vector<ElfSymbol> DefinedDynamicSymbols() const;
    // Names of the symbols of the dynamic symbol table that the file needs
    // from other files.
    std::vector<std::string> ImportedDynamicSymbols() const;
    // Names of the libraries the file asks the loader for (DT_NEEDED).
    std::vector<std::string> NeededLibraries() const;
    std::vector<ElfNote> Notes(const Elf64_Shdr& section) const;

private:
    struct NamedSymbol {
        Elf64_Sym symbol;
        std::string name;
    };
    // Every entry of the dynamic symbol table that has a name.
    std::vector<NamedSymbol> NamedDynamicSymbols() const;
    const Elf64_Shdr& SectionAt(std::size_t index) const;
    std::optional<Elf64_Shdr> SectionOfType(std::uint32_t type) const;
    std::string StringAt(const Elf64_Shdr& table, std::size_t offset) const;
    template <typename T>
    T Read(std::size_t offset) const;

    std::vector<unsigned char> bytes_;
    std::vector<Elf64_Shdr> sections_;
    Elf64_Shdr names_{};  // the section name table
};

}  // namespace vantok::test

#endif  // VANTOK_TESTS_ELF_FILE_HPP

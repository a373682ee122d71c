/*
 * Loads a whole file into memory and reads a 64-bit ELF image from it: section headers, section
 * names, dynamic symbols, needed libraries and notes. The constructor checks the magic and class,
 * copies each section header and keeps the section-name table, and every later query works from
 * these copies. Fixed-size records are copied out through Read, which throws when the record would
 * run past the loaded bytes. Both symbol queries go through NamedDynamicSymbols and split its
 * result by whether the symbol's section index is undefined.
 */
#include "elf_file.hpp"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vantok::test {

ElfFile::ElfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Read copies the bytes instead of casting a pointer, so the buffer needs no particular
    // alignment.
    const auto header = Read<Elf64_Ehdr>(0);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) {
        throw std::runtime_error(path + " is not a 64-bit ELF file");
    }
    // Headers sit e_shentsize bytes apart starting at e_shoff, as the file's own header says.
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        sections_.push_back(Read<Elf64_Shdr>(header.e_shoff + i * header.e_shentsize));
    }
    // SectionAt throws if e_shstrndx is not an index into the headers just read.
    names_ = SectionAt(header.e_shstrndx);
}

template <typename T>
T ElfFile::Read(std::size_t offset) const {
    // Two comparisons instead of offset + sizeof(T), so the sum cannot overflow; with 10 bytes,
    // offset 8 and a 4-byte T, 10 - 8 = 2 < 4 and it throws.
    if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T)) {
        throw std::runtime_error("ELF file truncated");
    }
    T value;
    std::memcpy(&value, bytes_.data() + offset, sizeof(T));
    return value;
}

const Elf64_Shdr& ElfFile::SectionAt(std::size_t index) const {
    if (index >= sections_.size()) throw std::runtime_error("ELF section index out of range");
    return sections_[index];
}

std::string ElfFile::StringAt(const Elf64_Shdr& table, std::size_t offset) const {
    if (offset >= table.sh_size) throw std::runtime_error("ELF string offset out of range");
    const auto* start = reinterpret_cast<const char*>(bytes_.data() + table.sh_offset + offset);
    // strnlen caps the string at the table's end, so a name with no terminating zero stops there.
    return {start, strnlen(start, table.sh_size - offset)};
}

std::optional<Elf64_Shdr> ElfFile::Section(const std::string& name) const {
    for (const auto& section : sections_) {
        if (StringAt(names_, section.sh_name) == name) return section;
    }
    return std::nullopt;
}

std::optional<Elf64_Shdr> ElfFile::SectionOfType(std::uint32_t type) const {
    for (const auto& section : sections_) {
        if (section.sh_type == type) return section;
    }
    return std::nullopt;
}

std::vector<ElfFile::NamedSymbol> ElfFile::NamedDynamicSymbols() const {
    std::vector<NamedSymbol> symbols;
    const auto table = SectionOfType(SHT_DYNSYM);
    if (!table) return symbols;
    const Elf64_Shdr& strings = SectionAt(table->sh_link);
    // An entry is read only if all of it fits in the section; a trailing partial entry is ignored.
    for (std::size_t at = 0; at + sizeof(Elf64_Sym) <= table->sh_size; at += sizeof(Elf64_Sym)) {
        const auto symbol = Read<Elf64_Sym>(table->sh_offset + at);
        // A name offset of 0 marks a symbol without a name; those are left out.
        if (symbol.st_name != 0) symbols.push_back({symbol, StringAt(strings, symbol.st_name)});
    }
    return symbols;
}

std::vector<ElfSymbol> ElfFile::DefinedDynamicSymbols() const {
    std::vector<ElfSymbol> defined;
    for (const auto& [symbol, name] : NamedDynamicSymbols()) {
        // SHN_UNDEF means the symbol is not defined in this file, so it counts as an import below.
        if (symbol.st_shndx == SHN_UNDEF) continue;
        defined.push_back({name, ELF64_ST_TYPE(symbol.st_info), ELF64_ST_BIND(symbol.st_info)});
    }
    return defined;
}

std::vector<std::string> ElfFile::ImportedDynamicSymbols() const {
    std::vector<std::string> imported;
    for (const auto& [symbol, name] : NamedDynamicSymbols()) {
        if (symbol.st_shndx == SHN_UNDEF) imported.push_back(name);
    }
    return imported;
}

std::vector<std::string> ElfFile::NeededLibraries() const {
    std::vector<std::string> needed;
    const auto dynamic = SectionOfType(SHT_DYNAMIC);
    if (!dynamic) return needed;
    const Elf64_Shdr& strings = SectionAt(dynamic->sh_link);
    for (std::size_t at = 0; at + sizeof(Elf64_Dyn) <= dynamic->sh_size; at += sizeof(Elf64_Dyn)) {
        const auto entry = Read<Elf64_Dyn>(dynamic->sh_offset + at);
        // DT_NULL ends the dynamic array; entries after it are not read.
        if (entry.d_tag == DT_NULL) break;
        if (entry.d_tag == DT_NEEDED) needed.push_back(StringAt(strings, entry.d_un.d_val));
    }
    return needed;
}

std::vector<ElfNote> ElfFile::Notes(const Elf64_Shdr& section) const {
    // Rounds up to a multiple of 4, e.g. 5 to 8 and 8 to 8.
    constexpr auto Align4 = [](std::size_t n) { return (n + 3) & ~std::size_t{3}; };
    std::vector<ElfNote> notes;
    std::size_t at = section.sh_offset;
    const std::size_t end = section.sh_offset + section.sh_size;
    while (at + sizeof(Elf64_Nhdr) <= end) {
        const auto header = Read<Elf64_Nhdr>(at);
        at += sizeof(Elf64_Nhdr);
        // The name is padded to 4 bytes, so a name size of 5 puts the description 8 bytes after
        // the note header.
        const std::size_t descriptionAt = at + Align4(header.n_namesz);
        if (descriptionAt + header.n_descsz > end) throw std::runtime_error("ELF note truncated");
        const auto* name = reinterpret_cast<const char*>(bytes_.data() + at);
        notes.push_back({std::string(name, strnlen(name, header.n_namesz)), header.n_type,
                         {bytes_.begin() + static_cast<std::ptrdiff_t>(descriptionAt),
                          bytes_.begin() + static_cast<std::ptrdiff_t>(descriptionAt + header.n_descsz)}});
        // The next note starts after the description, also padded to 4 bytes.
        at = descriptionAt + Align4(header.n_descsz);
    }
    return notes;
}

}  // namespace vantok::test

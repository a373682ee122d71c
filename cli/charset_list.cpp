#include "charset_list.hpp"

#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "charset_converter.hpp"
#include "usage.hpp"

namespace {

// The names `iconv -l` lists. Written to a pipe, it lists one a line, each
// ending in "//".
std::vector<std::string> IconvNames() {
    FILE* listing = popen("iconv -l 2>/dev/null", "r");
    if (listing == nullptr) throw std::runtime_error("cannot run iconv -l to list the character sets");
    std::vector<std::string> names;
    std::string line;
    for (int c; (c = std::fgetc(listing)) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        if (line.size() > 2 && line.ends_with("//")) names.push_back(line.substr(0, line.size() - 2));
        line.clear();
    }
    const int status = pclose(listing);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || names.empty()) {
        throw std::runtime_error("iconv -l did not list the character sets");
    }
    return names;
}

}  // namespace

std::vector<std::string> ConversionCharsets() {
    std::vector<std::string> names{"raw"};
    for (const std::string& name : IconvNames()) {
        try {
            CheckCipherCharset(name, "UTF-8");
            names.push_back(name);
        } catch (const std::runtime_error&) {
            // Refused, as --charset and --encoding refuse it.
        }
    }
    return names;
}

std::vector<std::string> FindKeyCharsets() {
    // The sets find-key scores text in (vantok::TextModelNamed), each under
    // a name iconv knows too, as find-key converts its previews with iconv.
    return {"CP949", "UHC", "EUC-KR", "UTF-8", "raw"};
}

int ShowCharsets(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += name + '\n';
    return Show(text.c_str());
}

// The delimiters CSV files can be read with in each encoding the tool reads
// files in (cli/csv_delimiter.hpp): refused where the byte is also part of
// longer characters, with what to use instead, and the bytes records are
// found by, and the delimiters offered instead, characters of their own in
// every set iconv lists that --encoding accepts.
#include "csv_delimiter.hpp"

#include <gtest/gtest.h>

#include <bitset>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "charset_converter.hpp"
#include "standalone_bytes.hpp"

namespace {

TEST(CsvDelimiter, IsRefusedWhereItIsPartOfLongerCharacters) {
    const auto refused = [](const std::string& shown, const std::string& encoding) {
        return "--delimiter '" + shown + "' cannot separate fields in " + encoding +
               ", where that byte is also part of characters of more than one byte; use ',', ';' or a tab";
    };
    const struct {
        const char* encoding;
        char delimiter;
        std::optional<std::string> problem;
    } cases[] = {
        {"UTF-8", ',', std::nullopt},
        {"UTF-8", '|', std::nullopt},
        {"UTF-8", '\xA7', refused("\\xA7", "UTF-8")},  // a continuation byte
        {"CP949", ';', std::nullopt},
        {"CP949", '|', std::nullopt},
        {"CP949", 'x', refused("x", "CP949")},
        {"EUC-KR", 'x', std::nullopt},
        {"CP932", '|', refused("|", "CP932")},  // ポ is 83 7C
        {"CP932", '\t', std::nullopt},
        {"SHIFT_JIS", '\\', refused("\\", "SHIFT_JIS")},
        {"BIG5", '@', refused("@", "BIG5")},
        {"BIG5-HKSCS", '^', refused("^", "BIG5-HKSCS")},
        {"CP950", '`', refused("`", "CP950")},
        {"GBK", '{', refused("{", "GBK")},
        {"CP936", '~', refused("~", "CP936")},
        {"GB18030", '}', refused("}", "GB18030")},
        {"GB18030", '5', refused("5", "GB18030")},  // in four-byte characters
        {"GB18030", ':', std::nullopt},
        {"LATIN1", '\xA7', std::nullopt},  // § is a character of its own
    };
    for (const auto& c : cases) EXPECT_EQ(DelimiterProblem(c.encoding, c.delimiter), c.problem) << c.encoding;
}

// The names `iconv -l` lists.
std::vector<std::string> IconvNames() {
    std::vector<std::string> names;
    FILE* list = popen("iconv -l", "r");
    if (list == nullptr) return names;
    std::string name;
    for (int c; (c = std::fgetc(list)) != EOF;) {
        if (c == ',' || c == ' ' || c == '\n' || c == '/') {
            if (!name.empty()) names.push_back(name);
            name.clear();
        } else {
            name += static_cast<char>(c);
        }
    }
    pclose(list);
    return names;
}

TEST(CsvDelimiter, CommasSemicolonsTabsQuotesAndLineBreaksStandAloneInEveryEncodingAccepted) {
    std::size_t accepted = 0;
    for (const std::string& name : IconvNames()) {
        try {
            CheckCipherCharset(name, "UTF-8");  // as --encoding is checked
        } catch (const std::runtime_error&) {
            continue;
        }
        ++accepted;
        const std::bitset<256> alone = StandaloneBytes(name);
        for (const char byte : {',', ';', '\t', '"', '\r', '\n', '\0'}) {
            EXPECT_TRUE(alone.test(static_cast<unsigned char>(byte))) << name << ": byte " << static_cast<int>(byte);
        }
    }
    EXPECT_GT(accepted, 100U);  // iconv listed the sets glibc has
}

}  // namespace

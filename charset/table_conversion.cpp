#include "table_conversion.hpp"

#include <algorithm>

#include "ascii_run.hpp"

std::optional<CharsetConverter::Stop> ConvertByTables(const CodePage& from, const CodePage& to,
                                                      std::string_view text, std::string& out) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    // Written through a pointer into `out`, made longer when the rest of
    // the input might not fit: room for it as ASCII, and for the longest
    // character (6 bytes).
    const std::size_t start = out.size();
    out.resize(start + n + n / 2 + 8);
    unsigned char* d = reinterpret_cast<unsigned char*>(out.data() + start);
    unsigned char* limit = reinterpret_cast<unsigned char*>(out.data() + out.size());
    const auto makeRoom = [&](std::size_t need) {
        if (static_cast<std::size_t>(limit - d) >= need) return;
        const auto done = static_cast<std::size_t>(d - reinterpret_cast<unsigned char*>(out.data()));
        out.resize(std::max(out.size() * 2, done + need));
        d = reinterpret_cast<unsigned char*>(out.data() + done);
        limit = reinterpret_cast<unsigned char*>(out.data() + out.size());
    };
    const auto end = [&] { out.resize(static_cast<std::size_t>(d - reinterpret_cast<unsigned char*>(out.data()))); };
    std::size_t i = 0;
    while (i < n) {
        makeRoom(n - i + 6);
        const std::size_t run = CopyAsciiRun(s + i, n - i, d);
        i += run;
        d += run;
        while (i < n && s[i] >= 0x80) {
            makeRoom(n - i + 6);
            char32_t code;
            const int length = from.Decode(s + i, n - i, code);
            if (length <= 0) {
                end();
                return CharsetConverter::Stop{length == CodePage::InvalidPair ? i + 2 : i, length == CodePage::Incomplete};
            }
            const int written = to.Encode(code, d);
            if (written == CodePage::NotInSet) {
                end();
                return CharsetConverter::Stop{i, false};
            }
            d += written;
            i += static_cast<std::size_t>(length);
        }
    }
    end();
    return std::nullopt;
}

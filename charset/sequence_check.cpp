#include "sequence_check.hpp"

#include "ascii_run.hpp"
#include "code_page.hpp"
#include "pair_check.hpp"

std::optional<SequenceCheck> SequenceCheck::For(const std::string& charset) {
    auto page = CodePage::Find(charset);
    if (!page) return std::nullopt;
    return SequenceCheck(std::move(page));
}

std::optional<std::size_t> SequenceCheck::FirstInvalid(std::string_view text) const {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    if (page_->HighBytesLead()) {
        static const PairCheckPass pass = ChoosePairCheck();
        if (pass) i = pass(page_->Tables().utf8Pairs, s, n);
    }
    while (i < n) {
        i += AsciiRun(s + i, n - i);
        while (i < n && s[i] >= 0x80) {
            char32_t code;
            const int length = page_->Decode(s + i, n - i, code);
            if (length <= 0) return length == CodePage::InvalidPair ? i + 2 : i;
            i += static_cast<std::size_t>(length);
        }
    }
    return std::nullopt;
}

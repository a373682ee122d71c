/*
 * Finds where a text in a set the code page tables cover stops being valid. FirstInvalid lets a
 * vector pass, where one exists, take the plainly valid start of a set of pairs; its own loop then
 * skips ASCII runs and decodes each other character. ValidTexts alternates in the same way: the
 * pass takes valid texts in bulk, and FirstInvalid checks the text it stopped before.
 */
#include "sequence_check.hpp"

#include "ascii_run.hpp"
#include "code_page.hpp"
#include "kernels.hpp"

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
        if (const PairCheckPass pass = ActiveCharsetKernels().pairCheck) {
            // The pass stops at a block boundary that is a character's start, so the loop below
            // can resume from `i`.
            i = pass(page_->Tables().utf8Pairs, page_->PairRows(), s, n);
        }
    }
    while (i < n) {
        i += AsciiRun(s + i, n - i);
        while (i < n && s[i] >= 0x80) {
            char32_t code;
            const int length = page_->Decode(s + i, n - i, code);
            // A pair that decodes as invalid is reported two bytes on; any other failure is
            // reported at the character's own start.
            if (length <= 0) return length == CodePage::InvalidPair ? i + 2 : i;
            i += static_cast<std::size_t>(length);
        }
    }
    return std::nullopt;
}

std::size_t SequenceCheck::ValidTexts(std::string_view bytes, std::span<const std::size_t> offsets) const {
    const std::size_t count = offsets.empty() ? 0 : offsets.size() - 1;
    const PairTextsCheckPass pass = ActiveCharsetKernels().pairTextsCheck;
    const bool pairs = pass && page_->HighBytesLead();
    for (std::size_t i = 0; i < count; ++i) {
        if (pairs) {
            // The texts the pass stops before, one at a time.
            i += pass(page_->Tables().utf8Pairs, page_->PairRows(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      offsets.data() + i, count - i);
            // Every remaining text passed, so none is left for FirstInvalid.
            if (i == count) break;
        }
        // If text i passes, the loop's ++i moves past it and hands the texts after it back to the
        // pass.
        if (FirstInvalid(bytes.substr(offsets[i], offsets[i + 1] - offsets[i]))) return i;
    }
    return count;
}

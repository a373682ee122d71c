// Runs the tool's conversion of a whole input, as `vantok encrypt` or
// `vantok decrypt` would, on bytes in memory: the input and the output are
// memory files, so the tool's own reader and writer are the ones exercised.
#ifndef VANTOK_FUZZ_TOOL_RUN_HPP
#define VANTOK_FUZZ_TOOL_RUN_HPP

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "conversion.hpp"
#include "output.hpp"
#include "record_cipher.hpp"

namespace fuzz {

// A memory file holding `bytes`, positioned at its start.
inline int MemoryFile(std::string_view bytes) {
    const int fd = memfd_create("fuzz", MFD_CLOEXEC);
    if (fd < 0) __builtin_trap();
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0) __builtin_trap();
        done += static_cast<std::size_t>(wrote);
    }
    if (lseek(fd, 0, SEEK_SET) != 0) __builtin_trap();
    return fd;
}

inline std::string ReadAll(int fd) {
    std::string bytes;
    if (lseek(fd, 0, SEEK_SET) != 0) __builtin_trap();
    char chunk[65536];
    for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) != 0;) {
        if (got < 0) __builtin_trap();
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return bytes;
}

// The output of one run over `input`. Failed records are reported on
// std::cerr, which the fuzzers silence: their messages are not under test.
inline std::string Run(vantok::text::Direction direction, std::int32_t key, const std::optional<std::string>& cipherCharset,
                       const ConversionOptions& options, std::string_view input) {
    vantok::text::RecordCipher cipher(direction, key, "UTF-8", cipherCharset, options.mode == RecordMode::Lines);
    const int in = MemoryFile(input);
    const int out = MemoryFile({});
    {
        Output output(out);
        Progress progress(false, "records");
        Conversion conversion(cipher, output, options, progress);
        conversion.Input(in, "fuzz");
        if (!output.Flush()) __builtin_trap();
    }
    std::string result = ReadAll(out);
    close(in);
    close(out);
    return result;
}

inline void SilenceReports() {
    std::cerr.rdbuf(nullptr);
}

}  // namespace fuzz

#endif  // VANTOK_FUZZ_TOOL_RUN_HPP

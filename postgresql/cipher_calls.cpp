// The C++ side of the extension: catches everything, so that no exception
// reaches PostgreSQL's C code, and hands results over in malloc'd memory,
// which the C side copies into PostgreSQL's own.
#include "cipher_calls.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "sql_text.hpp"

struct CipherCharset {
    vantok::sql::CipherCharset converters;
};

namespace {

void Fail(CipherResult* result, CipherStatus status, const char* message) {
    result->status = status;
    result->data = nullptr;
    result->size = 0;
    std::snprintf(result->message, sizeof result->message, "%s", message);
}

void Succeed(CipherResult* result, const std::string& value) {
    char* data = static_cast<char*>(std::malloc(value.size() + 1));
    if (data == nullptr) return Fail(result, CIPHER_NO_MEMORY, "out of memory");
    std::memcpy(data, value.data(), value.size());
    data[value.size()] = '\0';
    result->status = CIPHER_OK;
    result->data = data;
    result->size = value.size();
    result->message[0] = '\0';
}

void Report(CipherResult* result, const vantok::sql::Failure& failure) {
    using Kind = vantok::sql::Failure::Kind;
    const CipherStatus status = failure.kind == Kind::Format     ? CIPHER_FORMAT
                                : failure.kind == Kind::ZeroByte ? CIPHER_ZERO_BYTE
                                                                 : CIPHER_UNCONVERTIBLE;
    Fail(result, status, failure.message.c_str());
}

// Runs `work`, turning whatever it throws into a status.
template <typename Work>
void Guarded(CipherResult* result, Work work) noexcept {
    try {
        work();
    } catch (const std::bad_alloc&) {
        Fail(result, CIPHER_NO_MEMORY, "out of memory");
    } catch (const std::length_error&) {
        Fail(result, CIPHER_TOO_LONG, "the text is too long to encipher");
    } catch (const std::exception& e) {
        Fail(result, CIPHER_BAD_CHARSET, e.what());
    } catch (...) {
        Fail(result, CIPHER_BAD_CHARSET, "unexpected error");
    }
}

}  // namespace

extern "C" {

CipherCharset* cipher_charset_open(const char* name, CipherResult* result) {
    CipherCharset* charset = nullptr;
    Guarded(result, [&] {
        charset = new CipherCharset{vantok::sql::CipherCharset(name, "UTF-8")};
        result->status = CIPHER_OK;
    });
    return charset;
}

void cipher_charset_close(CipherCharset* charset) {
    delete charset;
}

void cipher_encrypt(const char* text, size_t size, int32_t key, CipherCharset* charset,
                    CipherResult* result) {
    Guarded(result, [&] {
        std::string value;
        const auto failure =
            vantok::sql::Encrypt({text, size}, key, charset ? &charset->converters : nullptr, value);
        failure ? Report(result, *failure) : Succeed(result, value);
    });
}

void cipher_decrypt(const char* cipher_text, size_t size, int32_t key, int as_text, CipherCharset* charset,
                    CipherResult* result) {
    Guarded(result, [&] {
        std::string value;
        const auto form = as_text ? vantok::sql::Form::Text : vantok::sql::Form::Bytes;
        const auto failure = vantok::sql::Decrypt({cipher_text, size}, key, form,
                                                  charset ? &charset->converters : nullptr, value);
        failure ? Report(result, *failure) : Succeed(result, value);
    });
}

}  // extern "C"

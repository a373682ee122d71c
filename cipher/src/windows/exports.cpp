// The library's two exports on Windows. A C++ exception cannot cross into a
// caller written in another language or built by another compiler, so every
// failure is caught here and leaves the call as a structured exception,
// which every Windows language can catch (vantok.h):
//  - the malformed cipher text: VANTOK_EXCEPTION_CODE, noncontinuable, one
//    parameter, the address of the message, a zero-terminated ASCII text in
//    the library's read-only data;
//  - no memory for the result: STATUS_NO_MEMORY, noncontinuable, no
//    parameters.
#include <vantok/vantok.h>

#include <windows.h>

#include <new>
#include <stdexcept>

#include <vantok/core/base64.hpp>
#include <vantok/core/text_cipher.hpp>

namespace {

// How a call ended: with its result, or with the structured exception to
// raise (code not zero).
struct Outcome {
    const char* result = nullptr;
    DWORD code = 0;
    const char* message = nullptr;
};

// Runs the call and catches what it throws. Kept apart from the exports,
// which raise the structured exception once this has returned: no C++
// frame with a handler or an exception object is left on the stack for the
// caller's handler to unwind.
template <const char* (*Call)(const char*, std::int32_t)>
[[gnu::noinline]] Outcome Run(const char* text, std::int32_t key) noexcept {
    try {
        return {.result = Call(text, key)};
    } catch (const vantok::Exception&) {
        // Thrown only by ThrowIncorrectFormat, with this message; the
        // constant stays where it is after the exception object is gone.
        return {.code = VANTOK_EXCEPTION_CODE, .message = vantok::IncorrectFormatMessage.data()};
    } catch (const std::bad_alloc&) {
        return {.code = static_cast<DWORD>(STATUS_NO_MEMORY)};
    } catch (const std::length_error&) {
        // A text whose result would not fit in the address space.
        return {.code = static_cast<DWORD>(STATUS_NO_MEMORY)};
    }
}

const char* ResultOrRaise(const Outcome& outcome) {
    if (outcome.code == 0) return outcome.result;
    const ULONG_PTR message = reinterpret_cast<ULONG_PTR>(outcome.message);
    RaiseException(outcome.code, EXCEPTION_NONCONTINUABLE, outcome.message == nullptr ? 0 : 1, &message);
    return nullptr;  // not reached: the exception is noncontinuable
}

}  // namespace

extern "C" {

const char* VANTOK_CALL Encrypt(const char* text, std::int32_t key) {
    return ResultOrRaise(Run<vantok::EncryptText>(text, key));
}

const char* VANTOK_CALL Decrypt(const char* text, std::int32_t key) {
    return ResultOrRaise(Run<vantok::DecryptText>(text, key));
}

}  // extern "C"

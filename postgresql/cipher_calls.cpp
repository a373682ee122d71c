// The C++ side of the extension: catches everything, so that no exception
// reaches PostgreSQL's C code, and writes results straight into the room the
// C side allocates in PostgreSQL's memory: the value it returns.
#include "cipher_calls.h"

#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include <vantok/core/key_step.hpp>

#include "text_cipher.hpp"

// Wraps the text layer's converters in the opaque type the header declares, so the C side only
// ever holds a pointer, made by cipher_charset_open and deleted by cipher_charset_close.
struct CipherCharset {
    vantok::text::CipherCharset converters;
};

// The C side's room, as the text layer asks for it.
class CallerRoom final : public vantok::text::ResultRoom {
public:
    explicit CallerRoom(CipherRoom room) : room_(room) {}
    // Forwards to the C side's allocator with its context; a null return is passed on to the text
    // layer unchanged.
    char* Allocate(std::size_t size) override { return room_.allocate(room_.context, size); }

private:
    CipherRoom room_;
};

// `work` is declared after `room`, so it is destroyed first; this matters because the work keeps a
// reference to `room`. `thrown` starts as CIPHER_OK so cipher_job_result can tell whether any step
// threw.
struct CipherJob {
    explicit CipherJob(CipherRoom callerRoom) : room(callerRoom) { thrown.status = CIPHER_OK; }
    CallerRoom room;
    std::unique_ptr<vantok::text::Job> work;
    CipherResult thrown;  // what a step threw, when one did
};

namespace {

// snprintf cuts the message to the 512-byte buffer with its terminator; the "%s" format keeps a
// '%' in the message from being read as a directive.
void Fail(CipherResult* result, CipherStatus status, const char* message) {
    result->status = status;
    std::snprintf(result->message, sizeof result->message, "%s", message);
}

void Report(CipherResult* result, const vantok::text::Failure& failure) {
    using Kind = vantok::text::Failure::Kind;
    // Any kind other than Format or ZeroByte maps to CIPHER_UNCONVERTIBLE.
    const CipherStatus status = failure.kind == Kind::Format     ? CIPHER_FORMAT
                                : failure.kind == Kind::ZeroByte ? CIPHER_ZERO_BYTE
                                                                 : CIPHER_UNCONVERTIBLE;
    Fail(result, status, failure.message.c_str());
}

// Runs `work`, turning whatever it throws into a status.
template <typename Work>
void Guarded(CipherResult* result, Work work) noexcept {
    // bad_alloc and length_error both derive from std::exception, so they must be caught before
    // it; otherwise they would be reported as CIPHER_BAD_CHARSET.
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

vantok::KeyStep StepOf(CipherConstants constants) {
    return {constants.multiplier, constants.increment};
}

// A job whose work `makeWork` makes with its room; nullptr when there is no
// memory for either.
template <typename MakeWork>
CipherJob* NewJob(CipherRoom room, MakeWork makeWork) {
    // NewJob is not Guarded, so it uses nothrow new; a failed allocation yields nullptr instead of
    // an exception crossing into C.
    std::unique_ptr<CipherJob> job(new (std::nothrow) CipherJob(room));
    if (!job) return nullptr;
    // The work is given the room stored inside the job itself, so its reference stays valid for
    // the job's whole life. If the work is null, the unique_ptr deletes the job on return.
    job->work.reset(makeWork(job->room));
    return job->work ? job.release() : nullptr;
}

}  // namespace

extern "C" {

CipherCharset* cipher_charset_open(const char* name, CipherResult* result) {
    CipherCharset* charset = nullptr;
    Guarded(result, [&] {
        // If constructing the converters throws, such as for an unusable name, Guarded reports the
        // exception's text; the status becomes OK only once construction has succeeded.
        charset = new CipherCharset{vantok::text::CipherCharset(name, "UTF-8")};
        result->status = CIPHER_OK;
    });
    return charset;
}

void cipher_charset_close(CipherCharset* charset) {
    delete charset;
}

CipherConstants cipher_library_constants(void) {
    return {vantok::LibraryKeyStep.multiplier, vantok::LibraryKeyStep.increment};
}

int cipher_constants_named(const char* name, CipherConstants* constants, CipherResult* result) {
    const std::optional<vantok::KeyStep> step = vantok::KeyStepNamed(name);
    if (!step) {
        Guarded(result, [&] {
            // Building this message allocates strings and may throw bad_alloc, hence the Guarded
            // call. The c_str() pointer stays valid until Fail returns.
            Fail(result, CIPHER_BAD_CONSTANTS,
                 ("the constants must be " + std::string(vantok::KeyStepNames) + ", not '" + name + "'").c_str());
        });
        return 0;
    }
    *constants = {step->multiplier, step->increment};
    return 1;
}

CipherJob* cipher_encrypt_job(const char* text, size_t size, int32_t key, CipherCharset* charset,
                              CipherConstants constants, CipherRoom room) {
    return NewJob(room, [&](CallerRoom& jobRoom) {
        return new (std::nothrow) vantok::text::EncryptJob(
            {text, size}, key, charset ? &charset->converters : nullptr, jobRoom, StepOf(constants));
    });
}

CipherJob* cipher_decrypt_job(const char* cipher_text, size_t size, int32_t key, int as_text,
                              CipherCharset* charset, CipherConstants constants, CipherRoom room) {
    // Any non-zero as_text selects Text.
    const auto form = as_text ? vantok::text::Form::Text : vantok::text::Form::Bytes;
    return NewJob(room, [&](CallerRoom& jobRoom) {
        return new (std::nothrow) vantok::text::DecryptJob(
            {cipher_text, size}, key, form, charset ? &charset->converters : nullptr, jobRoom, StepOf(constants));
    });
}

void cipher_result_not_in(const char* encoding, char* message, size_t size) {
    // Only bad_alloc is caught here; building the message is the only step that allocates.
    try {
        std::snprintf(message, size, "%s", vantok::text::ResultNotIn(encoding).c_str());
    } catch (const std::bad_alloc&) {
        std::snprintf(message, size, "%s", "out of memory");
    }
}

int cipher_job_step(CipherJob* job) {
    bool more = false;
    // If Step throws, `more` stays false, so the caller stops stepping and the failure is kept in
    // `thrown`.
    Guarded(&job->thrown, [&] { more = job->work->Step(); });
    return more;
}

void cipher_job_result(CipherJob* job, CipherResult* result) {
    // A thrown failure takes precedence over one the work recorded.
    if (job->thrown.status != CIPHER_OK) {
        *result = job->thrown;
    } else if (const auto& failure = job->work->Failed()) {
        Report(result, *failure);
    } else {
        result->status = CIPHER_OK;
        result->message[0] = '\0';
    }
}

void cipher_job_free(CipherJob* job) {
    delete job;
}

}  // extern "C"

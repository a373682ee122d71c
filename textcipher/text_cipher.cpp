#include "text_cipher.hpp"

#include <cstring>
#include <new>
#include <span>
#include <vantok/exception.hpp>

#include <vantok/core/buffer_cipher.hpp>

#include "text_pieces.hpp"

namespace vantok::text {
namespace {

const std::string& Checked(const std::string& name, const std::string& from) {
    CheckCipherCharset(name, from);
    return name;
}

// Runs `job` to its end and gives its outcome as Encrypt and Decrypt do.
std::optional<Failure> RunToEnd(Job& job, std::string_view& result) {
    while (job.Step()) {
    }
    if (job.Failed()) return job.Failed();
    result = job.Result();
    return std::nullopt;
}

std::span<std::uint8_t> BytesOf(std::span<char> text) {
    return {reinterpret_cast<std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

CipherCharset::CipherCharset(const std::string& name, const std::string& textCharset)
    : toCipher_(Checked(name, textCharset), textCharset), fromCipher_(textCharset, name) {}

void CipherCharset::ReleaseLongScratch() {
    if (scratch_.capacity() > PieceSize) scratch_ = std::string();
}

bool Job::Fail(Failure failure) {
    failure_ = std::move(failure);
    return false;
}

std::span<char> Job::Allocate(std::size_t size) {
    result_ = room_.Allocate(size);
    if (result_ == nullptr) throw std::bad_alloc();
    size_ = size;
    return {result_, size_};
}

EncryptJob::EncryptJob(std::string_view text, std::int32_t key, CipherCharset* charset, ResultRoom& room,
                       KeyStep step)
    : Job(room), text_(text), key_(static_cast<std::uint16_t>(key)), charset_(charset), step_(step) {}

EncryptJob::~EncryptJob() {
    if (charset_ != nullptr) charset_->ReleaseLongScratch();
}

void EncryptJob::StartEnciphering(std::string_view plain) {
    cipherText_ = Allocate(CipherTextLength(plain.size()));
    plain_ = plain;
    done_ = 0;
    stage_ = Stage::Encipher;
}

bool EncryptJob::Step() {
    switch (stage_) {
        case Stage::CheckZeroBytes:
            // A database value, a BLOB or a bytea as often as a text.
            if (PieceHasZeroByte(text_, done_)) {
                return Fail(ZeroByteIn("value"));
            }
            if (done_ < text_.size()) return true;
            if (charset_ == nullptr) {
                StartEnciphering(text_);
            } else {
                charset_->ToCipher().Restart();
                charset_->Scratch().clear();
                done_ = 0;
                stage_ = Stage::Convert;
            }
            return true;
        case Stage::Convert:
            if (auto error = ConvertPiece(charset_->ToCipher(), text_, done_, charset_->Scratch())) {
                return Fail(TextNotConverted(std::move(*error)));
            }
            if (done_ < text_.size()) return true;
            StartEnciphering(charset_->Scratch());
            return true;
        case Stage::Encipher: {
            // Every piece but the last is a multiple of 3 bytes, so each
            // one's Base64 text starts where the one before ended.
            const std::string_view piece = plain_.substr(done_, PieceSize);
            const std::span<char> text = cipherText_.subspan(done_ / 3 * 4, CipherTextLength(piece.size()));
            key_ = EncryptInto({reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()}, key_, text, step_);
            done_ += piece.size();
            if (done_ < plain_.size()) return true;
            stage_ = Stage::Done;
            return false;
        }
        case Stage::Done:
            break;
    }
    return false;
}

DecryptJob::DecryptJob(std::string_view cipherText, std::int32_t key, Form form, CipherCharset* charset,
                       ResultRoom& room, KeyStep step)
    : Job(room), cipherText_(cipherText), key_(key), form_(form), charset_(charset), step_(step) {}

DecryptJob::~DecryptJob() {
    if (charset_ != nullptr) charset_->ReleaseLongScratch();
}

bool DecryptJob::Step() {
    switch (stage_) {
        case Stage::Decipher: {
            std::size_t size = 0;
            try {
                size = PlainTextLength(cipherText_);
            } catch (const Exception&) {
                return Fail(IncorrectFormat());
            }
            std::span<char> plain;
            if (form_ == Form::Text && charset_ != nullptr) {
                charset_->Scratch().resize(size);
                plain = charset_->Scratch();
            } else {
                plain = Allocate(size);
            }
            DecryptInto(cipherText_, static_cast<std::uint16_t>(key_), BytesOf(plain), step_);
            plain_ = {plain.data(), plain.size()};
            stage_ = form_ == Form::Bytes ? Stage::Done : Stage::CheckZeroBytes;
            return stage_ != Stage::Done;
        }
        case Stage::CheckZeroBytes:
            if (PieceHasZeroByte(plain_, done_)) {
                return Fail(ZeroByteInResult());
            }
            if (done_ < plain_.size()) return true;
            stage_ = charset_ == nullptr ? Stage::Done : Stage::Convert;
            if (stage_ == Stage::Done) return false;
            charset_->FromCipher().Restart();
            done_ = 0;
            return true;
        case Stage::Convert: {
            if (auto error = ConvertPiece(charset_->FromCipher(), plain_, done_, converted_)) {
                return Fail(ResultNotConverted(*error));
            }
            if (done_ < plain_.size()) return true;
            // The deciphered bytes' room goes before the result's is taken.
            plain_ = {};
            charset_->ReleaseLongScratch();
            const std::span<char> result = Allocate(converted_.size());
            if (!converted_.empty()) std::memcpy(result.data(), converted_.data(), converted_.size());
            converted_ = std::string();
            stage_ = Stage::Done;
            return false;
        }
        case Stage::Done:
            break;
    }
    return false;
}

std::optional<Failure> Encrypt(std::string_view text, std::int32_t key, CipherCharset* charset, ResultRoom& room,
                               std::string_view& result, KeyStep step) {
    EncryptJob job(text, key, charset, room, step);
    return RunToEnd(job, result);
}

std::optional<Failure> Decrypt(std::string_view cipherText, std::int32_t key, Form form,
                               CipherCharset* charset, ResultRoom& room, std::string_view& result,
                               KeyStep step) {
    DecryptJob job(cipherText, key, form, charset, room, step);
    return RunToEnd(job, result);
}

}  // namespace vantok::text

#include "text_cipher.hpp"

#include <span>
#include <vantok/exception.hpp>

#include <vantok/core/buffer_cipher.hpp>
#include <vantok/core/byte_text.hpp>

#include "text_pieces.hpp"

namespace vantok::text {
namespace {

const std::string& Checked(const std::string& name, const std::string& from) {
    CheckCipherCharset(name, from);
    return name;
}

// Runs `job` to its end and gives its outcome as Encrypt and Decrypt do.
std::optional<Failure> RunToEnd(Job& job, std::string& result) {
    while (job.Step()) {
    }
    if (job.Failed()) return job.Failed();
    result = std::move(job.Result());
    return std::nullopt;
}

}  // namespace

CipherCharset::CipherCharset(const std::string& name, const std::string& textCharset)
    : toCipher_(Checked(name, textCharset), textCharset), fromCipher_(textCharset, name) {}

bool Job::Fail(Failure failure) {
    failure_ = std::move(failure);
    return false;
}

EncryptJob::EncryptJob(std::string_view text, std::int32_t key, CipherCharset* charset, KeyStep step)
    : text_(text), key_(static_cast<std::uint16_t>(key)), charset_(charset), step_(step) {}

void EncryptJob::StartEnciphering(std::string_view plain) {
    result_.assign(CipherTextLength(plain.size()), '\0');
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
                done_ = 0;
                stage_ = Stage::Convert;
            }
            return true;
        case Stage::Convert:
            if (auto error = ConvertPiece(charset_->ToCipher(), text_, done_, converted_)) {
                return Fail(TextNotConverted(std::move(*error)));
            }
            if (done_ < text_.size()) return true;
            StartEnciphering(converted_);
            return true;
        case Stage::Encipher: {
            // Every piece but the last is a multiple of 3 bytes, so each
            // one's Base64 text starts where the one before ended.
            const std::string_view piece = plain_.substr(done_, PieceSize);
            const std::span<char> text =
                std::span(result_).subspan(done_ / 3 * 4, CipherTextLength(piece.size()));
            key_ = EncryptInto({reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()}, key_, text, step_);
            done_ += piece.size();
            if (done_ < plain_.size()) return true;
            converted_ = std::string();
            stage_ = Stage::Done;
            return false;
        }
        case Stage::Done:
            break;
    }
    return false;
}

DecryptJob::DecryptJob(std::string_view cipherText, std::int32_t key, Form form, CipherCharset* charset,
                       KeyStep step)
    : cipherText_(cipherText), key_(key), form_(form), charset_(charset), step_(step) {}

bool DecryptJob::Finish() {
    result_ = std::move(plain_);
    stage_ = Stage::Done;
    return false;
}

bool DecryptJob::Step() {
    switch (stage_) {
        case Stage::Decipher:
            try {
                plain_ = DecryptBytes(cipherText_, key_, step_);
            } catch (const Exception&) {
                return Fail(IncorrectFormat());
            }
            if (form_ == Form::Bytes) return Finish();
            stage_ = Stage::CheckZeroBytes;
            return true;
        case Stage::CheckZeroBytes:
            if (PieceHasZeroByte(plain_, done_)) {
                return Fail(ZeroByteInResult());
            }
            if (done_ < plain_.size()) return true;
            if (charset_ == nullptr) return Finish();
            charset_->FromCipher().Restart();
            done_ = 0;
            stage_ = Stage::Convert;
            return true;
        case Stage::Convert:
            if (auto error = ConvertPiece(charset_->FromCipher(), plain_, done_, result_)) {
                return Fail(ResultNotConverted(*error));
            }
            if (done_ < plain_.size()) return true;
            plain_ = std::string();
            stage_ = Stage::Done;
            return false;
        case Stage::Done:
            break;
    }
    return false;
}

std::optional<Failure> Encrypt(std::string_view text, std::int32_t key, CipherCharset* charset,
                               std::string& result, KeyStep step) {
    EncryptJob job(text, key, charset, step);
    return RunToEnd(job, result);
}

std::optional<Failure> Decrypt(std::string_view cipherText, std::int32_t key, Form form,
                               CipherCharset* charset, std::string& result, KeyStep step) {
    DecryptJob job(cipherText, key, form, charset, step);
    return RunToEnd(job, result);
}

}  // namespace vantok::text

/*
 * Encrypt and Decrypt each build a job and step it until it ends, returning its failure or its
 * result in the caller's room. EncryptJob checks the text for zero bytes, converts it to the
 * cipher charset and enciphers it; DecryptJob deciphers, checks and converts back. A text of one
 * piece is handled in the first step. A longer one with a charset gets two passes: one counts the
 * converted length, then one converts again and writes each piece into the room, which is
 * allocated once at that exact size. The charset's scratch strings carry bytes between pieces and
 * are shrunk when a job is destroyed.
 */
#include "text_cipher.hpp"

#include <cassert>
#include <cstring>
#include <new>
#include <span>
#include <vantok/exception.hpp>

#include <vantok/core/buffer_cipher.hpp>

#include "text_pieces.hpp"

namespace vantok::text {
namespace {

// Called inside toCipher_'s initializer, the first member built, so the name is checked before
// either converter is constructed.
const std::string& Checked(const std::string& name, const std::string& from) {
    CheckCipherCharset(name, from);
    return name;
}

// Runs `job` to its end and gives its outcome as Encrypt and Decrypt do.
std::optional<Failure> RunToEnd(Job& job, std::string_view& result) {
    // Each Step does one piece; a failing step also returns false.
    while (job.Step()) {
    }
    // On failure `result` is left as the caller passed it.
    if (job.Failed()) return job.Failed();
    result = job.Result();
    return std::nullopt;
}

// A view of the same storage, so DecryptInto writes straight into the result's room.
std::span<std::uint8_t> BytesOf(std::span<char> text) {
    return {reinterpret_cast<std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

CipherCharset::CipherCharset(const std::string& name, const std::string& textCharset)
    : toCipher_(Checked(name, textCharset), textCharset), fromCipher_(textCharset, name) {}

void CipherCharset::ReleaseLongScratch() {
    // Capacity up to PieceSize is kept so that a run of short texts reuses it; anything larger is
    // freed.
    if (scratch_.capacity() > PieceSize) scratch_ = std::string();
    if (convertedBack_.capacity() > PieceSize) convertedBack_ = std::string();
}

// Returns false so that a step can end the job with `return Fail(...)`.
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

// Only the low 16 bits of `key` become the register: 65537 gives 1.
EncryptJob::EncryptJob(std::string_view text, std::int32_t key, CipherCharset* charset, ResultRoom& room,
                       KeyStep step)
    : Job(room), text_(text), key_(static_cast<std::uint16_t>(key)), charset_(charset), step_(step) {}

// Runs however the job ends, a thrown std::bad_alloc included.
EncryptJob::~EncryptJob() {
    if (charset_ != nullptr) charset_->ReleaseLongScratch();
}

void EncryptJob::StartEnciphering(std::string_view plain) {
    // The cipher text's exact length is known from the plain length, so the room is asked for
    // before any enciphering.
    cipherText_ = Allocate(CipherTextLength(plain.size()));
    plain_ = plain;
    done_ = 0;
    stage_ = Stage::Encipher;
}

void EncryptJob::EncipherAt(std::string_view bytes, std::size_t at) {
    // Every piece but the last is a multiple of 3 bytes, so each one's
    // Base64 text starts where the one before ended.
    const std::span<char> text = cipherText_.subspan(at / 3 * 4, CipherTextLength(bytes.size()));
    // The returned register carries the key on into the next piece.
    key_ = EncryptInto({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, key_, text, step_);
}

bool EncryptJob::EncryptWhole() {
    // A database value, a BLOB or a bytea as often as a text.
    if (text_.find('\0') != std::string_view::npos) return Fail(ZeroByteIn("value"));
    // When converted, `plain` points into the charset's scratch, which must stay untouched until
    // enciphering ends.
    std::string_view plain = text_;
    if (charset_ != nullptr) {
        std::string& converted = charset_->Scratch();
        converted.clear();
        CharsetConverter& converter = charset_->ToCipher();
        if (const auto stop = converter.Convert(text_, converted)) {
            return Fail(TextNotConverted(
                CharacterNotConverted(text_, stop->offset, stop->incomplete, converter.From(), converter.To())));
        }
        plain = converted;
    }
    // Its conversion may be longer than a piece (a single-byte set's text
    // converted to UTF-8): the enciphering goes on a piece a step.
    StartEnciphering(plain);
    // Runs the first Encipher piece at once; true only if the conversion is longer than a piece.
    return Step();
}

bool EncryptJob::Step() {
    switch (stage_) {
        case Stage::CheckZeroBytes:
            // On the first step done_ is still 0, so a short text goes whole and never reaches the
            // piecewise check.
            if (text_.size() <= PieceSize) return EncryptWhole();
            if (PieceHasZeroByte(text_, done_)) {
                return Fail(ZeroByteIn("value"));
            }
            // PieceHasZeroByte moved done_ past the piece just checked.
            if (done_ < text_.size()) return true;
            if (charset_ == nullptr) {
                StartEnciphering(text_);
            } else {
                // The converter is restarted so that counting starts from the text's first byte.
                charset_->ToCipher().Restart();
                charset_->Scratch().clear();
                done_ = 0;
                stage_ = Stage::Count;
            }
            return true;
        case Stage::Count: {
            std::string& converted = charset_->Scratch();
            // done_ moves only past whole characters, so a character cut at the piece's end is
            // converted again with the next piece.
            if (auto error = ConvertPiece(charset_->ToCipher(), text_, done_, converted)) {
                return Fail(TextNotConverted(std::move(*error)));
            }
            converted_ += converted.size();
            converted.clear();
            if (done_ < text_.size()) return true;
            // The second pass needs the same converter state and offsets as the first, hence the
            // resets below.
            cipherText_ = Allocate(CipherTextLength(converted_));
            charset_->ToCipher().Restart();
            done_ = 0;
            converted_ = 0;
            stage_ = Stage::ConvertAndEncipher;
            return true;
        }
        case Stage::ConvertAndEncipher: {
            // The same pieces as counted; the bytes past the last multiple
            // of 3 wait for the next piece's.
            std::string& converted = charset_->Scratch();
            if (auto error = ConvertPiece(charset_->ToCipher(), text_, done_, converted)) {
                return Fail(TextNotConverted(std::move(*error)));
            }
            const bool last = done_ == text_.size();
            // With 10 converted bytes and more to come, n is 9 and 1 byte stays at the front of
            // the scratch, ahead of the next piece's bytes.
            const std::size_t n = last ? converted.size() : converted.size() / 3 * 3;
            // converted_ is always a multiple of 3 here, as EncipherAt requires.
            EncipherAt(std::string_view(converted).substr(0, n), converted_);
            converted_ += n;
            converted.erase(0, n);
            if (!last) return true;
            stage_ = Stage::Done;
            return false;
        }
        case Stage::Encipher: {
            // done_ is a multiple of PieceSize, itself a multiple of 3.
            const std::string_view piece = plain_.substr(done_, PieceSize);
            EncipherAt(piece, done_);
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

bool DecryptJob::ConvertNextPiece() {
    // The deciphered bytes a character cut at the last piece's end left go
    // first.
    std::string& deciphered = charset_->Scratch();
    std::string& converted = charset_->ConvertedBack();
    // Bytes left from the last piece are already checked, so the zero-byte search starts after
    // them.
    const std::size_t kept = deciphered.size();
    pieces_->Next(deciphered);
    // Only the first pass checks; the second deciphers the same bytes.
    if (stage_ == Stage::Count && std::string_view(deciphered).find('\0', kept) != std::string_view::npos) {
        return Fail(ZeroByteInResult());
    }
    const bool last = pieces_->Done();
    if (unconverted_) {
        // The rest is only looked through for a zero byte, which is told
        // first; and for the unconverted character's bytes.
        std::string& bytes = unconverted_->bytes;
        // Once `bytes` holds MaxCharacterLength bytes, nothing more is appended.
        bytes.append(deciphered, 0, MaxCharacterLength - bytes.size());
        deciphered.clear();
    } else if (const auto stop = charset_->FromCipher().ConvertPiece(deciphered, last, converted);
               stop && (!stop->incomplete || last)) {
        unconverted_ = Unconverted{done_ + stop->offset, stop->incomplete,
                                   deciphered.substr(stop->offset, MaxCharacterLength)};
        deciphered.clear();
    } else {
        // The unconverted tail stays at the front of the scratch, and Next appends the next piece
        // after it.
        const std::size_t used = stop ? stop->offset : deciphered.size();
        deciphered.erase(0, used);
        done_ += used;
    }
    if (stage_ == Stage::ConvertInto) {
        // The counting pass sized the room, and the same bytes convert to the same length.
        assert(converted_ + converted.size() <= result_.size());
        if (!converted.empty()) std::memcpy(result_.data() + converted_, converted.data(), converted.size());
        converted_ += converted.size();
        converted.clear();
    } else {
        converted_ += converted.size();
        converted.clear();
    }
    if (!last) return true;
    // The failure is raised only after every piece, so a later zero byte is reported ahead of it.
    if (stage_ == Stage::Count) return Counted();
    stage_ = Stage::Done;
    return false;
}

bool DecryptJob::Counted() {
    if (unconverted_) {
        const CharsetConverter& back = charset_->FromCipher();
        return Fail(ResultNotConverted(CharacterNotConvertedAt(unconverted_->bytes, unconverted_->offset,
                                                               unconverted_->incomplete, back.From(), back.To())));
    }
    // The room is asked for only once the whole text has converted.
    result_ = Allocate(converted_);
    // Deciphering, conversion and scratch all restart so the second pass sees the same pieces as
    // the first.
    pieces_->Restart();
    charset_->FromCipher().Restart();
    charset_->Scratch().clear();
    done_ = 0;
    converted_ = 0;
    stage_ = Stage::ConvertInto;
    return true;
}

bool DecryptJob::DecryptWhole() {
    std::string& deciphered = charset_->Scratch();
    deciphered.clear();
    pieces_->Next(deciphered);
    // A zero byte is reported before any conversion failure.
    if (deciphered.find('\0') != std::string::npos) return Fail(ZeroByteInResult());
    std::string& converted = charset_->ConvertedBack();
    converted.clear();
    CharsetConverter& back = charset_->FromCipher();
    if (const auto stop = back.Convert(deciphered, converted)) {
        return Fail(ResultNotConverted(
            CharacterNotConverted(deciphered, stop->offset, stop->incomplete, back.From(), back.To())));
    }
    // Unlike the long path, the whole conversion is held in ConvertedBack and then copied.
    const std::span<char> result = Allocate(converted.size());
    if (!converted.empty()) std::memcpy(result.data(), converted.data(), converted.size());
    stage_ = Stage::Done;
    return false;
}

bool DecryptJob::Step() {
    switch (stage_) {
        case Stage::Decipher: {
            std::size_t size = 0;
            try {
                // A cipher text whose length is not a multiple of 4 throws here and becomes a
                // Failure.
                size = PlainTextLength(cipherText_);
            } catch (const Exception&) {
                return Fail(IncorrectFormat());
            }
            // Only a text with a charset is deciphered in pieces; bytes, or a text without one,
            // are deciphered whole.
            if (form_ == Form::Text && charset_ != nullptr) {
                pieces_.emplace(cipherText_, size, static_cast<std::uint16_t>(key_), step_);
                if (pieces_->Single()) return DecryptWhole();
                charset_->FromCipher().Restart();
                charset_->Scratch().clear();
                charset_->ConvertedBack().clear();
                stage_ = Stage::Count;
                return true;
            }
            const std::span<char> plain = Allocate(size);
            // The key is cast to 16 bits as in EncryptJob.
            DecryptInto(cipherText_, static_cast<std::uint16_t>(key_), BytesOf(plain), step_);
            plain_ = {plain.data(), plain.size()};
            // Bytes need no check; a text without a charset still needs the piecewise zero-byte
            // check.
            stage_ = form_ == Form::Bytes ? Stage::Done : Stage::CheckZeroBytes;
            return stage_ != Stage::Done;
        }
        case Stage::CheckZeroBytes:
            if (PieceHasZeroByte(plain_, done_)) {
                return Fail(ZeroByteInResult());
            }
            if (done_ < plain_.size()) return true;
            stage_ = Stage::Done;
            return false;
        case Stage::Count:
        case Stage::ConvertInto:
            return ConvertNextPiece();
        case Stage::Done:
            break;
    }
    return false;
}

std::optional<Failure> Encrypt(std::string_view text, std::int32_t key, CipherCharset* charset, ResultRoom& room,
                               std::string_view& result, KeyStep step) {
    // The job lives only for this call, so its destructor shrinks the charset's scratch before
    // Encrypt returns.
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

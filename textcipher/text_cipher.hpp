// The text cipher over character sets, for every front end: enciphering a
// text, with or without converting it to another character set first, and
// deciphering a cipher text back into a text or into bytes, a long text in
// steps (the database functions) or many short ones at once (RecordCipher,
// the tool's records). Every failure a caller can cause comes back as a
// Failure (failure.hpp); only running out of memory (std::bad_alloc) and a
// text too long to encode (std::length_error) are thrown.
#ifndef VANTOK_TEXT_CIPHER_HPP
#define VANTOK_TEXT_CIPHER_HPP

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <vantok/core/key_step.hpp>

#include "charset_converter.hpp"
#include "failure.hpp"
#include "text_pieces.hpp"

namespace vantok::text {

enum class Direction { Encrypt, Decrypt };

// The character set texts are enciphered in, with the conversions between it
// and the character set texts are handed over in (the database's, the
// locale's).
class CipherCharset {
public:
    // Throws std::runtime_error, saying why, when the name is empty or has
    // no letter or digit (iconv would read it as the locale's character
    // set), carries an iconv suffix such as "//IGNORE" (which would drop or
    // replace characters), names a set iconv cannot convert to or from, or
    // names a set that encodes text with zero bytes (UTF-16, UTF-32, ...)
    // or does not encode ASCII as its own single bytes (EBCDIC, UTF-7,
    // ISO-2022-KR, ...).
    CipherCharset(const std::string& name, const std::string& textCharset);

    const std::string& Name() const { return toCipher_.To(); }

    // The conversions to the set and back; one text at a time.
    CharsetConverter& ToCipher() { return toCipher_; }
    CharsetConverter& FromCipher() { return fromCipher_; }

    // The text in this set on its way through a job, a piece of a long one
    // at a time: converted before it is enciphered, or deciphered before it
    // is converted back; and the text converted back. Kept from job to job,
    // so that a table of short texts converts without allocating for each;
    // ReleaseLongScratch gives back the room of a long one.
    std::string& Scratch() { return scratch_; }
    std::string& ConvertedBack() { return convertedBack_; }
    void ReleaseLongScratch();

private:
    CharsetConverter toCipher_;
    CharsetConverter fromCipher_;
    std::string scratch_;
    std::string convertedBack_;
};

// Room for a job's result, which the caller allocates where the result is
// to end up. Asked once per job, with the result's exact size, as soon as
// that is known; the job writes the result there once. A job may still fail
// after asking (a deciphered text holding a zero byte), and the room is then
// the caller's to free. Allocate returns nullptr when there is no memory
// (the job then throws std::bad_alloc); it must not throw or leave by any
// other way.
class ResultRoom {
public:
    virtual char* Allocate(std::size_t size) = 0;

protected:
    ~ResultRoom() = default;
};

// Encrypt and Decrypt as jobs done in steps, so that a caller can stop
// between any two: a database server cancelling a statement. A step does a
// few milliseconds' work. Step until Step returns false, then take the
// outcome. Step throws what Encrypt and Decrypt throw, and the job is not
// stepped again after that. The texts and the charset a job is given must
// outlive it, and a charset serves one job at a time.
class Job {
public:
    virtual ~Job() = default;
    explicit Job(ResultRoom& room) : room_(room) {}
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Does the next step; returns false once there is none left.
    virtual bool Step() = 0;

    // Once done: why the job failed, if it did; else its result, in the
    // room the job was given.
    const std::optional<Failure>& Failed() const { return failure_; }
    std::string_view Result() const { return {result_, size_}; }

protected:
    bool Fail(Failure failure);
    // The result's room, `size` bytes of it; throws std::bad_alloc when
    // there is none.
    std::span<char> Allocate(std::size_t size);

    std::optional<Failure> failure_;

private:
    ResultRoom& room_;
    char* result_ = nullptr;
    std::size_t size_ = 0;
};

// Encrypt's work: the zero-byte check, the conversion and the enciphering.
// A text of one piece (a table's value, in general) has all three done in
// the first step, one call each, as stepping through them costs more than
// they do on a short text (a conversion longer than a piece is then
// enciphered a piece a step). A longer one has each done a piece at a time,
// and is converted twice: once to learn its length, then again a piece at
// a time, each converted piece enciphered straight into the result, so
// that its conversion is never held whole.
class EncryptJob : public Job {
public:
    EncryptJob(std::string_view text, std::int32_t key, CipherCharset* charset, ResultRoom& room,
               KeyStep step = LibraryKeyStep);
    ~EncryptJob() override;
    bool Step() override;

private:
    enum class Stage { CheckZeroBytes, Count, ConvertAndEncipher, Encipher, Done };
    // The text of one piece, in one step.
    bool EncryptWhole();
    void StartEnciphering(std::string_view plain);
    // Enciphers `bytes`, the plain text's from byte `at` on (a multiple of
    // 3), into the cipher text.
    void EncipherAt(std::string_view bytes, std::size_t at);

    std::string_view text_;
    std::uint16_t key_;  // the register after the bytes enciphered so far
    CipherCharset* charset_;
    KeyStep step_;
    Stage stage_ = Stage::CheckZeroBytes;
    std::size_t done_ = 0;  // bytes of the stage's input done
    std::size_t converted_ = 0;  // bytes of a long text's conversion counted, or enciphered
    std::string_view plain_;  // the bytes enciphered: the text, or its conversion
    std::span<char> cipherText_;
};

// What Decrypt gives back.
enum class Form {
    Bytes,  // the deciphered bytes as they are
    Text,   // a text: no zero byte, and converted back from `charset` when there is one
};

// Decrypt's work. Without a charset to convert back from: the deciphering in
// one step, as it runs at several GB/s, straight into the result's room;
// then, for a text, the zero-byte check a piece at a time. With one: a text
// of one piece deciphered, checked and converted back in the first step,
// and copied into the result's room; a longer one deciphered, checked and
// converted back a piece at a time, only counting the converted bytes,
// then all three again with each converted piece written into the
// result's room, so that neither the deciphered nor the converted text is
// held whole.
class DecryptJob : public Job {
public:
    DecryptJob(std::string_view cipherText, std::int32_t key, Form form, CipherCharset* charset,
               ResultRoom& room, KeyStep step = LibraryKeyStep);
    ~DecryptJob() override;
    bool Step() override;

private:
    enum class Stage { Decipher, CheckZeroBytes, Count, ConvertInto, Done };
    // Where the deciphered text first did not convert back, and its bytes
    // there, up to MaxCharacterLength of them.
    struct Unconverted {
        std::size_t offset;
        bool incomplete;
        std::string bytes;
    };
    // The text of one piece, with a charset, in one step.
    bool DecryptWhole();
    // One piece of Count or ConvertInto.
    bool ConvertNextPiece();
    // Count's end: the failure, or the result's room.
    bool Counted();

    std::string_view cipherText_;
    std::int32_t key_;
    Form form_;
    CipherCharset* charset_;
    KeyStep step_;
    Stage stage_ = Stage::Decipher;
    std::size_t done_ = 0;  // bytes of the deciphered text checked, or converted back
    std::string_view plain_;  // the deciphered bytes, without a charset
    std::optional<DecipheredPieces> pieces_;  // with one
    std::optional<Unconverted> unconverted_;
    std::size_t converted_ = 0;  // bytes of the converted text counted, or written
    std::span<char> result_;
};

// Writes the cipher text of `text` under `key`, converted to `charset` first
// when there is one, into `room`; `result` is set to it. Returns why that
// could not be done: a zero byte in the text (the cipher's texts end at
// their first one), or a character the charset cannot hold. `step` is the
// reading of the key step's constants (key_step.hpp), for Decrypt and the
// jobs too.
std::optional<Failure> Encrypt(std::string_view text, std::int32_t key, CipherCharset* charset, ResultRoom& room,
                               std::string_view& result, KeyStep step = LibraryKeyStep);

// Writes what `cipherText` deciphers to under `key` into `room`; `result` is
// set to it. Returns why that could not be done: the library's "Base64:
// Incorrect string format" for a length that is not a multiple of 4, or,
// for a text, a zero byte or bytes that do not convert back from `charset`
// (a wrong key, in general). Without a charset, checking the text against the caller's own
// encoding is the caller's job (ResultNotIn words its failure).
std::optional<Failure> Decrypt(std::string_view cipherText, std::int32_t key, Form form,
                               CipherCharset* charset, ResultRoom& room, std::string_view& result,
                               KeyStep step = LibraryKeyStep);

}  // namespace vantok::text

#endif  // VANTOK_TEXT_CIPHER_HPP

// Each function reads its arguments, does its work in C++ and hands SQLite a
// result or an error. Nothing thrown leaves a function: SQLite is C, and an
// exception crossing it would end the program.
#include "functions.hpp"

#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <vantok/core/key.hpp>
#include <vantok/core/key_step.hpp>

#include "text_cipher.hpp"
#include "utf8.hpp"

SQLITE_EXTENSION_INIT3

namespace vantok::sqlite {
namespace {

using text::Direction;

// Texts reach the functions as UTF-8 whatever the database's encoding:
// the functions are registered for it.
constexpr const char* DatabaseCharset = "UTF-8";

// The key: an integer (or a text that reads as one) of 32 bits, like the
// window's key box; the cipher uses its low 16 bits. Read into `key`: an
// optional handed back was stored a byte at a time and read back whole,
// which the processor cannot forward from its stores, a wait once a row
// that showed in profiles.
bool ReadKey(sqlite3_value* value, std::int32_t& key, std::string& error) {
    if (sqlite3_value_numeric_type(value) != SQLITE_INTEGER) {
        error = "the key must be an integer";
        return false;
    }
    const sqlite3_int64 integer = sqlite3_value_int64(value);
    const std::optional<std::int32_t> read = KeyFromInteger(integer);
    if (!read) {
        error = "the key " + std::to_string(integer) + " is " + std::string(NotAKey);
        return false;
    }
    key = *read;
    return true;
}

// The reading of the key step's constants: 'hex' (the library's) or
// 'decimal'.
bool ReadStep(sqlite3_value* value, KeyStep& step, std::string& error) {
    const unsigned char* text = sqlite3_value_text(value);
    if (text == nullptr) throw std::bad_alloc();
    const std::string_view name(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_value_bytes(value)));
    const std::optional<KeyStep> named = KeyStepNamed(name);
    if (!named) {
        error = "the constants must be " + std::string(KeyStepNames) + ", not '" + std::string(name) + "'";
        return false;
    }
    step = *named;
    return true;
}

// The bytes of `value`, a BLOB when `blob` says so, else a text.
std::string_view BytesOf(sqlite3_value* value, bool blob) {
    if (blob) {
        const void* bytes = sqlite3_value_blob(value);
        return {static_cast<const char*>(bytes), static_cast<std::size_t>(sqlite3_value_bytes(value))};
    }
    const unsigned char* text = sqlite3_value_text(value);  // before _bytes: it may convert the value
    if (text == nullptr) throw std::bad_alloc();
    return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

// A result's room. A short result (a table's values, one row at a time) is
// written into a buffer on the stack, and SQLite copies it into the value it
// keeps from row to row: no allocation for a row. A long one is written
// into SQLite's own memory, which SQLite takes over with the result and
// frees with sqlite3_free, so that it is never held twice; that costs an
// allocation, taken under SQLite's memory lock, too dear for every row.
// Either way the result is written once, in place, with a terminator after
// it, so that a text needs no copy to be read as a C string.
class SqliteRoom final : public text::ResultRoom {
public:
    SqliteRoom() = default;
    SqliteRoom(const SqliteRoom&) = delete;
    SqliteRoom& operator=(const SqliteRoom&) = delete;
    ~SqliteRoom() { sqlite3_free(long_); }

    char* Allocate(std::size_t size) override {
        sqlite3_free(long_);
        long_ = nullptr;
        char* room = short_;
        if (size >= sizeof short_) {
            room = long_ = static_cast<char*>(sqlite3_malloc64(size + 1));
            if (room == nullptr) return nullptr;
        }
        room[size] = '\0';
        room_ = room;
        return room;
    }

    // Hands the result, `size` bytes, to SQLite as a text, or as a BLOB.
    // A text's length is left to SQLite to count up to its terminator
    // (a text result holds no zero byte, so that is `size`): only then does
    // SQLite know that the text is terminated. Given the length, SQLite
    // 3.40 copies the whole text to add a terminator the first time a
    // caller reads it as a C string (sqlite3_column_text: the sqlite3 shell,
    // Python), and a long text would be held twice. A count past what an
    // int holds is not SQLite's to make: such a length goes as it is, and
    // SQLite refuses the text as too big.
    void GiveText(sqlite3_context* context, std::size_t size) {
        if (size <= static_cast<std::size_t>(std::numeric_limits<int>::max())) {
            sqlite3_result_text(context, room_, -1, Destructor());
        } else {
            sqlite3_result_text64(context, room_, size, Destructor(), SQLITE_UTF8);
        }
    }
    void GiveBlob(sqlite3_context* context, std::size_t size) {
        sqlite3_result_blob64(context, room_, size, Destructor());
    }

private:
    // What SQLite does with the room: copy it at once, or free it once
    // done, and then it is SQLite's.
    sqlite3_destructor_type Destructor() {
        if (std::exchange(long_, nullptr) != nullptr) return sqlite3_free;
        return SQLITE_TRANSIENT;
    }

    static constexpr std::size_t ShortRoom = 4096;
    char short_[ShortRoom];
    char* long_ = nullptr;
    char* room_ = nullptr;
};

void Run(Direction direction, sqlite3_context* context, int argc, sqlite3_value** argv) {
    // Each argument's type is asked once: a question is a call into SQLite,
    // and a table's rows ask them by the million.
    const int type = sqlite3_value_type(argv[0]);
    for (int i = 0; i < argc; ++i) {
        if ((i == 0 ? type : sqlite3_value_type(argv[i])) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    }
    std::string error;
    std::int32_t key = 0;
    KeyStep step = LibraryKeyStep;
    if (!ReadKey(argv[1], key, error) || (argc == 4 && !ReadStep(argv[3], step, error))) {
        sqlite3_result_error(context, error.c_str(), -1);
        return;
    }
    // A BLOB is bytes, to be taken and given back as they are.
    const bool bytes = type == SQLITE_BLOB;
    if (bytes && argc >= 3) {
        sqlite3_result_error(context,
                             "a character set converts texts, and this argument is a BLOB: give the text as "
                             "TEXT, or leave the character set out to use its bytes as they are",
                             -1);
        return;
    }

    // The charset's converters are kept with the statement for as long as
    // SQLite keeps the argument's value (across rows when it is a constant),
    // since opening them costs more than converting a short text.
    text::CipherCharset* charset = nullptr;
    std::unique_ptr<text::CipherCharset> opened;
    if (argc >= 3) {
        charset = static_cast<text::CipherCharset*>(sqlite3_get_auxdata(context, 2));
        if (charset == nullptr) {
            const unsigned char* name = sqlite3_value_text(argv[2]);
            if (name == nullptr) throw std::bad_alloc();
            opened =
                std::make_unique<text::CipherCharset>(reinterpret_cast<const char*>(name), DatabaseCharset);
            charset = opened.get();
        }
    }

    const std::string_view input = BytesOf(argv[0], bytes);
    SqliteRoom room;
    std::string_view result;
    std::optional<text::Failure> failure;
    if (direction == Direction::Encrypt) {
        failure = text::Encrypt(input, key, charset, room, result, step);
    } else {
        failure = text::Decrypt(input, key, bytes ? text::Form::Bytes : text::Form::Text, charset, room, result,
                                step);
        if (!failure && !bytes && charset == nullptr && !IsUtf8(result)) {
            failure = text::Failure{text::Failure::Kind::Unconvertible,
                                    text::ResultNotIn(DatabaseCharset) +
                                        "; vantok_decrypt(CAST(text AS BLOB), key) gives its bytes as a BLOB"};
        }
    }

    if (failure) {
        sqlite3_result_error(context, failure->message.c_str(), -1);
    } else if (direction == Direction::Decrypt && bytes) {
        room.GiveBlob(context, result.size());
    } else {
        room.GiveText(context, result.size());
    }
    // Handed over last: SQLite may free it at once.
    if (opened) {
        sqlite3_set_auxdata(context, 2, opened.release(),
                            [](void* p) { delete static_cast<text::CipherCharset*>(p); });
    }
}

void RunCatching(Direction direction, sqlite3_context* context, int argc, sqlite3_value** argv) noexcept {
    try {
        Run(direction, context, argc, argv);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    } catch (const std::length_error&) {
        sqlite3_result_error_toobig(context);
    } catch (const std::exception& e) {
        sqlite3_result_error(context, e.what(), -1);
    } catch (...) {
        sqlite3_result_error(context, "unexpected error", -1);
    }
}

}  // namespace

void EncryptFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    RunCatching(Direction::Encrypt, context, argc, argv);
}

void DecryptFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    RunCatching(Direction::Decrypt, context, argc, argv);
}

}  // namespace vantok::sqlite

// The extension's entry point, the one symbol the shared object exports.
// SQLite derives its name from the file name vantok.so, so
// `.load .../vantok` and load_extension(".../vantok") find it unasked.
#include <sqlite3ext.h>

#include <initializer_list>
#include <string>

#include <vantok/core/cpu_choice.hpp>

#include "functions.hpp"

SQLITE_EXTENSION_INIT1

extern "C" __attribute__((visibility("default"))) int sqlite3_vantok_init(sqlite3* db, char** errorMessage,
                                                                          const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    // The path VANTOK_CPU names, for the whole process; one the processor
    // cannot run fails the load, with the reason as its message.
    if (const std::string refusal = vantok::UsePathOfEnvironment(); !refusal.empty()) {
        *errorMessage = sqlite3_mprintf("%s", refusal.c_str());
        return SQLITE_ERROR;
    }
    // The result depends on the arguments alone, and the functions touch
    // nothing outside them, so SQLite may use them in indexes, generated
    // columns and views, and in schemas it does not trust.
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    struct Function {
        const char* name;
        void (*call)(sqlite3_context*, int, sqlite3_value**);
    };
    for (const Function& f : {Function{"vantok_encrypt", vantok::sqlite::EncryptFunction},
                              Function{"vantok_decrypt", vantok::sqlite::DecryptFunction}}) {
        for (int argumentCount : {2, 3, 4}) {
            const int rc =
                sqlite3_create_function(db, f.name, argumentCount, flags, nullptr, f.call, nullptr, nullptr);
            if (rc != SQLITE_OK) return rc;
        }
    }
    return SQLITE_OK;
}

// The SQL functions vantok_encrypt(text, key [, charset [, constants]]) and
// vantok_decrypt(text, key [, charset [, constants]]); constants is 'hex'
// (the library's key step, as without it) or 'decimal'.
#ifndef VANTOK_SQLITE_FUNCTIONS_HPP
#define VANTOK_SQLITE_FUNCTIONS_HPP

#include <sqlite3ext.h>

namespace vantok::sqlite {

void EncryptFunction(sqlite3_context* context, int argc, sqlite3_value** argv);
void DecryptFunction(sqlite3_context* context, int argc, sqlite3_value** argv);

}  // namespace vantok::sqlite

#endif  // VANTOK_SQLITE_FUNCTIONS_HPP

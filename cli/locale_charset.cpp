/*
 * Reports the environment's LC_CTYPE codeset, giving the plain C locale's name as UTF-8.
 */
#include "locale_charset.hpp"

#include <langinfo.h>

#include <clocale>

std::string LocaleCharset() {
    std::setlocale(LC_CTYPE, "");
    const std::string codeset = nl_langinfo(CODESET);
    return codeset == "ANSI_X3.4-1968" ? "UTF-8" : codeset;
}

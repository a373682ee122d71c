/*
 * The library's version record and icon, carried in the file itself as two
 * ELF notes of owner "Vantok" in the read-only section .note.Vantok, where
 * `readelf -n libVantok.so` shows them and tools read them without loading
 * the library.
 *
 *   type 1, version record: "Key=Value" lines. The numeric file and product
 *           versions, the file type, the language and code page of the
 *           strings, then the string table; strings not listed are empty.
 *   type 2, icon MAINICON: a Windows .ico file, 32 x 32 pixels, 16 colours.
 *
 * The version numbers and FileVersion are the project's (VANTOK_VERSION);
 * the ProductVersion string stays 1.0.0.0, as the original record has it.
 */
#include "vantok_version.h"

#define NOTE_NAME_SIZE 7 /* "Vantok" and its terminating zero */

        .section .note.Vantok, "a", @note

        .balign 4
        .long NOTE_NAME_SIZE
        .long .Lversion_end - .Lversion_start
        .long 1
        .asciz "Vantok"
        .balign 4
.Lversion_start:
        .ascii "FileVersionNumber=" VANTOK_VERSION "\n"
        .ascii "ProductVersionNumber=" VANTOK_VERSION "\n"
        .ascii "FileType=Application\n"
        .ascii "Language=0412 Korean\n"
        .ascii "CodePage=949\n"
        .ascii "Comments=\n"
        .ascii "CompanyName=\n"
        .ascii "FileDescription=\n"
        .ascii "FileVersion=" VANTOK_VERSION "\n"
        .ascii "InternalName=\n"
        .ascii "LegalCopyright=\n"
        .ascii "LegalTrademarks=\n"
        .ascii "OriginalFilename=\n"
        .ascii "ProductName=\n"
        .ascii "ProductVersion=1.0.0.0\n"
.Lversion_end:
        .balign 4

        .long NOTE_NAME_SIZE
        .long .Licon_end - .Licon_start
        .long 2
        .asciz "Vantok"
        .balign 4
.Licon_start:
        .incbin VANTOK_ICON_FILE
.Licon_end:
        .balign 4

        /* This object needs no executable stack. */
        .section .note.GNU-stack, "", @progbits

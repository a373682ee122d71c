-- NULL in gives NULL out; bytes in give bytes out.
SELECT vantok_encrypt(NULL, 37) IS NULL, vantok_decrypt('x8RrtR5j', NULL) IS NULL,
       vantok_decrypt('x8RrtR5j', 37, NULL) IS NULL, vantok_encrypt('a', 37, 'CP949', NULL) IS NULL;
SELECT vantok_decrypt('x8RrtR5j'::bytea, 37), vantok_encrypt('\xc7d1b1b9beee'::bytea, 37),
       vantok_decrypt(convert_to('AAAA', 'SQL_ASCII'), 0);

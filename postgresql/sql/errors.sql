-- Each failing call is an error with its message, and its SQLSTATE.
SELECT vantok_decrypt('x8RrtR5', 37);
\echo :LAST_ERROR_SQLSTATE
SELECT vantok_decrypt('x8RrtR5', 37, 'CP949');
\echo :LAST_ERROR_SQLSTATE
SELECT vantok_decrypt('x8RrtR5j', 38, 'CP949');
\echo :LAST_ERROR_SQLSTATE
SELECT vantok_decrypt('x8RrtR5j', 37);
\echo :LAST_ERROR_SQLSTATE
SELECT vantok_decrypt('AAAA', 0);
\echo :LAST_ERROR_SQLSTATE
SELECT vantok_encrypt('\x610062'::bytea, 37);
\echo :LAST_ERROR_SQLSTATE
SELECT vantok_encrypt('😀', 37, 'CP949');
\echo :LAST_ERROR_SQLSTATE
SELECT vantok_encrypt(concat(repeat('a', 5000000), '😀'), 37, 'CP949');
\echo :LAST_ERROR_SQLSTATE
SELECT vantok_decrypt(vantok_encrypt(decode(concat(repeat('61', 5000000), 'b0'), 'hex'), 37), 37, 'CP949');
\echo :LAST_ERROR_SQLSTATE
SELECT vantok_encrypt(decode(concat(repeat('61', 5000000), '00'), 'hex'), 37);
\echo :LAST_ERROR_SQLSTATE
SELECT vantok_encrypt('a', 37, 'NO-SUCH-SET');
\echo :LAST_ERROR_SQLSTATE
SELECT vantok_encrypt('a', 37, 'CP949//IGNORE');
\echo :LAST_ERROR_SQLSTATE
SELECT vantok_encrypt('a', 37, 'UTF-16');
\echo :LAST_ERROR_SQLSTATE
SELECT vantok_encrypt('a', 37, 'IBM037');
\echo :LAST_ERROR_SQLSTATE
SELECT vantok_decrypt(vantok_encrypt('a+AAA-b', 9), 9, 'UTF-7');
\echo :LAST_ERROR_SQLSTATE
SELECT vantok_encrypt('a', 37, 'ISO-2022-KR');
\echo :LAST_ERROR_SQLSTATE
SELECT vantok_encrypt('a', 37, ' ');
\echo :LAST_ERROR_SQLSTATE
SELECT vantok_decrypt('YQ==', 37, 'Ä');
\echo :LAST_ERROR_SQLSTATE
SELECT vantok_encrypt('a', 37, 'CP949', 'octal');
\echo :LAST_ERROR_SQLSTATE
SELECT vantok_decrypt('YQ==', 37, 'CP949', 'Decimal');
\echo :LAST_ERROR_SQLSTATE

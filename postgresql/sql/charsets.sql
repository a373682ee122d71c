-- Charsets that keep ASCII as it is: each text's cipher text, the same as
-- the vantok tool's (vantok encrypt -k 9 --charset CHARSET -t TEXT), and
-- the text back.
SELECT cs, vantok_encrypt(t, 9, cs) AS cipher, vantok_decrypt(vantok_encrypt(t, 9, cs), 9, cs) AS back
FROM (VALUES ('CP1252', 'café €5'), ('EUC-KR', '한국어'), ('ISO-8859-1', 'café')) AS v(cs, t)
ORDER BY cs;
-- A charset that changes from row to row is followed.
SELECT n, vantok_encrypt('한국어', 37, cs)
FROM (VALUES (1, 'CP949'), (2, 'UTF-8'), (3, 'UTF-8'), (4, 'CP949')) AS v(n, cs)
ORDER BY n;
-- A database in another encoding: texts are its own, converted when a
-- charset is named, and deciphered texts must be valid in it. A character
-- that does not convert is quoted in the database's encoding, as the client
-- then reads it in its own.
CREATE DATABASE vantok_euckr ENCODING 'EUC_KR' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0;
\set regression_database :DBNAME
\c vantok_euckr
SET client_encoding = 'UTF8';
CREATE EXTENSION vantok;
SELECT vantok_encrypt('한국어', 37), vantok_encrypt('한국어', 37, 'CP949'), vantok_encrypt('한국어', 37, 'UTF-8'),
       vantok_decrypt('x8RrtR5j', 37), vantok_decrypt('x8RrtR5j', 37, 'CP949');
SELECT vantok_encrypt('a한', 37, 'ISO-8859-1');
\c :regression_database
DROP DATABASE vantok_euckr;

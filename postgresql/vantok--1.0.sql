\echo Use "CREATE EXTENSION vantok" to load this file. \quit

-- Each result depends on the arguments alone (IMMUTABLE), a NULL argument
-- gives NULL without a call (STRICT), and a call touches no shared state, so
-- parallel workers may run it (PARALLEL SAFE).

CREATE FUNCTION vantok_encrypt(plain text, key integer) RETURNS text
    AS 'MODULE_PATHNAME', 'vantok_encrypt' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION vantok_encrypt(plain text, key integer, charset text) RETURNS text
    AS 'MODULE_PATHNAME', 'vantok_encrypt_charset' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION vantok_encrypt(plain bytea, key integer) RETURNS text
    AS 'MODULE_PATHNAME', 'vantok_encrypt' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

CREATE FUNCTION vantok_decrypt(cipher text, key integer) RETURNS text
    AS 'MODULE_PATHNAME', 'vantok_decrypt' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION vantok_decrypt(cipher text, key integer, charset text) RETURNS text
    AS 'MODULE_PATHNAME', 'vantok_decrypt_charset' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION vantok_decrypt(cipher bytea, key integer) RETURNS bytea
    AS 'MODULE_PATHNAME', 'vantok_decrypt_bytea' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

COMMENT ON FUNCTION vantok_encrypt(text, integer) IS
    'the cipher text of the text''s bytes in the database encoding, under the low 16 bits of key';
COMMENT ON FUNCTION vantok_encrypt(text, integer, text) IS
    'the cipher text of the text converted to charset (an iconv name such as CP949)';
COMMENT ON FUNCTION vantok_encrypt(bytea, integer) IS 'the cipher text of the bytes';
COMMENT ON FUNCTION vantok_decrypt(text, integer) IS
    'the text a cipher text holds, which must be valid in the database encoding';
COMMENT ON FUNCTION vantok_decrypt(text, integer, text) IS
    'the text a cipher text holds in charset, converted back to the database encoding';
COMMENT ON FUNCTION vantok_decrypt(bytea, integer) IS 'the bytes a cipher text (given as bytes) holds';

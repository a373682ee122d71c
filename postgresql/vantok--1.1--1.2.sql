\echo Use "ALTER EXTENSION vantok UPDATE TO '1.2'" to load this file. \quit

-- The charset forms with a fourth argument, the key step's constants:
-- 'hex', the library's (as the three-argument forms), or 'decimal', for
-- texts made by programs that read the constants as the decimal numbers
-- 8566 and 12337. Any other value is an error. Under the decimal reading
-- any key deciphers a text right from its 17th byte on.

CREATE FUNCTION vantok_encrypt(plain text, key integer, charset text, constants text) RETURNS text
    AS 'MODULE_PATHNAME', 'vantok_encrypt_charset' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE COST 100;
CREATE FUNCTION vantok_decrypt(cipher text, key integer, charset text, constants text) RETURNS text
    AS 'MODULE_PATHNAME', 'vantok_decrypt_charset' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE COST 100;

COMMENT ON FUNCTION vantok_encrypt(text, integer, text, text) IS
    'the cipher text of the text converted to charset, under the key step''s constants (''hex'' or ''decimal'')';
COMMENT ON FUNCTION vantok_decrypt(text, integer, text, text) IS
    'the text a cipher text holds in charset under the key step''s constants (''hex'' or ''decimal''), converted back';

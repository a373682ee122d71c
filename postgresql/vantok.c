/*
 * The SQL functions vantok_encrypt and vantok_decrypt.
 *
 * The cipher runs in C++ (cipher_calls.h), which returns a status instead of
 * throwing; errors are raised here, in C, with ereport. ereport leaves by
 * longjmp, which would skip C++ destructors, so it is only ever called
 * once the C++ call has returned; the bytes a call hands over in malloc'd
 * memory are copied into PostgreSQL's memory and freed before anything that
 * may raise an error.
 *
 * Texts without a charset argument are enciphered as the bytes the database
 * holds them in. With one, they are converted from the database encoding to
 * UTF-8 by PostgreSQL and from UTF-8 to the charset by iconv, and back the
 * same way after deciphering.
 */
#include "postgres.h"

#include <stdlib.h>
#include <string.h>

#include "fmgr.h"
#include "mb/pg_wchar.h"
#include "utils/builtins.h"
#include "utils/memutils.h"

#include "cipher_calls.h"

PG_MODULE_MAGIC;

PG_FUNCTION_INFO_V1(vantok_encrypt);
PG_FUNCTION_INFO_V1(vantok_encrypt_charset);
PG_FUNCTION_INFO_V1(vantok_decrypt);
PG_FUNCTION_INFO_V1(vantok_decrypt_charset);
PG_FUNCTION_INFO_V1(vantok_decrypt_bytea);

static int
error_code(CipherStatus status)
{
	switch (status)
	{
		case CIPHER_FORMAT:
			return ERRCODE_INVALID_TEXT_REPRESENTATION;
		case CIPHER_ZERO_BYTE:
			return ERRCODE_CHARACTER_NOT_IN_REPERTOIRE;
		case CIPHER_UNCONVERTIBLE:
			return ERRCODE_UNTRANSLATABLE_CHARACTER;
		case CIPHER_BAD_CHARSET:
			return ERRCODE_INVALID_PARAMETER_VALUE;
		case CIPHER_TOO_LONG:
			return ERRCODE_PROGRAM_LIMIT_EXCEEDED;
		case CIPHER_NO_MEMORY:
			return ERRCODE_OUT_OF_MEMORY;
		case CIPHER_OK:
			break;
	}
	return ERRCODE_INTERNAL_ERROR;
}

/*
 * The message may hold a name given in the database encoding and may have
 * been cut short to fit its buffer: it is cut at the last whole character,
 * since bytes of half a character could not be sent to the client.
 */
static void
raise_failure(const CipherResult *result)
{
	int			length = (int) strnlen(result->message, sizeof result->message);

	ereport(ERROR,
			(errcode(error_code(result->status)),
			 errmsg("%.*s", pg_mbcliplen(result->message, length, length), result->message)));
}

/*
 * The result's bytes as a varlena (text or bytea) in the current memory
 * context, with the malloc'd copy freed; raises the call's failure instead.
 */
static struct varlena *
take_result(CipherResult *result)
{
	struct varlena *value;

	if (result->status != CIPHER_OK)
		raise_failure(result);
	if (result->size > MaxAllocSize - VARHDRSZ)
	{
		free(result->data);
		ereport(ERROR, (errcode(ERRCODE_PROGRAM_LIMIT_EXCEEDED), errmsg("the result is too long")));
	}
	value = palloc_extended(result->size + VARHDRSZ, MCXT_ALLOC_NO_OOM);
	if (value == NULL)
	{
		free(result->data);
		ereport(ERROR, (errcode(ERRCODE_OUT_OF_MEMORY), errmsg("out of memory")));
	}
	SET_VARSIZE(value, result->size + VARHDRSZ);
	memcpy(VARDATA(value), result->data, result->size);
	free(result->data);
	return value;
}

/*
 * The converters for the charset argument, kept with the function call's
 * lookup data from row to row, and reopened only when the name changes; a
 * callback closes them when the query's memory goes.
 */
typedef struct CharsetCache
{
	MemoryContextCallback callback;
	char	   *name;
	CipherCharset *charset;
} CharsetCache;

static void
close_charset(void *arg)
{
	CharsetCache *cache = arg;

	cipher_charset_close(cache->charset);
	cache->charset = NULL;
}

static CipherCharset *
charset_argument(FunctionCallInfo fcinfo, int argument)
{
	char	   *name = text_to_cstring(PG_GETARG_TEXT_PP(argument));
	CharsetCache *cache = fcinfo->flinfo->fn_extra;
	CipherResult result;
	CipherCharset *charset;

	if (cache == NULL)
	{
		cache = MemoryContextAllocZero(fcinfo->flinfo->fn_mcxt, sizeof(CharsetCache));
		cache->callback.func = close_charset;
		cache->callback.arg = cache;
		MemoryContextRegisterResetCallback(fcinfo->flinfo->fn_mcxt, &cache->callback);
		fcinfo->flinfo->fn_extra = cache;
	}
	if (cache->charset != NULL && strcmp(cache->name, name) == 0)
		return cache->charset;

	close_charset(cache);
	if (cache->name != NULL)
	{
		pfree(cache->name);
		cache->name = NULL;
	}
	cache->name = MemoryContextStrdup(fcinfo->flinfo->fn_mcxt, name);
	charset = cipher_charset_open(name, &result);
	if (charset == NULL)
		raise_failure(&result);
	cache->charset = charset;
	return charset;
}

static int32
key_argument(FunctionCallInfo fcinfo)
{
	return PG_GETARG_INT32(1);
}

/*
 * vantok_encrypt(text, integer): the text's bytes in the database encoding;
 * vantok_encrypt(bytea, integer) too: both are varlena values whose bytes
 * are enciphered as they are.
 */
Datum
vantok_encrypt(PG_FUNCTION_ARGS)
{
	struct varlena *plain = PG_GETARG_VARLENA_PP(0);
	CipherResult result;

	cipher_encrypt(VARDATA_ANY(plain), VARSIZE_ANY_EXHDR(plain), key_argument(fcinfo), NULL, &result);
	PG_RETURN_TEXT_P(take_result(&result));
}

/* vantok_encrypt(text, integer, charset text): the text in that charset. */
Datum
vantok_encrypt_charset(PG_FUNCTION_ARGS)
{
	text	   *plain = PG_GETARG_TEXT_PP(0);
	CipherCharset *charset = charset_argument(fcinfo, 2);
	const char *bytes = VARDATA_ANY(plain);
	int			size = VARSIZE_ANY_EXHDR(plain);
	char	   *utf8 = pg_server_to_any(bytes, size, PG_UTF8);
	CipherResult result;

	cipher_encrypt(utf8, utf8 == bytes ? (size_t) size : strlen(utf8), key_argument(fcinfo), charset, &result);
	PG_RETURN_TEXT_P(take_result(&result));
}

/*
 * vantok_decrypt(text, integer): the deciphered bytes, which must be a text
 * in the database encoding.
 */
Datum
vantok_decrypt(PG_FUNCTION_ARGS)
{
	text	   *cipher_text = PG_GETARG_TEXT_PP(0);
	CipherResult result;
	text	   *plain;

	cipher_decrypt(VARDATA_ANY(cipher_text), VARSIZE_ANY_EXHDR(cipher_text), key_argument(fcinfo), 1, NULL,
				   &result);
	plain = (text *) take_result(&result);
	if (!pg_verifymbstr(VARDATA(plain), VARSIZE(plain) - VARHDRSZ, true))
		ereport(ERROR,
				(errcode(ERRCODE_CHARACTER_NOT_IN_REPERTOIRE),
				 errmsg("the deciphered text is not valid %s (wrong key?)", GetDatabaseEncodingName()),
				 errhint("vantok_decrypt(convert_to(text, 'SQL_ASCII'), key) gives its bytes as a bytea.")));
	PG_RETURN_TEXT_P(plain);
}

/* vantok_decrypt(bytea, integer): the deciphered bytes as they are. */
Datum
vantok_decrypt_bytea(PG_FUNCTION_ARGS)
{
	bytea	   *cipher_text = PG_GETARG_BYTEA_PP(0);
	CipherResult result;

	cipher_decrypt(VARDATA_ANY(cipher_text), VARSIZE_ANY_EXHDR(cipher_text), key_argument(fcinfo), 0, NULL,
				   &result);
	PG_RETURN_BYTEA_P(take_result(&result));
}

/*
 * vantok_decrypt(text, integer, charset text): the deciphered text converted
 * back from that charset into the database encoding.
 */
Datum
vantok_decrypt_charset(PG_FUNCTION_ARGS)
{
	text	   *cipher_text = PG_GETARG_TEXT_PP(0);
	CipherCharset *charset = charset_argument(fcinfo, 2);
	CipherResult result;
	text	   *utf8;
	char	   *converted;

	cipher_decrypt(VARDATA_ANY(cipher_text), VARSIZE_ANY_EXHDR(cipher_text), key_argument(fcinfo), 1, charset,
				   &result);
	utf8 = (text *) take_result(&result);
	converted = pg_any_to_server(VARDATA(utf8), VARSIZE(utf8) - VARHDRSZ, PG_UTF8);
	if (converted == VARDATA(utf8))
		PG_RETURN_TEXT_P(utf8);
	PG_RETURN_TEXT_P(cstring_to_text(converted));
}

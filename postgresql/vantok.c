/*
 * The SQL functions vantok_encrypt and vantok_decrypt.
 *
 * The cipher runs in C++ (cipher_calls.h), which returns a status instead of
 * throwing; errors are raised here, in C, with ereport. ereport leaves by
 * longjmp, which would skip C++ destructors, so it is only ever called
 * once the C++ call has returned. A call's work is a job done in steps of a
 * few milliseconds, with a check for a cancel or a statement timeout between
 * steps, so that a long text does not hold up either. The job writes its
 * result straight into the value the function returns, allocated in
 * PostgreSQL's memory once the job knows its size (ValueRoom), so that a
 * long value is not held twice; the job is freed before anything that may
 * raise an error.
 *
 * Texts without a charset argument are enciphered as the bytes the database
 * holds them in. With one, they are converted from the database encoding to
 * UTF-8 by PostgreSQL and from UTF-8 to the charset by iconv, and back the
 * same way after deciphering. The charset forms take a fourth argument too,
 * the key step's constants: 'hex' (the library's, as without it) or
 * 'decimal'.
 */
#include "postgres.h"

#include <string.h>

#include "fmgr.h"
#include "mb/pg_wchar.h"
#include "miscadmin.h"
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
		case CIPHER_BAD_CONSTANTS:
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
 * The message may have been cut short to fit its buffer: it is cut at the
 * last whole character, since bytes of half a character could not be sent
 * to the client. A character that does not convert is quoted in UTF-8, the
 * encoding its text was converted to, and is converted back into the
 * database encoding with the message; any other message may hold a name
 * given in the database encoding.
 */
static void
raise_failure(const CipherResult *result)
{
	const char *message = result->message;
	int			length = (int) strnlen(message, sizeof result->message);

	if (result->status == CIPHER_UNCONVERTIBLE)
	{
		const char *converted;

		length = pg_encoding_mbcliplen(PG_UTF8, message, length, length);
		converted = pg_any_to_server(message, length, PG_UTF8);
		if (converted != message)
			length = (int) strlen(converted);
		message = converted;
	}
	else
		length = pg_mbcliplen(message, length, length);
	ereport(ERROR,
			(errcode(error_code(result->status)),
			 errmsg("%.*s", length, message)));
}

/*
 * Steps the job to its end. Between steps a cancel or a statement timeout
 * takes effect: CHECK_FOR_INTERRUPTS leaves by longjmp, when no C++ frame
 * is live, and the job is freed on the way out.
 */
static void
run_steps(CipherJob *job)
{
	PG_TRY();
	{
		while (cipher_job_step(job))
			CHECK_FOR_INTERRUPTS();
	}
	PG_CATCH();
	{
		cipher_job_free(job);
		PG_RE_THROW();
	}
	PG_END_TRY();
}

/*
 * The value a job writes its result into: a varlena (text or bytea) of the
 * result's size in the current memory context. Allocated from within the
 * job's C++ code, so it must not raise an error: the size is checked first
 * (a larger one would raise), and palloc_extended returns NULL when there
 * is no memory instead of raising.
 */
typedef struct ValueRoom
{
	struct varlena *value;
	bool		too_long;
} ValueRoom;

static char *
allocate_value(void *context, size_t size)
{
	ValueRoom  *room = context;

	if (size > MaxAllocSize - VARHDRSZ)
	{
		room->too_long = true;
		return NULL;
	}
	room->value = palloc_extended(size + VARHDRSZ, MCXT_ALLOC_NO_OOM);
	if (room->value == NULL)
		return NULL;
	SET_VARSIZE(room->value, size + VARHDRSZ);
	return VARDATA(room->value);
}

static CipherRoom
room_for(ValueRoom *room)
{
	CipherRoom	cipher_room = {allocate_value, room};

	room->value = NULL;
	room->too_long = false;
	return cipher_room;
}

/*
 * Runs the job made with `room` and gives the value its result was written
 * into, or raises its failure, having freed the job before anything that
 * may raise an error.
 */
static struct varlena *
run_job(CipherJob *job, ValueRoom *room)
{
	CipherResult result;

	if (job == NULL)
		ereport(ERROR, (errcode(ERRCODE_OUT_OF_MEMORY), errmsg("out of memory")));
	run_steps(job);
	cipher_job_result(job, &result);
	cipher_job_free(job);

	if (result.status != CIPHER_OK)
	{
		if (room->value != NULL)
			pfree(room->value);
		if (room->too_long)
			ereport(ERROR, (errcode(ERRCODE_PROGRAM_LIMIT_EXCEEDED), errmsg("the result is too long")));
		raise_failure(&result);
	}
	return room->value;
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

/* The key step's constants: the fourth argument's, else the library's. */
static CipherConstants
constants_argument(FunctionCallInfo fcinfo)
{
	CipherConstants constants = cipher_library_constants();
	CipherResult result;

	if (PG_NARGS() > 3 &&
		!cipher_constants_named(text_to_cstring(PG_GETARG_TEXT_PP(3)), &constants, &result))
		raise_failure(&result);
	return constants;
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
	ValueRoom	room;

	PG_RETURN_TEXT_P(run_job(cipher_encrypt_job(VARDATA_ANY(plain), VARSIZE_ANY_EXHDR(plain),
												key_argument(fcinfo), NULL, cipher_library_constants(),
												room_for(&room)),
							 &room));
}

/* vantok_encrypt(text, integer, charset text): the text in that charset. */
Datum
vantok_encrypt_charset(PG_FUNCTION_ARGS)
{
	text	   *plain = PG_GETARG_TEXT_PP(0);
	CipherCharset *charset = charset_argument(fcinfo, 2);
	CipherConstants constants = constants_argument(fcinfo);
	const char *bytes = VARDATA_ANY(plain);
	int			size = VARSIZE_ANY_EXHDR(plain);
	char	   *utf8 = pg_server_to_any(bytes, size, PG_UTF8);
	ValueRoom	room;

	PG_RETURN_TEXT_P(run_job(cipher_encrypt_job(utf8, utf8 == bytes ? (size_t) size : strlen(utf8),
												key_argument(fcinfo), charset, constants, room_for(&room)),
							 &room));
}

/*
 * vantok_decrypt(text, integer): the deciphered bytes, which must be a text
 * in the database encoding.
 */
Datum
vantok_decrypt(PG_FUNCTION_ARGS)
{
	text	   *cipher_text = PG_GETARG_TEXT_PP(0);
	ValueRoom	room;
	text	   *plain = (text *) run_job(cipher_decrypt_job(VARDATA_ANY(cipher_text),
															VARSIZE_ANY_EXHDR(cipher_text),
															key_argument(fcinfo), 1, NULL,
															cipher_library_constants(), room_for(&room)),
										 &room);

	if (!pg_verifymbstr(VARDATA(plain), VARSIZE(plain) - VARHDRSZ, true))
	{
		char		message[128];

		cipher_result_not_in(GetDatabaseEncodingName(), message, sizeof message);
		ereport(ERROR,
				(errcode(ERRCODE_CHARACTER_NOT_IN_REPERTOIRE),
				 errmsg("%s", message),
				 errhint("vantok_decrypt(convert_to(text, 'SQL_ASCII'), key) gives its bytes as a bytea.")));
	}
	PG_RETURN_TEXT_P(plain);
}

/* vantok_decrypt(bytea, integer): the deciphered bytes as they are. */
Datum
vantok_decrypt_bytea(PG_FUNCTION_ARGS)
{
	bytea	   *cipher_text = PG_GETARG_BYTEA_PP(0);
	ValueRoom	room;

	PG_RETURN_BYTEA_P(run_job(cipher_decrypt_job(VARDATA_ANY(cipher_text), VARSIZE_ANY_EXHDR(cipher_text),
												 key_argument(fcinfo), 0, NULL, cipher_library_constants(),
												 room_for(&room)),
							  &room));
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
	CipherConstants constants = constants_argument(fcinfo);
	ValueRoom	room;
	text	   *utf8 = (text *) run_job(cipher_decrypt_job(VARDATA_ANY(cipher_text),
															VARSIZE_ANY_EXHDR(cipher_text),
															key_argument(fcinfo), 1, charset, constants,
															room_for(&room)),
										&room);
	char	   *converted;

	converted = pg_any_to_server(VARDATA(utf8), VARSIZE(utf8) - VARHDRSZ, PG_UTF8);
	if (converted == VARDATA(utf8))
		PG_RETURN_TEXT_P(utf8);
	PG_RETURN_TEXT_P(cstring_to_text(converted));
}

\echo Use "ALTER EXTENSION vantok UPDATE TO '1.1'" to load this file. \quit

-- The planner's cost of a call, in units of cpu_operator_cost. Version 1.0
-- left the default for C functions, 1: as cheap as an integer addition, so
-- the planner never thought a parallel plan worth it. Measured on 1,000,000
-- rows of short Korean and English texts (PostgreSQL 15, a 2-core machine),
-- every form took about 3 µs a row, the CP949 forms and the others alike,
-- against 35 to 75 ns for the text concatenation operator (procost 1): 50
-- to 100 times an operator. COST 100 is the top of that range, the cost
-- PostgreSQL gives functions in other languages; with it, CREATE TABLE AS
-- SELECT vantok_decrypt(c, 37, 'CP949') over a million rows plans a Gather
-- with 2 workers at default settings (from a COST of about 65 up).

ALTER FUNCTION vantok_encrypt(text, integer) COST 100;
ALTER FUNCTION vantok_encrypt(text, integer, text) COST 100;
ALTER FUNCTION vantok_encrypt(bytea, integer) COST 100;
ALTER FUNCTION vantok_decrypt(text, integer) COST 100;
ALTER FUNCTION vantok_decrypt(text, integer, text) COST 100;
ALTER FUNCTION vantok_decrypt(bytea, integer) COST 100;

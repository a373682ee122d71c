-- The functions' markings and planner costs: every form IMMUTABLE STRICT
-- PARALLEL SAFE at a cost of 100 operators, in a new installation and in one
-- of version 1.0 updated in place. Version 1.0 left the costs at 1; the
-- update also brings version 1.2's two forms with the key step's constants.
CREATE EXTENSION vantok;
CREATE VIEW vantok_functions AS
    SELECT proname || '(' || pg_get_function_identity_arguments(oid) || ')' AS function,
           provolatile, proisstrict, proparallel, procost
    FROM pg_proc WHERE proname IN ('vantok_encrypt', 'vantok_decrypt') ORDER BY 1;
SELECT * FROM vantok_functions;
DROP EXTENSION vantok;
CREATE EXTENSION vantok VERSION '1.0';
SELECT * FROM vantok_functions;
ALTER EXTENSION vantok UPDATE;
SELECT extversion FROM pg_extension WHERE extname = 'vantok';
SELECT * FROM vantok_functions;
DROP VIEW vantok_functions;

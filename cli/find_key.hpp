// vantok find-key: tries every key on cipher texts whose key is lost and
// lists the keys whose plain text looks most like text.
#ifndef VANTOK_CLI_FIND_KEY_HPP
#define VANTOK_CLI_FIND_KEY_HPP

// Runs the command on its own arguments (argv[0] is "find-key") and returns
// the exit status.
int FindKeyCommand(int argc, char** argv);

#endif  // VANTOK_CLI_FIND_KEY_HPP

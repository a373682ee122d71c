// The guard that DynamicLibrary.hpp's GetProcAddress puts in front of a
// library function: a structured exception the function raises becomes the
// framework's Exception, thrown where the function was called.
#ifndef FRAMEWORK_LIBRARYGUARD_HPP
#define FRAMEWORK_LIBRARYGUARD_HPP

// The entry of `function` behind the guard: a small piece of code that
// notes where it was called from and jumps to `function` with the
// arguments untouched. Made once per function and kept for the program's
// life.
void* GuardedEntry(void* function);

#endif  // FRAMEWORK_LIBRARYGUARD_HPP

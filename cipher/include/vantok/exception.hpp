// The error object that the Vantok library throws, shared by the library and
// every C++ program that calls it.
//
// The class is defined entirely in this header and carries default
// visibility, so a caller that loads libVantok.so with dlopen() and never
// links against it still has its own copy of the type information. The C++
// runtime matches a thrown type to a catch clause by its mangled name, so the
// library's `vantok::Exception` is caught by the caller's
// `catch (const vantok::Exception&)` as well as by `catch (const std::exception&)`.
//
// Keep the library loaded while an exception object from it is alive: its
// destructor runs code from the library.
#ifndef VANTOK_EXCEPTION_HPP
#define VANTOK_EXCEPTION_HPP

#include <stdexcept>
#include <string>

namespace vantok {

class __attribute__((visibility("default"))) Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace vantok

#endif  // VANTOK_EXCEPTION_HPP

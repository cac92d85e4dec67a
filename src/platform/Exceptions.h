#pragma once
// Programming errors are C++ exceptions. Every one the program raises derives
// from RuntimeException, whose Message is what a handler may show or log.
#include <stdexcept>
#include <string>

class RuntimeException : public std::runtime_error {
public:
    explicit RuntimeException(const std::string& message = std::string())
        : std::runtime_error(message), Message(message) {}
    std::string Message;
    // The class name, as run-time type information would give it.
    virtual const char* ClassName() const { return "RuntimeException"; }
};

// An operation was applied to an absent object.
class NilObjectException : public RuntimeException {
public:
    explicit NilObjectException(const std::string& message = "Nil object")
        : RuntimeException(message) {}
    const char* ClassName() const override { return "NilObjectException"; }
};

// An index lay outside the bounds of a list, array or text.
class OutOfBoundsException : public RuntimeException {
public:
    explicit OutOfBoundsException(const std::string& message = "Out of bounds")
        : RuntimeException(message) {}
    const char* ClassName() const override { return "OutOfBoundsException"; }
};

// A value was read as a kind it cannot be converted to.
class TypeMismatchException : public RuntimeException {
public:
    explicit TypeMismatchException(const std::string& message = "Type mismatch")
        : RuntimeException(message) {}
    const char* ClassName() const override { return "TypeMismatchException"; }
};

// Raised by code that needs a text's encoding when the text carries none.
class UnsupportedFormatException : public RuntimeException {
public:
    explicit UnsupportedFormatException(const std::string& message = "Unsupported format")
        : RuntimeException(message) {}
    const char* ClassName() const override { return "UnsupportedFormatException"; }
};

// Input or output on a file or stream failed.
class IOException : public RuntimeException {
public:
    explicit IOException(const std::string& message = "I/O error") : RuntimeException(message) {}
    const char* ClassName() const override { return "IOException"; }
};

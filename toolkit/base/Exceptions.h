#pragma once

#include <stdexcept>

namespace toolkit {

// Failures of the toolkit and its services; the window logic catches them as one kind where it guards work.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ArgumentException : public Exception {
public:
    using Exception::Exception;
};

class ArgumentNullException : public ArgumentException {
public:
    using ArgumentException::ArgumentException;
};

class ArgumentOutOfRangeException : public ArgumentException {
public:
    using ArgumentException::ArgumentException;
};

class IOException : public Exception {
public:
    using Exception::Exception;
};

class ObjectDisposedException : public Exception {
public:
    using Exception::Exception;
};

} // namespace toolkit

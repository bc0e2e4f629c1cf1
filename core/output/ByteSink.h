#pragma once

#include <stdexcept>
#include <string_view>

// Where a writer's bytes go as they are made: a string, a file, a pipe.
class CByteSink
{
public:
    virtual ~CByteSink() = default;
    // Throws OutputError when the bytes cannot be taken.
    virtual void Write(std::string_view bytes) = 0;
};

// Something an output could not do; the message is a sentence for the user.
struct OutputError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

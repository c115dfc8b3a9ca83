#pragma once

#include <cstdlib>
#include <memory>

// An answer of the X server, which the caller frees.
template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
XcbReply<T> xcbReply(T *value)
{
    return XcbReply<T>(value, &std::free);
}

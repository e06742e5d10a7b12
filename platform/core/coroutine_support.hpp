#pragma once
// Some C++20 standard libraries (the browser build's) still ship coroutines only under
// std::experimental; the compiler's machinery is the same, so the names are brought over.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif

// zel::MLazySingleton<T>: a process-wide object built on first use and
// destroyed when the library is unloaded (or at exit), in the reverse order
// of construction together with the library's other statics.
//
// A class exposes its instance through a function defined in the library:
//
//   MSpecialChar& MSpecialChar::Instance() { return MLazySingleton<MSpecialChar>::Instance(); }
//
// so that the object lives in the library however many modules call it.
//
// Guard: a flag is set before the object is constructed and cleared again when
// construction throws, so a failed construction is retried by the next call,
// and a call made from inside T's constructor gets the object under
// construction instead of building a second one. There is no lock: the first
// call must come from one thread (the host's main thread) before other threads
// use the instance; after that any thread may call Instance().
#pragma once
#include <atomic>
#include <cstdlib>
#include <new>

namespace zel {

template <class T>
class MLazySingleton {
public:
    static T& Instance() {
        if (!s_built.load(std::memory_order_acquire)) {
            s_built.store(true, std::memory_order_relaxed);
            try {
                ::new (static_cast<void*>(s_storage)) T();
            } catch (...) {
                s_built.store(false, std::memory_order_relaxed);
                throw;
            }
            s_constructed.store(true, std::memory_order_release);
            // atexit from a shared library runs the function when that library
            // is unloaded, or at exit, whichever comes first.
            std::atexit(&Destroy);
        }
        return *Get();
    }

    // The instance when it has been built (and is not being built), else null.
    static T* TryInstance() {
        return s_constructed.load(std::memory_order_acquire) ? Get() : nullptr;
    }

private:
    static T* Get() { return std::launder(reinterpret_cast<T*>(s_storage)); }

    static void Destroy() {
        if (!s_constructed.exchange(false)) return;
        Get()->~T();
        s_built.store(false);
    }

    alignas(T) static inline unsigned char s_storage[sizeof(T)] = {};
    static inline std::atomic<bool> s_built{false};
    static inline std::atomic<bool> s_constructed{false};
};

}  // namespace zel

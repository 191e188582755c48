// Working storage kept by the process for reuse by later calls, on whatever
// thread they run. A lease takes an object from the process's pool (or makes
// a new, default-constructed one) and gives it back when it ends, so that
// large buffers keep their memory from one call to the next. Leases nest: a
// call that runs another while it holds a lease gets an object of its own,
// and so does a call that runs on another thread at the same time; the pool
// then keeps as many objects as were ever leased at once. Calls one after
// another, on one thread or on many (Python threads, which hold the
// interpreter's lock while they price), share one object. The tag separates
// the pools of different users of one type.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace Zureduzad {
namespace Utilities {

template <class T, class Tag = T>
class StorageLease {
public:
    StorageLease() {
        Pool& pool = pool_();
        {
            std::lock_guard<std::mutex> lock(pool.mutex);
            if (!pool.kept.empty()) {
                object_ = std::move(pool.kept.back());
                pool.kept.pop_back();
            }
        }
        if (!object_) object_ = std::make_unique<T>();
    }
    ~StorageLease() {
        Pool& pool = pool_();
        std::lock_guard<std::mutex> lock(pool.mutex);
        try {
            pool.kept.push_back(std::move(object_));
        } catch (...) {
            // No room to keep it: the object goes with the lease.
        }
    }
    StorageLease(const StorageLease&) = delete;
    StorageLease& operator=(const StorageLease&) = delete;

    T& get() { return *object_; }

    // Calls f(object) on the object the next lease takes, under the pool's
    // lock (nothing when the pool holds none): to read what it keeps, or to
    // give its storage back.
    template <class F>
    static void withNext(F f) {
        Pool& pool = pool_();
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (!pool.kept.empty()) f(*pool.kept.back());
    }
    // Calls f(object) on every object the pool keeps, not leased now, under
    // the pool's lock.
    template <class F>
    static void forEachKept(F f) {
        Pool& pool = pool_();
        std::lock_guard<std::mutex> lock(pool.mutex);
        for (const std::unique_ptr<T>& object : pool.kept) f(static_cast<const T&>(*object));
    }
    // The objects the pool keeps, not leased now.
    static std::size_t kept() {
        Pool& pool = pool_();
        std::lock_guard<std::mutex> lock(pool.mutex);
        return pool.kept.size();
    }

private:
    struct Pool {
        std::mutex mutex;
        std::vector<std::unique_ptr<T> > kept;
    };
    static Pool& pool_() {
        // Never destroyed, so that a lease that ends during the process's
        // exit still finds it.
        static Pool* pool = new Pool();
        return *pool;
    }
    std::unique_ptr<T> object_;
};

}  // namespace Utilities
}  // namespace Zureduzad

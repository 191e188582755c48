// Working storage kept per thread for reuse by later calls on the same
// thread. A lease takes an object from the thread's pool (or makes a new,
// default-constructed one) and gives it back when it ends, so that large
// buffers keep their memory from one call to the next. Leases nest: a call
// that runs another while it holds a lease gets an object of its own. The
// tag separates the pools of different users of one type.
#pragma once

#include <memory>
#include <vector>

namespace Zureduzad {
namespace Utilities {

template <class T, class Tag = T>
class ThreadLocalLease {
public:
    ThreadLocalLease() {
        auto& pool = pool_();
        if (pool.empty()) {
            object_ = std::make_unique<T>();
        } else {
            object_ = std::move(pool.back());
            pool.pop_back();
        }
    }
    ~ThreadLocalLease() {
        try {
            pool_().push_back(std::move(object_));
        } catch (...) {
            // No room to keep it: the object goes with the lease.
        }
    }
    ThreadLocalLease(const ThreadLocalLease&) = delete;
    ThreadLocalLease& operator=(const ThreadLocalLease&) = delete;

    T& get() { return *object_; }

private:
    static std::vector<std::unique_ptr<T> >& pool_() {
        thread_local std::vector<std::unique_ptr<T> > pool;
        return pool;
    }
    std::unique_ptr<T> object_;
};

}  // namespace Utilities
}  // namespace Zureduzad

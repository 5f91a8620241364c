#pragma once
// Timed routines: C++20 coroutines that a component starts and the scene resumes
// in the routine stage of the frame. A routine ends with its component or object.
#include <exception>
#include <utility>
// A standard library that predates <coroutine> (libc++ 13) has the same types under
// std::experimental.
#if __has_include(<coroutine>)
#include <coroutine>
namespace rw::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace rw::coro
#else
#include <experimental/coroutine>
namespace rw::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace rw::coro
#endif

namespace rw {

class Routine {
public:
    struct promise_type {
        enum class Wait { None, Frame, Seconds };
        Wait wait = Wait::None;
        float seconds = 0;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Done() const { return !handle_ || handle_.done(); }
    // Runs the routine to its next wait; rethrows what the routine threw.
    void Resume() {
        auto& p = handle_.promise();
        p.wait = promise_type::Wait::None;
        handle_.resume();
        if (p.error) std::rethrow_exception(std::exchange(p.error, nullptr));
    }
    const promise_type& Promise() const { return handle_.promise(); }
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

private:
    Handle handle_;
};

// co_await WaitSeconds{s}: resume once s seconds of scaled game time have passed
// (never in the frame that started the wait).
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = Routine::promise_type::Wait::Seconds;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};

// co_await NextFrame{}: resume in the routine stage of the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = Routine::promise_type::Wait::Frame;
    }
    void await_resume() const noexcept {}
};

}  // namespace rw

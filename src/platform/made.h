#pragma once
// What creating a backend gives back: the object, or the one-line reason it could
// not be made. The one error style of the backends' Create and Open functions.
#include <memory>
#include <string>
#include <utility>

namespace rw {

template <class T>
struct Made {
    std::unique_ptr<T> object;  // null when it could not be made
    std::string error;          // then why, in one line

    static Made Failed(std::string why) { return {nullptr, std::move(why)}; }
    explicit operator bool() const { return object != nullptr; }
    T* operator->() const { return object.get(); }
};

}  // namespace rw

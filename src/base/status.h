#pragma once
// What an operation that can fail for a reason a person reads hands back.
// A Status says that it worked, or carries the reason in words; a Result<T>
// carries a value, or the reason there is none. Both are made failed the one
// way, from a Failure:
//
//     if (!written) return Failure{"the disk is full"};
//     return {};                         // a Status: it worked
//
// and read the one way: Ok(), then Reason() when it is not.

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace tundrix {

// Why something did not work, as the message shows it.
struct Failure {
    std::string reason;
};

class [[nodiscard]] Status {
public:
    Status() = default;  // it worked
    Status(Failure failure) : failed_(true), reason_(std::move(failure.reason)) {}

    bool Ok() const { return !failed_; }
    // Empty when it worked.
    const std::string& Reason() const { return reason_; }

private:
    bool failed_ = false;
    std::string reason_;
};

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure failure) : reason_(std::move(failure.reason)) {}

    bool Ok() const { return value_.has_value(); }
    const std::string& Reason() const { return reason_; }
    // Only when Ok().
    T& Value() {
        assert(Ok());
        return *value_;
    }
    const T& Value() const {
        assert(Ok());
        return *value_;
    }
    // The outcome without the value.
    Status AsStatus() const { return Ok() ? Status() : Status(Failure{reason_}); }

private:
    std::optional<T> value_;
    std::string reason_;
};

}  // namespace tundrix

// Result<T>: a value or an AppError. The first failure wins and travels up unchanged.
//
//   Result<int64_t> r = next_sequence(db, "invoice");
//   if (!r) return r.error();
//   int64_t seq = *r;
//
// TRY(expr) evaluates expr and returns its error from the enclosing function, else yields its
// value; it keeps bodies with many checks readable.
#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include "core/error.h"

namespace tdm {

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(AppError error) : error_(std::move(error)) {}
    template <typename U,
              typename = std::enable_if_t<std::is_convertible_v<U, T> && !std::is_same_v<std::decay_t<U>, T> &&
                                          !std::is_same_v<std::decay_t<U>, AppError>>>
    Result(U&& value) : value_(T(std::forward<U>(value))) {}

    explicit operator bool() const { return value_.has_value(); }
    bool ok() const { return value_.has_value(); }
    T& value() & { return *value_; }
    const T& value() const& { return *value_; }
    T&& value() && { return std::move(*value_); }
    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }
    T&& operator*() && { return std::move(*value_); }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    const AppError& error() const& { return *error_; }
    AppError&& error() && { return std::move(*error_); }

private:
    std::optional<T> value_;
    std::optional<AppError> error_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(AppError error) : error_(std::move(error)) {}

    explicit operator bool() const { return !error_.has_value(); }
    bool ok() const { return !error_.has_value(); }
    void value() const {}
    const AppError& error() const& { return *error_; }
    AppError&& error() && { return std::move(*error_); }

private:
    std::optional<AppError> error_;
};

inline Result<void> ok() { return {}; }

}  // namespace tdm

// GNU statement expression: both GCC and Clang accept it.
#define TRY(expr)                                                        \
    ({                                                                   \
        auto _tdm_try_result = (expr);                                   \
        if (!_tdm_try_result) return std::move(_tdm_try_result).error(); \
        std::move(_tdm_try_result).value();                              \
    })

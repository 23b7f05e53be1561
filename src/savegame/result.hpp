#pragma once

// What an operation of the savegame layer that can fail gives back: its
// value, or the reason there is none, a phrase for the user naming what
// failed ("cannot open x.wad: not a regular file"). Nothing is thrown for
// such a failure: the caller decides what the user sees.

#include <string>
#include <utility>
#include <variant>

namespace talviron {

// The reason, on its way into a Result of any type: return Failure{"..."}.
struct Failure {
    std::string reason;
};

// A result left unread is a failure nobody hears of: [[nodiscard]].
template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure.reason)) {}

    bool Ok() const { return state_.index() == 0; }
    explicit operator bool() const { return Ok(); }
    T& operator*() { return std::get<0>(state_); }
    const T& operator*() const { return std::get<0>(state_); }
    T* operator->() { return &std::get<0>(state_); }
    const T* operator->() const { return &std::get<0>(state_); }
    // Why there is no value; only when !Ok().
    const std::string& Reason() const { return std::get<1>(state_); }

  private:
    std::variant<T, std::string> state_;
};

// Done, or the reason it was not.
template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Failure failure) : ok_(false), reason_(std::move(failure.reason)) {}

    bool Ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const std::string& Reason() const { return reason_; }

  private:
    bool ok_ = true;
    std::string reason_{};
};

}  // namespace talviron

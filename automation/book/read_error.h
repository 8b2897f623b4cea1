#pragma once
// Reader failures are values: where (part or stream), at which offset, and what was
// expected there. Only the automation facade turns them into exceptions.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace veskaro::automation {

struct ReadError {
    std::string part;        // zip member, compound-file stream or "file"
    std::uint64_t offset = 0;
    std::string expected;    // what the reader expected to find there

    std::string describe() const {
        return part + " at offset " + std::to_string(offset) + ": expected " + expected;
    }
};

template <class T>
class Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(ReadError error) : v_(std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(v_); }
    const T& value() const { return std::get<0>(v_); }
    T* operator->() { return &value(); }
    const ReadError& error() const { return std::get<1>(v_); }

private:
    std::variant<T, ReadError> v_;
};

template <>
class Result<void> {
public:
    Result() = default;
    Result(ReadError error) : error_(std::move(error)), ok_(false) {}
    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const ReadError& error() const { return error_; }

private:
    ReadError error_;
    bool ok_ = true;
};

inline ReadError readError(std::string part, std::uint64_t offset, std::string expected) {
    return ReadError{std::move(part), offset, std::move(expected)};
}

}  // namespace veskaro::automation

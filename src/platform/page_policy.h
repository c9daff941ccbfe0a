#pragma once
// The Content Security Policy every page of the interface carries: its own
// files only, and images also from data: addresses (stored map images).
namespace oak {

inline constexpr const char* kPagePolicy = "default-src 'self'; img-src 'self' data:";

}  // namespace oak

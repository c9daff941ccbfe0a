#pragma once
// The Content Security Policy every page of the interface carries: its own
// files only, and images also from blobs the page made (a map image it
// fetched from the backend's own address).
namespace oak {

inline constexpr const char* kPagePolicy = "default-src 'self'; img-src 'self' blob:";

}  // namespace oak

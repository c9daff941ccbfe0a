#pragma once
// Prose-like text for the benchmarks: paragraphs of sentences, some words
// outside ASCII.
#include <random>
#include <string>

namespace oak::bench {

std::string prose(std::mt19937& rng, int words);

}  // namespace oak::bench

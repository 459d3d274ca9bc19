#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The sign of a three-way comparison's result: -1, 0 or 1.
inline int Sign(int order) { return (order > 0) - (order < 0); }

// A three-way comparison of two names: <0, 0, >0.
using NameComparison = std::function<int(std::string_view, std::string_view)>;

// Fails the current test unless `compare` is a strict weak ordering on `names`: every name
// equal to itself, antisymmetric, and transitive (checked by sorting, then comparing every
// name with every later one). `what` names the case in the failure.
void ExpectStrictWeakOrdering(std::vector<std::string> names, const NameComparison& compare,
                              std::string_view what);

// Two names and the sign of their comparison.
struct NameOrder {
  const char* a;
  const char* b;
  int order;
};

// Fails the current test unless `compare` gives each pair of names its order, both ways round.
void ExpectNameOrders(const std::vector<NameOrder>& cases, const NameComparison& compare);

// `count` names of up to five characters drawn at random from `alphabet`.
std::vector<std::string> RandomNames(std::size_t count, std::string_view alphabet);

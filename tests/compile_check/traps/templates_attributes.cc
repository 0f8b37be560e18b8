/* compile-check: -std=c++20 -pedantic-errors */
// ">>" closing two templates, attributes, <=> and lambdas.
#include <compare>
#include <vector>
template <int N> struct I { static constexpr int n = N; };
template <class T> struct W { T t; };
std::vector<std::vector<int>> vv;
// Without its parentheses, 8 >> 1 would close the argument list at the first ">"; inside them it
// shifts to 4.
static_assert(I<(8 >> 1)>::n == 4 && W<W<int>>{}.t.t == 0);
[[nodiscard]] int f();
[[gnu::always_inline, deprecated("don't")]] inline int g() { return 1; }
struct P {
	int x;
	auto operator<=>(const P &) const = default;
};
static_assert((P{1} <=> P{2}) < 0 && (1 <=> 2) < 0);
auto l = [](int a) -> int { return a >> 1; };
// q drops to 8 and l(4) is 2, so r is 10.
int q = 16, r = (q >>= 1) + l(4);

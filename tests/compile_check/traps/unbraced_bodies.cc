/* compile-check: -std=c++20 -pedantic-errors */
// The statement after an unbraced body, on the body's line, where C++ adds
// its own bodies: if constexpr, lambdas and braced lists in a body, and
// range for. The values are checked at compile time.
#include <initializer_list>
template <int K> constexpr int pick(int a)
{
	int x = 0;
	a++; if constexpr (K > 1) x = 1; x += 2;
	a++; if constexpr (K > 1) { x += 3; } x += 4; a++;
	a++; if (a) x += [] { int t = 0; t++; if (t) t = 1; t += 5; return t; }(); x += 6;
	a++; if (a) x += [](int t) { t++; while (t > 2) t--; return t; }(a); x += 7;
	a++; for (int v : {1, 2, 3}) x += v; x *= 2;
	a++; if (a) x = int{8}; x += 9;
	a++; if (a) for (int v : {1, 2}) if (v > 1) x += v; else x -= v; x += 10;
	return x + a;
}
static_assert(pick<1>(0) == 36);
static_assert(pick<2>(1) == 37);
int main() { return pick<2>(0) - pick<1>(1); }

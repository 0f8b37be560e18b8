/* compile-check: -std=c++20 -pedantic-errors */
// A user-defined literal, then a member; ".*" and "->*" are operators of
// their own in C++.
struct M { int v; };
constexpr M operator""_m(unsigned long long n) { return M{int(n)}; }
static_assert(12_m .v == 12);
struct S { int m; };
constexpr S s{5};
constexpr int S::*pm = &S::m;
constexpr const S *ps = &s;
static_assert(s.*pm == 5 && ps->*pm == 5);
#define DOT_STAR(a, p) a . *p
#define ARROW_STAR(a, p) a -> *p

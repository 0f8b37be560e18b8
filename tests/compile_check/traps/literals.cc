/* compile-check: -std=c++20 -pedantic-errors */
// Prefixes and suffixes touch their literal; digit separators in every base.
#include <cstddef>
constexpr std::size_t operator""_len(const char *, std::size_t n) { return n; }
constexpr unsigned long long operator""_km(unsigned long long n) { return n * 1000; }
constexpr char operator""_c(char c) { return c; }
static_assert("abc"_len == 3 && 12_km == 12000 && 'x'_c == 'x');
static_assert(sizeof(u8"x") == 2 && sizeof(L"ab") == 3 * sizeof(wchar_t) && sizeof(U"z") == 8);
static_assert(u8'a' == 97 && u'b' == 98 && U'c' == 99 && L'd' == 100);
static_assert(1'000'000 == 1000000 && 0x1'F == 31 && 0b1'0'1 == 5 && 07'7 == 63);
static_assert(1'0.5e1'0 == 10.5e10 && 0x1'0p-3 == 2.0);
int f(int k)
{
	if (k) return 1; else return 1'0;
}

/* compile-check: -std=c++20 -pedantic-errors */
// C++ reads "<::" as "<" and "::" unless ":" or ">" follows.
#include <cstddef>
template <class T> struct X { static constexpr std::size_t n = sizeof(T); };
int a<:2:>;
static_assert(X<::std::size_t>::n == sizeof(std::size_t));
static_assert(sizeof a<:0:> == sizeof(int));
%:define CAT(a, b) a%:%:b
int CAT(p, q) = 1;

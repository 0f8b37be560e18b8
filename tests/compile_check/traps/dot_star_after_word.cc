/* compile-check: -std=c++17 -pedantic-errors -Db=S( -Dc=S( */
// C++ reads ".*" as one token: a word that ends in "." and the "*" on the
// next line may not be written touching. Here b and c (defined on the
// command line, where the formatter does not count the bracket they open)
// begin a call of S, which counts its argument's characters.
#define S(x) static_assert(sizeof #x == 5, "the dot and the star stay apart")
void f(int *p)
{
	do b.
*p); while (0);
	if (p) ; else c.
*p);
	while (0) do c.
*p); while (0);
}

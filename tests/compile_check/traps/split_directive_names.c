/* compile-check: -std=c11 -pedantic-errors */
/* A directive name that a continuation splits is read as one, also in
   brackets: "#includ\" and "e" are #include, whose header name keeps its
   blanks. */
int f(int a, int b) { return a + b; }
int g(void)
{
	return f(2,
#includ\
e <spaced  name.h>
	);
}
int h(void)
{
	return f(
%:\
include <spaced  name.h>
	, 2);
}
int k[(1 +
#inc\
lu\
de <spaced  name.h>
)];
_Static_assert(SPACED_NAME_READ == 1 && sizeof k == 41 * sizeof(int), "the header was read");

/* compile-check: -std=c11 -pedantic-errors */
/* A backslash-newline stays where it is: nothing is written between the
   backslash and its line end, and nothing is placed after it. */
int y = /* c */ 1 + \
2;
int g(int x) \
{
	return x + y;
}
#define TWICE(a) /* c */ (a) + \
	(a)
#define BLOCK(x) \
{ \
	(x)++; \
}
int h(int v) { BLOCK(v) return TWICE(v); }
_Static_assert(TWICE(3) == 6, "both lines of the macro");

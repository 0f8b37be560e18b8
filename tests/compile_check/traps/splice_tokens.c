/* compile-check: -std=c11 -pedantic-errors */
/* A backslash-newline inside a token: the continuation line is no line of
   its own, so it may not be indented. */
struct p { int m; };
_Static_assert(12\
34 == 1234, "one number");
_Static_assert((int)0x1\
p+3 == 8, "one hexadecimal float");
int f(struct p *q, int a, int b)
{
	enum { NL = '\\
n' };
	_Static_assert(NL == 10, "a backslash, then a splice: the literal is a line feed");
	int fo\
o = 1;
	if (a) {
		a +\
= 2;
		q-\
>m = a &\
& b;
		foo <<\
= 1;
	}
	return foo + a;
}

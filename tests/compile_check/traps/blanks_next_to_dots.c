/* compile-check: -std=c11 -pedantic-errors */
/* The blank next to "." stays where removing it would join tokens. */
#define V 1 . 2
#define W x . 5
#define E . . .
#define F(a) a .5
struct s { int v; } x = { 3 };
int xv(void) { return x . v + x. v + x .v; }
double d = .5 + 1. + 0x1.p+0;
_Static_assert(0xe + 1 == 15, "0xe+1 would be one bad number");

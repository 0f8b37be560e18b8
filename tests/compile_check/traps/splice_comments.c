/* compile-check: -std=c11 -pedantic-errors */
/* A backslash-newline continues a // comment, and may stand inside the
   opener or the closer of a block comment. */
enum { A = 1 // this comment goes on \
	+ 1 and this is still comment
	, B = 2 };
_Static_assert(A == 1 && B == 2, "the continued comment stays a comment");
int x; // end \
still comment
/* a */ // b \
c
int y;
int c = 1 /* x *\
/ + 1;
_Static_assert(sizeof c == sizeof(int), "the closer was found");
int d = 2 /\
* c */ + 2;
int e = 3 /\
/ + 3
;
int f(void) { return c + d + e + x + y; }

/* compile-check: -std=c11 -pedantic-errors */
/* A block comment after "/" must not make a "//" comment. */
enum { A = 8 / /* c */
	2, B = 9 / /* d */ 3 };
_Static_assert(A == 4 && B == 3, "both divisions");

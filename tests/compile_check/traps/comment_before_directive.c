/* compile-check: -std=c11 -pedantic-errors */
/* A comment is white space: a "#" with only comments before it on its line
   starts a directive. */
int a, b;
/* c */ #define SET if (a) b = 1; else b = 2;
/* one */ /* two */ # /* three */ define SEVEN 3 + 4
/* a comment
   over lines */ #define EIGHT 8
void f(void) { SET }
_Static_assert(SEVEN == 7 && EIGHT == 8, "both macros are whole");

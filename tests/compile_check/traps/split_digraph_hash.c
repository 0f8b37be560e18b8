/* compile-check: -std=c11 -pedantic-errors */
/* A "%:" that a continuation splits is still a "#": where a token stands
   before it on its line it opens no directive, and nothing may move it to the
   start of a line, where it would open one. These groups are skipped as a
   whole; a "%:else" that came to a line start would make them count. */
#ifdef NOT_DEFINED
int x; %\
: else
#error after a semicolon
#endif
#ifdef NOT_DEFINED
void f(void) { %\
: else
#error after a brace
#endif
#ifdef NOT_DEFINED
if (a) %\
\
: else
#error after a header, split twice
#endif
#ifdef NOT_DEFINED
lbl: %\
:else
#error after a label
#endif
int y;
_Static_assert(sizeof y == sizeof(int), "the groups stayed skipped");

/* compile-check: -std=c11 -pedantic-errors */
/* A conditional whose name a continuation splits opens a group all the
   same, also inside a group that is skipped: what comes after its #endif is
   still skipped text, which the formatter copies as it stands. Laid out as
   code, its comment would swallow the opener of a block comment, and the
   lines that this comment hides would count. */
#if 0
#i\
f 1
#endif
if (a) // c
{ #b /*
#else
#error the block comment was lost
*/
}
#endif
#if 0
%:i\
fdef X
%:endif
if (a) // c
{ #b /*
#else
#error ... also after a digraph
*/
}
#endif
int y;
_Static_assert(sizeof y == sizeof(int), "the groups stayed skipped");

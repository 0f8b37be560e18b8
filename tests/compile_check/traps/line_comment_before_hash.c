/* compile-check: -std=c11 -pedantic-errors */
/* A "{" that the brace style pulls up onto the line of a "//" comment may
   not take what follows it on its line into the comment. Here a "#" follows,
   which may not begin a line either. In a group that is skipped the block
   comment opened after it hides an #else; swallowed by the "//" comment, it
   would no more. */
#ifdef NOT_DEFINED
if (a) // c
{ #y /*
#else
#error the block comment was swallowed
*/
}
#endif
#ifdef NOT_DEFINED
while (b) // d
{ %:z /*
#else
#error ... after a digraph
*/
}
#endif
#ifdef NOT_DEFINED
else // e
{ # /*
#else
#error ... after else
*/
}
#endif
int y;
_Static_assert(sizeof y == sizeof(int), "the groups stayed skipped");
